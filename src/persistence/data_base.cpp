// The saveable components' base (see data_base.h).
//
// - Saves of one file are written at once the first time in a frame; a later
//   save of the same file in that frame replaces the text still to write,
//   which goes to disk at the end of the frame (and before a scene unloads or
//   the world ends), so the file always ends the frame with the last record.

#include "persistence/data_base.h"

#include <map>
#include <unordered_map>

namespace sr {

namespace {

// Save files written this frame, and the texts still owed to them.
class SaveFileService : public WorldService {
public:
    void Save(const std::string& path, std::string text) {
        const int64_t frame = World::Current().clock().frameCount;
        auto [it, fresh] = written_.try_emplace(path, Written{frame - 1, {}});
        if (it->second.frame != frame) {
            pending_.erase(path);
            Write(path, text);
            return;
        }
        pending_[path] = std::move(text);
    }
    void EndFrame() override { Flush(); }
    void SceneUnloading() override { Flush(); }

private:
    struct Written {
        int64_t frame;     // when the file was last written
        std::string text;  // what it holds since
    };
    // The same text again is not written: the file holds it already.
    void Write(const std::string& path, const std::string& text) {
        Written& w = written_[path];
        if (!w.text.empty() && w.text == text) return;
        w.frame = World::Current().clock().frameCount;
        if (FileHandler::WriteFile(path, text))
            w.text = text;
        else
            w.text.clear();
    }
    void Flush() {
        auto owed = std::move(pending_);
        pending_.clear();
        for (auto& [path, text] : owed) Write(path, text);
    }
    std::unordered_map<std::string, Written> written_;
    std::map<std::string, std::string> pending_;  // written in name order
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

std::string DataBase::GetPath(const std::string& filename) const {
    return FileHandler::GetPath((World::Current().dataDir() / (filename + ".txt")).string());
}

bool DataBase::LoadText(const std::string& path, std::string& text) const {
    FileHandler::ReadResult r = FileHandler::Read(path);
    if (!r.ok) {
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
