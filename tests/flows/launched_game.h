#pragma once
// The game as it ships: the build list from content (the start-up scene,
// then the game), played by the good player, read through the event log.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/json_util.h"
#include "flows/good_player.h"
#include "game/data/game_data.h"

namespace sr::test {

class LaunchedGameTest : public GoodPlayerTest {
protected:
    // The build list from content: the start-up scene, then the game.
    void Launch() {
        nlohmann::json build = ReadJsonFile(world().content().Resolve("build.json"));
        world().SetBuildList(build["scenes"].get<std::vector<std::string>>());
        world().LoadSceneFile(world().buildList()[0], 0);
        Step();
    }
    bool InGame() { return world().activeSceneIndex() == 1 && GameManager::Instance(); }

    // Index of the first record of the log from `from` on matching `pattern`, or -1.
    long First(const nlohmann::json& pattern, long from = 0) {
        const auto& all = events().all();
        for (size_t i = size_t(std::max(from, 0L)); i < all.size(); ++i) {
            bool match = true;
            for (auto& [k, v] : pattern.items())
                if (!all[i].contains(k) || all[i][k] != v) match = false;
            if (match) return long(i);
        }
        return -1;
    }
    bool BannerShowing(const char* network) {
        for (const BannerView& b : Platform::Get().visibleBanners())
            if (b.network == network) return true;
        return false;
    }
    size_t Played(const char* clip) {
        return world().Service<AudioService>().Find(AudioEvent::Kind::OneShot, clip).size();
    }

    // Plays the level on show well to its complete screen (a store level
    // ends with the store's DONE once the store is open).
    void PlayLevel() {
        Tap();
        FingerDown();
        for (int frame = 0; frame < 60 * 120; ++frame) {
            if (hub().phase() != GameManager::Phase::Running) break;
            if (Find("Canvas/IdleGameScreen").activeInHierarchy()) {
                Up();
                RunSeconds(2);
                Press("Canvas/IdleGameScreen/DoneButton");
                continue;
            }
            Steer();
            Step();
        }
        Up();
        ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
    }
};

}  // namespace sr::test
