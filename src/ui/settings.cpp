// The settings panel and the rate-us dialog.
//
// - The switches never cache a setting: each press reads, toggles and writes
//   the stored value, then the pictures and the music follow what is stored.
// - The dialog starts over every time it is shown: no stars, empty review,
//   the send button shown but not pressable until a star is chosen.
// - Sending online appends one row to the review sheet, thanks the player,
//   marks the game rated, reports the review, closes the dialog 2 s later
//   through its close animation, and for more than two stars opens the store
//   page 1 s later when the remote switch "AllowRating" is exactly "1".
// - Sending offline, or a row the sheet refuses, shows "Something Wrong with
//   internet" for 2 s, then the stars again with the player's choice and
//   text kept; nothing is marked rated.

#include "ui/settings.h"

#include <algorithm>
#include <cstdio>

#include "analytics/analytics.h"
#include "engine/audio/audio.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "feedback/feedback.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "game/flow/startup.h"
#include "platform/platform.h"
#include "ui/button_animation.h"

namespace sr {

SR_COMPONENT(SettingsPanel);
SR_COMPONENT(Rate_Us);

namespace {
constexpr int kSwitchBuzzMs = 50;
constexpr const char* kRateCloseKey = "RateClose";
constexpr int kRateCloseDefault = 2;
constexpr float kMessageSeconds = 2;
constexpr float kStoreDelaySeconds = 1;
constexpr int kStarsForStore = 2;  // more than this opens the store page
constexpr const char* kThanksText = "THANKS !!";
constexpr const char* kOfflineText = "Something Wrong with internet";
constexpr const char* kAllowRatingKey = "AllowRating";
constexpr const char* kStorePath = "/store/apps/details";

int Toggled(int v) {
    return v == 1 ? 0 : 1;
}

// Percent-encodes everything but the unreserved characters of an address.
std::string QueryValue(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}
}  // namespace

// ---- BttonsOnOff --------------------------------------------------------------------

void BttonsOnOff::Describe(TypeInfo<BttonsOnOff>& t) {
    t.field("btn", &BttonsOnOff::btn)
        .field("OnState", &BttonsOnOff::OnState)
        .field("OffState", &BttonsOnOff::OffState);
}

void BttonsOnOff::Show(bool on) const {
    if (btn) btn->sprite = on ? OnState : OffState;
}

// ---- SettingsPanel -----------------------------------------------------------------

void SettingsPanel::Describe(TypeInfo<SettingsPanel>& t) {
    t.field("_Vibration", &SettingsPanel::_Vibration)
        .field("Music", &SettingsPanel::Music)
        .method("showSettings", &SettingsPanel::showSettings)
        .method("close", &SettingsPanel::close)
        .method("VibBtn", &SettingsPanel::VibBtn)
        .method("SoundBtn", &SettingsPanel::SoundBtn)
        .method("UpdateBtns", &SettingsPanel::UpdateBtns)
        .method("PrivacyPolicyLink", &SettingsPanel::PrivacyPolicyLink);
}

void SettingsPanel::Start() {
    UpdateBtns();
}

void SettingsPanel::showSettings() {
    gameObject().SetActive(true);
}

void SettingsPanel::close() {
    gameObject().SetActive(false);
}

void SettingsPanel::VibBtn() {
    GameData::Vibration(Toggled(GameData::Vibration()));
    UpdateBtns();
}

void SettingsPanel::SoundBtn() {
    GameData::SoundVolume(Toggled(GameData::SoundVolume()));
    UpdateBtns();
}

void SettingsPanel::UpdateBtns() {
    _Vibration.Show(GameData::Vibration() == 1);
    const bool soundOn = GameData::SoundVolume() == 1;
    Music.Show(soundOn);
    if (SoundManager* sound = SoundManager::Instance())
        if (AudioSource* music = sound->BgSound.get())
            music->volume = soundOn ? sound->MusicVolume() : 0.0f;
    Vibration::Cancel();
    Vibration::Vibrate(kSwitchBuzzMs);
}

void SettingsPanel::PrivacyPolicyLink() {
    Application::OpenURL(PrivacyPolicyAddress().c_str());
}

// ---- Rate_Us ------------------------------------------------------------------------

void Rate_Us::Describe(TypeInfo<Rate_Us>& t) {
    t.field("associatedSheet", &Rate_Us::associatedSheet)
        .field("associatedWorksheet", &Rate_Us::associatedWorksheet)
        .field("RatePanel", &Rate_Us::RatePanel)
        .field("Thanks", &Rate_Us::Thanks)
        .field("Stars", &Rate_Us::Stars)
        .field("input_Field", &Rate_Us::input_Field)
        .field("SendBtn", &Rate_Us::SendBtn)
        .field("StarsCount", &Rate_Us::StarsCount)
        .field("storeAddress", &Rate_Us::storeAddress)
        .method("StarsClick", &Rate_Us::StarsClick)
        .method("ShowSend", &Rate_Us::ShowSend)
        .method("SendReview", &Rate_Us::SendReview)
        .method("Close", &Rate_Us::Close)
        .method("RateOnStore", &Rate_Us::RateOnStore)
        .method("OnRateSucess", &Rate_Us::OnRateSucess)
        .method("TestMsg", &Rate_Us::TestMsg);
}

void Rate_Us::OnEnable() {
    for (const Ref<GameObject>& star : Stars) SetActive(star, false);
    StarsCount = 0;
    if (input_Field) input_Field->SetText("");
    SetActive(RatePanel, true);
    if (Thanks) Thanks->gameObject().SetActive(false);
    SetActive(SendBtn, true);
    SetSendInteractable(false);
    Platform::Get().spreadsheets().ReadWorksheet(associatedSheet, associatedWorksheet);
}

void Rate_Us::SetSendInteractable(bool on) {
    if (!SendBtn) return;
    if (Button* b = SendBtn->GetComponent<Button>()) b->interactable = on;
}

void Rate_Us::StarsClick(int count) {
    count = std::clamp(count, 0, int(Stars.size()));
    for (size_t i = 0; i < Stars.size(); ++i) SetActive(Stars[i], int(i) < count);
    StarsCount = count;
    SetSendInteractable(count > 0);
}

void Rate_Us::ShowSend() {
    if (StarsCount > 0) SetSendInteractable(true);
}

std::vector<std::string> Rate_Us::ReviewRow(const std::string& review, const std::string& stars) {
    Platform& p = Platform::Get();
    return {p.deviceDetails().ShortDate(),
            DeviceDetails::productName(),
            DeviceDetails::version(),
            review,
            stars,
            SystemInfo::deviceModel()};
}

void Rate_Us::SendReview() {
    const std::string review = input_Field ? input_Field->text() : std::string();
    CsvRow row = ReviewRow(review, std::to_string(StarsCount));
    // A row the sheet refused is a review lost: the player is asked to try
    // again, as when offline, rather than thanked for it.
    if (Platform::Get().connectivity().IsReachable() &&
        Platform::Get().spreadsheets().AppendRow(associatedSheet, associatedWorksheet, row)) {
        OnRateSucess();
        if (StarsCount > kStarsForStore) RateOnStore();
        return;
    }
    ShowThanks(kOfflineText);
    Ref<Rate_Us> self(this);
    After(kMessageSeconds, [self] {
        if (self) self->ShowStars();
    });
}

void Rate_Us::ShowThanks(const std::string& text) {
    if (Thanks) {
        Thanks->text = text;
        Thanks->gameObject().SetActive(true);
    }
    SetActive(RatePanel, false);
}

void Rate_Us::ShowStars() {
    SetActive(RatePanel, true);
    if (Thanks) Thanks->gameObject().SetActive(false);
}

void Rate_Us::OnRateSucess() {
    ShowThanks(kThanksText);
    GameData::IsRated(1);
    Ref<Rate_Us> self(this);
    After(kMessageSeconds, [self] {
        if (!self) return;
        if (auto* anim = self->GetComponentInChildren<AnimationControll>()) anim->OnClick();
    });
    const std::string review = input_Field ? input_Field->text() : std::string();
    AnalyticsManager::SendAnalatics("Reviews", std::to_string(StarsCount), review);
}

void Rate_Us::RateOnStore() {
    if (Platform::Get().gameAnalytics().GetRemoteConfigsValueAsString(kAllowRatingKey, "") != "1")
        return;
    const std::string address = StorePageAddress();
    After(kStoreDelaySeconds, [address] { Application::OpenURL(address.c_str()); });
}

std::string Rate_Us::StorePageAddress() const {
    std::string base = storeAddress.empty() ? std::string(kDefaultStoreAddress) : storeAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + kStorePath + "?id=" + QueryValue(DeviceDetails::packageId());
}

void Rate_Us::Close() {
    gameObject().SetActive(false);
    Settings::SetInt(kRateCloseKey, Settings::GetInt(kRateCloseKey, kRateCloseDefault) + 1);
}

void Rate_Us::TestMsg() {
    const bool online = Platform::Get().connectivity().IsReachable();
    if (online) Platform::Get().spreadsheets().ReadWorksheet(associatedSheet, associatedWorksheet);
    CsvRow row = ReviewRow("Test Review", "Test Stars");
    if (online) Platform::Get().spreadsheets().AppendRow(associatedSheet, associatedWorksheet, row);
}

void Rate_Us::After(float seconds, std::function<void()> fn) {
    Behaviour* owner = GameManager::Instance();
    if (!owner) owner = this;
    owner->StartRoutine(GameManager::Delay(std::move(fn), seconds));
}

}  // namespace sr
