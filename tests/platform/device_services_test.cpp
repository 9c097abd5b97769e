// Reachability and the ping, the vibrator, the toast and the device details.

#include <sys/stat.h>

#include <fstream>

#include "engine/device.h"
#include "platform_fixture.h"

namespace sr::test {
namespace {

// Checks the services a game asks of its device by setting up the platform, calling a service, and
// then letting simulated frames pass until the effect shows or runs out. Most effects are tied to
// frame time, so a test reads state before and after stepping. The event log is the second
// witness: its counts show which calls were recorded. Pings come in two forms, simulated ones that
// answer on frame time and real ones that run a program and are waited for.
TEST_F(PlatformTest, ASimulatedPingAnswersAfterItsReplyTime) {
    Configure(R"({"network": {"ping": {"replyMs": 60}}})");
    auto& net = platform().connectivity();
    EXPECT_EQ(net.pingTarget(), "8.8.8.8");
    // Read before the ping starts, so the elapsed time covers the whole reply time.
    const double start = platform().now();
    auto ping = net.StartPing(net.pingTarget());
    EXPECT_FALSE(ping->isDone());
    // -1 stands for no answer yet, because 0 is a valid reply time.
    EXPECT_EQ(ping->time(), -1);
    ASSERT_TRUE(StepUntil([&] { return ping->isDone(); }, 100));
    EXPECT_EQ(ping->time(), 60);
    EXPECT_GE(platform().now() - start, 0.06 - 1e-6);
    // The answer can only be noticed on a frame. At 1/60 s a frame, 60 ms falls between the third
    // (50 ms) and the fourth (66.7 ms), so the wait may overshoot by less than one frame. The 1e-6
    // absorbs rounding.
    EXPECT_LT(platform().now() - start, 0.06 + kFrame + 1e-6);
    EXPECT_EQ(platform().events().Count("network", "pingDone"), 1u);
}

TEST_F(PlatformTest, PingsThatNeverAnswer) {
    struct Case {
        const char* settings;
        const char* ip;
    };
    // The first two stay silent because of their settings, the last two because the target is not
    // a dotted quad, even with default settings.
    const Case cases[] = {
        {R"({"network": {"ping": {"answers": false}}})", "8.8.8.8"},
        {R"({"network": {"reachability": "none"}})", "8.8.8.8"},
        {"{}", "8.8.8.8; rm -rf /"},
        {"{}", "dns.google"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + std::string(" ") + c.ip);
        // Each case expects exactly one logged ping, so events and settings from the case before
        // must not carry over.
        Restart();
        Configure(c.settings);
        auto ping = platform().connectivity().StartPing(c.ip);
        RunSeconds(10);
        EXPECT_FALSE(ping->isDone());
        EXPECT_EQ(ping->time(), -1);
        // The attempt is logged even when no answer ever follows.
        EXPECT_EQ(platform().events().Count("network", "ping"), 1u);
    }
}

TEST_F(PlatformTest, ReachabilityCanChangeWhileTheGameRuns) {
    auto& net = platform().connectivity();
    EXPECT_TRUE(net.IsReachable());
    net.SetReachability(Reachability::None);
    EXPECT_FALSE(net.IsReachable());
    net.SetReachability(Reachability::Cellular);
    EXPECT_EQ(net.reachability(), Reachability::Cellular);
}

TEST(PingOutput, ReplyTimeInWholeMilliseconds) {
    EXPECT_EQ(ParsePingReplyMs("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms"), 0);
    // Rounds to the nearest millisecond rather than cutting off: 12.6 gives 13, while 0.045 gives
    // 0.
    EXPECT_EQ(ParsePingReplyMs("64 bytes from 8.8.8.8: icmp_seq=1 ttl=117 time=12.6 ms"), 13);
    // The "<1ms" form carries no exact figure and counts as 0, which still means answered.
    EXPECT_EQ(ParsePingReplyMs("Reply from 127.0.0.1: bytes=32 time<1ms TTL=128"), 0);
    EXPECT_EQ(ParsePingReplyMs("1 packets transmitted, 0 received, 100% packet loss"), -1);
    EXPECT_EQ(ParsePingReplyMs(""), -1);
}

// Only with "realPing" does anything leave the process, and here only to loopback.
TEST_F(PlatformTest, ARealPingToLoopback) {
    if (!std::filesystem::exists("/bin/ping")) GTEST_SKIP() << "no /bin/ping on this machine";
    Configure(R"({"network": {"ping": {"realPing": true, "target": "127.0.0.1"}}})");
    auto ping = platform().connectivity().StartPing("127.0.0.1");
    platform().connectivity().WaitForRealPings();
    auto& log = platform().events();
    // Either outcome passes, since the machine decides whether loopback answers, but the sum of 1
    // rules out both events or neither. No frame is stepped after the wait, so the wait itself has
    // to deliver the result.
    ASSERT_EQ(log.Count("network", "pingDone") + log.Count("network", "pingNoAnswer"), 1u);
    if (ping->isDone()) {
        EXPECT_GE(ping->time(), 0);
    }
}

// The real-ping path end to end, with a stand-in program answering as ping does.
TEST_F(PlatformTest, ARealPingReadsTheProgramsAnswer) {
    struct Case {
        const char* output;
        int exitCode;
        bool done;
        int timeMs;
    };
    const Case cases[] = {
        {"64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms", 0, true, 0},
        {"64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=87.4 ms", 0, true, 87},
        {"1 packets transmitted, 0 received, 100% packet loss", 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        Restart();
        auto fake = dataDir() / "fake-ping";
        // The script saves its arguments one per line in a file named after itself plus ".args",
        // prints the canned answer and exits with the case's code. The stream is a temporary, so
        // the file is closed when the statement ends; Linux refuses to run a file that is still
        // open for writing.
        std::ofstream(fake, std::ios::trunc)
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\necho '" << c.output << "'\nexit "
            << c.exitCode << "\n";
        ::chmod(fake.c_str(), 0755);
        Configure(R"({"network": {"ping": {"realPing": true}}})");
        platform().connectivity().pingProgram = fake.string();
        auto ping = platform().connectivity().StartPing("127.0.0.1");
        // A temporary folder may be mounted so that nothing in it can run. The ping event then
        // carries an "error", and the test is skipped instead of failing.
        if (platform().events().Last("network", "ping")->contains("error"))
            GTEST_SKIP() << "cannot run programs from the temporary folder";
        // The script may already have exited by now, yet the result must not show until it is
        // collected by the wait below.
        EXPECT_FALSE(ping->isDone());
        platform().connectivity().WaitForRealPings();
        EXPECT_EQ(ping->isDone(), c.done);
        EXPECT_EQ(ping->time(), c.timeMs);
        std::ifstream argsFile(fake.string() + ".args");
        std::vector<std::string> args;
        for (std::string a; std::getline(argsFile, a);) args.push_back(a);
        // One packet, numeric output and a one-second wait, with the address as an argument of its
        // own.
        EXPECT_EQ(args, (std::vector<std::string>{"-c", "1", "-n", "-W", "1", "127.0.0.1"}));
    }
}

TEST_F(PlatformTest, VibratorBuzzesForItsTimeAndCancels) {
    auto& v = platform().vibrator();
    v.Vibrate(100);
    EXPECT_TRUE(v.IsVibrating());
    RunSeconds(0.05f);
    EXPECT_TRUE(v.IsVibrating());
    // Now 110 ms have passed in all, beyond the 100 ms asked for.
    RunSeconds(0.06f);
    EXPECT_FALSE(v.IsVibrating());
    v.Vibrate(50);
    v.Cancel();
    EXPECT_FALSE(v.IsVibrating());
    // Counts the Vibrate calls, whether they ran out or were cancelled.
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(platform().events().Count("vibrator", "vibrate"), 2u);
    EXPECT_EQ(platform().events().Count("vibrator", "cancel"), 1u);
}

TEST_F(PlatformTest, ToastShowsTheLatestMessageForItsDuration) {
    auto& toast = platform().toast();
    EXPECT_FALSE(toast.Current());
    toast.Show("Sorry,No Internet Connection", ToastLength::Long);
    RunSeconds(1);
    toast.Show("Sorry,No Video Available", ToastLength::Long);
    ASSERT_TRUE(toast.Current());
    EXPECT_EQ(toast.Current()->text, "Sorry,No Video Available");
    // The second message replaces the first and starts its own duration. It is still up after 3.4
    // s and gone by 3.6 s; had it kept the first one's end time, it would have vanished a second
    // sooner.
    RunSeconds(3.4f);
    EXPECT_TRUE(toast.Current());
    RunSeconds(0.2f);
    EXPECT_FALSE(toast.Current());
    // The last text outlives the toast itself.
    EXPECT_EQ(toast.lastText(), "Sorry,No Video Available");
    EXPECT_EQ(platform().events().Count("toast", "show"), 2u);
}

TEST_F(PlatformTest, DeviceDetails) {
    auto& d = platform().deviceDetails();
    EXPECT_STREQ(d.productName(), "Stack Run");
    EXPECT_STREQ(d.version(), STACKRUN_VERSION);
    EXPECT_FALSE(std::string(d.packageId()).empty());
    Configure(R"({"device": {"model": "Galaxy A12", "memoryMB": 2048}})");
    EXPECT_EQ(d.deviceModel(), "Galaxy A12");
    EXPECT_EQ(d.systemMemoryMB(), 2048);

    // A fixed date keeps the expected text independent of the day the test runs.
    d.SetFixedDate(CalendarDate{2026, 12, 23});
    EXPECT_EQ(d.ShortDate(), "12/23/2026");
    struct Case {
        const char* culture;
        CalendarDate date;
        const char* expect;
    };
    // 5 January has a one-digit day and month, so it shows zero padding as well as order and
    // separator: "1/5/2026" against "05/01/2026".
    const Case cases[] = {
        {"en-US", {2026, 1, 5}, "1/5/2026"},       {"en-GB", {2026, 1, 5}, "05/01/2026"},
        {"fr-FR", {2026, 12, 23}, "23/12/2026"},   {"de-DE", {2026, 1, 5}, "05.01.2026"},
        {"nl-NL", {2026, 1, 5}, "5-1-2026"},       {"ja-JP", {2026, 1, 5}, "2026/01/05"},
        {"invariant", {2026, 1, 5}, "01/05/2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatShortDate(c.date, c.culture), c.expect) << c.culture;
    // A date from the settings replaces the one fixed by the earlier call.
    Configure(R"({"device": {"date": "2024-02-29"}})");
    EXPECT_EQ(d.ShortDate(), "2/29/2024");
}

TEST_F(PlatformTest, PauseAndResumeReachListenersOnALaterFrame) {
    std::vector<bool> heard;
    CallbackId id = platform().OnApplicationPause([&](bool paused) { heard.push_back(paused); });
    platform().SetApplicationPaused(true);
    platform().SetApplicationPaused(true);
    // Setting the state only queues the report; listeners hear it during a step.
    EXPECT_TRUE(heard.empty());
    Step();
    platform().SetApplicationPaused(false);
    Step();
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "a repeated state is not reported again";
    platform().RemoveApplicationPauseCallback(id);
    platform().SetApplicationPaused(true);
    Step();
    EXPECT_EQ(heard.size(), 2u);
    // Three calls asked for a pause: the repeat is not logged, while the one after the listener
    // was removed is.
    EXPECT_EQ(platform().events().Count("platform", "pause"), 2u);
}

}  // namespace
}  // namespace sr::test
