#pragma once
// Live reload: while the game runs, a content file it has read that changes
// on disk is built again through the content loader and carried into the
// running game.
//
// - The files are looked at a few times a second of unscaled time (size and
//   time of change, then the bytes). A change is taken once the file has
//   stayed the same for one look, so a file caught half written is not read.
// - The active scene is built again from disk with every template fresh and
//   compared with the build the running scene came from. Where only values
//   changed (designer fields, placements the game lets move), they are
//   copied into the running objects and into the loaded templates, and the
//   run goes on. Where objects or components came or went, or a component or
//   the game says a change cannot be applied, the scene loads again from the
//   new content: the level starts again. Saved progress is not touched.
// - A content mistake leaves the game running on the last good content; the
//   mistake is kept (error()) until a later change loads cleanly.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/load_context.h"
#include "engine/math.h"
#include "engine/world.h"

namespace sr {

class ContentWatcher : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Game;
    ~ContentWatcher() override;

    // What one reload did.
    struct Reload {
        enum class Result { Applied, Restarted, Failed };
        Result result = Result::Applied;
        std::vector<std::string> files;  // the content files that changed
        int changes = 0;                 // Applied: values carried into the game
        std::vector<std::string> what;   // Applied: "Path/Of/Object:Type.field", "Path:place"
        std::string reason;              // Restarted: why the scene loaded again
        std::string error;               // Failed: the mistake, with file and JSON path
        double at = 0;                   // unscaled seconds when it ran
    };

    // Starts watching the files the content loader reads from now on and
    // has read so far; a scene already running is built once more to
    // compare against. Looks every `interval` seconds of unscaled time.
    void Watch(double interval = 0.5);
    bool watching() const { return world_ != nullptr; }
    // Another file the game reads outside the content loader (the platform
    // settings): when it changes, `reload` reads it again, throwing
    // ContentError on a mistake.
    void WatchFile(const std::filesystem::path& file, std::function<void()> reload);

    // The mistake the files on disk hold now, if any (null when none).
    const ContentError* error() const {
        return error_ ? &*error_ : otherError_ ? &*otherError_ : nullptr;
    }
    const std::optional<Reload>& lastReload() const { return last_; }
    int reloadCount() const { return reloads_; }

    // Whether a running object may take a new local position; false starts
    // the level again. Unset, everything may move.
    std::function<bool(const GameObject& live, const Vec3& newLocalPosition)> mayMove;
    // Told of every reload as it happens.
    std::function<void(const Reload&)> onReload;

    // Looks at the files now (EndFrame does when the interval has passed).
    void Poll();

    void EndFrame() override;

    // A scene's objects as values, to compare two builds of it (engine use).
    struct ObjectImage {
        std::string key;                    // names from the root, "#k" for the k-th namesake
        nlohmann::json shape;               // name, tag, layer, active, children, component types
        nlohmann::json place;               // local position, rotation and scale
        std::vector<nlohmann::json> comps;  // each registered component's fields
    };
    using Image = std::vector<ObjectImage>;

private:
    struct WatchedFile {
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        bool exists = false;
        bool looked = false;  // stamp taken and bytes hashed at least once
        size_t seen = 0;      // hash of the bytes last looked at (0: unreadable)
        size_t loaded = 0;    // hash of the bytes the game last loaded or tried
    };
    struct OtherFile {
        WatchedFile file;
        std::function<void()> reload;
    };
    void Track(const std::map<std::string, size_t>& files);
    // Looks at one file; true when its bytes changed since the last look.
    static bool Look(const std::filesystem::path& path, WatchedFile& w);
    void ReloadNow();
    void ReloadContent(Reload& r);
    void Finish(const Reload& r);

    World* world_ = nullptr;
    double interval_ = 0.5;
    double nextPoll_ = 0;
    std::map<std::string, WatchedFile> files_;
    std::map<std::string, OtherFile> others_;
    std::optional<Image> baseline_;  // the running scene's build
    std::string baselineScene_;
    std::optional<ContentError> error_, otherError_;
    std::optional<Reload> last_;
    int reloads_ = 0;
};

}  // namespace sr
