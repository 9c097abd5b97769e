// Starting helper programs without a shell (see process.h).

#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

// Starts helper programs through posix_spawn with this process's environment and collects their
// exit status. A pid from SpawnProcess has to go to ProcessExited, polled until true, or to
// WaitProcess, so that the ended child does not stay behind as a zombie. Once either has collected
// it, the system may reuse the pid.
extern char** environ;

namespace sr::detail {

int SpawnProcess(const std::vector<std::string>& argv, int stdoutFd, std::string* error) {
    if (argv.empty()) {
        if (error) *error = "no program given";
        return -1;
    }
#ifdef __EMSCRIPTEN__
    // A page cannot start programs: the browser opener uses window.open.
    (void)stdoutFd;
    if (error) *error = "cannot start " + argv[0] + ": programs cannot be started in a browser";
    return -1;
#else
    std::vector<char*> args;
    // The pointers borrow from `argv`, which outlives the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    const bool search = argv[0].find('/') == std::string::npos;
    const int rc = search ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                          : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not read.
    if (rc != 0) {
        if (error) *error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
#endif
}

bool ProcessExited(int pid, int* status) {
    int st = 0;
    const pid_t r = waitpid(pid, &st, WNOHANG);
    // ECHILD means there is no such child left to wait for; it counts as exited, with status -1.
    if (r == pid || (r < 0 && errno == ECHILD)) {
        if (status) *status = r == pid ? st : -1;
        return true;
    }
    return false;
}

int WaitProcess(int pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
        // A signal only interrupts the wait, so it starts again.
        if (errno != EINTR) return -1;
    }
    return st;
}

}  // namespace sr::detail
