#pragma once
// Network reachability and the ping.
//
// - Reachability comes from the platform settings and can be changed while
//   the game runs (a test turning on airplane mode).
// - A ping is asynchronous: StartPing returns at once; the request is done
//   after the configured reply time (unscaled clock), polled by the game. An
//   unanswered ping (settings, offline, or a bad address) never becomes done
//   and its time stays -1.
// - Nothing is sent anywhere unless the settings say "realPing": then
//   /bin/ping is spawned with an argument vector (no shell) and its answer is
//   read when it exits.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform_settings.h"

namespace sr {

class Platform;

class PingRequest {
public:
    const std::string& ip() const { return ip_; }
    bool isDone() const { return done_; }
    int time() const { return timeMs_; }  // milliseconds; -1 until answered

private:
    friend class Connectivity;
    std::string ip_;
    bool done_ = false;
    bool answers_ = false;
    int timeMs_ = -1;
    int replyMs_ = -1;  // simulated answer
    double due_ = 0;
    int pid_ = -1;    // real ping
    int outFd_ = -1;  // its standard output
    std::string output_;
};

class Connectivity {
public:
    explicit Connectivity(Platform& platform) : platform_(platform) {}
    ~Connectivity();
    Connectivity(const Connectivity&) = delete;
    Connectivity& operator=(const Connectivity&) = delete;

    Reachability reachability() const;
    bool IsReachable() const { return reachability() != Reachability::None; }
    void SetReachability(Reachability r);

    // The address the game pings to test the connection.
    const std::string& pingTarget() const;
    std::shared_ptr<PingRequest> StartPing(const std::string& ip);

    // Platform use: finishes due pings, reaps real ones that exited.
    void Advance(double now);
    // Waits for every real ping still running to exit (tests, shutdown).
    void WaitForRealPings();

    // The program a real ping runs, with "-c 1 -n -W 1 <address>".
    std::string pingProgram = "/bin/ping";

private:
    void StartRealPing(PingRequest& p);
    void FinishRealPing(PingRequest& p, int status);
    void ReadOutput(PingRequest& p);

    Platform& platform_;
    std::vector<std::shared_ptr<PingRequest>> pending_;
};

// The reply time in whole milliseconds from ping's output ("time=0.045 ms"
// gives 0), or -1 when there is none.
int ParsePingReplyMs(const std::string& output);

}  // namespace sr
