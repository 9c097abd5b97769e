// Whole-file access for the save files (see file_handler.h).

#include "persistence/file_handler.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/json_util.h"
#include "engine/log.h"
#include "engine/world.h"
#include "platform/platform.h"

namespace sr {

namespace {

// Moves whole save texts between disk and UTF-8 strings and reports what goes wrong. A read goes
// through Read, which separates missing from unreadable and passes the bytes to Decode; ReadFile
// and ReadEncodedFile add the report and return only the text. A write goes through the current
// world's file sync, or straight to an atomic write when there is no world, and its outcome is
// passed to the world's save status. Without a world the file work still happens, but Report and
// the event log stay silent.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 to UTF-8; a lone surrogate or an odd last byte becomes U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> uint32_t {
        // Through uint8_t because char may be signed: a byte of 0x80 or more would otherwise widen
        // to a negative number and spoil the other half of the unit.
        const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
        return bigEndian ? (uint32_t(a) << 8 | b) : (uint32_t(b) << 8 | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        uint32_t u = unit(i);
        // The i + 3 bound keeps unit(i + 2) inside the text, so a high surrogate in the last whole
        // unit counts as lone.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            uint32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Each half gives 10 bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 = 0x1F600. If the
                // second unit is no low surrogate, only the first is replaced and the second is
                // decoded in its own turn.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
    if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

// A mark wins over utf16beByDefault and is stripped. Without either, the bytes are returned as
// they are, with no check that they are valid UTF-8.
std::string Decode(const std::string& raw, bool utf16beByDefault) {
    std::string_view v(raw);
    if (v.starts_with("\xEF\xBB\xBF")) return std::string(v.substr(3));
    if (v.starts_with("\xFE\xFF")) return FromUtf16(v.substr(2), true);
    if (v.starts_with("\xFF\xFE")) return FromUtf16(v.substr(2), false);
    return utf16beByDefault ? FromUtf16(v, true) : raw;
}

// How a save file is named where the player is told it is not saved.
std::string SaveName(const std::string& path) {
    return "store's save file " + std::filesystem::path(path).filename().string();
}

}  // namespace

std::string FileHandler::GetPath(const std::string& filename) {
    if (World::CurrentOrNull()) Debug::Log(filename);
    return filename;
}

void FileHandler::Report(const char* kind, const std::string& path, const std::string& message) {
    if (!World::CurrentOrNull()) return;
    Debug::LogError("stackrun: " + message);
    Platform::Get().events().Record(
        "savefiles", kind,
        {{"file", std::filesystem::path(path).filename().string()}, {"message", message}});
}

bool FileHandler::WriteFile(const std::string& path, const std::string& content,
                            std::string* error) {
    std::string why;
    World* world = World::CurrentOrNull();
    // Both branches fill `why` on failure, which the message and the save status below depend on.
    const bool written =
        world ? world->fileSync().Write(path, content, &why) : WriteFileAtomic(path, content, &why);
    if (!written) {
        const std::string message = "could not save " + path + ": " + why;
        // Once per file and reason: a retry that fails alike says nothing new.
        if (!world || world->saveStatus().Failed(SaveName(path), why))
            Report("writeFailed", path, message);
        // Set on every failure, including repeats that are not reported again.
        if (error) *error = message;
        return false;
    }
    if (world) world->saveStatus().Saved(SaveName(path));
    if (world)
        Platform::Get().events().Record(
            "savefiles", "write",
            {{"file", std::filesystem::path(path).filename().string()}, {"text", content}});
    return true;
}

FileHandler::ReadResult FileHandler::Read(const std::string& path, bool utf16beByDefault) {
    ReadResult r;
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing and is not mistaken for a save that was never written.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return r;
    r.exists = true;
    // Only a regular file of a sane size: a pipe or a device in a save
    // file's place is refused, never waited on or read without end.
    std::string raw, why;
    if (!ReadFileText(path, raw, why)) {
        // The text stays empty here, so a caller that looks only at `text` cannot tell this from a
        // missing file.
        r.ok = false;
        r.error = "cannot read " + path + ": " + why;
        return r;
    }
    r.text = Decode(raw, utf16beByDefault);
    return r;
}

std::string FileHandler::ReadFile(const std::string& path) {
    ReadResult r = Read(path);
    if (!r.ok) Report("readFailed", path, r.error);
    return r.text;
}

std::string FileHandler::ReadEncodedFile(const std::string& path) {
    ReadResult r = Read(path, true);
    if (!r.ok) Report("readFailed", path, r.error);
    return r.text;
}

bool FileHandler::IsFile_Exist(const std::string& path) {
    std::error_code ec;
    // Follows links, and gives false for a folder or on an error, whereas Read sets `exists` for a
    // folder too.
    return std::filesystem::is_regular_file(path, ec);
}

bool FileHandler::MoveAside(const std::string& path, const std::string& why) {
    // Beside any earlier bad copy (.bad, .bad.2, ...), never over it.
    std::string error;
    // The sr:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    const std::filesystem::path aside = sr::MoveAside(path, ".bad", error);
    if (aside.empty()) {
        Report("moveAsideFailed", path,
               "the save file " + path + " does not hold its record (" + why + ") and " + error +
                   "; the game goes on with the scene's record and leaves the file alone");
        // DataBase::ReadData relies on this false to return without writing, which would replace
        // the text that could not be moved.
        return false;
    }
    Report("movedAside", path,
           "the save file " + path + " does not hold its record (" + why + "); it was moved to " +
               aside.string() + " and the scene's record is used and saved");
    return true;
}

}  // namespace sr
