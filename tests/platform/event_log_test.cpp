// The event log on disk: merged repeats, torn tails, rotation, and a log that
// cannot be written.

#include <fstream>

#include "platform_fixture.h"

namespace sr::test {
namespace {

// Drives the platform's services through the fixture, steps frames so their calls reach the event
// log, then reads the log file back and checks it line by line as JSON. Which calls share a frame
// decides what can merge, so the placing of each step matters as much as the calls.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    // A final piece without a newline still counts as a line, while a closing newline adds no
    // empty one; a file that cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(PlatformTest, RepeatedCallsInAFrameAreOneLineWithACount) {
    auto& log = platform().events();
    for (int i = 0; i < 40; ++i) platform().vibrator().Vibrate(20);
    platform().vibrator().Vibrate(50);
    platform().vibrator().Vibrate(20);
    Step();
    platform().vibrator().Vibrate(20);
    Step();
    std::vector<nlohmann::json> lines;
    for (auto& l : Lines(log.path())) lines.push_back(nlohmann::json::parse(l));
    // Frame 0 gives 20 ms x40, 50 ms and 20 ms again, frame 1 one more 20 ms: four lines for 43
    // calls.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["ms"], 20);
    EXPECT_EQ(lines[0]["count"], 40);
    EXPECT_EQ(lines[1]["ms"], 50);
    EXPECT_FALSE(lines[1].contains("count")) << "a single call has no count";
    EXPECT_EQ(lines[2]["ms"], 20) << "only calls in a row merge: order is kept";
    EXPECT_EQ(lines[3]["frame"], 1) << "the same call in the next frame is a line of its own";
    EXPECT_EQ(log.Count("vibrator", "vibrate"), 43u) << "tests still see every call";
}

TEST_F(PlatformTest, ATornLastLineIsEndedBeforeTheNextRunWrites) {
    auto file = dataDir() / "torn.jsonl";
    // The temporary stream closes at the end of this statement, so the fragment is on disk before
    // the log takes the path.
    std::ofstream(file) << "{\"sdk\":\"earlier\",\"kind\":\"run\"}\n{\"sdk\":\"ear";
    platform().events().SetPath(file);
    platform().social().ActivateApp();
    Step();
    auto lines = Lines(file);
    // Were the fragment not ended first, the new record would be glued to it and only two lines
    // would be read.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{\"sdk\":\"ear");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["sdk"], "social");
}

TEST_F(PlatformTest, TheLogRotatesKeepingThePreviousFile) {
    auto& log = platform().events();
    const auto previous = log.path().string() + ".1";
    // Different fields every call, so nothing merges.
    int calls = 0;
    auto more = [&] {
        // The counter runs on across batches, so the newest record holds calls - 1.
        for (int i = 0; i < 1000; ++i) platform().vibrator().Vibrate(calls++);
        // The loops below look at files on disk, so buffered records must be written out first.
        log.Flush();
    };
    while (!std::filesystem::exists(previous)) more();
    while (std::filesystem::file_size(log.path()) < EventLog::kRotateBytes / 2) more();
    ASSERT_TRUE(std::filesystem::exists(previous));
    EXPECT_LE(std::filesystem::file_size(log.path()), EventLog::kRotateBytes);
    EXPECT_LE(std::filesystem::file_size(previous), EventLog::kRotateBytes);
    EXPECT_GT(std::filesystem::file_size(previous), EventLog::kRotateBytes / 2);
    // The newest record is the current file's last line, whole.
    auto last = nlohmann::json::parse(Lines(log.path()).back());
    EXPECT_EQ(last["ms"], calls - 1);
    // Nothing older than the previous file is kept.
    EXPECT_FALSE(std::filesystem::exists(log.path().string() + ".2"));
}

TEST_F(PlatformTest, ALostLogIsReportedWithItsReasonOnce) {
    std::filesystem::create_directories(dataDir() / "events.jsonl");  // a folder in its place
    testing::internal::CaptureStderr();
    platform().social().ActivateApp();
    Step();
    platform().social().ActivateApp();
    Step();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the event log " + (dataDir() / "events.jsonl").string() +
                       " cannot be written: it is a directory"),
              std::string::npos)
        << err;
    // The second search starts one past the first match, so it finds only a repeat.
    EXPECT_EQ(err.find("event log", err.find("event log") + 1), std::string::npos)
        << "reported once: " << err;
    EXPECT_FALSE(platform().events().error().empty());
}

}  // namespace
}  // namespace sr::test
