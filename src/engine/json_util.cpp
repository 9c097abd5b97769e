// JSON helpers: shortest floats, reading documents with located errors and a
// nesting limit, short quotes of values for messages.

#include "engine/json_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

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

// A key as a step of a place: "/" and the key, its '~' and '/' escaped.
std::string NumberPlace(const std::string& key) {
    std::string out = "/";
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

// Builds the document as nlohmann's own parser does, but keeps an error (a
// syntax error, or a number too large for a double) with its place instead
// of throwing it, and refuses a key given twice in one object (the parser
// would keep the last one silently).
template <class Json>
class LocatingParser : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    explicit LocatingParser(Json& root) : Base(root, false) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        failed = true;
        errorAt = position;
        errorToken = token;
        errorId = e.id;
        errorWhat = e.what();
        return false;
    }

    bool null() { return Value() && Base::null(); }
    bool boolean(bool v) { return Value() && Base::boolean(v); }
    bool number_integer(typename Json::number_integer_t v) {
        return Value() && Base::number_integer(v);
    }
    bool number_unsigned(typename Json::number_unsigned_t v) {
        return Value() && Base::number_unsigned(v);
    }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        if (!Value()) return false;
        if (texts && !SameAsDouble(s)) (*texts)[Place()] = {double(v), s};
        return Base::number_float(v, s);
    }
    bool string(typename Json::string_t& v) { return Value() && Base::string(v); }
    bool binary(typename Json::binary_t& v) { return Value() && Base::binary(v); }
    bool start_object(std::size_t n) {
        if (!Value()) return false;
        levels_.push_back({true, {}, {}, 0});
        return Base::start_object(n);
    }
    bool start_array(std::size_t n) {
        if (!Value()) return false;
        levels_.push_back({false, {}, {}, 0});
        return Base::start_array(n);
    }
    bool end_object() {
        levels_.pop_back();
        return Base::end_object();
    }
    bool end_array() {
        levels_.pop_back();
        return Base::end_array();
    }
    bool key(typename Json::string_t& k) {
        Level& l = levels_.back();
        if (!l.keys.insert(k).second) {
            duplicate = true;
            duplicatePath.clear();
            for (size_t i = 0; i + 1 < levels_.size(); ++i) {
                const Level& up = levels_[i];
                duplicatePath += "/" + (up.object ? up.key : std::to_string(up.index - 1));
            }
            duplicatePath += "/" + k;
            duplicateKey = k;
            return false;
        }
        l.key = k;
        return Base::key(k);
    }

    bool failed = false;
    std::size_t errorAt = 0;
    std::string errorToken, errorWhat;
    int errorId = 0;
    bool duplicate = false;
    std::string duplicatePath, duplicateKey;
    NumberTexts* texts = nullptr;

private:
    // The place of the value being read, as NumberPlace writes it.
    std::string Place() const {
        std::string at;
        for (const Level& up : levels_)
            at += up.object ? NumberPlace(up.key) : "/" + std::to_string(up.index - 1);
        return at;
    }
    // Whether a double writes the number back as the same number: not for a
    // whole number past 64 bits, nor for more digits than a double keeps.
    static bool SameAsDouble(const std::string& text) {
        if (text.find_first_of(".eE") == std::string::npos) return false;
        int digits = 0;
        bool leading = true;
        for (char c : text) {
            if (c == 'e' || c == 'E') break;
            if (c < '0' || c > '9') continue;
            if (c != '0') leading = false;
            if (!leading) ++digits;
        }
        return digits <= 15;
    }
    // Counts the places in a list, so a duplicate's path names its list entry.
    bool Value() {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
        return true;
    }
    struct Level {
        bool object;
        std::set<std::string> keys;
        std::string key;
        size_t index;
    };
    std::vector<Level> levels_;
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

namespace {
template <class Json>
Json Parse(std::string_view text, const std::string& source, NumberTexts* texts = nullptr) {
    if (size_t at = TooDeepAt(text); at != std::string_view::npos)
        throw ContentError(source, "",
                           "JSON nested too deep at " + DescribePosition(text, at) +
                               ": lists and objects may nest at most " +
                               std::to_string(kMaxJsonDepth) + " levels");
    Json doc;
    LocatingParser<Json> parser(doc);
    parser.texts = texts;
    Json::sax_parse(text, &parser);
    if (parser.duplicate)
        throw ContentError(source, parser.duplicatePath,
                           "the key \"" + ShortText(parser.duplicateKey) +
                               "\" is given twice in this object (each key may appear once)");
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
}  // namespace

nlohmann::json ParseJson(std::string_view text, const std::string& source) {
    return Parse<nlohmann::json>(text, source);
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

// A number as written: its text as read when it is still the value read there.
std::string NumberText(const nlohmann::ordered_json& j, const NumberTexts* texts,
                       const std::string& place) {
    if (texts && j.is_number_float()) {
        auto it = texts->find(place);
        if (it != texts->end() && it->second.first == j.get<double>()) return it->second.second;
    }
    return j.dump();
}

void Format(const nlohmann::ordered_json& j, int depth, std::string& out, const NumberTexts* texts,
            const std::string& place) {
    const std::string pad(size_t(depth) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        size_t i = 0;
        for (const auto& [key, value] : j.items()) {
            out += pad + "  " + nlohmann::ordered_json(key).dump() + ": ";
            Format(value, depth + 1, out, texts, texts ? place + NumberPlace(key) : place);
            out += ++i < j.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (j.is_array() && !j.empty() && !ShortNumbers(j)) {
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out += pad + "  ";
            Format(j[i], depth + 1, out, texts, texts ? place + "/" + std::to_string(i) : place);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (j.is_array() && !j.empty()) {
        out += "[";
        for (size_t i = 0; i < j.size(); ++i)
            out += (i ? ", " : "") + NumberText(j[i], texts, place + "/" + std::to_string(i));
        out += "]";
    } else if (j.is_number()) {
        out += NumberText(j, texts, place);
    } else {
        out += j.dump();
    }
}
}  // namespace

nlohmann::ordered_json ReadOrderedJsonFile(const std::filesystem::path& file, NumberTexts* texts) {
    std::string text, error;
    if (!ReadFileText(file, text, error)) throw ContentError(file.string(), "", error);
    return Parse<nlohmann::ordered_json>(text, file.string(), texts);
}

std::string FormatContentJson(const nlohmann::ordered_json& j, const NumberTexts* texts) {
    std::string out;
    Format(j, 0, out, texts, "");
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
