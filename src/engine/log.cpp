// The engine's plain log: kept per world (bounded) and echoed to standard
// error when STACKRUN_VERBOSE is set.

#include "engine/log.h"

#include <cstdlib>
#include <iostream>

#include "engine/world.h"

namespace sr::Debug {

namespace {
constexpr size_t kMaxKeptLines = 100000;

void Put(const std::string& prefix, const std::string& line) {
    if (World* w = World::CurrentOrNull()) {
        auto& log = w->logLines();
        if (log.size() < kMaxKeptLines) log.push_back(prefix + line);
    }
    if (std::getenv("STACKRUN_VERBOSE")) std::cerr << prefix << line << "\n";
}
}  // namespace

void Log(const std::string& line) {
    Put("", line);
}
void LogWarning(const std::string& line) {
    Put("warning: ", line);
}
void LogError(const std::string& line) {
    Put("error: ", line);
}
const std::vector<std::string>& Lines() {
    return World::Current().logLines();
}

}  // namespace sr::Debug
