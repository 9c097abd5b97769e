// Reading and writing files (see file_io.h).

#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "engine/save_status.h"

#ifdef __EMSCRIPTEN__
extern "C" void stackrun_data_written();  // web/library_stackrun.js
#endif

namespace sr {

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string Megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// A name beside `file` that no other write of this or another process uses.
std::filesystem::path TemporaryName(const std::filesystem::path& file, unsigned attempt) {
    static std::atomic<unsigned long> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path tmp = file;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
           std::to_string((unsigned long long)ticks % 1000000007ull + attempt);
    return tmp;
}

}  // namespace

std::string SystemReason() {
    return std::strerror(errno);
}

bool ReadFileText(const std::filesystem::path& file, std::string& text, std::string& error,
                  std::size_t limit) {
    text.clear();
    // Non-blocking, so a pipe in the file's place is refused below instead of
    // waiting for a writer that never comes.
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (in.fd < 0) {
        error = "cannot open the file: " + SystemReason();
        return false;
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) {
        error = "cannot read the file: " + SystemReason();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("cannot read it: it is ") + KindOf(st.st_mode) + ", not a file";
        return false;
    }
    if (std::size_t(st.st_size) > limit) {
        error = "the file is " + std::to_string(st.st_size) + " bytes, more than the " +
                Megabytes(limit) + " a file may hold";
        return false;
    }
    text.reserve(std::size_t(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read the file: " + SystemReason();
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (text.size() + std::size_t(n) > limit) {
            error = "the file is more than the " + Megabytes(limit) + " a file may hold";
            text.clear();
            return false;
        }
        text.append(buf, std::size_t(n));
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text, std::string* error,
                     bool simulateCrashBeforeRename, bool sync) {
    std::filesystem::path tmp;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");

    Fd out;
    bool madeFolder = false;
    for (unsigned attempt = 0; attempt < 16 && out.fd < 0; ++attempt) {
        tmp = TemporaryName(file, attempt);
        out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out.fd >= 0) break;
        // The folder is made the first time it is missing, not looked up on
        // every write.
        if (errno == ENOENT && !madeFolder) {
            madeFolder = true;
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            continue;
        }
        if (errno != EEXIST) break;
    }
    if (out.fd < 0)
        return fail("cannot create a file in " + folder.string() + ": " + SystemReason());
    auto abandon = [&](const std::string& why) {
        ::close(out.release());
        ::unlink(tmp.c_str());
        return fail(why);
    };
    // Reasons name the file being saved, not its temporary, so a failure
    // reads the same on every attempt.
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(out.fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write " + file.string() + ": " + SystemReason());
        }
        done += std::size_t(n);
    }
    if (sync && ::fsync(out.fd) != 0)
        return abandon("cannot write " + file.string() + " to disk: " + SystemReason());
    if (::close(out.release()) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot write " + file.string() + ": " + SystemReason());
    }
    if (simulateCrashBeforeRename) return fail("simulated crash before rename");
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::string why = "cannot replace " + file.string() + ": " + SystemReason();
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (sync) {
        Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (dir.fd >= 0) ::fsync(dir.fd);
    }
#ifdef __EMSCRIPTEN__
    stackrun_data_written();  // the page keeps the data folder in IndexedDB
#endif
    return true;
}

bool SyncFile(const std::filesystem::path& file, std::string* error) {
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (in.fd < 0 || ::fsync(in.fd) != 0) {
        if (error) *error = "cannot write " + file.string() + " to disk: " + SystemReason();
        return false;
    }
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}

bool SyncPacer::Write(const std::filesystem::path& file, const std::string& text,
                      std::string* error, bool simulateCrashBeforeRename) {
    const std::string key = file.string();
    File& f = files_[key];
    const bool sync = !f.synced || now_ - f.lastSync >= kSeconds || now_ < f.lastSync;
    if (!WriteFileAtomic(file, text, error, simulateCrashBeforeRename, sync)) return false;
    if (sync) {
        if (f.owed) --owed_;
        f.owed = false;
        f.synced = true;
        f.lastSync = now_;
    } else if (!f.owed) {
        f.owed = true;
        ++owed_;
    }
    return true;
}

bool SyncPacer::Pay(const std::string& path, File& f) {
    f.lastSync = now_;
    f.synced = true;
    std::string why;
    const std::string what = std::filesystem::path(path).filename().string();
    if (!SyncFile(path, &why)) {
        // Still owed: tried again a second later.
        if (status_)
            status_->Failed(what, why);
        else
            Debug::LogError("stackrun: " + why);
        return false;
    }
    f.owed = false;
    --owed_;
    if (status_) status_->Saved(what);
    return true;
}

bool SyncPacer::PayDue() {
    if (paySoon_) {
        paySoon_ = false;
        return PayAll();
    }
    bool ok = true;
    if (owed_ == 0) return ok;
    for (auto& [path, f] : files_)
        if (f.owed && (now_ - f.lastSync >= kSeconds || now_ < f.lastSync)) ok = Pay(path, f) && ok;
    return ok;
}

bool SyncPacer::PayAll() {
    paySoon_ = false;
    bool ok = true;
    if (owed_ == 0) return ok;
    for (auto& [path, f] : files_)
        if (f.owed) ok = Pay(path, f) && ok;
    return ok;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string prefix = file.filename().string() + ".tmp.";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Only what a write of ours leaves: a plain file (a link is removed,
        // never followed).
        std::error_code sec;
        auto st = std::filesystem::symlink_status(it->path(), sec);
        if (!sec && (st.type() == std::filesystem::file_type::regular ||
                     st.type() == std::filesystem::file_type::symlink))
            std::filesystem::remove(it->path(), sec);
    }
}

namespace {
// rename() that refuses to replace a file already at `to`; -1 with errno set
// (EEXIST when the name is taken) on failure.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither that kind of rename nor links; the
    // game is its only user and runs on one thread, so a look first will do.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
#else
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#endif
}
}  // namespace

std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& suffix,
                                std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = file;
        aside += suffix;
        if (n > 1) aside += "." + std::to_string(n);
        // Refuses to replace a file already at the new name.
        if (RenameNoReplace(file, aside) == 0) return aside;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without that kind of rename: a new link refuses
            // an existing name too.
            if (::link(file.c_str(), aside.c_str()) == 0) {
                ::unlink(file.c_str());
                return aside;
            }
        }
        if (errno != EEXIST) {
            error = "cannot move " + file.string() + " aside: " + SystemReason();
            return {};
        }
    }
    error = "cannot move " + file.string() + " aside: too many earlier copies";
    return {};
}

}  // namespace sr
