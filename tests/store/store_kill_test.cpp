// A store level killed with SIGKILL at any moment leaves every save file
// readable: the old record or the new one, never an empty or torn file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "persistence/json_helper.h"
#include "store/bag_in_hand.h"
#include "store/idle_player_controller.h"
#include "store/store_fixture.h"

namespace sr::test {
namespace {

using StoreKillTest = StoreTest;

TEST_F(StoreKillTest, EverySaveFileIsReadableAfterAKill) {
    for (int round = 0; round < 8; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The store at its busiest: customers buying from every stall
            // while the player restocks the first over and over.
            Restart(uint64_t(round + 1));
            EnterStore();
            std::ofstream(dataDir() / "in-store") << "1";
            for (;;) {
                for (int i = 0; i < 3; ++i) stall(i).data.delay = 0.02f;
                IdlePlayerController::Instance()->_Bags->BagCount = 5;
                Vec3 at = stall(round % 3).transform().position();
                player().transform().SetPosition({at.x, player().transform().position().y, at.z});
                Step(5);
                player().transform().SetPosition({0, player().transform().position().y, 246});
                Step(5);
            }
        }
        // Wait (generously, for a busy machine) until the store is open, then
        // kill it a little later each round.
        for (int i = 0; i < 600 && !std::filesystem::exists(dataDir() / "in-store"); ++i)
            ::usleep(50000);
        ::usleep(useconds_t(20000 + 60000 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the store run ended by itself";
        int files = 0;
        for (auto& e : std::filesystem::directory_iterator(dataDir())) {
            if (e.path().extension() != ".txt") continue;
            ++files;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            SCOPED_TRACE(e.path().filename().string() + " in round " + std::to_string(round));
            EXPECT_FALSE(text.empty());
            EXPECT_NO_THROW({
                auto j = detail::ParseSaveText(text);
                EXPECT_TRUE(j.is_object() && !j.empty()) << text;
            });
        }
        EXPECT_GE(files, 4) << "three stalls and the counter";
        std::filesystem::remove(dataDir() / "in-store");
        for (auto& e : std::filesystem::directory_iterator(dataDir()))
            EXPECT_NE(e.path().extension(), ".bad") << "no file needed moving aside";
    }
}

}  // namespace
}  // namespace sr::test
