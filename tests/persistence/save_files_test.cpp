// The store's save files: first runs, stored records, damaged and torn
// files, failing file systems, the exact text on disk, and FileName checks.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "persistence/data_base.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr {

// A saveable component shaped like a stall, for these tests only.
class TestShelf : public DataBase {
public:
    // These defaults differ from the designer record that Shelf puts in the scene (a delay of 1.0
    // against 0.5, 0 items against 10), so a test can tell a record that fell back to the defaults
    // from one that kept the scene's values.
    struct DataToSave {
        int totalItems = 0;
        int CurrentItems = 0;
        float delay = 1.0f;
        static void Describe(TypeInfo<DataToSave>& t) {
            // The names given here are the keys on disk, and the exact texts expected below list
            // them in this order. Renaming or reordering a field changes the saved text, and a
            // renamed key would no longer be found in files already stored.
            t.field("totalItems", &DataToSave::totalItems)
                .field("CurrentItems", &DataToSave::CurrentItems)
                .field("delay", &DataToSave::delay);
        }
    };
    DataToSave data;
    static void Describe(TypeInfo<TestShelf>& t) {
        DescribeBase(t);
        t.field("data", &TestShelf::data);
    }
    // The current data is handed in as the fallback. Before the first Load it holds the designer
    // record from the scene, so whatever the file does not supply keeps the designer's value.
    void Load() { data = ReadData(data); }
    void Save() { WriteData(data); }
};
SR_COMPONENT(TestShelf);
SR_SAVE_FILE_CHECKS(TestShelf);

// A record of flags and a whole number, used only to check the text that RecordToJson makes of it.
struct Flags {
    bool IsUnlocked_ByDefulat = false;
    bool IsUnlocked = false;
    int Unlock_Cost = 0;
    static void Describe(TypeInfo<Flags>& t) {
        t.field("IsUnlocked_ByDefulat", &Flags::IsUnlocked_ByDefulat)
            .field("IsUnlocked", &Flags::IsUnlocked)
            .field("Unlock_Cost", &Flags::Unlock_Cost);
    }
};

namespace {

// Binary mode keeps every byte as it is on disk, which the exact comparisons need. A missing file
// reads as empty text.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
// Replaces whatever the file held. A failure to open or write goes unreported here.
void Put(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class SaveFileTest : public test::WorldTest {
protected:
    // A scene with one shelf whose designer record is 10 / 0 / 0.5.
    TestShelf& Shelf(const std::string& fileName = "S1") {
        // The name is pasted into the JSON text as it stands, so a backslash in it starts a JSON
        // escape; the FileName test relies on this to get a backslash and a tab into the name.
        LoadSceneJson(R"({"objects": [{"name": "Shelf", "components": [{"type": "TestShelf",
            "FileName": ")" +
                      fileName + R"(", "data": {"totalItems": 10, "CurrentItems": 0,
            "delay": 0.5}}]}]})");
        // The shelf belongs to the world, so the reference must not be used after a Restart; the
        // tests that loop fetch a new one each round.
        return *Find("Shelf").GetComponent<TestShelf>();
    }
    std::filesystem::path File(const std::string& name = "S1.txt") { return dataDir() / name; }
    // Restart begins a new count: the loops below expect exactly one event in each round.
    size_t Events(const char* kind) { return Platform::Get().events().Count("savefiles", kind); }
};

TEST_F(SaveFileTest, AFirstRunStartsFromTheDesignerRecordAndSavesItsExactText) {
    TestShelf& shelf = Shelf();
    shelf.Load();
    EXPECT_EQ(shelf.data.totalItems, 10);
    EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":0,"delay":0.5})");
    // The Load above has already written in this frame. Ending the frame makes the next Save the
    // first of its own, so it is on disk at once and can be read without another Step.
    Step();
    shelf.data.CurrentItems = 3;
    shelf.Save();
    EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":3,"delay":0.5})");
    // One write comes from Load, which stores the designer record when there is no file, and one
    // from Save.
    EXPECT_EQ(Events("write"), 2u);
}

TEST_F(SaveFileTest, NoRecordMeansTheDesignerRecordIsWritten) {
    // Both texts count as no record rather than as damage, so nothing is moved aside to a .bad
    // file, unlike the broken texts tested further down.
    for (const char* text : {"", "{}"}) {
        SCOPED_TRACE(text);
        Put(File(), text);
        TestShelf& shelf = Shelf();
        shelf.Load();
        EXPECT_EQ(shelf.data.totalItems, 10);
        EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":0,"delay":0.5})");
        EXPECT_FALSE(std::filesystem::exists(File("S1.txt.bad")));
        Restart();
    }
}

TEST_F(SaveFileTest, AStoredRecordReplacesTheDesignerOne) {
    Put(File(), R"({"totalItems":12,"CurrentItems":4,"delay":0.25})");
    TestShelf& shelf = Shelf();
    shelf.Load();
    EXPECT_EQ(shelf.data.totalItems, 12);
    EXPECT_EQ(shelf.data.CurrentItems, 4);
    EXPECT_FLOAT_EQ(shelf.data.delay, 0.25f);
    EXPECT_EQ(Events("write"), 0u);  // reading alone changes nothing on disk
}

TEST_F(SaveFileTest, AMissingKeyKeepsTheDesignerValueAndAnUnknownKeyIsIgnored) {
    // Only CurrentItems is in the file, so it becomes 7 while the designer's 10 and 0.5 stay. The
    // unknown key neither stops the load nor counts as damage.
    Put(File(), R"({"CurrentItems":7,"colour":"red"})");
    TestShelf& shelf = Shelf();
    shelf.Load();
    EXPECT_EQ(shelf.data.totalItems, 10);
    EXPECT_EQ(shelf.data.CurrentItems, 7);
    EXPECT_FLOAT_EQ(shelf.data.delay, 0.5f);
}

TEST_F(SaveFileTest, AFileThatDoesNotHoldTheRecordIsMovedAsideAndReplaced) {
    // The message is a part of the reported text; for a bad value it names the field's path.
    // Values are refused rather than bent to fit: 2.5 is not cut to 2, 4294967296 is 2 to the
    // power 32 and would wrap to 0 in 32 bits, and 1e39 is above the largest float, about 3.4e38.
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"torn by a crash", R"({"totalItems":12,"Curr)", "not valid JSON"},
        {"not JSON", "garbage", "not valid JSON"},
        {"a list", "[1,2]", "expected one JSON object"},
        {"a wrong type", R"({"totalItems":"12"})", "/totalItems"},
        {"a float for a whole number", R"({"CurrentItems":2.5})", "/CurrentItems"},
        {"beyond 32 bits", R"({"CurrentItems":4294967296})", "/CurrentItems"},
        {"beyond a float", R"({"delay":1e39})", "/delay: the number 1e+39 is out of range"},
        {"far beyond a float", R"({"delay":-1e50})", "/delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy moved aside in the row before must go first, or the comparison below could be
        // reading the old one.
        std::filesystem::remove(File("S1.txt.bad"));
        Put(File(), c.text);
        const std::string before = Slurp(File());
        TestShelf& shelf = Shelf();
        shelf.Load();
        EXPECT_EQ(shelf.data.totalItems, 10);
        EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":0,"delay":0.5})");
        EXPECT_EQ(Slurp(File("S1.txt.bad")), before);
        ASSERT_EQ(Events("movedAside"), 1u);
        const auto& e = *Platform::Get().events().Last("savefiles", "movedAside");
        EXPECT_EQ(e["file"], "S1.txt");
        EXPECT_NE(e["message"].get<std::string>().find(c.message), std::string::npos)
            << e["message"];
        Restart();
    }
}

TEST_F(SaveFileTest, AByteOrderMarkSelectsTheEncoding) {
    Put(File(), "\xEF\xBB\xBF{\"CurrentItems\":5}");
    TestShelf& shelf = Shelf();
    shelf.Load();
    EXPECT_EQ(shelf.data.CurrentItems, 5);
    // The length is passed because the text contains zero bytes; without it the string would end
    // at the first one, after three bytes. The first two bytes are the little-endian mark, and
    // each character's zero byte follows it.
    const std::string utf16le("\xFF\xFE{\0}\0", 6);
    Put(File("u.txt"), utf16le);
    EXPECT_EQ(FileHandler::ReadFile(File("u.txt").string()), "{}");
    // These four bytes carry no mark and have the zero byte before each character, so the
    // big-endian order has to come from ReadEncodedFile itself.
    const std::string utf16be("\0{\0}", 4);
    Put(File("u.txt"), utf16be);
    EXPECT_EQ(FileHandler::ReadEncodedFile(File("u.txt").string()), "{}");
}

TEST_F(SaveFileTest, ALongerRecordFollowedByAShorterOneLeavesNoTail) {
    TestShelf& shelf = Shelf();
    shelf.data = {1000000, 999999, 0.123456f};
    shelf.Save();
    // Without this the second Save would fall in the same frame as the first and wait for its end,
    // and the text read below would still be the long one.
    Step();
    shelf.data = {1, 0, 1.0f};
    shelf.Save();
    EXPECT_EQ(Slurp(File()), R"({"totalItems":1,"CurrentItems":0,"delay":1.0})");
}

TEST_F(SaveFileTest, FloatsReadBackToTheSameValue) {
    for (float f : {0.1f, 1.0f / 3.0f, 1e-7f, 123456.7f, 16777216.0f, -2.5f}) {
        TestShelf::DataToSave r;
        r.delay = f;
        TestShelf::DataToSave back;
        RecordFromJson(RecordToJson(r), back);
        // The comparison is exact on purpose: a value that drifted a little with each save and
        // load would add up over many runs. A third has no finite decimal form, so its text must
        // carry enough digits to find the same float again.
        EXPECT_EQ(back.delay, f) << RecordToJson(r);
    }
    EXPECT_EQ(RecordToJson(TestShelf::DataToSave{10, 3, 0.5f}),
              R"({"totalItems":10,"CurrentItems":3,"delay":0.5})");
    EXPECT_EQ(RecordToJson(Flags{false, false, 2500}),
              R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":false,"Unlock_Cost":2500})");
}

// Whatever the game writes reads back to the value written, also a float
// that grew past what a float holds.
TEST_F(SaveFileTest, WhatIsWrittenReadsBack) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float f : {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::denorm_min(), inf, -inf,
                    std::numeric_limits<float>::quiet_NaN()}) {
        TestShelf::DataToSave r;
        r.delay = f;
        const std::string text = RecordToJson(r);
        TestShelf::DataToSave back;
        ASSERT_NO_THROW(RecordFromJson(text, back)) << text;
        // The texts are compared because NaN is not equal even to itself, and because JSON has no
        // number for it or for the infinities. Whatever stands for them must give the same text
        // when written again; only finite values are also compared as numbers.
        EXPECT_EQ(RecordToJson(back), text);
        if (std::isfinite(f)) {
            EXPECT_EQ(back.delay, f) << text;
        }
    }
}

// A file the game cannot read is never written over: a regular one (too
// large to read) is moved aside whole; a pipe, a device or a folder behind
// a link is left where it is, reported, and not saved to.
TEST_F(SaveFileTest, AFileThatCannotBeReadIsNeverDeleted) {
    {
        // Larger than any file the game reads (sparse: no disk is used).
        std::ofstream(File(), std::ios::binary) << R"({"CurrentItems":3})";
        // One byte over the limit is enough to make the file unreadable for the game, although it
        // begins with a valid record.
        std::filesystem::resize_file(File(), kMaxReadBytes + 1);
        TestShelf& shelf = Shelf();
        shelf.Load();
        // The 3 at the start of the large file must not get through: the designer's 0 shows that
        // no part of it was used.
        EXPECT_EQ(shelf.data.CurrentItems, 0);
        ASSERT_TRUE(std::filesystem::exists(File("S1.txt.bad")));
        EXPECT_EQ(std::filesystem::file_size(File("S1.txt.bad")), kMaxReadBytes + 1);
        EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":0,"delay":0.5})");
        EXPECT_EQ(Events("movedAside"), 1u);
        std::filesystem::remove(File("S1.txt.bad"));
        std::filesystem::remove(File());
    }
    // The folder link below points here. A save that followed the link would leave a file inside,
    // which the last check of this test would find.
    std::filesystem::create_directory(dataDir() / "folder");
    const struct {
        const char* what;
        std::function<void()> make;
        std::filesystem::file_type type;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0); },
         std::filesystem::file_type::fifo},
        {"a device link", [&] { std::filesystem::create_symlink("/dev/zero", File()); },
         std::filesystem::file_type::symlink},
        {"a folder link",
         [&] { std::filesystem::create_directory_symlink(dataDir() / "folder", File()); },
         std::filesystem::file_type::symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();                        // the world before writes what it owes at its end
        std::filesystem::remove(File());  // so the path is free again
        c.make();
        TestShelf& shelf = Shelf();
        shelf.Load();
        EXPECT_EQ(shelf.data.totalItems, 10) << "the designer record";
        EXPECT_EQ(Events("readFailed"), 1u);
        shelf.data.CurrentItems = 4;
        shelf.Save();
        Step();
        EXPECT_EQ(Events("write"), 0u);
        ASSERT_EQ(Events("writeFailed"), 1u);
        const auto message = (*Platform::Get().events().Last("savefiles", "writeFailed"))["message"]
                                 .get<std::string>();
        EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
        // symlink_status looks at the link itself and not at its target, so a link replaced by a
        // regular file would show up here.
        EXPECT_EQ(std::filesystem::symlink_status(File()).type(), c.type);
        EXPECT_FALSE(world().saveStatus().ok()) << "the player is told progress is not saved";
    }
    EXPECT_TRUE(std::filesystem::is_empty(dataDir() / "folder"));
}

// A save file removed while the game runs is written again, even with the
// text it held before.
TEST_F(SaveFileTest, ARemovedFileIsWrittenAgain) {
    TestShelf& shelf = Shelf();
    shelf.Load();
    Step();
    const std::string text = Slurp(File());
    std::filesystem::remove(File());
    // The shelf's data has not changed, so this Load asks for the same text that was written
    // before. Remembering the last text is therefore not enough to skip a write; the file has to
    // be there too.
    shelf.Load();
    Step();
    EXPECT_EQ(Slurp(File()), text);
    // The file still exists but holds only its first three bytes, so checking that it exists would
    // not be enough either.
    std::filesystem::resize_file(File(), 3);  // cut short by someone else
    shelf.Save();
    Step();
    EXPECT_EQ(Slurp(File()), text);
    const size_t writes = Events("write");
    shelf.Save();
    Step();
    EXPECT_EQ(Events("write"), writes) << "the file still holds the text: not written";
}

TEST_F(SaveFileTest, SavesInOneFrameReachTheDiskOnceAtOnceAndOnceAtTheFrameEnd) {
    TestShelf& shelf = Shelf();
    Step();
    // Only the values 1 and 5 reach the disk, the first at once and the last at the frame's end;
    // 2, 3 and 4 are each replaced before they are written. That gives the two writes counted
    // below.
    for (int i = 1; i <= 5; ++i) {
        shelf.data.CurrentItems = i;
        shelf.Save();
    }
    // The first save of the frame is on disk at once, the last by the frame's end.
    EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":1,"delay":0.5})");
    Step();
    EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":5,"delay":0.5})");
    EXPECT_EQ(Events("write"), 2u);
    // The 6 is written at once and the 7 is still owed when Restart ends the world, with no Step
    // between them to write it.
    shelf.data.CurrentItems = 6;
    shelf.Save();
    shelf.data.CurrentItems = 7;
    shelf.Save();
    Restart();  // the world ends before the frame does: nothing owed is lost
    EXPECT_EQ(Slurp(File()), R"({"totalItems":10,"CurrentItems":7,"delay":0.5})");
}

TEST_F(SaveFileTest, AFileSystemErrorIsReportedAndTheGameGoesOn) {
    // A folder where the file should be: it can be neither read nor replaced.
    std::filesystem::create_directories(File());
    TestShelf& shelf = Shelf();
    shelf.Load();
    EXPECT_EQ(shelf.data.totalItems, 10);
    ASSERT_EQ(Events("readFailed"), 1u);
    auto message = (*Platform::Get().events().Last("savefiles", "readFailed"))["message"];
    EXPECT_NE(message.get<std::string>().find(File().string()), std::string::npos);
    EXPECT_NE(message.get<std::string>().find("directory"), std::string::npos) << message;
    shelf.data.CurrentItems = 2;
    shelf.Save();
    ASSERT_EQ(Events("writeFailed"), 1u);
    message = (*Platform::Get().events().Last("savefiles", "writeFailed"))["message"];
    EXPECT_NE(message.get<std::string>().find(File().string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    // The failed save must not leave anything inside the folder either.
    EXPECT_TRUE(std::filesystem::is_empty(File()));
    Step();
    EXPECT_EQ(shelf.data.CurrentItems, 2);
}

TEST_F(SaveFileTest, AFolderThatCannotBeWrittenIsReportedOncePerReasonAndRetriedNowAndThen) {
    // The data folder's place holds a file: nothing can be created in it.
    const std::filesystem::path folder = dataDir() / "data", file = folder / "S1.txt";
    Put(folder, "a file in the folder's place");
    const std::filesystem::path scene = dataDir() / "shelf.json";
    Put(scene, R"({"objects": [{"name": "Shelf", "components": [{"type": "TestShelf",
        "FileName": "S1", "data": {"totalItems": 10, "CurrentItems": 0, "delay": 0.5}}]}]})");
    // The worlds here run 60 frames a second, so this is the number of frames between two tries.
    const int retryFrames = int(60 * SettingsStore::kRetrySeconds);
    testing::internal::CaptureStderr();
    {
        // A world of its own is needed because its data folder is the blocked path, while the
        // fixture's world keeps the real one. The inner block ends this world before the captured
        // error text is read.
        WorldOptions o = options;
        o.dataDir = folder;
        World w(o);
        w.LoadSceneFile(scene);
        TestShelf& shelf = *w.FindPath("Shelf")->GetComponent<TestShelf>();
        shelf.Load();
        auto failures = [] { return Platform::Get().events().Count("savefiles", "writeFailed"); };
        for (int i = 1; i <= 600; ++i) {  // 10 s of play, a save every frame
            shelf.data.CurrentItems = i;
            shelf.Save();
            w.Step();
        }
        // All 600 saves fail for the same reason, so only the first is reported, however many
        // tries were made in those ten seconds.
        EXPECT_EQ(failures(), 1u);
        ASSERT_FALSE(w.saveStatus().ok());
        EXPECT_EQ(w.saveStatus().failing().begin()->first, "store's save file S1.txt");
        EXPECT_NE(w.saveStatus().Describe().find("Not a directory"), std::string::npos)
            << w.saveStatus().Describe();

        // Another reason is news: a folder now, but a folder where the file goes.
        std::filesystem::remove(folder);
        std::filesystem::create_directories(file / "in the way");
        // No save is asked for here; the world tries again by itself. The loop allows one frame
        // more than the retry time and stops at the frame of the second failure, so the next try
        // is a whole interval away.
        int frames = 0;
        while (failures() < 2 && frames++ <= retryFrames) w.Step();
        ASSERT_EQ(failures(), 2u);
        EXPECT_NE(w.saveStatus().Describe().find("S1.txt: it is a directory"), std::string::npos)
            << w.saveStatus().Describe();

        // The way clears just after a try: nothing is written until the next
        // one is due, and then the latest record is, with no save asked for.
        std::filesystem::remove_all(file);
        // Two frames short of the interval the next try is not yet due. The four frames run
        // afterwards go two past it, so the check does not hang on the exact frame.
        w.RunFrames(retryFrames - 2);
        EXPECT_FALSE(w.saveStatus().ok());
        EXPECT_FALSE(std::filesystem::exists(file));
        w.RunFrames(4);
        EXPECT_TRUE(w.saveStatus().ok());
        EXPECT_EQ(Slurp(file), R"({"totalItems":10,"CurrentItems":600,"delay":0.5})");
        EXPECT_EQ(failures(), 2u);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    size_t reports = 0;
    // Each search starts one character after the last hit, so every report is counted once. Two
    // are expected, one for each reason, although the saves failed far more often.
    for (size_t p = err.find("cannot save the store's save file S1.txt"); p != std::string::npos;
         p = err.find("cannot save the store's save file S1.txt", p + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << err;
    EXPECT_NE(err.find("saving the store's save file S1.txt works again"), std::string::npos)
        << err;
}

TEST_F(SaveFileTest, AKilledWriterLeavesTheOldTextOrTheNewOne) {
    // The two texts differ in length and in every value, so a file that mixed them or was cut
    // short would equal neither.
    const std::string a = R"({"totalItems":10,"CurrentItems":1,"delay":0.5})";
    const std::string b = R"({"totalItems":10000,"CurrentItems":9999,"delay":0.125})";
    ASSERT_TRUE(WriteFileAtomic(File(), a));
    // The wait before each kill grows by 700 microseconds, from 300 in the first round to 8000 in
    // the last, so the kills land at different points of the writing.
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop and ends only by the kill, so it cannot go on to run
        // the rest of the test. The parent waits for its end before reading, so nothing writes to
        // the file any more.
        if (child == 0) {
            // Synced writes and writes whose sync is left for later alike.
            for (int i = 0;; ++i)
                WriteFileAtomic(File(), i % 2 ? a : b, nullptr, false, /*sync=*/i % 3 == 0);
        }
        ::usleep(useconds_t(300 + 700 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string text = Slurp(File());
        EXPECT_TRUE(text == a || text == b) << "round " << round << ": " << text;
    }
    // The next read clears what the killed writes left beside the file.
    Put(File("S1.txt.tmp.1.2.3"), a.substr(0, 9));
    // The leftover planted above makes sure there is one to clear, even if no kill happened to
    // leave any. The record may be either one, depending on where the last round was cut.
    TestShelf& shelf = Shelf();
    shelf.Load();
    EXPECT_TRUE(shelf.data.totalItems == 10 || shelf.data.totalItems == 10000);
    for (auto& e : std::filesystem::directory_iterator(dataDir()))
        EXPECT_EQ(e.path().filename().string().find("S1.txt.tmp."), std::string::npos) << e.path();
}

TEST_F(SaveFileTest, JsonHelperWrapsListsInItems) {
    std::vector<TestShelf::DataToSave> list{{1, 2, 0.5f}, {3, 4, 1.0f}};
    const std::string text = JsonHelper::ToJson(list);
    EXPECT_EQ(text, R"({"Items":[{"totalItems":1,"CurrentItems":2,"delay":0.5},)"
                    R"({"totalItems":3,"CurrentItems":4,"delay":1.0}]})");
    EXPECT_NE(JsonHelper::ToJson(list, true).find("\n"), std::string::npos);
    auto back = JsonHelper::FromJson<TestShelf::DataToSave>(JsonHelper::ToJson(list, true));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].CurrentItems, 4);
    const std::string path = File("list.txt").string();
    EXPECT_TRUE(FileHandler::SaveToJSON(list, path));
    EXPECT_EQ(FileHandler::ReadListFromJSON<TestShelf::DataToSave>(path).size(), 2u);
    // An object without Items gives an empty list, and for a single record it means no value at
    // all. Items of the wrong type, as in the last line, is an error instead.
    Put(path, "{}");
    EXPECT_TRUE(FileHandler::ReadListFromJSON<TestShelf::DataToSave>(path).empty());
    EXPECT_FALSE(FileHandler::ReadFromJSON<TestShelf::DataToSave>(path).has_value());
    EXPECT_THROW(JsonHelper::FromJson<TestShelf::DataToSave>(R"({"Items":{}})"), SaveFileError);
}

TEST_F(SaveFileTest, FileNamesAreCheckedAtLoad) {
    // The names pass through JSON before they are checked: the four backslashes written here are
    // two in the scene text and one in the name, and the last row's escape becomes a real tab.
    struct Case {
        std::string name;
        const char* message;
    } bad[] = {
        {"", "is empty"}, {"a/b", "path separator"}, {"a\\\\b", "path separator"},
        {"..", "\"..\""}, {"x..y", "\"..\""},        {"a:b", "':'"},
        {"a?", "'?'"},    {"a\\tb", "control"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        try {
            Shelf(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.jsonPath(), "/objects/0/components/0/FileName");
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
    // Spaces, dashes and a single dot are allowed; only two dots in a row are refused.
    for (const char* ok : {"Stall3", "stall 3", "Stall-3.v2"}) {
        EXPECT_NO_THROW(Shelf(ok)) << ok;
        Restart();
    }
}

TEST_F(SaveFileTest, TwoSaveableComponentsOfOneSceneMayNotShareAFileName) {
    try {
        LoadSceneJson(R"({"objects": [
            {"name": "A", "components": [{"type": "TestShelf", "FileName": "Stall1"}]},
            {"name": "B", "components": [{"type": "TestShelf", "FileName": "Stall2"}]},
            {"name": "C", "children": [
              {"name": "D", "components": [{"type": "TestShelf", "FileName": "Stall1"}]}]}]})");
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        // The error is placed at the later of the two, which sits inside a child object, and its
        // message points back to the first. A check of the top-level objects alone would miss this
        // pair.
        EXPECT_EQ(e.jsonPath(), "/objects/2/children/0/components/0/FileName");
        EXPECT_NE(e.message().find("\"Stall1\" is also used at /objects/0/components/0"),
                  std::string::npos)
            << e.message();
    }
}

}  // namespace
}  // namespace sr
