#pragma once
// The menu's settings panel (vibration and sound switches, the privacy link)
// and the rate-us dialog (stars, a review, sending it to the review sheet and
// perhaps opening the game's store page).

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/sprite.h"

namespace sr {

class Image;
class InputField;
class Text;

// A switch's picture: `OnState` while its setting is 1, `OffState` otherwise.
struct BttonsOnOff {
    Ref<Image> btn;
    Sprite OnState;
    Sprite OffState;

    void Show(bool on) const;
    static void Describe(TypeInfo<BttonsOnOff>& t);
};

class SettingsPanel : public Behaviour {
public:
    BttonsOnOff _Vibration;
    BttonsOnOff Music;

    void showSettings();
    void close();
    // Toggle the setting (1 becomes 0, anything else 1), then refresh.
    void VibBtn();
    void SoundBtn();
    // Pictures from the settings, the music's volume, and a short buzz.
    void UpdateBtns();
    void PrivacyPolicyLink();

    static void Describe(TypeInfo<SettingsPanel>& t);

protected:
    void Start() override;
};

class Rate_Us : public Behaviour {
public:
    std::string associatedSheet;
    std::string associatedWorksheet;
    Ref<GameObject> RatePanel;  // the stars and the review
    Ref<Text> Thanks;
    std::vector<Ref<GameObject>> Stars;  // the filled star pictures, in order
    Ref<InputField> input_Field;
    Ref<GameObject> SendBtn;
    int StarsCount = 0;
    // The app store's scheme and host; the details page of the game is
    // storeAddress + "/store/apps/details?id=" + the package identifier.
    std::string storeAddress = kDefaultStoreAddress;

    static constexpr const char* kDefaultStoreAddress = "https://play.google.com";

    void StarsClick(int count);
    // For the review field's change event: the send button once a star is chosen.
    void ShowSend();
    void SendReview();
    void Close();
    void RateOnStore();
    void OnRateSucess();
    // Appends a test row, to check the sheet connection.
    void TestMsg();

    // The six texts of a review row: date, product, version, review, stars, model.
    static std::vector<std::string> ReviewRow(const std::string& review, const std::string& stars);
    // The store's details page of this game.
    std::string StorePageAddress() const;

    static void Describe(TypeInfo<Rate_Us>& t);

protected:
    void OnEnable() override;

private:
    void SetSendInteractable(bool on);
    void ShowThanks(const std::string& text);
    void ShowStars();
    // Runs `fn` after `seconds` of game time on the level hub (or here without one).
    void After(float seconds, std::function<void()> fn);
};

}  // namespace sr
