#pragma once
// Runs the game as the options say: headless, in a window, or a tool.

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/engine.h"

namespace sr::app {

int Run(const Options& options);

// The summary line of a headless run: engine fields plus what the game's
// modules add (level, cash, coins, outcome).
nlohmann::json Summary(World& world);

// Runs a tool ("tool NAME ..."); returns the exit code.
int RunTool(const std::vector<std::string>& args);

}  // namespace sr::app
