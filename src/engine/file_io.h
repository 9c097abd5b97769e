#pragma once
// Reading and writing the files the game keeps or is given.
//
// - Reads take only regular files up to a size limit: a device, a FIFO or a
//   folder in a file's place is refused at once (never read without end,
//   never waited on), and so is a file larger than the limit.
// - Writes replace a file whole: a temporary file with a unique name is
//   created beside it (never following a link, never reusing a file that is
//   there), written, synced, renamed over the old file and the folder synced,
//   so a crash leaves the old text or the new one, never a torn one.
// - Every failure comes back as a reason in words, with the path and the
//   system's own message; nothing is passed off as done.

#include <cstddef>
#include <filesystem>
#include <string>

namespace sr {

// The largest file the game reads: far above any content, script, settings
// or save file it ships or writes.
inline constexpr std::size_t kMaxReadBytes = 64u << 20;

// Reads the whole of `file` into `text`. Returns false with the reason in
// `error` when it is missing, unreadable, not a regular file or larger than
// `limit` bytes.
bool ReadFileText(const std::filesystem::path& file, std::string& text, std::string& error,
                  std::size_t limit = kMaxReadBytes);

// Writes `text` to `file` through a temporary file in the same folder, synced
// to disk and renamed over the old one (see above). Returns false, with the
// reason in `error`, when it could not; the old file is then as it was.
// `simulateCrashBeforeRename` stops after the temporary file is written, as a
// crash there would (tests).
bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text,
                     std::string* error = nullptr, bool simulateCrashBeforeRename = false);

// Removes the temporary files that writes of `file` left behind when the
// process died mid-write (they never hold anything the file does not).
void RemoveLeftoverTemporaries(const std::filesystem::path& file);

// Moves `file` to the first free name of `file` + `suffix`, `file` + `suffix`
// + ".2", ".3", ... without ever replacing a file already there. Returns the
// new name, or an empty path with the reason in `error`.
std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& suffix,
                                std::string& error);

// The system's message for the last error (errno), as "Permission denied".
std::string SystemReason();

}  // namespace sr
