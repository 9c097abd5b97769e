// The event log (see event_log.h).
//
// - The file is opened on the first record, in append mode, so an earlier
//   run's lines in the same file are kept.
// - A file that cannot be written is reported once in the log; the records
//   are still kept in memory and the game goes on.

#include "platform/event_log.h"

#include "engine/device.h"
#include "engine/json_util.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sr {

EventLog::EventLog(World& world) : world_(world), path_(world.dataDir() / "events.jsonl") {}

EventLog::~EventLog() {
    if (file_) std::fclose(file_);
}

void EventLog::SetPath(const std::filesystem::path& file) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    openFailed_ = false;
    path_ = file;
}

void EventLog::Open() {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) {
        openFailed_ = true;
        Debug::LogWarning("event log: cannot write " + path_.string() +
                          "; events are kept in memory only");
    }
}

void EventLog::Record(std::string_view sdk, std::string_view kind, nlohmann::json fields) {
    const Clock& clock = world_.clock();
    nlohmann::json rec = nlohmann::json::object();
    rec["time"] = JsonFloat(float(clock.time));
    rec["frame"] = clock.frameCount;
    rec["sdk"] = sdk;
    rec["kind"] = kind;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!rec.contains(it.key())) rec[it.key()] = std::move(it.value());

    if (!file_ && !openFailed_) Open();
    if (file_) {
        std::string line = rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
    }
    records_.push_back(std::move(rec));
}

namespace {
bool Is(const nlohmann::json& rec, std::string_view sdk, std::string_view kind) {
    if (rec["sdk"].get_ref<const std::string&>() != sdk) return false;
    return kind.empty() || rec["kind"].get_ref<const std::string&>() == kind;
}
}  // namespace

std::vector<const nlohmann::json*> EventLog::Find(std::string_view sdk,
                                                  std::string_view kind) const {
    std::vector<const nlohmann::json*> out;
    for (const auto& r : records_)
        if (Is(r, sdk, kind)) out.push_back(&r);
    return out;
}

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
