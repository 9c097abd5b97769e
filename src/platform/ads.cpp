// The ad machinery both ad-network stand-ins share (see ads.h).
//
// - Loads that come due in the same frame finish in the order they were
//   started; their callbacks are queued in that order.
// - A load decides its outcome when it finishes: offline it fails with
//   NoNetwork; otherwise the unit's first `failFirst` loads fail with its error
//   code, and later ones fill or fail as `fill` says.
// - Each callback is recorded in the event log when it is delivered, right
//   before the listeners run; calls are recorded when they are made.

#include "platform/ads.h"

#include <algorithm>

#include "engine/assert.h"
#include "platform/platform.h"

namespace sr {

namespace {
// Simulates an ad network on the platform's clock. Initialize, Load and CreateBanner only set due
// times; Advance completes whatever has come due and settles whether it succeeded. Outcomes become
// AdEvents that Emit posts to the platform, and Deliver later records them and calls the matching
// listeners, so listeners are not run from inside the call that caused the event. A full-screen
// unit goes from loading to ready, and Show uses that readiness up, so each display needs a new
// Load. Banners keep their own table and are created, shown and destroyed separately, but share
// the load ordering.
constexpr double kEpsilon = 1e-9;

nlohmann::json ColorJson(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

const char* AdEventName(AdEventType type) {
    switch (type) {
        case AdEventType::Loaded:
            return "loaded";
        case AdEventType::LoadFailed:
            return "loadFailed";
        case AdEventType::Displayed:
            return "displayed";
        case AdEventType::DisplayFailed:
            return "displayFailed";
        case AdEventType::Clicked:
            return "clicked";
        case AdEventType::Hidden:
            return "hidden";
        case AdEventType::RewardReceived:
            return "rewardReceived";
    }
    // Reached only by a value outside the enum. Deliver uses these names as the kinds of its event
    // log entries, so renaming one changes the log.
    return "loaded";
}

const char* BannerPositionName(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopCenter:
            return "topCenter";
        case BannerPosition::TopLeft:
            return "topLeft";
        case BannerPosition::TopRight:
            return "topRight";
        case BannerPosition::Centered:
            return "centered";
        case BannerPosition::BottomCenter:
            return "bottomCenter";
        case BannerPosition::BottomLeft:
            return "bottomLeft";
        case BannerPosition::BottomRight:
            return "bottomRight";
    }
    return "bottomCenter";
}

namespace detail {

// `settings` is a pointer to a member of PlatformSettings: it selects which network's settings
// this core reads, so one class can serve several networks.
AdNetworkCore::AdNetworkCore(Platform& platform, std::string sdk, std::string network,
                             AdNetworkSettings PlatformSettings::*settings)
    : platform_(platform),
      sdk_(std::move(sdk)),
      network_(std::move(network)),
      settings_(settings) {}

// Looked up afresh on each call, so a change to the platform's settings affects the next decision,
// even for a load already under way.
const AdNetworkSettings& AdNetworkCore::settings() const {
    return platform_.settings().*settings_;
}

AdInfo AdNetworkCore::Info(AdKind kind, const std::string& unitId,
                           const std::string& placement) const {
    return AdInfo{network_, kind, unitId, placement};
}

void AdNetworkCore::Record(const char* kind, AdKind adKind, const std::string& unitId,
                           nlohmann::json fields) {
    // Set after the caller's fields, so a caller cannot override "adType" or "unit".
    fields["adType"] = AdKindName(adKind);
    fields["unit"] = unitId;
    platform_.events().Record(sdk_, kind, std::move(fields));
}

// ---- initialisation ------------------------------------------------------------------

void AdNetworkCore::Initialize(std::function<void()> onInitialized, nlohmann::json fields) {
    fields["alreadyInitialized"] = initialized_;
    platform_.events().Record(sdk_, "init", std::move(fields));
    if (initialized_) {
        // Posted, not called here, so a late caller gets its callback by the same route as those
        // that waited.
        if (onInitialized) platform_.Post(std::move(onInitialized));
        return;
    }
    // A call made while initialisation is pending joins the waiting callbacks but does not restart
    // the delay.
    if (onInitialized) initCallbacks_.push_back(std::move(onInitialized));
    if (!initializing_) {
        initializing_ = true;
        initDue_ = platform_.now() + settings().initDelay;
    }
}

// ---- loads ---------------------------------------------------------------------------

void AdNetworkCore::Load(AdKind kind, const std::string& unitId) {
    SR_ASSERT(kind != AdKind::Banner, "banners do not load through Load: call CreateBanner");
    if (!initialized_) {
        Record("load", kind, unitId, {{"ignored", "not initialized"}});
        // Fails through the normal event route, and no unit entry is made, so the caller has to
        // load again once initialised.
        AdEvent e{AdEventType::LoadFailed, Info(kind, unitId), {}, {}};
        e.error = {AdErrorCode::NotInitialized, AdErrorName(AdErrorCode::NotInitialized),
                   "the SDK is not initialized"};
        Emit(e);
        return;
    }
    Unit& u = units_[{kind, unitId}];
    // A repeated load produces no event of its own. While loading, the caller hears the outcome of
    // the first load; once ready, it hears nothing and must ask IsReady.
    if (u.loading || u.ready) {
        Record("load", kind, unitId, {{"ignored", u.loading ? "loading" : "loaded"}});
        return;
    }
    const AdBehaviour b = settings().Resolve(kind, unitId);
    u.loading = true;
    // The delay is fixed now, but Advance resolves the behaviour again when the load finishes, so
    // fill and error settings may change in between.
    u.due = platform_.now() + b.loadDelay;
    u.order = nextOrder_++;
    Record("load", kind, unitId, {{"delay", b.loadDelay}});
}

bool AdNetworkCore::IsReady(AdKind kind, const std::string& unitId) {
    auto it = units_.find({kind, unitId});
    // Worked out before units_[...] below, which adds an entry for a unit that was never loaded.
    const bool ready = initialized_ && it != units_.end() && it->second.ready;
    Unit& u = units_[{kind, unitId}];
    // Only a changed answer is recorded, so asking every frame does not flood the event log.
    if (u.lastReadyAnswer != ready) {
        u.lastReadyAnswer = ready;
        Record("ready", kind, unitId, {{"ready", ready}});
    }
    return ready;
}

bool AdNetworkCore::Fills(const AdBehaviour& b, int& loadsFinished, int& errorCode) const {
    // Returns before the count goes up, so a load that fails offline does not use up one of the
    // `failFirst` failures.
    if (platform_.settings().reachability == Reachability::None) {
        errorCode = AdErrorCode::NoNetwork;
        return false;
    }
    ++loadsFinished;
    errorCode = b.errorCode;
    // With failFirst = 2, the counts 1 and 2 fail and count 3 gets `fill`. The error code is set
    // even on success; callers read it only when the result is false.
    if (loadsFinished <= b.failFirst) return false;
    return b.fill;
}

void AdNetworkCore::Advance(double now) {
    // kEpsilon absorbs rounding in the summed times, so a timer due at this very moment does not
    // slip to the next call.
    if (initializing_ && now + kEpsilon >= initDue_) {
        initializing_ = false;
        initialized_ = true;
        platform_.events().Record(sdk_, "initialized");
        // Posted before any load finishes below, so these callbacks are queued ahead of load
        // events from the same Advance.
        for (auto& cb : initCallbacks_) platform_.Post(std::move(cb));
        initCallbacks_.clear();
    }

    struct Due {
        double due;
        uint64_t order;
        std::function<void()> finish;
    };
    // Finishes are collected first and run after sorting, because walking the two tables does not
    // follow due time.
    std::vector<Due> due;
    for (auto& [key, unit] : units_) {
        if (!unit.loading || now + kEpsilon < unit.due) continue;
        const AdKind kind = key.first;
        const std::string unitId = key.second;
        // The pointer must stay valid until the finish runs at the end of this function, so
        // nothing in between may erase entries of units_. The same holds for the banner pointer
        // below.
        Unit* u = &unit;
        due.push_back({unit.due, unit.order, [this, kind, unitId, u] {
                           u->loading = false;
                           int code = 0;
                           AdEvent e{AdEventType::Loaded, Info(kind, unitId), {}, {}};
                           // A failed load leaves `ready` false and `loading` cleared, so the unit
                           // accepts a new Load at once.
                           if (Fills(settings().Resolve(kind, unitId), u->loadsFinished, code)) {
                               u->ready = true;
                           } else {
                               e.type = AdEventType::LoadFailed;
                               e.error = {code, AdErrorName(code), "the ad did not load"};
                           }
                           Emit(e);
                       }});
    }
    for (auto& [unitId, banner] : banners_) {
        if (!banner.loading || now + kEpsilon < banner.due) continue;
        Banner* bn = &banner;
        const std::string id = unitId;
        due.push_back({banner.due, banner.order, [this, bn, id] {
                           bn->loading = false;
                           int code = 0;
                           int finished = 0;
                           AdEvent e{AdEventType::Loaded, Info(AdKind::Banner, id), {}, {}};
                           AdBehaviour b = settings().Resolve(AdKind::Banner, id);
                           // Banners ignore `failFirst`: with a limit of 0 and a fresh local
                           // count, the online outcome is simply `fill`.
                           b.failFirst = 0;
                           if (Fills(b, finished, code)) {
                               bn->view.loaded = true;
                           } else {
                               e.type = AdEventType::LoadFailed;
                               e.error = {code, AdErrorName(code), "the banner did not load"};
                           }
                           Emit(e);
                       }});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        // Due time comes first and start order only breaks ties. A started at 0 with delay 2 is
        // due at 2, B started at 0.5 with delay 1 is due at 1.5; if one Advance finishes both, B
        // goes first.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& d : due) d.finish();
}

// ---- showing -------------------------------------------------------------------------

void AdNetworkCore::Show(AdKind kind, const std::string& unitId, const std::string& placement) {
    SR_ASSERT(kind != AdKind::Banner, "banners do not show through Show: call ShowBanner");
    Record("show", kind, unitId, {{"placement", placement}});
    // Starts as a failure so that each early return can send it; the success path changes the type
    // to Displayed.
    AdEvent e{AdEventType::DisplayFailed, Info(kind, unitId, placement), {}, {}};
    auto fail = [&](int code, const char* message) {
        e.error = {code, AdErrorName(code), message};
        Emit(e);
    };
    // Tested before the unit is touched, so an ad refused because another is on screen stays ready
    // for a later Show.
    if (platform_.fullScreenAdShowing())
        return fail(AdErrorCode::AlreadyShowing, "another full-screen ad is on screen");
    auto it = units_.find({kind, unitId});
    if (!initialized_ || it == units_.end() || !it->second.ready)
        return fail(AdErrorCode::NotReady, "no ad is loaded");
    // Spent before the display can fail, so a failed display also costs the loaded ad and needs
    // another Load.
    it->second.ready = false;
    const AdBehaviour b = settings().Resolve(kind, unitId);
    if (b.displayFails) return fail(b.displayErrorCode, "the ad could not be displayed");
    // Passes this core along with the ad's info, the same AdInfo that FullScreenEnded and Clicked
    // take to build the later events.
    platform_.BeginFullScreenAd(*this, e.info, b);
    e.type = AdEventType::Displayed;
    Emit(e);
    // A configured click is queued right behind Displayed, without waiting for the ad to end.
    if (b.clicks) {
        e.type = AdEventType::Clicked;
        Emit(e);
    }
}

void AdNetworkCore::FullScreenEnded(const AdInfo& info, bool rewarded) {
    // The reward is queued before Hidden, so a listener that resumes play on Hidden already knows
    // whether it was earned. The event's reward keeps its default label and amount.
    if (rewarded) {
        AdEvent r{AdEventType::RewardReceived, info, {}, {}};
        Emit(r);
    }
    Emit(AdEvent{AdEventType::Hidden, info, {}, {}});
}

void AdNetworkCore::Clicked(const AdInfo& info) {
    Emit(AdEvent{AdEventType::Clicked, info, {}, {}});
}

// ---- banners -------------------------------------------------------------------------

void AdNetworkCore::CreateBanner(const std::string& unitId, BannerPosition position) {
    Record("bannerCreate", AdKind::Banner, unitId, {{"position", BannerPositionName(position)}});
    Banner& b = banners_[unitId];
    // Creating an existing banner again resets all its state, including visibility, background and
    // a pending load, whose Loaded event then never comes.
    b = Banner{};
    b.view.network = network_;
    b.view.unitId = unitId;
    b.view.position = position;
    if (!initialized_) {
        AdEvent e{AdEventType::LoadFailed, Info(AdKind::Banner, unitId), {}, {}};
        e.error = {AdErrorCode::NotInitialized, AdErrorName(AdErrorCode::NotInitialized),
                   "the SDK is not initialized"};
        // The entry stays in the table but is not loading, so Advance passes over it; it needs
        // another CreateBanner after initialisation to load.
        Emit(e);
        return;
    }
    b.loading = true;
    b.due = platform_.now() + settings().Resolve(AdKind::Banner, unitId).loadDelay;
    // Drawn from the same counter as Load, so ties between banners and full-screen units also
    // resolve by start order.
    b.order = nextOrder_++;
}

void AdNetworkCore::ShowBanner(const std::string& unitId) {
    auto it = banners_.find(unitId);
    Record("bannerShow", AdKind::Banner, unitId, {{"exists", it != banners_.end()}});
    // Visibility is separate from loading: a banner may be shown before its load finishes, and the
    // view then has `visible` set while `loaded` is not.
    if (it != banners_.end()) it->second.view.visible = true;
}

void AdNetworkCore::HideBanner(const std::string& unitId) {
    auto it = banners_.find(unitId);
    Record("bannerHide", AdKind::Banner, unitId, {{"exists", it != banners_.end()}});
    if (it != banners_.end()) it->second.view.visible = false;
}

void AdNetworkCore::DestroyBanner(const std::string& unitId) {
    // Counted before the erase, so the record says whether there was a banner to destroy.
    Record("bannerDestroy", AdKind::Banner, unitId, {{"exists", banners_.count(unitId) > 0}});
    // A load still pending dies with the entry and sends no event, but an event already posted is
    // still delivered, as it carries its own copy of the info.
    banners_.erase(unitId);
}

void AdNetworkCore::SetBannerBackground(const std::string& unitId, const Color& color) {
    auto it = banners_.find(unitId);
    Record("bannerColor", AdKind::Banner, unitId,
           {{"color", ColorJson(color)}, {"exists", it != banners_.end()}});
    if (it != banners_.end()) it->second.view.background = color;
}

// Points into the table, so the view changes with later banner calls and must not be kept past
// DestroyBanner; banners() gives copies instead.
const BannerView* AdNetworkCore::banner(const std::string& unitId) const {
    auto it = banners_.find(unitId);
    return it == banners_.end() ? nullptr : &it->second.view;
}

std::vector<BannerView> AdNetworkCore::banners() const {
    std::vector<BannerView> out;
    for (auto& [id, b] : banners_) out.push_back(b.view);
    return out;
}

// ---- callbacks -----------------------------------------------------------------------

CallbackId AdNetworkCore::Listen(std::optional<AdKind> kind, AdEventType type,
                                 std::function<void(const AdEvent&)> callback) {
    // Ids count upward and are not handed out again here, so an old id cannot remove a newer
    // listener. A listener with no kind hears its event type for every ad kind, banners included.
    const CallbackId id = nextId_++;
    listeners_.push_back({id, kind, type, std::move(callback)});
    return id;
}

void AdNetworkCore::Unlisten(CallbackId id) {
    // An unknown id changes nothing. Removal also covers events posted but not yet delivered,
    // since Deliver looks listeners up only when it runs.
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void AdNetworkCore::Emit(AdEvent event) {
    // The task holds its own copy of the event but a bare `this`, so the core must outlive the
    // tasks it has posted.
    platform_.Post([this, event = std::move(event)] { Deliver(event); });
}

void AdNetworkCore::Deliver(const AdEvent& event) {
    nlohmann::json fields = nlohmann::json::object();
    fields["network"] = event.info.network;
    if (!event.info.placement.empty()) fields["placement"] = event.info.placement;
    if (event.type == AdEventType::LoadFailed || event.type == AdEventType::DisplayFailed) {
        fields["errorCode"] = event.error.code;
        fields["errorName"] = event.error.name;
    }
    if (event.type == AdEventType::RewardReceived) {
        fields["rewardLabel"] = event.reward.label;
        fields["rewardAmount"] = event.reward.amount;
    }
    Record(AdEventName(event.type), event.info.kind, event.info.unitId, std::move(fields));

    // A listener may add or remove listeners: walk a snapshot of the ids and
    // skip the ones removed on the way.
    std::vector<CallbackId> ids;
    // Listeners added by a callback are not in the snapshot, so they first hear the next event.
    for (const Listener& l : listeners_)
        if (l.type == event.type && (!l.kind || *l.kind == event.info.kind)) ids.push_back(l.id);
    for (CallbackId id : ids) {
        // Searched again for each id, because an earlier callback may have changed the vector and
        // invalidated any iterator into it.
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Listener& l) { return l.id == id; });
        if (it == listeners_.end()) continue;
        // Runs a copy: a callback that removes itself, or adds a listener and makes the vector
        // grow, would otherwise destroy the function while it is running.
        auto callback = it->callback;
        callback(event);
    }
}

}  // namespace detail

}  // namespace sr
