// Reachability and the ping (see connectivity.h), recorded under sdk "network".
//
// - A simulated ping answers after the configured reply time when the device
//   is reachable and the settings let it answer; it sends nothing.
// - A real ping (settings "realPing") runs /bin/ping once with a one-second
//   timeout; its output is read through a pipe and the process is reaped
//   from the pump, so the game never blocks on it.

#include "platform/connectivity.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"
#include "platform/platform.h"
#include "platform/process.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser's own word on the network: false only when it knows it is offline.
// clang-format off
EM_JS(int, BrowserOffline, (), {
    return typeof navigator === 'object' && navigator.onLine === false ? 1 : 0;
});
// clang-format on
#endif

namespace sr {

// Answers pings, either from a timer or from a child process, and reports reachability. StartPing
// puts a request that can be answered in pending_, which shares it with the caller; Advance later
// completes it and drops it. A positive pid_ marks a real ping, and the others wait for due_. A
// request that cannot be answered is returned without being queued, so it stays undone. Here the
// printed time is rounded to whole milliseconds: "time=12.6 ms" gives 13, and "time<1 ms" gives 0.
int ParsePingReplyMs(const std::string& output) {
    size_t at = output.find("time=");
    if (at == std::string::npos) return output.find("time<") != std::string::npos ? 0 : -1;
    const char* start = output.c_str() + at + 5;
    char* end = nullptr;
    const double ms = std::strtod(start, &end);
    if (end == start || !std::isfinite(ms) || ms < 0) return -1;
    return int(std::lround(ms));
}

Connectivity::~Connectivity() {
    // Kill first so the wait below need not sit out ping's timeout. A killed ping is then recorded
    // as unanswered, so platform_ and its event log must still be alive here.
    for (auto& p : pending_)
        if (p->pid_ > 0) ::kill(p->pid_, SIGKILL);
    WaitForRealPings();
}

Reachability Connectivity::reachability() const {
#ifdef __EMSCRIPTEN__
    // The browser can only overrule the setting towards offline; when it reports a connection, the
    // setting still decides.
    if (BrowserOffline()) return Reachability::None;
#endif
    return platform_.settings().reachability;
}

void Connectivity::SetReachability(Reachability r) {
    // The change goes through the settings because reachability() reads them each time; this class
    // keeps no copy that could disagree.
    platform_.Configure(nlohmann::json{{"network", {{"reachability", ReachabilityName(r)}}}},
                        "reachability change");
}

const std::string& Connectivity::pingTarget() const {
    return platform_.settings().pingTarget;
}

std::shared_ptr<PingRequest> Connectivity::StartPing(const std::string& ip) {
    auto p = std::make_shared<PingRequest>();
    p->ip_ = ip;
    const PlatformSettings& s = platform_.settings();
    nlohmann::json fields = {{"target", ip}, {"real", s.realPing}};
    // The order of these tests matters: a bad address or an offline device is settled before any
    // process starts. When the settings give no answer, no branch runs and the request is not
    // queued.
    if (!IsValidIPv4(ip)) {
        fields["error"] = "not an IPv4 address";
        Debug::LogWarning("ping: \"" + ip + "\" is not an IPv4 address; no answer will come");
    } else if (!IsReachable()) {
        fields["error"] = "offline";
    } else if (s.realPing) {
        StartRealPing(*p);
        if (p->pid_ > 0)
            pending_.push_back(p);
        else
            fields["error"] = "cannot start " + pingProgram;
    } else if (s.pingAnswers) {
        p->answers_ = true;
        p->replyMs_ = s.pingReplyMs;
        // Milliseconds become seconds on the platform clock: a 50 ms reply started at 10.0 is due
        // at 10.05.
        p->due_ = platform_.now() + s.pingReplyMs / 1000.0;
        pending_.push_back(p);
    }
    fields["answers"] = p->answers_ || p->pid_ > 0;
    platform_.events().Record("network", "ping", std::move(fields));
    return p;
}

void Connectivity::StartRealPing(PingRequest& p) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        Debug::LogWarning("ping: cannot make a pipe");
        return;
    }
    std::string error;
    // The child writes into fds[1]. The parent closes its own copy straight after, whether or not
    // the start worked, since an open write end would keep the reader from seeing end of file.
    const int pid =
        detail::SpawnProcess({pingProgram, "-c", "1", "-n", "-W", "1", p.ip_}, fds[1], &error);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        Debug::LogWarning("ping: " + error);
        return;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // Set only once everything has succeeded, so pid_ still being -1 tells StartPing that the
    // start failed.
    p.pid_ = pid;
    p.outFd_ = fds[0];
}

void Connectivity::ReadOutput(PingRequest& p) {
    if (p.outFd_ < 0) return;
    char buf[512];
    while (true) {
        const ssize_t n = ::read(p.outFd_, buf, sizeof buf);
        if (n > 0) {
            // Past the cap the bytes are read but dropped: leaving them in the pipe could fill it
            // and block the child before it exits.
            if (p.output_.size() < 65536) p.output_.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EOF or nothing more for now
    }
}

void Connectivity::FinishRealPing(PingRequest& p, int status) {
    // Output written between the last read and the exit is still in the pipe, so collect it before
    // closing.
    ReadOutput(p);
    if (p.outFd_ >= 0) ::close(p.outFd_);
    p.outFd_ = -1;
    p.pid_ = -1;
    const int ms = ParsePingReplyMs(p.output_);
    // A normal exit with code 0 and a readable time are both required. Otherwise the request stays
    // undone with its time at -1, which the event also shows.
    const bool answered = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ms >= 0;
    if (answered) {
        p.done_ = true;
        p.timeMs_ = ms;
    }
    platform_.events().Record("network", answered ? "pingDone" : "pingNoAnswer",
                              {{"target", p.ip_}, {"timeMs", p.timeMs_}, {"real", true}});
}

void Connectivity::Advance(double now) {
    std::erase_if(pending_, [&](const std::shared_ptr<PingRequest>& p) {
        if (p->pid_ > 0) {
            ReadOutput(*p);
            int status = 0;
            // Reading comes before this test so that a child with much to say can keep writing and
            // reach its exit.
            if (!detail::ProcessExited(p->pid_, &status)) return false;
            FinishRealPing(*p, status);
            return true;
        }
        // The small tolerance keeps rounding in the clock sum from delaying a ping that is due
        // right now by another frame.
        if (now + 1e-9 < p->due_) return false;
        p->done_ = true;
        p->timeMs_ = p->replyMs_;
        platform_.events().Record("network", "pingDone",
                                  {{"target", p->ip_}, {"timeMs", p->timeMs_}, {"real", false}});
        return true;
    });
}

void Connectivity::WaitForRealPings() {
    std::erase_if(pending_, [&](const std::shared_ptr<PingRequest>& p) {
        // Simulated pings stay queued: they have no process to wait for and finish only through
        // Advance.
        if (p->pid_ <= 0) return false;
        const int status = detail::WaitProcess(p->pid_);
        FinishRealPing(*p, status);
        return true;
    });
}

}  // namespace sr
