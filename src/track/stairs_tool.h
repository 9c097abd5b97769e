#pragma once
// `stackrun tool stairs`: the staircase's authoring operations on a content
// file, with the changed values written back into the file.

#include <filesystem>
#include <string>
#include <vector>

namespace sr {

// Arguments after "tool stairs"; `contentDir` empty means the game's content.
// Returns the exit code (0 done, 1 the file could not be written, 2 bad
// arguments or content); messages go to standard error.
int RunStairsTool(const std::vector<std::string>& args,
                  const std::filesystem::path& contentDir = {});

}  // namespace sr
