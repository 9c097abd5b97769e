// The browser opener (see browser_opener.h), recorded under sdk "browser".

#include "platform/browser_opener.h"

#include <cctype>

#include "engine/log.h"
#include "platform/platform.h"
#include "platform/process.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A new tab with no way back to the game's page. False where there is no
// browser window (under node). With "noopener" window.open gives no handle, so
// a pop-up blocker's refusal cannot be told from success.
// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
    if (typeof window !== 'object' || typeof window.open !== 'function') return 0;
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
});
// clang-format on
#endif

namespace sr {

namespace {
// Checks web addresses and hands the accepted ones to a browser, keeping a history and an event
// for each decision. Open passes the address through IsWebAddress first; a refusal is logged and
// recorded and goes no further. An accepted address is recorded even when launching is off or
// fails. Started processes are kept by pid until Advance or WaitForLaunched drops them, so Advance
// has to be called regularly.
constexpr size_t kMaxUrl = 2048;
}  // namespace

BrowserOpener::BrowserOpener(Platform& platform, bool launchPrograms)
    : launch(launchPrograms), platform_(platform) {}

BrowserOpener::~BrowserOpener() {
    // Exit never waits for a browser; ones still running are left to the system.
    Advance();
}

bool BrowserOpener::IsWebAddress(std::string_view url, std::string* why) {
    auto no = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Each check relies on the ones before it, and the first failure supplies the reason. An
    // address of exactly kMaxUrl bytes still passes.
    if (url.empty()) return no("the address is empty");
    if (url.size() > kMaxUrl) return no("the address is too long");
    for (char ch : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
        // character without this cast.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return no("the address holds a space or a control character");
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return no("the address has no scheme");
    std::string scheme;
    for (char ch : url.substr(0, colon))
        scheme += char(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme != "http" && scheme != "https")
        return no("only http and https addresses are opened");
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return no("the address has no host");
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority.substr(0, authority.find(':'));
    // Colons inside brackets belong to an IPv6 host: "[::1]:8080" gives "[::1]". With no closing
    // bracket, npos + 1 wraps to 0, the host comes out empty and the address is refused.
    if (authority.starts_with('[')) host = authority.substr(0, authority.find(']') + 1);
    if (host.empty()) return no("the address has no host");
    return true;
}

bool BrowserOpener::Open(const std::string& url) {
    std::string why;
    if (!IsWebAddress(url, &why)) {
        Debug::LogWarning("browser: refused to open \"" + url + "\": " + why);
        platform_.events().Record("browser", "rejected", {{"url", url}, {"reason", why}});
        return false;
    }
    // From here the result is true: it means accepted, not launched. A failed start shows only in
    // the event's "launched" and "error" fields.
    opened_.push_back(url);
    nlohmann::json fields = {{"url", url}, {"launched", false}};
    if (launch) {
#ifdef __EMSCRIPTEN__
        lastArgv_ = {"window.open", url};
        fields["launched"] = OpenInNewTab(url.c_str()) != 0;
#else
        std::vector<std::string> argv{program, url};
        std::string error;
        const int pid = detail::SpawnProcess(argv, -1, &error);
        lastArgv_ = argv;
        if (pid < 0) {
            Debug::LogWarning("browser: " + error);
            fields["error"] = error;
        } else {
            children_.push_back(pid);
            fields["launched"] = true;
        }
#endif
    }
    platform_.events().Record("browser", "open", std::move(fields));
    return true;
}

void BrowserOpener::Advance() {
    std::erase_if(children_, [](int pid) { return detail::ProcessExited(pid, nullptr); });
}

void BrowserOpener::WaitForLaunched() {
    for (int pid : children_) detail::WaitProcess(pid);
    // Forget the pids once waited for, since the system may give the same numbers to other
    // processes.
    children_.clear();
}

}  // namespace sr
