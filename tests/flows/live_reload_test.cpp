// Live reload while a level runs: the game plays on a copy of the shipped
// content, a test edits the copy's files as a designer would, and the game
// takes the change at its next looks at the files.

#include "game/flow/live_reload.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content_watch.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "store/idle_game_manager.h"
#include "support/game_scene.h"
#include "support/store_entry.h"
#include "track/math_wall.h"
#include "track/pickable.h"

namespace sr {
namespace {

using Result = ContentWatcher::Reload::Result;

// One edit a designer makes: `from` becomes `to` in `file`.
struct FileEdit {
    // Shown through SCOPED_TRACE, so a failure inside a loop of edits names the case it came from.
    const char* what;
    // Relative to the content directory, with forward slashes;
    // AMistakeIsReportedWithFileAndPathWhileTheRunGoesOnUntilItIsFixed also looks for this text in
    // the reported file name.
    const char* file;
    // Matched as raw text, indentation and line breaks included, and it must stand in the file
    // exactly once. Reformatting a shipped content file can therefore break a test that edits it.
    const char* from;
    const char* to;
};

// Gives each test its own copy of the content, so edits never reach the shipped files or another
// test. Tests change a file through Edit, which returns once the watcher has counted a reload, and
// then compare LastResult and sceneLoadCount: an applied change leaves the load count alone, a
// restart raises it by one.
class LiveReloadTest : public test::GameSceneTest {
protected:
    LiveReloadTest() {
        // The copy has to be complete before Restart below, which brings the game up again with
        // contentDir pointing at it.
        std::filesystem::copy(BuiltInContentDir(), content_.path(),
                              std::filesystem::copy_options::recursive);
        options.contentDir = content_.path();
        Restart(1);
        // Watching begins before Play, so the level is already under watch when a test makes its
        // first edit.
        watcher().Watch();
        UseLiveReloadRules(watcher());
        Play();
    }

    // Looked up at each call instead of being kept in a member, because the constructor calls
    // Restart before it first needs the watcher.
    ContentWatcher& watcher() { return world().Service<ContentWatcher>(); }

    // Binary mode keeps the line endings as they are on disk, so text written back differs only
    // where it was edited. A file that cannot be opened reads as empty, which Edit then reports as
    // text not found.
    std::string Read(const std::string& file) {
        std::ifstream in(content_.path() / file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // whole text is on disk before another frame runs.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(content_.path() / file, std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces the one place `from` stands in the file by `to`, then plays on
    // long enough for the game to see the change and take it.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = Read(file);
        // The second search starts at `at + 1`, so it finds a repeat even where it overlaps the
        // first match. Without that check an ambiguous `from` would silently edit the first place
        // only.
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
        ASSERT_EQ(text.find(from, at + 1), std::string::npos)
            << from << " is in " << file << " more than once";
        Write(file, text.replace(at, from.size(), to));
        // Taken before any frame runs after the write. The count also rises for a reload that
        // fails, so Edit works for deliberate mistakes too, and callers have to check LastResult
        // to tell the outcomes apart. The limit of 120 frames is two seconds at 60 frames a
        // second.
        const int before = watcher().reloadCount();
        ASSERT_TRUE(world().RunUntil([&] { return watcher().reloadCount() > before; }, 120))
            << "the change to " << file << " was not taken within two seconds";
        Step();  // a restart loads the scene at the end of the next frame
    }
    void Edit(const FileEdit& e) { Edit(e.file, e.from, e.to); }
    // Needs a reload to have happened already, since lastReload is dereferenced unchecked; call it
    // after Edit.
    Result LastResult() { return watcher().lastReload()->result; }

    // Starts the run and plays until the runner has passed `z`.
    void RunPast(float z) {
        // The tap is needed after every restart as well, because a freshly loaded level holds the
        // runner until the first touch.
        Tap();
        ASSERT_TRUE(world().RunUntil([&] { return player().transform().position().z > z; }));
    }

    MathWall& Wall(const std::string& name) {
        return *Find("Levels/Level01/" + name).GetComponent<MathWall>();
    }

    // As a member it is constructed before the constructor's body runs, so its path is ready for
    // the copy.
    test::TempDir content_;
};

TEST_F(LiveReloadTest, NewValuesOfTheLevelAndOfTemplatesGoIntoTheRunningLevel) {
    RunPast(5);
    // The load count and the frame count together show later that the same level kept running: the
    // first must stay equal while the second grows.
    const int loads = world().sceneLoadCount();
    const int64_t framesBefore = world().clock().frameCount;

    // The second wall's +20 becomes +25 on the side it was drawn to.
    Edit("levels/level01.json", "\"type\": \"AddCash\",\n            \"XValue\": 20",
         "\"type\": \"AddCash\",\n            \"XValue\": 25");
    EXPECT_EQ(LastResult(), Result::Applied) << watcher().lastReload()->reason;
    MathWall& wall = Wall("Wall2");
    // The sum can stand on either side of the wall, so the side is picked by its type and not by
    // its position.
    WallSides& add = wall.LeftSide.type == MathTypes::AddCash ? wall.LeftSide : wall.RightSide;
    EXPECT_EQ(add.XValue, 25);
    // The new value has to arrive in three places: the side's own data, the panel object built
    // from it, and the text the player reads.
    ASSERT_TRUE(add.Obj);
    EXPECT_EQ(add.Obj->XValue, 25);
    ASSERT_TRUE(add.Obj->Txt);
    EXPECT_EQ(add.Obj->Txt->text, "+25");
    // Comparing addresses gives the side that was not edited, which must still be the x2
    // multiplier.
    const WallSides& other = &add == &wall.LeftSide ? wall.RightSide : wall.LeftSide;
    EXPECT_EQ(other.type, MathTypes::MultiplayCash);
    EXPECT_EQ(other.Obj->Txt->text, "x2");

    // A template's value: the runner's forward speed.
    Edit("templates/player/player.json", "\"ForwordSpeed\": 8", "\"ForwordSpeed\": 11");
    EXPECT_EQ(LastResult(), Result::Applied);
    EXPECT_FLOAT_EQ(player().ForwordSpeed, 11);

    // A wall ahead moves; the run went on throughout.
    Edit("levels/level01.json", "\"position\": [0, 0, 38.6]", "\"position\": [0, 0, 41.5]");
    EXPECT_EQ(LastResult(), Result::Applied);
    EXPECT_NEAR(Find("Levels/Level01/Wall2").transform().position().z, 41.5f, 1e-4f);
    EXPECT_EQ(world().sceneLoadCount(), loads);
    EXPECT_FALSE(player().TempStop);
    EXPECT_GT(world().clock().frameCount, framesBefore);
    EXPECT_EQ(GameDataEvents().size(), 1u) << "the level was not started again";
    const float z = player().transform().position().z;
    RunSeconds(0.5f);
    // At speed 11 half a second covers about 5.5 units; the bound asks for half of that, 2.75,
    // which leaves room for frame timing.
    EXPECT_GT(player().transform().position().z, z + 0.5f * 11 * 0.5f);
}

// The reference is a string of object path and component type. Comparing pointers shows that it
// resolved to the component already in the running scene, not to a new one.
TEST_F(LiveReloadTest, AReferenceThatChangesPointsAtTheRunningObject) {
    Edit("scenes/game.json", "\"WonText\": \"Canvas/Statement/WonText:Text\"",
         "\"WonText\": \"Canvas/HUD/LevelLabel:Text\"");
    EXPECT_EQ(LastResult(), Result::Applied);
    EXPECT_EQ(hub().WonText.get(), Find("Canvas/HUD/LevelLabel").GetComponent<Text>());
}

TEST_F(LiveReloadTest, ChangesTheRunningLevelCannotTakeStartTheLevelAgainAndKeepTheProgress) {
    // The edits pile up, as no case restores its file. The checks after the loop rely on this: the
    // marker, the wall at 21, the cash of 27 and the new panel child must all be there together.
    const FileEdit cases[] = {
        {"an object added", "levels/level01.json",
         "\"name\": \"Start\",\n        \"position\": [0, 0, 0]\n      },",
         "\"name\": \"Start\",\n        \"position\": [0, 0, 0]\n      },\n"
         "      {\"name\": \"Marker\", \"position\": [0, 0, 30]},"},
        {"a wall the runner passed moved", "levels/level01.json", "\"position\": [0, 0, 20.0]",
         "\"position\": [0, 0, 21.0]"},
        {"the starting cash", "levels/level01.json", "\"InitCash\": 20", "\"InitCash\": 27"},
        {"a template the game makes bills from took a child", "templates/cash/bill.json",
         "\"children\": [", "\"children\": [\n      {\"name\": \"Shine\"},"},
        {"the walls' panel template took a child", "templates/pickables/math_side.json",
         "\"children\": [", "\"children\": [\n      {\"name\": \"Shine\"},"},
    };
    // Coins stand for the stored progress; they are set once here and checked after each restart.
    GameData::Coins(1234);
    world().settings().Flush();
    for (const FileEdit& c : cases) {
        SCOPED_TRACE(c.what);
        // Past 25 the runner has gone by the wall at 20, or at 21 once the second case has moved
        // it, while Wall2 at 38.6 is still ahead.
        RunPast(25);
        // Read again for each case, so every edit has to cause exactly one load.
        const int loads = world().sceneLoadCount();
        Edit(c);
        EXPECT_EQ(LastResult(), Result::Restarted);
        EXPECT_EQ(world().sceneLoadCount(), loads + 1);
        EXPECT_TRUE(Active("Canvas/MainMenu")) << "the level waits for the first touch again";
        EXPECT_NEAR(player().transform().position().z, 0, 1e-3f);
        EXPECT_EQ(GameData::Coins(), 1234);
        EXPECT_EQ(hub().CurrentLevel()->gameObject().name, "Level01");
    }
    // The run has not been started since the last restart, so the hand still holds the starting
    // cash from the third edit.
    EXPECT_EQ(hand().totalCash, 27);
    EXPECT_TRUE(world().FindPath("Levels/Level01/Marker"));
    // The registry kept across levels builds the walls from the new panel.
    ASSERT_TRUE(PickableManager::Instance);
    // Compares addresses: the registry must point at the very template the content holds now, not
    // at one from before the reload.
    EXPECT_EQ(PickableManager::Instance->getPickable(PickableTypes::Math),
              &world().content().Template("templates/pickables/math_side.json"));
    // A few frames, about six, before the wall's panels are looked at.
    RunSeconds(0.1f);
    const MathWall& wall = Wall("Wall2");
    ASSERT_TRUE(wall.LeftSide.Obj);
    EXPECT_TRUE(wall.LeftSide.Obj->gameObject().transform().Find("Shine"));
    EXPECT_NEAR(Find("Levels/Level01/Wall1").transform().position().z, 21, 1e-4f);
}

TEST_F(LiveReloadTest, AMistakeIsReportedWithFileAndPathWhileTheRunGoesOnUntilItIsFixed) {
    struct Case {
        FileEdit edit;
        const char* path;     // JSON path of the mistake ("" for a syntax error)
        const char* message;  // part of the message
    };
    // Unlike the restart cases, each of these is undone at the end of its turn, so every mistake
    // is met on otherwise good content.
    const Case cases[] = {
        {{"a syntax error", "levels/level01.json", "\"InitCash\": 20,", "\"InitCash\": 20,,"},
         "",
         "JSON syntax error at line 7"},
        {{"an unknown field", "levels/level01.json", "\"InitCash\": 20", "\"InitCsh\": 20"},
         "/object/components/0/InitCsh",
         "unknown field \"InitCsh\" of LevelProperties"},
        {{"a wrong type", "templates/player/player.json", "\"ForwordSpeed\": 8",
          "\"ForwordSpeed\": \"fast\""},
         "/object/components/",
         "the text \"fast\""},
        {{"a broken scene", "scenes/game.json", "\"objects\": [", "\"objects\": {"},
         "",
         "JSON syntax error"},
        {{"parts of its own on a template instance", "levels/level01.json", "\"name\": \"Cash1\",",
          "\"name\": \"Cash1\", \"children\": [],"},
         "/object/children/",
         "a template instance takes name, tag, layer, active, placement and \"set\""},
    };
    // One run serves all the cases. The load count is taken once, because neither a mistake nor
    // its repair may load the scene again.
    RunPast(3);
    const int loads = world().sceneLoadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit.what);
        const char* file = c.edit.file;
        const std::string good = Read(file);
        Edit(c.edit);
        EXPECT_EQ(LastResult(), Result::Failed);
        ASSERT_TRUE(watcher().error());
        // Read only before the good text is written back below, as that clears the error.
        const ContentError& e = *watcher().error();
        EXPECT_NE(e.file().find(file), std::string::npos) << e.what();
        // Searching backwards from position 0 can match only at the start, so the expected path is
        // a prefix: "/object/children/" accepts any index after it, and an empty path accepts
        // everything.
        EXPECT_EQ(e.jsonPath().rfind(c.path, 0), 0u) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        EXPECT_NE(watcher().lastReload()->error.find(file), std::string::npos);

        // The run goes on with the content it had.
        const float z = player().transform().position().z;
        RunSeconds(0.5f);
        EXPECT_GT(player().transform().position().z, z);
        EXPECT_EQ(world().sceneLoadCount(), loads);

        // Saving the file fixed takes the mistake away.
        const int before = watcher().reloadCount();
        // Puts the whole saved text back, so Edit with its single replacement is not used, and the
        // wait for the reload is repeated here.
        Write(file, good);
        ASSERT_TRUE(world().RunUntil([&] { return watcher().reloadCount() > before; }, 120));
        EXPECT_FALSE(watcher().error());
        EXPECT_EQ(LastResult(), Result::Applied);
        EXPECT_EQ(world().sceneLoadCount(), loads);
    }
}

TEST_F(LiveReloadTest, TheNextLevelLoadsFromTheLastGoodSceneWhileTheFileOnDiskIsBroken) {
    // The extra bracket is never closed, which makes the whole file a syntax error, so no part of
    // it can be used.
    Edit("scenes/game.json", "\"objects\": [", "\"objects\": [[");
    ASSERT_TRUE(watcher().error());
    const int loads = world().sceneLoadCount();
    world().LoadScene(0);  // what the end screens' buttons do
    // The load asked for above takes place at the end of a frame, so the count rises only after
    // this step.
    Step();
    EXPECT_EQ(world().sceneLoadCount(), loads + 1);
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    EXPECT_TRUE(watcher().error()) << "the file is still broken";
}

TEST_F(LiveReloadTest, TheStoreTakesNewValuesWhileCustomersShopAndStartsAgainOnNewObjects) {
    ASSERT_TRUE(test::OpenStore(world()));
    RunSeconds(3);
    const int loads = world().sceneLoadCount();
    Edit("templates/managers/idle_game_manager.json", "\"offset\": [0, 17, -7.5]",
         "\"offset\": [0, 18, -7.5]");
    EXPECT_EQ(LastResult(), Result::Applied);
    IdleGameManager* store = world().FindFirstObjectOfType<IdleGameManager>();
    ASSERT_TRUE(store);
    EXPECT_FLOAT_EQ(store->offset.y, 18);
    // Lets the store go on with the new offset for a while before checking that no late restart
    // followed.
    RunSeconds(5);
    EXPECT_EQ(world().sceneLoadCount(), loads);
    EXPECT_EQ(hub().CurrentLevel()->gameObject().name, "Level03");

    // Splits one object in two: the text closes a new object named "Sign" and opens another that
    // keeps the name "TopCamera" and the rest of its fields. The template thus gains an object,
    // which takes a restart, where the changed offset did not.
    Edit("templates/managers/idle_game_manager.json", "\"name\": \"TopCamera\",",
         "\"name\": \"Sign\"\n      },\n      {\n        \"name\": \"TopCamera\",");
    EXPECT_EQ(LastResult(), Result::Restarted);
    EXPECT_EQ(world().sceneLoadCount(), loads + 1);
    EXPECT_EQ(hub().CurrentLevel()->gameObject().name, "Level03");
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    // Nothing is checked afterwards; the restarted level only has to run for a second without an
    // error.
    RunSeconds(1);
}

TEST_F(LiveReloadTest, ThePlatformSettingsReloadAndTheirMistakesShowLikeTheContents) {
    // Lies in the data directory, outside the content copy, so it needs its own WatchFile call
    // with a callback that loads it.
    const std::filesystem::path file = dataDir() / "phone.json";
    std::ofstream(file) << R"({"device": {"model": "Phone A"}})";
    Platform::Get().LoadSettingsFile(file);
    watcher().WatchFile(file, [file] { Platform::Get().LoadSettingsFile(file); });
    // Does for this file what Edit does for content, but returns the result so that the caller can
    // assert it. It is true for any counted reload, including one that ends in an error.
    auto save = [&](const char* text) {
        std::ofstream(file, std::ios::trunc) << text;
        const int before = watcher().reloadCount();
        return world().RunUntil([&] { return watcher().reloadCount() > before; }, 120);
    };
    ASSERT_TRUE(save(R"({"device": {"model": "Phone B"}})"));
    EXPECT_EQ(world().device().deviceModel, "Phone B");
    EXPECT_FALSE(watcher().error());

    // The misspelt key is the mistake here; the device must keep the last good model, Phone B.
    ASSERT_TRUE(save(R"({"device": {"modle": "Phone C"}})"));
    ASSERT_TRUE(watcher().error());
    EXPECT_EQ(watcher().error()->file(), file.string());
    EXPECT_EQ(watcher().error()->jsonPath(), "/device/modle");
    EXPECT_EQ(world().device().deviceModel, "Phone B");

    // A content file changed meanwhile reloads, and the platform's mistake stays shown.
    Edit("templates/player/player.json", "\"ForwordSpeed\": 8", "\"ForwordSpeed\": 9");
    EXPECT_FLOAT_EQ(player().ForwordSpeed, 9);
    // Errors are kept per source: a good reload of the player template must not clear the one from
    // the settings file. Only saving that file corrected does so, below.
    ASSERT_TRUE(watcher().error());
    EXPECT_EQ(watcher().error()->jsonPath(), "/device/modle");

    ASSERT_TRUE(save(R"({"device": {"model": "Phone C"}})"));
    EXPECT_FALSE(watcher().error());
    EXPECT_EQ(world().device().deviceModel, "Phone C");
}

TEST_F(LiveReloadTest, SavingTheSameBytesOrTouchingAFileDoesNotReload) {
    Write("levels/level01.json", Read("levels/level01.json"));
    // Moves the modification time five seconds ahead and leaves the bytes alone, so a change
    // judged by time alone would show up as a reload.
    std::filesystem::last_write_time(
        content_.path() / "templates/player/player.json",
        std::filesystem::last_write_time(content_.path() / "templates/player/player.json") +
            std::chrono::seconds(5));
    // As long as the 120 frames within which Edit expects a real change to be taken.
    RunSeconds(2);
    EXPECT_EQ(watcher().reloadCount(), 0);
}

}  // namespace
}  // namespace sr
