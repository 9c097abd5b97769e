// The event log (see event_log.h).
//
// - The file is opened on the first record, for appending, so an earlier
//   run's lines in the same file are kept.

#include "platform/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "engine/device.h"
#include "engine/json_util.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sr {

// Carries each record through three stages: one pending record that absorbs repeats, a buffer of
// finished lines, and the file. Record pushes the pending one into the buffer when a different one
// arrives, and Flush empties both stages through WriteOut, which opens the file if needed. A
// failed open or write ends in Lost, after which lines are dropped until SetPath is called. The
// queries read a separate list in memory, so they work even when the file does not.
EventLog::EventLog(World& world)
    : world_(world),
      path_(world.dataDir() / "events.jsonl"),
      keep_(world.options().keepEventsInMemory) {}

EventLog::~EventLog() {
    Flush();
    Close();
}

// Flushing first sends lines already recorded to the old file. Clearing openFailed_ gives the new
// path its own attempt, made at the next write.
void EventLog::SetPath(const std::filesystem::path& file) {
    Flush();
    Close();
    openFailed_ = false;
    error_.clear();
    path_ = file;
}

void EventLog::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Callers build the reason before Close runs, so closing cannot disturb the errno it came from.
// With openFailed_ set, WriteOut does not retry the open each frame.
void EventLog::Lost(const std::string& reason) {
    Close();
    openFailed_ = true;
    error_ = reason;
    const std::string line = "the event log " + path_.string() + " cannot be written: " + reason +
                             "; events are not recorded";
    Debug::LogWarning(line);
    std::cerr << "stackrun: " << line << "\n";
}

void EventLog::Open() {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    // Only a regular file is appended to: a pipe, a device or a link in its
    // place is left alone (never waited on, never written through).
    std::string why;
    if (!MayReplace(path_, why)) return Lost(why);
    fd_ = ::open(path_.c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
                 0644);
    if (fd_ < 0) return Lost(SystemReason());
    struct stat st {};
    // Checks the descriptor rather than the path, so the answer is about the file actually opened.
    if (::fstat(fd_, &st) != 0) return Lost(SystemReason());
    if (!S_ISREG(st.st_mode)) return Lost("it is not a regular file (left as it is)");
    size_ = uint64_t(st.st_size);
    // A crash or a full disk may have torn the last line: end it, so the
    // next record starts a line of its own.
    if (size_ > 0) {
        char last = '\n';
        // fd_ is write-only, so the last byte is read through a second descriptor: for 120 bytes,
        // offset 119. If it cannot be read, no newline is added.
        int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (in >= 0) {
            if (::pread(in, &last, 1, off_t(size_ - 1)) != 1) last = '\n';
            ::close(in);
        }
        if (last != '\n') {
            if (::write(fd_, "\n", 1) != 1) return Lost(SystemReason());
            ++size_;
        }
    }
}

void EventLog::Write(const nlohmann::json& rec, int count) {
    if (openFailed_) return;
    std::string line;
    if (count > 1) {
        nlohmann::json merged = rec;
        merged["count"] = count;
        line = merged.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        line = rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    line += '\n';
    const uint64_t held = size_ + out_.size();
    // With 4194000 bytes in the file and 200 buffered, a 150-byte line would reach 4194350, over
    // 4194304, so rotation comes first. An oversized line in an empty log is written without
    // rotating.
    if (held > 0 && held + line.size() > kRotateBytes) {
        // Buffered lines belong to the current file and must be written before it is renamed.
        WriteOut();
        if (fd_ < 0) return;
        // The current file becomes the previous one; a failed rename keeps
        // writing the current file rather than losing lines.
        std::filesystem::path previous = path_;
        previous += ".1";
        Close();
        if (std::rename(path_.c_str(), previous.c_str()) != 0)
            Debug::LogWarning("event log: cannot rotate " + path_.string() + ": " + SystemReason());
        Open();
        if (fd_ < 0) return;
    }
    out_ += line;
}

void EventLog::WriteOut() {
    if (fd_ < 0 && !openFailed_) Open();
    if (fd_ < 0) {
        out_.clear();
        return;
    }
    size_t done = 0;
    // A write may take only part of the buffer: if 100 of 300 bytes go out, the next starts at
    // offset 100.
    while (done < out_.size()) {
        ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out_.clear();
            return Lost(n < 0 ? SystemReason() : "nothing could be written");
        }
        done += size_t(n);
    }
    size_ += out_.size();
    out_.clear();
}

void EventLog::ReleaseHeld() {
    if (pendingCount_ == 0) return;
    Write(pending_, pendingCount_);
    pending_ = nullptr;
    pendingCount_ = 0;
}

void EventLog::Flush() {
    ReleaseHeld();
    if (!out_.empty()) WriteOut();
}

void EventLog::Record(std::string_view sdk, std::string_view kind, nlohmann::json fields) {
    const Clock& clock = world_.clock();
    nlohmann::json rec = nlohmann::json::object();
    rec["time"] = JsonFloat(float(clock.time));
    rec["frame"] = clock.frameCount;
    rec["sdk"] = sdk;
    rec["kind"] = kind;
    // The stamps are set first and win: a field named "time" or "sdk" is ignored.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!rec.contains(it.key())) rec[it.key()] = std::move(it.value());

    if (keep_) records_.push_back(rec);
    // Equality includes time and frame, so repeats in different frames stay apart. Within one, A,
    // A, B, A gives A with count 2, then B, then A.
    if (pendingCount_ > 0 && pending_ == rec) {
        ++pendingCount_;
        return;
    }
    ReleaseHeld();
    pending_ = std::move(rec);
    pendingCount_ = 1;
}

namespace {
bool Is(const nlohmann::json& rec, std::string_view sdk, std::string_view kind) {
    if (rec["sdk"].get_ref<const std::string&>() != sdk) return false;
    return kind.empty() || rec["kind"].get_ref<const std::string&>() == kind;
}
}  // namespace

// The pointers refer into records_, so keeping another record or calling ClearMemory can
// invalidate them.
std::vector<const nlohmann::json*> EventLog::Find(std::string_view sdk,
                                                  std::string_view kind) const {
    std::vector<const nlohmann::json*> out;
    for (const auto& r : records_)
        if (Is(r, sdk, kind)) out.push_back(&r);
    return out;
}

// An empty pattern matches every record.
std::vector<const nlohmann::json*> EventLog::Matching(const nlohmann::json& pattern) const {
    std::vector<const nlohmann::json*> out;
    for (const auto& r : records_) {
        bool ok = true;
        for (auto it = pattern.begin(); ok && it != pattern.end(); ++it) {
            auto f = r.find(it.key());
            ok = f != r.end() && *f == it.value();
        }
        if (ok) out.push_back(&r);
    }
    return out;
}

size_t EventLog::Count(std::string_view sdk, std::string_view kind) const {
    size_t n = 0;
    for (const auto& r : records_) n += Is(r, sdk, kind);
    return n;
}

const nlohmann::json* EventLog::Last(std::string_view sdk, std::string_view kind) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (Is(*it, sdk, kind)) return &*it;
    return nullptr;
}

}  // namespace sr
