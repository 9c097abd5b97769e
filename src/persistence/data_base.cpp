// The saveable components' base (see data_base.h).
//
// - Saves of one file are written at once the first time in a frame; a later
//   save of the same file in that frame replaces the text still to write,
//   which goes to disk at the end of the frame (and before a scene unloads or
//   the world ends), so the file always ends the frame with the last record.
// - A file whose write failed keeps its last record owed and is tried again
//   every kRetrySeconds of play (and once more before a scene unloads or the
//   world ends) until a write succeeds; the failure is reported once per
//   reason (FileHandler::WriteFile through the world's SaveStatus).

#include "persistence/data_base.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>

namespace sr {

namespace {

// The store's save files: what each holds, what is still owed to it, and
// whether its last write failed.
class SaveFileService : public WorldService {
public:
    // A file that could not be written is tried again at most this often (in
    // seconds of play), with the latest record owed to it.
    static constexpr double kRetrySeconds = SettingsStore::kRetrySeconds;

    void Save(const std::string& path, std::string text) {
        File& f = files_[path];
        if (!f.failing && f.frame != World::Current().clock().frameCount) {
            f.owed.reset();
            Write(path, f, text);
            return;
        }
        f.owed = std::move(text);
    }
    bool WriteNow(const std::string& path, const std::string& text) {
        File& f = files_[path];
        f.owed.reset();
        return Write(path, f, text);
    }
    void EndFrame() override { Flush(false); }
    // One more try of every owed file, due or not.
    void SceneUnloading() override { Flush(true); }

private:
    struct File {
        int64_t frame = -1;               // when the file was last written
        std::string onDisk;               // what it holds since ("" after a failure)
        std::optional<std::string> owed;  // the last record not yet on disk
        bool failing = false;
        double lastAttempt = 0;  // unscaled game seconds
    };
    // The same text again is not written while the file still holds it (a
    // look at the disk: a file removed or cut meanwhile is written again).
    bool Write(const std::string& path, File& f, const std::string& text) {
        if (!f.failing && !f.onDisk.empty() && f.onDisk == text && StillThere(path, text))
            return true;
        World& w = World::Current();
        f.frame = w.clock().frameCount;
        f.lastAttempt = w.clock().unscaledTime;
        f.failing = !FileHandler::WriteFile(path, text);
        if (f.failing) {
            f.onDisk.clear();
            f.owed = text;
        } else {
            f.onDisk = text;
        }
        return !f.failing;
    }
    void Flush(bool all) {
        const double now = World::Current().clock().unscaledTime;
        for (auto& [path, f] : files_) {
            if (!f.owed) continue;
            if (f.failing && !all && now - f.lastAttempt < kRetrySeconds) continue;
            std::string text = std::move(*f.owed);
            f.owed.reset();
            Write(path, f, text);
        }
    }
    static bool StillThere(const std::string& path, const std::string& text) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               std::size_t(st.st_size) == text.size();
    }
    std::map<std::string, File> files_;  // owed texts are written in name order
};

void CheckSharedFileNames(const std::vector<ContentChecks::FileEntry>& entries,
                          const std::string& file) {
    std::map<std::string, const ContentChecks::FileEntry*> seen;
    for (const auto& e : entries) {
        const auto* d = dynamic_cast<const DataBase*>(e.component);
        if (!d || d->FileName.empty()) continue;
        auto [it, fresh] = seen.emplace(d->FileName, &e);
        if (fresh) continue;
        const auto& first = *it->second;
        auto place = [](const ContentChecks::FileEntry& x) {
            return x.jsonPath + (x.where.empty() ? "" : " (" + x.where + ")");
        };
        throw ContentError(file, e.jsonPath + "/FileName",
                           (e.where.empty() ? "" : "in the template's " + e.where + ": ") +
                               "the FileName \"" + d->FileName + "\" is also used at " +
                               place(first) +
                               ": two saveable components would read and overwrite one save "
                               "file; give each its own FileName");
    }
}
[[maybe_unused]] const bool kSharedFileNameCheck =
    ContentChecks::AddFileCheck(&CheckSharedFileNames);

}  // namespace

std::filesystem::path DataBase::SaveFilePath() const {
    return World::Current().dataDir() / (FileName + ".txt");
}

std::string DataBase::GetPath(const std::string& filename) const {
    return FileHandler::GetPath((World::Current().dataDir() / (filename + ".txt")).string());
}

bool DataBase::LoadText(const std::string& path, std::string& text) const {
    // A write cut short by a kill leaves its temporary file beside the save
    // file (which holds the old text or the new one whole): cleared here.
    RemoveLeftoverTemporaries(path);
    FileHandler::ReadResult r = FileHandler::Read(path);
    if (!r.ok) {
        // A file the game cannot read (too large, not readable to it) is
        // moved aside whole, never written over; anything else in its place
        // (a pipe, a device, a link) is left alone and not written either
        // (every write refuses it, reported).
        std::error_code ec;
        if (std::filesystem::symlink_status(path, ec).type() ==
                std::filesystem::file_type::regular &&
            FileHandler::MoveAside(path, r.error)) {
            text.clear();
            return true;
        }
        FileHandler::Report("readFailed", path,
                            r.error + "; the game goes on with the scene's record of " +
                                gameObject().Path() + " and leaves the file alone");
        return false;
    }
    text = std::move(r.text);
    return true;
}

void DataBase::Save(const std::string& path, const std::string& text) {
    World::Current().Service<SaveFileService>().Save(path, text);
}

bool DataBase::SaveNow(const std::string& path, const std::string& text) {
    return World::Current().Service<SaveFileService>().WriteNow(path, text);
}

std::string DataBase::FileNameProblem(const std::string& name) {
    if (name.empty()) return "is empty: name the save file (Stall1 saves to Stall1.txt)";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return "holds a path separator: a save file lies directly in the data folder, so give "
               "a plain name";
    if (name.find("..") != std::string::npos) return "holds \"..\": give a plain name";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            return "holds a control character, which a file name cannot hold";
        if (std::string_view("<>:\"|?*").find(char(c)) != std::string_view::npos)
            return std::string("holds '") + char(c) + "', which a file name cannot hold";
    }
    return "";
}

void DataBase::CheckFileName(const DataBase& d, LoadContext& ctx) {
    std::string problem = FileNameProblem(d.FileName);
    if (problem.empty()) return;
    PathScope s(ctx, "FileName");
    ctx.Fail("the FileName \"" + d.FileName + "\" " + problem);
}

}  // namespace sr
