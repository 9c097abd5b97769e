#pragma once
// Opens web addresses in the system browser.
//
// - Only http and https addresses with a host and no spaces or control
//   characters are accepted; anything else is refused with a logged message.
// - Headless runs and tests only record the address. In window mode the
//   program (xdg-open) is started with posix_spawn and the address as its one
//   argument, never through a shell; in the browser build the address opens
//   in a new tab through window.open.
// - Hooked into the engine's Device().openUrl, so Application::OpenURL lands here.

#include <string>
#include <string_view>
#include <vector>

namespace sr {

class Platform;

class BrowserOpener {
public:
    BrowserOpener(Platform& platform, bool launch);
    ~BrowserOpener();
    BrowserOpener(const BrowserOpener&) = delete;
    BrowserOpener& operator=(const BrowserOpener&) = delete;

    // Returns whether the address was accepted.
    bool Open(const std::string& url);
    // Addresses accepted so far.
    const std::vector<std::string>& opened() const { return opened_; }

    // Whether accepted addresses start the program (window mode), and which.
    bool launch;
    std::string program = "xdg-open";
    // The argument vector of the last start.
    const std::vector<std::string>& lastArgv() const { return lastArgv_; }

    // Platform use: reaps started programs that exited.
    void Advance();
    // Waits for every started program to exit (tests, shutdown).
    void WaitForLaunched();

    // Whether `url` is an address the opener accepts; `why` says why not.
    static bool IsWebAddress(std::string_view url, std::string* why = nullptr);

private:
    Platform& platform_;
    std::vector<std::string> opened_;
    std::vector<std::string> lastArgv_;
    std::vector<int> children_;
};

}  // namespace sr
