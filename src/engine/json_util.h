#pragma once
// JSON helpers shared by content, saves and logs.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sr {

// A 32-bit float as the JSON number with the fewest digits that reads back to
// the same float (0.1f writes as 0.1, not 0.10000000149011612).
double JsonFloat(float f);

// The text std::to_chars(f) writes: the fewest significant digits that read
// back to `f` (the nearest when several do), fixed or scientific, whichever is
// shorter. The browser build's library has no float to_chars, so JsonFloat
// goes through this there and writes the same bytes as the desktop's.
std::string ShortestFloatText(float f);

// Where a JSON parse error stands in `text`: "line L, column C" and the
// parser's own words after "syntax error", if any.
std::string DescribeParseError(std::string_view text, const nlohmann::json::parse_error& e);

// Reads and parses a JSON file; throws ContentError naming the file and the
// position of a syntax error.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);

// Writes `text` to `file` through a temporary file in the same folder, flushed
// to disk and renamed over the old one, so a crash never leaves a torn file.
// Returns false (with the reason in `error`) when it could not.
// `simulateCrashBeforeRename` stops after the temporary file is written (tests).
bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text,
                     std::string* error = nullptr, bool simulateCrashBeforeRename = false);

}  // namespace sr
