// JSON helpers: shortest floats, reading documents with located errors and a
// nesting limit, short quotes of values for messages.

#include "engine/json_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/load_context.h"

namespace sr {

namespace {

// The shortest scientific form's digits (no point) and power of ten.
void ShortestDigits(float f, std::string& digits, int& exponent) {
    // Fewest significant digits first; at each count the correctly rounded
    // decimal and its two neighbours in the last digit are the candidates,
    // and of those that read back to `f` the nearest to it wins.
    for (int count = 1; count <= 9; ++count) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.*e", count - 1, double(std::abs(f)));
        const char* e = std::strchr(buf, 'e');
        std::string rounded(buf, size_t(e - buf));
        std::erase(rounded, '.');
        const int exp10 = std::atoi(e + 1);
        if (std::strtof(buf, nullptr) == std::abs(f)) {
            digits = rounded;
            exponent = exp10;
            return;
        }
        const long long m = std::stoll(rounded);
        double bestDistance = -1;
        for (long long candidate : {m - 1, m + 1}) {
            std::string text = std::to_string(candidate);
            int x = exp10;
            if (text.size() > size_t(count)) text.pop_back(), ++x;  // 9.99 up a digit
            if (candidate <= 0 || text.size() < size_t(count)) continue;
            const std::string back = text + "e" + std::to_string(x - (count - 1));
            if (std::strtof(back.c_str(), nullptr) != std::abs(f)) continue;
            const double distance = std::abs(std::strtod(back.c_str(), nullptr) - std::abs(f));
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                digits = text;
                exponent = x;
            }
        }
        if (bestDistance >= 0) return;
    }
}

// Builds the document as nlohmann's own parser does, but keeps an error (a
// syntax error, or a number too large for a double) with its place instead
// of throwing it.
class LocatingParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    explicit LocatingParser(nlohmann::json& root) : json_sax_dom_parser(root, false) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        failed = true;
        errorAt = position;
        errorToken = token;
        errorId = e.id;
        errorWhat = e.what();
        return false;
    }

    bool failed = false;
    std::size_t errorAt = 0;
    std::string errorToken, errorWhat;
    int errorId = 0;
};

// The offset of the first bracket that opens level `kMaxJsonDepth` + 1, or
// npos. Brackets inside texts do not count.
size_t TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inText = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The parser's words after "syntax error" (the rest names its own internals).
std::string ParserWords(const std::string& what) {
    auto p = what.find("syntax error");
    return p != std::string::npos ? ": " + what.substr(p) : "";
}

}  // namespace

std::string ShortestFloatText(float f) {
    if (std::isnan(f)) return "nan";
    const std::string sign = std::signbit(f) ? "-" : "";
    if (std::isinf(f)) return sign + "inf";
    if (f == 0) return sign + "0";
    std::string digits;
    int x = 0;
    ShortestDigits(f, digits, x);
    const int count = int(digits.size());
    // Scientific: d[.ddd]e±XX; fixed: the shorter of the two wins, fixed on a tie.
    std::string ex = std::to_string(std::abs(x));
    if (ex.size() < 2) ex.insert(0, "0");
    std::string scientific = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + "e" +
                             (x < 0 ? "-" : "+") + ex;
    std::string fixed;
    if (x >= count - 1) {
        // A whole number: fixed notation writes its exact digits.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", double(std::abs(f)));
        fixed = buf;
    } else if (x >= 0) {
        fixed = digits.substr(0, size_t(x) + 1) + "." + digits.substr(size_t(x) + 1);
    } else {
        fixed = "0." + std::string(size_t(-x - 1), '0') + digits;
    }
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

double JsonFloat(float f) {
#if defined(__cpp_lib_to_chars) || !defined(__EMSCRIPTEN__)
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
#else
    // This library has no float to_chars: the same shortest text by search.
    return std::strtod(ShortestFloatText(f).c_str(), nullptr);
#endif
}

std::string DescribePosition(std::string_view text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::string DescribeParseError(std::string_view text, const nlohmann::json::parse_error& e) {
    return DescribePosition(text, e.byte > 0 ? e.byte - 1 : 0) + ParserWords(e.what());
}

nlohmann::json ParseJson(std::string_view text, const std::string& source) {
    if (size_t at = TooDeepAt(text); at != std::string_view::npos)
        throw ContentError(source, "",
                           "JSON nested too deep at " + DescribePosition(text, at) +
                               ": lists and objects may nest at most " +
                               std::to_string(kMaxJsonDepth) + " levels");
    nlohmann::json doc;
    LocatingParser parser(doc);
    nlohmann::json::sax_parse(text, &parser);
    if (!parser.failed) return doc;
    const size_t at = parser.errorAt > 0 ? parser.errorAt - 1 : 0;
    if (parser.errorId == 406) {  // the number does not fit a double
        const size_t start = parser.errorAt >= parser.errorToken.size()
                                 ? parser.errorAt - parser.errorToken.size()
                                 : 0;
        throw ContentError(source, "",
                           "JSON number out of range at " + DescribePosition(text, start) + ": " +
                               ShortText(parser.errorToken) +
                               " is too large for a number the game can hold");
    }
    throw ContentError(
        source, "",
        "JSON syntax error at " + DescribePosition(text, at) + ParserWords(parser.errorWhat));
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::string text, error;
    if (!ReadFileText(file, text, error)) throw ContentError(file.string(), "", error);
    return ParseJson(text, file.string());
}

namespace {
bool ShortNumbers(const nlohmann::ordered_json& j) {
    if (j.empty() || j.size() > 4) return false;
    for (const auto& v : j)
        if (!v.is_number()) return false;
    return true;
}

void Format(const nlohmann::ordered_json& j, int depth, std::string& out) {
    const std::string pad(size_t(depth) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        size_t i = 0;
        for (const auto& [key, value] : j.items()) {
            out += pad + "  " + nlohmann::ordered_json(key).dump() + ": ";
            Format(value, depth + 1, out);
            out += ++i < j.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (j.is_array() && !j.empty() && !ShortNumbers(j)) {
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out += pad + "  ";
            Format(j[i], depth + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (j.is_array() && !j.empty()) {
        out += "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
        out += "]";
    } else {
        out += j.dump();
    }
}
}  // namespace

nlohmann::ordered_json ReadOrderedJsonFile(const std::filesystem::path& file) {
    std::string text, error;
    if (!ReadFileText(file, text, error)) throw ContentError(file.string(), "", error);
    // The located parser reports any mistake with its place; the ordered parse
    // then keeps the keys in the order the file has them.
    (void)ParseJson(text, file.string());
    return nlohmann::ordered_json::parse(text);
}

std::string FormatContentJson(const nlohmann::ordered_json& j) {
    std::string out;
    Format(j, 0, out);
    return out + "\n";
}

std::string ShortText(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    // Cut on a character boundary.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "...";
}

std::string ShortJson(const nlohmann::json& value, size_t max) {
    return ShortText(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), max);
}

std::string EscapeInvalidUtf8(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
        bool ok = len > 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Refuse overlong forms, surrogates and values past U+10FFFF.
            uint32_t cp = b & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
            static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
            ++i;
        }
    }
    return out;
}

}  // namespace sr
