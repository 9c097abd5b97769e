// The platform hub (see platform.h).
//
// - One hub per world, created as the world starts, so the browser opener is
//   hooked into Device().openUrl before any game code runs.
// - The pump, at the start of each frame: finish the ad loads, the
//   full-screen ad, the social start and the pings that are due, then deliver
//   the callbacks queued before this point, in the order they were queued.
// - A full-screen ad takes the screen as it does on a phone: the game is
//   suspended (its clock stands still, the finger is let go) from the show
//   until the ad closes.

#include "platform/platform.h"

#include "engine/device.h"
#include "engine/input/input_service.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace sr {

SR_STARTING_SERVICE(Platform);

Platform::Platform()
    : world_(World::Current()),
      events_(world_),
      mediation_(*this),
      secondNetwork_(*this),
      gameAnalytics_(*this),
      mobileAnalytics_(*this),
      social_(*this),
      remoteSettings_(*this),
      vibrator_(*this),
      toast_(*this),
      connectivity_(*this),
      deviceDetails_(*this),
      spreadsheets_(*this),
      browser_(*this, !world_.options().headless) {
    World* world = &world_;
    // The hook captures the world rather than the hub and looks the hub up on each call, so a link
    // opened while there is none does nothing.
    world_.device().openUrl = [world](const std::string& url) {
        if (Platform* p = world->FindService<Platform>()) p->browser().Open(url);
    };
}

Platform::~Platform() {
    // Removes the hook that the constructor installed, which means the world's device must still
    // exist when the hub is destroyed.
    world_.device().openUrl = nullptr;
}

Platform& Platform::Get() {
    return World::Current().Service<Platform>();
}

void Platform::Configure(const nlohmann::json& doc, const std::string& source) {
    // The order matters: device values are taken from the settings just applied, and the record is
    // written last, so a document that throws while being applied leaves no record.
    ApplyPlatformSettings(settings_, doc, source);
    ApplyDeviceSettings();
    events_.Record("platform", "settings", {{"source", source}});
}

void Platform::Configure(std::string_view jsonText, const std::string& source) {
    Configure(ParseJson(jsonText, source), source);
}

void Platform::LoadSettingsFile(const std::filesystem::path& file) {
    Configure(ReadJsonFile(file), file.string());
}

void Platform::EndFrame() {
    events_.Flush();
}

void Platform::ApplyDeviceSettings() {
    DeviceInfo& d = world_.device();
    // Only values present in the settings override the device; an absent one leaves what the
    // device already had.
    if (settings_.deviceMemoryMB) d.systemMemoryMB = *settings_.deviceMemoryMB;
    if (settings_.deviceModel) d.deviceModel = *settings_.deviceModel;
    if (settings_.refreshRate) d.refreshRate = *settings_.refreshRate;
}

MobileAnalyticsSdk* Platform::mobileAnalytics() {
    // The SDK object exists either way and only access to it depends on the setting. The setting
    // is read on each call, so callers should ask again rather than keep the pointer.
    return settings_.mobileAnalyticsPresent ? &mobileAnalytics_ : nullptr;
}

double Platform::now() const {
    // Unscaled time keeps ad lengths and delays from stretching when the game slows its own clock.
    return world_.clock().unscaledTime;
}

void Platform::Post(std::function<void()> callback) {
    queue_.push_back(std::move(callback));
}

// ---- the full-screen ad ------------------------------------------------------------

void Platform::BeginFullScreenAd(detail::AdNetworkCore& owner, const AdInfo& info,
                                 const AdBehaviour& behaviour) {
    FullScreen f{&owner, info, now(), behaviour.length, now() + behaviour.length, false};
    if (info.kind == AdKind::Rewarded) {
        if (behaviour.rewardedOutcome == RewardedOutcome::Complete)
            f.rewardAtEnd = true;
        else
            f.endsAt = f.startedAt + std::min(behaviour.EarlyCloseTime(), behaviour.length);
    }
    fullScreen_ = f;
    SuspendGame(true);
}

void Platform::SuspendGame(bool suspended) {
    world_.clock().suspended = suspended;
    if (auto* input = world_.FindService<InputService>()) input->SetSuspended(suspended);
}

std::optional<FullScreenAdView> Platform::currentFullScreenAd() const {
    if (!fullScreen_) return std::nullopt;
    FullScreenAdView v;
    v.network = fullScreen_->info.network;
    v.sdk = fullScreen_->owner->sdk();
    v.kind = fullScreen_->info.kind;
    v.unitId = fullScreen_->info.unitId;
    v.length = fullScreen_->length;
    // Counts down to the full length, not to the planned end, so a 30 second ad due to close after
    // 10 still shows 20 seconds left when it goes.
    v.secondsLeft = std::max(0.0, fullScreen_->startedAt + fullScreen_->length - now());
    return v;
}

void Platform::EndFullScreenAd(bool early) {
    FullScreen f = *fullScreen_;
    fullScreen_.reset();
    SuspendGame(false);
    const bool rewarded = f.rewardAtEnd && !early;
    events_.Record(f.owner->sdk(), "closed",
                   {{"adType", AdKindName(f.info.kind)},
                    {"unit", f.info.unitId},
                    {"network", f.info.network},
                    {"watched", JsonFloat(float(now() - f.startedAt))},
                    {"early", early || (!f.rewardAtEnd && f.info.kind == AdKind::Rewarded)},
                    {"rewarded", rewarded}});
    f.owner->FullScreenEnded(f.info, rewarded);
}

void Platform::CloseFullScreenAd() {
    if (!fullScreen_) return;
    // Early is judged against the full length: closing a 30 second rewarded ad at 12 seconds
    // forfeits its reward, while closing it at 30 does not.
    EndFullScreenAd(now() + 1e-9 < fullScreen_->startedAt + fullScreen_->length);
}

void Platform::ClickFullScreenAd() {
    if (fullScreen_) fullScreen_->owner->Clicked(fullScreen_->info);
}

std::vector<BannerView> Platform::visibleBanners() const {
    std::vector<BannerView> out;
    for (const detail::AdNetworkCore* core : {&mediation_.core(), &secondNetwork_.core()})
        for (const BannerView& b : core->banners())
            if (b.loaded && b.visible) out.push_back(b);
    return out;
}

// ---- pause and resume ----------------------------------------------------------------

void Platform::SetApplicationPaused(bool paused) {
    // Repeating the current state does nothing, so each real change gives one record and one round
    // of callbacks.
    if (paused == paused_) return;
    paused_ = paused;
    events_.Record("platform", paused ? "pause" : "resume");
    // A paused app may be closed without another frame: what the player has
    // reaches the disk now.
    if (paused)
        if (World* w = World::CurrentOrNull()) {
            w->settings().Flush();
            w->fileSync().PayAll();
        }
    // The state is captured by value, so a pause and a resume before the next pump reach the
    // listeners as two calls, true and then false.
    Post([this, paused] {
        // A listener may add or remove listeners: walk a copy of the ids.
        std::vector<CallbackId> ids;
        for (auto& [id, fn] : pauseListeners_) ids.push_back(id);
        // Each id is looked up afresh, so a listener removed by an earlier one is skipped, and one
        // added during the walk waits for the next change.
        for (CallbackId id : ids)
            for (auto& [lid, fn] : pauseListeners_)
                if (lid == id) {
                    // Runs a copy because the callback may erase its own entry or make the vector
                    // reallocate. The break then leaves the loop before its iterators, possibly
                    // invalid by now, are used again.
                    auto callback = fn;
                    callback(paused);
                    break;
                }
    });
}

CallbackId Platform::OnApplicationPause(std::function<void(bool paused)> callback) {
    pauseListeners_.emplace_back(nextPauseId_, std::move(callback));
    // The counter moves on after each registration and removal does not turn it back, so an old id
    // cannot remove a newer listener.
    return nextPauseId_++;
}

void Platform::RemoveApplicationPauseCallback(CallbackId id) {
    std::erase_if(pauseListeners_, [id](const auto& l) { return l.first == id; });
}

// ---- the pump ------------------------------------------------------------------------

void Platform::BeginFrame() {
    const double t = now();
    mediation_.core().Advance(t);
    secondNetwork_.core().Advance(t);
    if (fullScreen_ && t + 1e-9 >= fullScreen_->endsAt) EndFullScreenAd(false);
    social_.Advance(t);
    connectivity_.Advance(t);
    browser_.Advance();

    // Callbacks may queue more; those wait for the next frame.
    std::vector<std::function<void()>> batch;
    // Swapping leaves the queue empty, so a Post made by a callback cannot grow the vector being
    // walked, and a callback that posts itself again runs once a frame instead of forever.
    batch.swap(queue_);
    for (auto& callback : batch) {
        // The guard is inside the loop, so a callback that throws is logged and the ones after it
        // still run.
        try {
            callback();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("platform callback failed: ") + e.what());
        } catch (...) {
            Debug::LogError("platform callback failed with an unknown error");
        }
    }
}

}  // namespace sr
