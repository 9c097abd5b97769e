#pragma once
// Whether what the game keeps is on disk: the settings, the store's save
// files, anything else that writes the player's progress.
//
// - A writer that fails says so with Failed(what, reason); the message goes
//   to standard error once, and again only when the reason changes. When a
//   later write succeeds, Saved(what) says that too.
// - ok() is false while any writer's last write failed: a headless run then
//   exits 1 with "saved": false in its summary, and the window tells the
//   player that progress cannot be saved.

#include <map>
#include <string>

namespace sr {

class SaveStatus {
public:
    // true when this was news: the first failure of `what` or a new reason.
    bool Failed(const std::string& what, const std::string& reason);
    // true when `what` was failing until now.
    bool Saved(const std::string& what);

    bool ok() const { return failing_.empty(); }
    // What failed and why ("settings" -> "cannot create a file in ...").
    const std::map<std::string, std::string>& failing() const { return failing_; }
    // One line for the player or a summary; empty while everything is saved.
    std::string Describe() const;

private:
    std::map<std::string, std::string> failing_;
};

}  // namespace sr
