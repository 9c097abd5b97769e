// Whether what the game keeps is on disk (see save_status.h).

#include "engine/save_status.h"

#include <iostream>

#include "engine/log.h"

namespace sr {

bool SaveStatus::Failed(const std::string& what, const std::string& reason) {
    // try_emplace leaves an existing reason untouched, so the old one can still be compared with
    // the new.
    auto [it, added] = failing_.try_emplace(what, reason);
    if (!added && it->second == reason) return false;
    it->second = reason;
    const std::string line = "cannot save the " + what + ": " + reason +
                             "; progress is not on disk (trying again while the game runs)";
    Debug::LogError(line);
    std::cerr << "stackrun: " << line << "\n";
    return true;
}

bool SaveStatus::Saved(const std::string& what) {
    // Nothing erased means it was not failing, so ordinary successful writes stay silent.
    if (failing_.erase(what) == 0) return false;
    const std::string line = "saving the " + what + " works again";
    Debug::Log(line);
    std::cerr << "stackrun: " << line << "\n";
    return true;
}

std::string SaveStatus::Describe() const {
    std::string s;
    // The map is sorted by name, so the same failures give the same text, such as "cannot save the
    // settings: disk full".
    for (auto& [what, reason] : failing_)
        s += (s.empty() ? "" : "; ") + std::string("cannot save the ") + what + ": " + reason;
    return s;
}

}  // namespace sr
