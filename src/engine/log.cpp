// The engine's plain log: kept per world (bounded) when the world keeps its
// records, and echoed to standard error when STACKRUN_VERBOSE is set.

#include "engine/log.h"

#include <cstdlib>
#include <iostream>

#include "engine/assert.h"
#include "engine/world.h"

namespace sr::Debug {

namespace {
constexpr size_t kMaxKeptLines = 100000;

void Put(const std::string& prefix, const std::string& line) {
    World* w = World::CurrentOrNull();
    if (w && w->options().keepRecordsInMemory) {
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
    World& w = World::Current();
    SR_ASSERT(w.options().keepRecordsInMemory,
              "the world keeps no log lines: set WorldOptions::keepRecordsInMemory to read them");
    return w.logLines();
}

}  // namespace sr::Debug
