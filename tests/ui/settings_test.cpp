// The menu's settings panel and the rate-us dialog, from their templates on
// a small menu scene, played through their buttons.

#include "ui/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/anim/animator.h"
#include "game/data/game_data.h"
#include "game/startup_fixture.h"
#include "platform/csv.h"

namespace sr {
namespace {

// Loads both panels under one canvas and drives them with presses, taps and typed text, then
// checks what is shown and what is stored. Settings switches write to GameData, from which their
// pictures follow. A rating goes from the stars and the review field to a worksheet row, and only
// a successful append leads on to the stored rated flag, the analytics reports, the possible store
// page and the closing of the dialog. Configure changes the simulated device, network and remote
// values while a test runs, and earlier values that a later call leaves out stay in force.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"template": "templates/ui/settings_panel.json", "name": "Settings"},
    {"template": "templates/ui/rate_us.json", "name": "RateUs"}
  ]}
]})";

constexpr const char* kPanel = "Canvas/Settings/SettingsPanel";
constexpr const char* kVibration = "Canvas/Settings/SettingsPanel/Box/VibrationBtn";
constexpr const char* kSound = "Canvas/Settings/SettingsPanel/Box/SoundBtn";
constexpr const char* kDialog = "Canvas/RateUs";
constexpr const char* kRatePanel = "Canvas/RateUs/Box/RatePanel";
constexpr const char* kReview = "Canvas/RateUs/Box/RatePanel/Review";
constexpr const char* kSend = "Canvas/RateUs/Box/RatePanel/SendBtn";
constexpr const char* kThanks = "Canvas/RateUs/Box/Thanks";
constexpr const char* kStorePage =
    "https://play.google.com/store/apps/details?id=com.stackrun.game";

// Sets up the platform first and the menu scene after it, so the components start with the device,
// remote configuration and analytics ready. The date and model given here turn up again in the
// review rows.
class MenuPanelsTest : public test::StartupTest {
protected:
    MenuPanelsTest() {
        Configure(R"({"device": {"date": "2026-12-23", "culture": "en-US", "model": "Pixel 7"},
                      "remoteConfig": {"readyAfter": 0}})");
        platform().gameAnalytics().Initialize();
        LoadSceneJson(kMenu);
        Step();
    }

    Rate_Us& rate() { return *Find(kDialog).GetComponent<Rate_Us>(); }
    std::string Sprite(const std::string& path) {
        return Find(path).GetComponent<Image>()->sprite.name;
    }
    bool SendInteractable() { return Find(kSend).GetComponent<Button>()->interactable; }
    std::string ThanksText() { return Find(kThanks).GetComponent<Text>()->text; }
    // The extra frame lets the newly shown dialog start and reset itself before a test touches it.
    void OpenDialog() {
        Find(kDialog).SetActive(true);
        Step();
    }
    void Star(int n) { Press(std::string(kRatePanel) + "/Stars/Star" + std::to_string(n)); }
    // The tap gives the review field the focus, and the typed text then goes to it.
    void WriteReview(const std::string& text) {
        TapOn(kReview);
        Type(text);
    }
    std::vector<CsvRow> Reviews() {
        return platform().spreadsheets().ReadWorksheet("stackrun-reviews", "Reviews");
    }
    // Gives one mark per star from left to right, "*" where the Fill child is showing and "."
    // where it is not.
    std::vector<std::string> FilledStars() {
        std::vector<std::string> out;
        for (int i = 1; i <= 5; ++i)
            out.push_back(
                Active(std::string(kRatePanel) + "/Stars/Star" + std::to_string(i) + "/Fill")
                    ? "*"
                    : ".");
        return out;
    }
    // A null leaves the key out altogether, which the sending test tells apart from a value of
    // "0". The call names only remote values, and the device date and model set earlier remain.
    void AllowRating(const char* value) {
        nlohmann::json doc = {{"remoteConfig", {{"values", nlohmann::json::object()}}}};
        if (value) doc["remoteConfig"]["values"]["AllowRating"] = value;
        Configure(doc.dump());
    }
};

// ---- settings -------------------------------------------------------------------------

TEST_F(MenuPanelsTest, TheGearOpensThePanelAndTheCrossClosesIt) {
    EXPECT_FALSE(Active(kPanel));
    Press("Canvas/Settings/SettingsBtn");
    EXPECT_TRUE(Active(kPanel));
    Press(std::string(kPanel) + "/Box/CloseBtn");
    EXPECT_FALSE(Active(kPanel));
}

TEST_F(MenuPanelsTest, SwitchesToggleTheStoredSettingAndShowItsPicture) {
    struct Case {
        int stored, after;
        const char* vibrationPicture;
        const char* soundPicture;
    };
    // Anything but 1 counts as off, and a press turns it on.
    const Case cases[] = {{1, 0, "vibration_off", "sound_off"},
                          {0, 1, "vibration_on", "sound_on"},
                          {7, 1, "vibration_on", "sound_on"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored before the panel opens, so both switches begin from the case's value.
        GameData::Vibration(c.stored);
        GameData::SoundVolume(c.stored);
        Press("Canvas/Settings/SettingsBtn");
        Press(kVibration);
        EXPECT_EQ(GameData::Vibration(), c.after);
        EXPECT_EQ(Sprite(kVibration), c.vibrationPicture);
        EXPECT_EQ(GameData::SoundVolume(), c.stored);  // the other switch is left alone
        Press(kSound);
        EXPECT_EQ(GameData::SoundVolume(), c.after);
        EXPECT_EQ(Sprite(kSound), c.soundPicture);
        // Closed again so that the next case's press on the gear opens the panel afresh.
        Press(std::string(kPanel) + "/Box/CloseBtn");
    }
}

// The two settings differ, so a picture taken from the wrong one would show.
TEST_F(MenuPanelsTest, OpeningThePanelShowsTheStoredSettings) {
    GameData::Vibration(0);
    GameData::SoundVolume(1);
    Press("Canvas/Settings/SettingsBtn");
    EXPECT_EQ(Sprite(kVibration), "vibration_off");
    EXPECT_EQ(Sprite(kSound), "sound_on");
}

// The menu scene has no ads objects to supply an address, so the link falls back to the default.
TEST_F(MenuPanelsTest, ThePrivacyLinkOpensTheDefaultPolicyWithoutTheAdsObjects) {
    Press("Canvas/Settings/SettingsBtn");
    Press(std::string(kPanel) + "/Box/PrivacyBtn");
    ASSERT_EQ(platform().browser().opened().size(), 1u);
    EXPECT_EQ(platform().browser().opened()[0], "https://stackrun.example/privacy");
}

// ---- rate us ---------------------------------------------------------------------------

TEST_F(MenuPanelsTest, TheDialogStartsOverEachTimeItIsShown) {
    OpenDialog();
    Star(4);
    WriteReview("so so");
    // Hides the dialog directly, without its close button, so the reset has to come from showing
    // it again.
    Find(kDialog).SetActive(false);
    OpenDialog();
    EXPECT_EQ(FilledStars(), std::vector<std::string>(5, "."));
    EXPECT_EQ(rate().StarsCount, 0);
    EXPECT_EQ(Find(kReview).GetComponent<InputField>()->text(), "");
    EXPECT_TRUE(Active(kRatePanel));
    EXPECT_FALSE(Active(kThanks));
    EXPECT_TRUE(Active(kSend));
    EXPECT_FALSE(SendInteractable());
    // Sending needs a star: a review alone does not enable the button.
    WriteReview("no stars yet");
    EXPECT_FALSE(SendInteractable());
    // The button is not interactable without a star, so the press must add no row.
    Press(kSend);
    EXPECT_TRUE(Reviews().empty());
    EXPECT_GE(platform().events().Count("spreadsheet", "read"), 2u);  // one per opening
}

TEST_F(MenuPanelsTest, StarsShowTheChosenCountAndEnableSending) {
    OpenDialog();
    Star(3);
    EXPECT_EQ(FilledStars(), (std::vector<std::string>{"*", "*", "*", ".", "."}));
    EXPECT_EQ(rate().StarsCount, 3);
    EXPECT_TRUE(SendInteractable());
    // A lower star takes the choice back down: the second and third fills go out again.
    Star(1);
    EXPECT_EQ(FilledStars(), (std::vector<std::string>{"*", ".", ".", ".", "."}));
    EXPECT_EQ(rate().StarsCount, 1);
}

TEST_F(MenuPanelsTest, SendingOnlineAppendsTheRowThanksAndOpensTheStoreForGoodRatings) {
    struct Case {
        int stars;
        const char* allowRating;  // null: not in the remote configuration
        bool storePage;
    };
    // The store page needs at least three stars and an AllowRating of exactly "1". A missing key,
    // "0" and "1 " with a space all keep it closed, even with five stars.
    const Case cases[] = {{4, "1", true},      {2, "1", false}, {3, "1", true},
                          {5, nullptr, false}, {5, "0", false}, {5, "1 ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars, AllowRating " +
                     (c.allowRating ? c.allowRating : "missing"));
        // A fresh player: no reviews sent, nothing stored.
        std::filesystem::remove_all(dataDir() / "sheets");
        Restart();
        // Clears the stored values too, or the rated flag of the case before would still be set.
        world().settings().DeleteAll();
        Configure(R"({"device": {"date": "2026-12-23", "model": "Pixel 7"},
                      "remoteConfig": {"readyAfter": 0}})");
        AllowRating(c.allowRating);
        platform().gameAnalytics().Initialize();
        // The restart dropped the constructor's setup, so the platform is configured and the menu
        // loaded again in the same order.
        LoadSceneJson(kMenu);
        Step();
        OpenDialog();
        Star(c.stars);
        WriteReview("Fun game");
        Press(kSend);

        auto rows = Reviews();
        ASSERT_EQ(rows.size(), 1u);
        // The row holds six texts: date, game name, version, review, stars and device model. The
        // device date 2026-12-23 is written month first, as 12/23/2026.
        EXPECT_EQ(rows[0], (CsvRow{"12/23/2026", "Stack Run", DeviceDetails::version(), "Fun game",
                                   std::to_string(c.stars), "Pixel 7"}));
        EXPECT_EQ(ThanksText(), "THANKS !!");
        EXPECT_TRUE(Active(kThanks));
        EXPECT_FALSE(Active(kRatePanel));
        EXPECT_EQ(GameData::IsRated(), 1);
        const std::string stars = std::to_string(c.stars);
        const nlohmann::json* report = platform().events().Last("mobileanalytics", "event");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->at("name"), "Game Data");
        // The review is nested under the star count as its key, so four stars give Reviews, then
        // 4, then the text. The other report carries the same path joined with colons.
        EXPECT_EQ(report->at("params"), (nlohmann::json{{"Reviews", {{stars, "Fun game"}}}}));
        EXPECT_EQ(platform().events().Last("gameanalytics", "design")->at("eventId"),
                  "GameData:Reviews:" + stars + ":Fun game");

        // Nothing may open at 0.9 s, and at 1.1 s the page must be there if it is due, which puts
        // the opening at one second after sending.
        RunSeconds(0.9f);
        EXPECT_TRUE(platform().browser().opened().empty());
        RunSeconds(0.2f);
        if (c.storePage) {
            ASSERT_EQ(platform().browser().opened().size(), 1u);
            EXPECT_EQ(platform().browser().opened()[0], kStorePage);
        } else {
            EXPECT_TRUE(platform().browser().opened().empty());
        }

        // Two seconds after sending the dialog plays its close animation and goes.
        RunSeconds(0.95f);
        auto* animator = Find("Canvas/RateUs/Box").GetComponent<Animator>();
        EXPECT_EQ(animator->currentStateName(), "Close");
        EXPECT_TRUE(Active(kDialog));
        RunSeconds(0.35f);
        EXPECT_FALSE(Active(kDialog));
        // The delayed steps must not send the review a second time.
        EXPECT_EQ(Reviews().size(), 1u);
    }
}

TEST_F(MenuPanelsTest, SendingOfflineSaysSoForTwoSecondsThenShowsTheStarsAgain) {
    AllowRating("1");
    OpenDialog();
    Star(4);
    WriteReview("offline review");
    // The network goes away only after the dialog is filled in, so it has to be checked at the
    // moment of sending.
    Configure(R"({"network": {"reachability": "none"}})");
    Press(kSend);
    EXPECT_EQ(ThanksText(), "Something Wrong with internet");
    EXPECT_TRUE(Active(kThanks));
    EXPECT_FALSE(Active(kRatePanel));
    // Not yet back at 1.9 s, back at 2.05 s, which brackets the two seconds of the message.
    RunSeconds(1.9f);
    EXPECT_FALSE(Active(kRatePanel));
    RunSeconds(0.15f);
    EXPECT_TRUE(Active(kRatePanel));
    EXPECT_FALSE(Active(kThanks));
    // The player's choice is kept for another try.
    EXPECT_EQ(rate().StarsCount, 4);
    EXPECT_EQ(Find(kReview).GetComponent<InputField>()->text(), "offline review");
    EXPECT_EQ(GameData::IsRated(), 0);
    EXPECT_TRUE(platform().browser().opened().empty());
    EXPECT_TRUE(Active(kDialog));
    // A failed sending reports nothing to analytics either.
    EXPECT_EQ(platform().events().Count("mobileanalytics", "event"), 0u);

    // The dialog was never closed, so one press sends the kept stars and review without entering
    // them again.
    Configure(R"({"network": {"reachability": "wifi"}})");
    Press(kSend);
    ASSERT_EQ(Reviews().size(), 1u);
    EXPECT_EQ(Reviews()[0][3], "offline review");
    EXPECT_EQ(GameData::IsRated(), 1);
}

TEST_F(MenuPanelsTest, ARowTheSheetRefusesIsNotThankedFor) {
    OpenDialog();
    rate().associatedSheet = "";  // a sheet the client cannot address
    Star(5);
    Press(kSend);
    // The network is up here and the append itself fails. The player sees the same message as
    // offline, and the rating is not stored.
    EXPECT_EQ(ThanksText(), "Something Wrong with internet");
    EXPECT_EQ(GameData::IsRated(), 0);
    RunSeconds(2.1f);
    EXPECT_TRUE(Active(kRatePanel));
    EXPECT_TRUE(Active(kDialog));
    // Five stars alone do not open the page; a refused row leads to neither the store page nor the
    // close animation.
    EXPECT_TRUE(platform().browser().opened().empty());
}

TEST_F(MenuPanelsTest, ClosingPlaysTheAnimationThenMakesTheDialogRarer) {
    // Nothing is stored yet, so the default of 2 passed to GetInt comes back.
    EXPECT_EQ(Settings::GetInt("RateClose", 2), 2);
    // Each closing by the button raises the stored number by one, from the default 2 to 3 and then
    // to 4.
    for (int expected : {3, 4}) {
        OpenDialog();
        Press("Canvas/RateUs/Box/CloseBtn");
        auto* animator = Find("Canvas/RateUs/Box").GetComponent<Animator>();
        EXPECT_EQ(animator->currentStateName(), "Close");
        EXPECT_TRUE(Active(kDialog));
        // The number is read only after the close animation has had time to finish and the dialog
        // has gone.
        RunSeconds(0.35f);
        EXPECT_FALSE(Active(kDialog));
        EXPECT_EQ(Settings::GetInt("RateClose", 2), expected);
    }
    // Closing without sending must not count as having rated.
    EXPECT_EQ(GameData::IsRated(), 0);
}

TEST_F(MenuPanelsTest, AReviewWithCommasQuotesAndALineBreakStaysOneRow) {
    const std::string review = "Great, \"really\" great\nsecond line, too";
    OpenDialog();
    Star(5);
    // Sets the text on the field directly, so the line break and quotes arrive without going
    // through typed input.
    Find(kReview).GetComponent<InputField>()->SetText(review);
    Press(kSend);
    ASSERT_EQ(Reviews().size(), 1u);
    // Reading the sheet back must give the very text that was entered, with nothing escaped or
    // cut.
    EXPECT_EQ(Reviews()[0][3], review);
    EXPECT_EQ(Reviews()[0].size(), 6u);

    // The file itself holds one record, quoted as CSV requires.
    auto file = platform().spreadsheets().WorksheetFile("stackrun-reviews", "Reviews");
    ASSERT_TRUE(file);
    // Binary mode keeps the bytes as written, since text mode may translate line ends on some
    // platforms.
    std::ifstream in(*file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The whole field is wrapped in quotes and each quote inside it is doubled, so the commas and
    // the line break count as text.
    EXPECT_NE(text.str().find("\"Great, \"\"really\"\" great\nsecond line, too\""),
              std::string::npos);
    // The record covers two lines of the file, but a CSV reader must still see one row.
    EXPECT_EQ(ParseCsv(text.str()).size(), 1u);
}

TEST_F(MenuPanelsTest, TheTestMessageAppendsATestRowOnlyOnline) {
    OpenDialog();
    rate().TestMsg();
    auto rows = Reviews();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], "Test Review");
    EXPECT_EQ(rows[0][4], "Test Stars");
    // A test row does not count as the player's rating, and the stars stay on screen.
    EXPECT_EQ(GameData::IsRated(), 0);
    EXPECT_TRUE(Active(kRatePanel));

    Configure(R"({"network": {"reachability": "none"}})");
    rate().TestMsg();
    // The network is restored before the sheet is read, and the single row shows that the offline
    // call was dropped rather than kept for later.
    Configure(R"({"network": {"reachability": "wifi"}})");
    EXPECT_EQ(Reviews().size(), 1u);
}

TEST_F(MenuPanelsTest, TheStorePageUsesTheConfiguredStoreAddress) {
    struct Case {
        const char* store;
        const char* page;
    };
    // The page's path is added to the store address with one slash between them, whether or not
    // the address already ends in one.
    const Case cases[] = {
        {"https://play.google.com", kStorePage},
        {"https://store.example.org/",
         "https://store.example.org/store/apps/details?id=com.stackrun.game"},
        {"", kStorePage},
    };
    for (const Case& c : cases) {
        rate().storeAddress = c.store;
        EXPECT_EQ(rate().StorePageAddress(), c.page);
    }
}

}  // namespace
}  // namespace sr
