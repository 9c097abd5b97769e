// The browser opener: web addresses only, recorded headless, and started
// without a shell in window mode.

#include <sys/stat.h>

#include <fstream>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/log.h"
#include "platform_fixture.h"

namespace sr::test {
namespace {

// The scheme is matched without regard to case and must be followed by "//" and a host. Spaces and
// line breaks are refused anywhere, and so is a leading "-", which a program could take for an
// option.
TEST(BrowserAddresses, OnlyHttpAndHttpsWithAHost) {
    for (const char* ok :
         {"https://example.com", "http://example.com/store/apps/details?id=x",
          "HTTPS://EXAMPLE.COM/", "https://user@host:8443/p#f", "http://[::1]:80/"})
        EXPECT_TRUE(BrowserOpener::IsWebAddress(ok)) << ok;
    for (const char* bad : {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://example.com",
                            "market://details?id=x", "intent://x", "example.com",
                            "https:example.com", "https://", "https:///path", "https://host/a b",
                            "https://host/\n", "-https://x", " https://x", "data:text/html,hi"})
        EXPECT_FALSE(BrowserOpener::IsWebAddress(bad)) << bad;
}

TEST_F(PlatformTest, HeadlessOpeningOnlyRecordsTheAddress) {
    // With launch off, a valid address is recorded in opened() and no program is started. A
    // refused one goes to the event log and the debug log instead.
    ASSERT_FALSE(platform().browser().launch);
    Application::OpenURL("https://play.example.com/store/apps/details?id=com.stackrun.game");
    Application::OpenURL("javascript:alert(1)");
    EXPECT_EQ(platform().browser().opened(),
              std::vector<std::string>{
                  "https://play.example.com/store/apps/details?id=com.stackrun.game"});
    EXPECT_TRUE(platform().browser().lastArgv().empty()) << "nothing was started";
    auto rejected = platform().events().Find("browser", "rejected");
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ((*rejected[0])["url"], "javascript:alert(1)");
    bool logged = false;
    for (auto& line : Debug::Lines())
        logged =
            logged || line.find("refused to open \"javascript:alert(1)\"") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A stand-in browser that writes down how many arguments it got and each one.
std::filesystem::path FakeBrowser(const std::filesystem::path& dir) {
    // The script writes to its own path plus ".args": first the number of arguments, then one
    // argument per line. An address split into pieces would therefore show as a count above 1.
    auto script = dir / "fake-browser";
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf '%s\\n' \"$#\" > \"$0.args\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

TEST_F(PlatformTest, WindowModeStartsTheProgramWithTheAddressAsOneArgument) {
    auto& browser = platform().browser();
    browser.launch = true;
    browser.program = FakeBrowser(dataDir()).string();
    const auto marker = dataDir() / "shell-ran";
    // Were this handed to a shell, the command substitution and the `;` would run.
    const std::string url = "https://example.com/?q=$(touch${IFS}" + marker.string() +
                            ")&r=;touch${IFS}" + marker.string() + "&s='x'|`id`";
    // The address uses ${IFS} where a command needs a space, because a real space would make
    // IsWebAddress refuse it. A shell would turn it back into one and create the marker file.
    ASSERT_TRUE(browser.Open(url));
    // Some systems mount the temporary folder without the right to run programs; the start error
    // is then in the event, and the test is skipped rather than failed.
    if (platform().events().Last("browser", "open")->contains("error"))
        GTEST_SKIP() << "cannot run programs from the temporary folder";
    // The program runs on its own, so its output file can be read only after it has finished.
    browser.WaitForLaunched();

    EXPECT_EQ(browser.lastArgv(), (std::vector<std::string>{browser.program, url}));
    std::ifstream args(browser.program + ".args");
    std::string count, got;
    std::getline(args, count);
    std::getline(args, got);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(got, url);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ((*platform().events().Last("browser", "open"))["launched"], true);

    EXPECT_FALSE(browser.Open("file:///etc/passwd"));
    // The arguments of the earlier launch are still there, so the refusal came before a new
    // command was put together.
    EXPECT_EQ(browser.lastArgv()[1], url) << "a refused address starts nothing";
}

TEST_F(PlatformTest, AMissingBrowserProgramIsReportedNotFatal) {
    auto& browser = platform().browser();
    browser.launch = true;
    browser.program = (dataDir() / "no-such-browser").string();
    // The result says that the address was accepted, not that the program started. A failed start
    // is told only by the "error" field of the open event, while a refused address returns false.
    EXPECT_TRUE(browser.Open("https://example.com"));
    EXPECT_TRUE(platform().events().Last("browser", "open")->contains("error"));
}

}  // namespace
}  // namespace sr::test
