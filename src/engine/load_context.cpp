// Content errors and the loading context (see load_context.h).

#include "engine/load_context.h"

namespace sr {

namespace {
// Builds content errors that name their place and holds back work that must wait for other
// objects. The path kept by Push and Pop supplies the place: Fail and Expected throw with it,
// while DeferRef and AfterRefs store it beside the queued work, because it will have moved on by
// the time that work runs.
std::string Describe(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string: {
            std::string s = j.get<std::string>();
            if (s.size() > 40) s = s.substr(0, 40) + "...";
            return "the text \"" + s + "\"";
        }
        case nlohmann::json::value_t::array:
            return "a list of " + std::to_string(j.size());
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "the number " + j.dump();
    }
}
}  // namespace

// The base class is initialised first, so it reads all three strings before the members move them
// away.
ContentError::ContentError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(file + (jsonPath.empty() ? "" : ": " + jsonPath) + ": " + message),
      file_(std::move(file)),
      jsonPath_(std::move(jsonPath)),
      message_(std::move(message)) {}

std::string LoadContext::jsonPath() const {
    std::string p;
    for (auto& s : path_) p += "/" + s;
    return p.empty() ? "/" : p;
}

void LoadContext::Fail(const std::string& message) const {
    throw ContentError(file_, jsonPath(), message);
}

void LoadContext::Expected(const std::string& what, const Json& got) const {
    Fail("expected " + what + ", got " + Describe(got));
}

// Only the pointer `slot` is kept, so its target must stay at the same address until the reference
// is resolved.
void LoadContext::DeferRef(const Json& value, ObjectId* slot, Resolver resolver) {
    PendingRef p;
    p.jsonPath = jsonPath();
    p.slot = slot;
    p.resolver = std::move(resolver);
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        // "Root/Child:Type" splits into "Root/Child" and "Type"; without a colon, npos makes
        // substr take the whole text.
        size_t colon = s.find(':');
        p.path = s.substr(0, colon);
        if (colon != std::string::npos) p.component = s.substr(colon + 1);
        if (p.path.empty()) Fail("expected a path of object names, got an empty path");
    } else if (value.is_object() && value.size() == 1 && value.contains("template") &&
               value["template"].is_string()) {
        p.templateFile = value["template"].get<std::string>();
    } else {
        Expected(
            "a reference: a path \"Root/Child\" (\":Type\" for a component), "
            "{\"template\": \"file.json\"} or null",
            value);
    }
    pending_.push_back(std::move(p));
}

bool LoadContext::RunAfterRefs() {
    if (afterRefs_.empty()) return false;
    // Emptying the queue first lets a callback call AfterRefs without disturbing this loop; what
    // it adds waits for the next call.
    auto queued = std::move(afterRefs_);
    afterRefs_.clear();
    const std::vector<std::string> here = path_;
    for (auto& a : queued) {
        path_ = a.path;
        a.fn(*this);
    }
    path_ = here;
    return true;
}

}  // namespace sr
