#pragma once
// The engine's plain log. Nothing in the game depends on its lines; tests may
// read them when their world keeps them (WorldOptions::keepRecordsInMemory).
// With STACKRUN_VERBOSE set, lines also go to standard error.

#include <string>
#include <vector>

namespace sr::Debug {

void Log(const std::string& line);
void LogWarning(const std::string& line);
void LogError(const std::string& line);
// Lines logged so far in this world (tests read them; nothing depends on them).
// Only a world that keeps its records has them.
const std::vector<std::string>& Lines();

}  // namespace sr::Debug
