// The social SDK stand-in (see social_sdk.h), recorded under sdk "social".

#include "platform/social_sdk.h"

#include "platform/platform.h"

namespace sr {

// Turns initialisation into a timed step. Init sets the due time once, Advance completes it when
// the clock gets there, and handlers that queued up meanwhile are posted together. A repeated Init
// during the wait adds its handler without moving the due time.
void SocialSdk::Init(std::function<void()> onInitialized) {
    platform_.events().Record("social", "init", {{"alreadyInitialized", initialized_}});
    if (initialized_) {
        if (onInitialized) platform_.Post(std::move(onInitialized));
        return;
    }
    if (onInitialized) callbacks_.push_back(std::move(onInitialized));
    if (!initializing_) {
        initializing_ = true;
        due_ = platform_.now() + platform_.settings().socialInitDelay;
    }
}

void SocialSdk::ActivateApp() {
    platform_.events().Record("social", "activateApp", {{"initialized", initialized_}});
}

void SocialSdk::Advance(double now) {
    // The small slack lets a clock that rounding left just short of due_ still count.
    if (!initializing_ || now + 1e-9 < due_) return;
    initializing_ = false;
    initialized_ = true;
    platform_.events().Record("social", "initialized");
    for (auto& cb : callbacks_) platform_.Post(std::move(cb));
    callbacks_.clear();
}

}  // namespace sr
