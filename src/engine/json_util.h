#pragma once
// JSON helpers shared by content, saves and logs.
//
// - Every JSON document the game reads goes through ParseJson: any error of
//   the text (syntax, a number too large for a double, nesting deeper than
//   kMaxJsonDepth) comes back as a ContentError with the file and the line and
//   column, never as a crash.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/file_io.h"

namespace sr {

// How deep objects and lists may nest in a file the game reads; real content
// stays below 20.
inline constexpr int kMaxJsonDepth = 256;

// A 32-bit float as the JSON number with the fewest digits that reads back to
// the same float (0.1f writes as 0.1, not 0.10000000149011612).
double JsonFloat(float f);

// The text std::to_chars(f) writes: the fewest significant digits that read
// back to `f` (the nearest when several do), fixed or scientific, whichever is
// shorter. The browser build's library has no float to_chars, so JsonFloat
// goes through this there and writes the same bytes as the desktop's.
std::string ShortestFloatText(float f);
// "line L, column C" of the byte at `offset` in `text`.
std::string DescribePosition(std::string_view text, size_t offset);

// Where a JSON parse error stands in `text`: "line L, column C" and the
// parser's own words after "syntax error", if any.
std::string DescribeParseError(std::string_view text, const nlohmann::json::parse_error& e);

// Parses a JSON document; throws ContentError(source, "", "JSON syntax error
// at line L, column C: ...") for any fault of the text.
nlohmann::json ParseJson(std::string_view text, const std::string& source);

// Reads and parses a JSON file (a regular file of at most kMaxReadBytes);
// throws ContentError naming the file and what was wrong.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);
// The texts of the numbers a double cannot hold as written (a whole number
// beyond 64 bits, more digits than a double keeps), by their place in the
// document, so a tool writes them back as they were.
using NumberTexts = std::map<std::string, std::pair<double, std::string>>;

// The same, keeping the keys in the file's order (for tools that write it
// back), and with `texts` the numbers' texts a double would change.
nlohmann::ordered_json ReadOrderedJsonFile(const std::filesystem::path& file,
                                           NumberTexts* texts = nullptr);

// The layout of content files, shared by every tool that writes them (and by
// scripts/make_levels): two-space indents, keys in the order given, an array
// of up to four numbers on one line ("position": [0, 0, 121]), a newline at
// the end. Formatting a file laid out this way gives back the same bytes.
// With `texts`, a number still at its place with the value read is written
// with the text it was read from.
std::string FormatContentJson(const nlohmann::ordered_json& j, const NumberTexts* texts = nullptr);

// A value for a message: its compact JSON, cut to at most `max` characters
// with "..." after a cut, so a huge bad value never floods the message.
std::string ShortJson(const nlohmann::json& value, size_t max = 60);
// The same for a text: at most `max` characters, "..." after a cut.
std::string ShortText(std::string_view text, size_t max = 60);

// `text` with every byte that is not part of valid UTF-8 written as "\xNN",
// so it can go into a JSON line.
std::string EscapeInvalidUtf8(std::string_view text);

}  // namespace sr
