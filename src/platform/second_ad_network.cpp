// The second ad network's stand-in (see second_ad_network.h), recorded under
// sdk "secondnetwork".

#include "platform/second_ad_network.h"

#include "platform/platform.h"

namespace sr {

// Passes load, show, banner and listener calls to an ad network core bound to this network's
// settings. IsReady and Show take only a kind, so Load remembers the last unit id for each kind
// and they look it up. The banner calls share bannerUnit_ in the same way.
SecondAdNetwork::SecondAdNetwork(Platform& platform)
    : core_(platform, "secondnetwork", "SecondNetwork", &PlatformSettings::secondNetwork) {}

void SecondAdNetwork::Initialize(std::function<void()> onInitialized) {
    core_.Initialize(std::move(onInitialized), nlohmann::json::object());
}

void SecondAdNetwork::LoadBanner(const std::string& unitId, BannerPosition position) {
    // A banner of another unit is destroyed before its id is overwritten, since the id is the only
    // handle kept here to reach it.
    if (!bannerUnit_.empty() && bannerUnit_ != unitId) core_.DestroyBanner(bannerUnit_);
    bannerUnit_ = unitId;
    core_.CreateBanner(unitId, position);
}

bool SecondAdNetwork::HasBannerView() const {
    return bannerView() != nullptr;
}

const BannerView* SecondAdNetwork::bannerView() const {
    return bannerUnit_.empty() ? nullptr : core_.banner(bannerUnit_);
}

void SecondAdNetwork::ShowBanner() {
    core_.ShowBanner(bannerUnit_);
}

void SecondAdNetwork::HideBanner() {
    core_.HideBanner(bannerUnit_);
}

void SecondAdNetwork::DestroyBanner() {
    core_.DestroyBanner(bannerUnit_);
    bannerUnit_.clear();
}

void SecondAdNetwork::Load(AdKind kind, const std::string& unitId) {
    // The latest load wins: after loading A and then B of one kind, IsReady and Show ask about B.
    lastUnit_[kind] = unitId;
    core_.Load(kind, unitId);
}

bool SecondAdNetwork::IsReady(AdKind kind) {
    auto it = lastUnit_.find(kind);
    // False until a unit of this kind has been loaded.
    return it != lastUnit_.end() && core_.IsReady(kind, it->second);
}

void SecondAdNetwork::Show(AdKind kind) {
    auto it = lastUnit_.find(kind);
    // Without an earlier Load the core still gets the call, with an empty unit id.
    core_.Show(kind, it == lastUnit_.end() ? std::string() : it->second, "");
}

CallbackId SecondAdNetwork::Listen(AdEventType type, Callback cb) {
    return core_.Listen(std::nullopt, type, [cb = std::move(cb)](const AdEvent& e) { cb(e.info); });
}

CallbackId SecondAdNetwork::OnAdFailedToLoad(ErrorCallback cb) {
    return core_.Listen(std::nullopt, AdEventType::LoadFailed,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info, e.error); });
}

CallbackId SecondAdNetwork::OnAdFailedToShow(ErrorCallback cb) {
    return core_.Listen(std::nullopt, AdEventType::DisplayFailed,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info, e.error); });
}

CallbackId SecondAdNetwork::OnRewardEarned(RewardCallback cb) {
    return core_.Listen(AdKind::Rewarded, AdEventType::RewardReceived,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info, e.reward); });
}

}  // namespace sr
