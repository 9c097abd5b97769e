// Reading and writing files (see file_io.h).

#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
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
    if (S_ISLNK(mode)) return "a symbolic link";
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

namespace {
// MayReplace, with the permissions of the file there (0 when there is none).
bool Look(const std::filesystem::path& file, std::string& error, mode_t& mode) {
    mode = 0;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;  // created by the write
        error = "cannot look at it: " + SystemReason();
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        return true;
    }
    error = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file (left as it is)";
    return false;
}
}  // namespace

bool MayReplace(const std::filesystem::path& file, std::string& error) {
    mode_t mode;
    return Look(file, error, mode);
}

namespace {

// Writes all of `text` to `fd`; false with errno set.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Opens `spare` for a new text when it is still ours to overwrite: a plain
// file that no other name links to (a backup's hard link is never emptied).
// Otherwise forgets it (removing the name when it is ours) and returns -1.
int OpenSpare(std::string& spare) {
    int fd = ::open(spare.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        ::ftruncate(fd, 0) == 0)
        return fd;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(spare.c_str());
    }
    spare.clear();
    return -1;
}

// Puts `tmp` in the place of `file`. With `spare`, the old file is swapped
// into `tmp`'s name rather than dropped, and `spare` names it: the next write
// refills it instead of making and dropping a file (most of a write's cost).
// Only a plain file of ours is swapped away; anything else is replaced as a
// rename replaces it.
bool PutInPlace(const std::string& tmp, const std::filesystem::path& file, bool reused,
                std::string* spare) {
#ifndef __EMSCRIPTEN__
    if (spare) {
        struct stat st {};
        if (reused ||
            (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)) {
            if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
                *spare = tmp;
                return true;
            }
        }
        spare->clear();
    }
#else
    (void)reused;
    if (spare) spare->clear();
#endif
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

bool Replace(const std::filesystem::path& file, const std::string& text, std::string* error,
             bool simulateCrashBeforeRename, bool sync, std::string* spare) {
    std::string tmp;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    mode_t mode = 0;
    if (std::string why; !Look(file, why, mode))
        return fail("cannot write " + file.string() + ": " + why);

    Fd out;
    const bool reused = spare && !spare->empty() && (out.fd = OpenSpare(*spare)) >= 0;
    if (reused) tmp = *spare;
    bool madeFolder = false;
    for (unsigned attempt = 0; attempt < 16 && out.fd < 0; ++attempt) {
        tmp = TemporaryName(file, attempt).string();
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
        if (spare) spare->clear();
        return fail(why);
    };
    // Reasons name the file being saved, not its temporary, so a failure
    // reads the same on every attempt.
    // The new text keeps the permissions the file had.
    if (!WriteAll(out.fd, text) || (mode != 0 && mode != 0644 && ::fchmod(out.fd, mode) != 0))
        return abandon("cannot write " + file.string() + ": " + SystemReason());
    if (sync && ::fsync(out.fd) != 0)
        return abandon("cannot write " + file.string() + " to disk: " + SystemReason());
    if (::close(out.release()) != 0) {
        std::string why = "cannot write " + file.string() + ": " + SystemReason();
        ::unlink(tmp.c_str());
        if (spare) spare->clear();
        return fail(why);
    }
    if (simulateCrashBeforeRename) {
        if (spare) spare->clear();  // left behind, as a crash leaves it
        return fail("simulated crash before rename");
    }
    if (!PutInPlace(tmp, file, reused, spare)) {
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

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text, std::string* error,
                     bool simulateCrashBeforeRename, bool sync) {
    return Replace(file, text, error, simulateCrashBeforeRename, sync, nullptr);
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
    // The writes of a burst refill one temporary file in turn; a synced
    // write replaces the file as any write does.
    if (sync) DropSpare(f);
    if (!Replace(file, text, error, simulateCrashBeforeRename, sync, sync ? nullptr : &f.spare))
        return false;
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

SyncPacer::~SyncPacer() {
    for (auto& [path, f] : files_) DropSpare(f);
}

void SyncPacer::DropSpare(File& f) {
    if (f.spare.empty()) return;
    ::unlink(f.spare.c_str());
    f.spare.clear();
}

bool SyncPacer::Pay(const std::string& path, File& f) {
    DropSpare(f);  // the burst is over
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

namespace {
// The folders this process holds: the lock file's descriptor and the holds.
struct FolderHold {
    int fd = -1;
    int holds = 0;
};
std::map<std::string, FolderHold>& FolderHolds() {
    static std::map<std::string, FolderHold> holds;
    return holds;
}
std::string FolderKey(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
    return (ec ? folder : p).lexically_normal().string();
}
}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : key_(FolderKey(folder)) {
    FolderHold& h = FolderHolds()[key_];
    if (h.holds == 0) {
#ifndef __EMSCRIPTEN__
        // The browser's page lets one tab at a time play (web/); its file
        // system has no locks to take.
        const std::filesystem::path lock = std::filesystem::path(key_) / kLockFile;
        const int fd =
            ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) {
            error_ = "cannot open " + lock.string() + ": " + SystemReason();
            FolderHolds().erase(key_);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            inUse_ = errno == EWOULDBLOCK;
            error_ = inUse_ ? "the data folder " + key_ + " is in use by another game"
                            : "cannot lock " + lock.string() + ": " + SystemReason();
            ::close(fd);
            FolderHolds().erase(key_);
            return;
        }
        h.fd = fd;
#endif
    }
    ++h.holds;
    held_ = true;
}

DataFolderLock::~DataFolderLock() {
    if (!held_) return;
    auto it = FolderHolds().find(key_);
    if (it == FolderHolds().end() || --it->second.holds > 0) return;
    if (it->second.fd >= 0) ::close(it->second.fd);  // lets the lock go
    FolderHolds().erase(it);
}

bool DataFolderLock::Holds(const std::filesystem::path& folder) {
    auto it = FolderHolds().find(FolderKey(folder));
    return it != FolderHolds().end() && it->second.holds > 0;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (!DataFolderLock::Holds(folder)) return;  // another game may be writing them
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
