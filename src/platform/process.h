#pragma once
// Starting helper programs without a shell (platform internal).

#include <string>
#include <vector>

namespace sr::detail {

// Starts argv[0] (searched on PATH when it has no '/') with `argv` as its
// argument vector through posix_spawn. Standard input and error go to
// /dev/null, standard output to `stdoutFd` (or /dev/null when < 0). Returns
// the process id, or -1 with the reason in `error`.
int SpawnProcess(const std::vector<std::string>& argv, int stdoutFd, std::string* error);

// Non-blocking check: true once the process exited, with its wait status.
bool ProcessExited(int pid, int* status);
// Blocks until the process exits; returns its wait status.
int WaitProcess(int pid);

}  // namespace sr::detail
