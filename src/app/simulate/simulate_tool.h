#pragma once
// `stackrun tool simulate`: a population of simulated players plays the real
// game headless, in parallel processes, and the records become a balance
// report (docs/simulation.md).

#include <string>
#include <vector>

namespace sr::sim {

int RunSimulateTool(const std::vector<std::string>& args);

}  // namespace sr::sim
