// JSON helpers: shortest floats, reading files with located syntax errors,
// and atomic file replacement.

#include "engine/json_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/load_context.h"

#ifdef __EMSCRIPTEN__
extern "C" void stackrun_data_written();  // web/library_stackrun.js
#endif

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

std::string DescribeParseError(std::string_view text, const nlohmann::json::parse_error& e) {
    size_t pos = e.byte > 0 ? e.byte - 1 : 0;
    size_t line = 1, col = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    std::string what = e.what();
    auto p = what.find("syntax error");
    return "line " + std::to_string(line) + ", column " + std::to_string(col) +
           (p != std::string::npos ? ": " + what.substr(p) : "");
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string(), "", "cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(file.string(), "",
                           "JSON syntax error at " + DescribeParseError(text, e));
    }
}

bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text, std::string* error,
                     bool simulateCrashBeforeRename) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + tmp.string() + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail("write failed for " + tmp.string() + ": " + std::strerror(err));
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot sync " + tmp.string() + ": " + std::strerror(err));
    }
    ::close(fd);
    if (simulateCrashBeforeRename) return fail("simulated crash before rename");
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace " + file.string() + ": " + std::strerror(err));
    }
    if (file.has_parent_path()) {
        int dfd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
#ifdef __EMSCRIPTEN__
    stackrun_data_written();  // the page keeps the data folder in IndexedDB
#endif
    return true;
}

}  // namespace sr
