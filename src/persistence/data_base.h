#pragma once
// The base of the store's saveable components (a stall, the cash counter, an
// unlock zone). Each keeps its state in one plain record, `DataToSave`, and
// saves it to <data folder>/<FileName>.txt (see json_helper.h for the text).
//
//     class Stall : public DataBase {
//     public:
//         struct DataToSave { int totalItems = 0; ... static void Describe(...); };
//         DataToSave data;                                   // designer-set
//         static void Describe(TypeInfo<Stall>& t) { DescribeBase(t); t.field("data", ...); }
//         void Start() override { data = ReadData(data); }
//         void saveData() { WriteData(data); }
//     };
//     SR_COMPONENT(Stall);
//     SR_SAVE_FILE_CHECKS(Stall);   // FileName checks at content load
//
// - ReadData: no file, an empty file or "{}" is no record: the passed
//   (designer) record is written and returned. A text that is not the record
//   (not JSON, not an object, a value of the wrong type) is moved aside to
//   <FileName>.txt.bad with a message, and the passed record is written and
//   returned; so is a record whose `Problem()` (when its type has one) names
//   a value the game cannot hold. A missing key keeps the passed record's value; an unknown key
//   is ignored. A file that cannot be read is reported and left alone, and
//   the game goes on with the passed record. Temporary files a killed write
//   left beside the file are removed first.
// - WriteData replaces the file atomically. A file written earlier in the
//   same frame is written again at the end of the frame (a routine that saves
//   on many frames in a row pays for one sync a frame at most). A failed
//   write is reported with the path and the reason, once per file and reason
//   and again only when the reason changes; the file is tried again with its
//   latest record every few seconds of play until it saves, and meanwhile
//   the game goes on and tells the player progress cannot be saved (the
//   world's SaveStatus). WriteDataNow writes through at once and says
//   whether the record is on disk.
// - FileName must be a plain file name (not empty, no '/', '\\' or "..", no
//   control characters or any of <>:"|?*), and two saveable components of
//   one content file must not share one: both are content errors.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "game/data/wallet.h"
#include "persistence/file_handler.h"

namespace sr {

class DataBase : public Behaviour {
public:
    std::string FileName;  // designer-set: the save file's base name
    // The folder the files lived in while the game was edited; nothing at
    // run time reads it.
    std::string RootDirectory = "Assets/SaveData";

    // The data folder + "/" + filename + ".txt".
    std::string GetPath(const std::string& filename) const;

    template <class T>
    T ReadData(T t) {
        const std::string path = GetPath(FileName);
        std::string text;
        if (!LoadText(path, text)) return t;
        if (!FileHandler::HoldsNoRecord(text)) {
            try {
                T stored = t;
                RecordFromJson(text, stored);
                // A record may hold values its type allows but the game does
                // not (a negative amount of money): `Problem` names them.
                if constexpr (requires { stored.Problem(); }) {
                    const std::string problem = stored.Problem();
                    if (!problem.empty()) throw SaveFileError(problem);
                }
                return stored;
            } catch (const SaveFileError& e) {
                if (!FileHandler::MoveAside(path, e.what())) return t;
            }
        }
        WriteData(t);
        return t;
    }

    template <class T>
    void WriteData(const T& t) {
        Save(GetPath(FileName), RecordToJson(t));
    }
    template <class T>
    bool WriteDataNow(const T& t) {
        return SaveNow(GetPath(FileName), RecordToJson(t));
    }

    // A coin movement between the balance and this component's file, by the
    // wallet's two-file rule (game/data/wallet.h): `coins` into the balance
    // (negative: out of it) and the file going from `now` to `next`, which
    // holds `heldAfter` once moved. `now` is written through first, so the
    // wallet knows the file's text before. True when both moved; false when
    // neither did.
    template <class T>
    bool MoveCoins(std::string_view kind, int coins, const T& now, const T& next, int heldAfter) {
        if (!WriteDataNow(now)) return false;
        const Wallet::OtherFile file{SaveFilePath(), RecordToJson(now), RecordToJson(next),
                                     heldAfter, [&] { return WriteDataNow(next); }};
        return Wallet::Get().Move(kind, coins, file);
    }
    // <data folder>/<FileName>.txt, without logging it.
    std::filesystem::path SaveFilePath() const;

    // Every component derived from DataBase describes these first.
    template <class T>
    static void DescribeBase(TypeInfo<T>& t) {
        t.field("FileName", &DataBase::FileName).field("RootDirectory", &DataBase::RootDirectory);
    }

    // What is wrong with a FileName, or "" when it is fine.
    static std::string FileNameProblem(const std::string& name);
    // The content check of one saveable component (see SR_SAVE_FILE_CHECKS).
    static void CheckFileName(const DataBase& d, LoadContext& ctx);

private:
    // false: the file exists but could not be read (reported).
    bool LoadText(const std::string& path, std::string& text) const;
    void Save(const std::string& path, const std::string& text);
    bool SaveNow(const std::string& path, const std::string& text);
};

// The FileName checks, registered for one saveable component type.
#define SR_SAVE_FILE_CHECKS(T)                                                                  \
    [[maybe_unused]] static const bool sr_save_file_check_##T##_ = ::sr::ContentChecks::Add<T>( \
        +[](const T& c, ::sr::LoadContext& ctx) { ::sr::DataBase::CheckFileName(c, ctx); })

}  // namespace sr
