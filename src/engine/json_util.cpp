// JSON helpers: shortest floats, reading files with located syntax errors,
// and atomic file replacement.

#include "engine/json_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/load_context.h"

namespace sr {

double JsonFloat(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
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
    return true;
}

}  // namespace sr
