// The platform settings document: what it sets, and how a mistake is reported.

#include <fstream>

#include "engine/device.h"
#include "engine/load_context.h"
#include "platform_fixture.h"

namespace sr::test {
namespace {

// Feeds JSON documents to the platform and checks both what they change and how they are refused.
// A document is validated as a whole, then laid over the current settings, from where services,
// device queries and ad behaviour take their values. A mistake surfaces as a ContentError carrying
// the source name, the JSON path and a readable reason. Ad behaviour is resolved on request from
// several layers, the most specific one winning.
TEST_F(PlatformTest, ADocumentSetsEveryService) {
    Configure(R"({
        "network": {"reachability": "cellular",
                    "ping": {"target": "127.0.0.1", "replyMs": 250, "answers": false}},
        "remoteConfig": {"readyAfter": 2, "values": {"adAfter": "30", "AllowRating": "1"}},
        "remoteSettings": {"OpenAppads": true, "showAds": false},
        "device": {"memoryMB": 3072, "model": "Pixel 7", "refreshRate": 90,
                   "culture": "de-DE", "date": "2026-12-23"},
        "mobileAnalytics": {"present": false},
        "social": {"initDelay": 1.5},
        "mediation": {"initDelay": 0.25, "ads": {"loadDelay": 3},
                      "rewarded": {"rewardedOutcome": "closeEarly", "closeAfter": 1}},
        "secondNetwork": {"appOpen": {"fill": false, "errorCode": 3}}
    })");
    const PlatformSettings& s = platform().settings();
    EXPECT_EQ(s.reachability, Reachability::Cellular);
    EXPECT_EQ(s.pingTarget, "127.0.0.1");
    EXPECT_EQ(s.pingReplyMs, 250);
    EXPECT_FALSE(s.pingAnswers);
    EXPECT_DOUBLE_EQ(s.remoteConfigReadyAfter, 2);
    EXPECT_EQ(s.remoteConfig.at("adAfter"), "30");
    EXPECT_TRUE(platform().remoteSettings().GetBool("OpenAppads"));
    // The fallback is true, so only a stored false can give this result; the unknown name on the
    // next line does get the fallback.
    EXPECT_FALSE(platform().remoteSettings().GetBool("showAds", true));
    EXPECT_TRUE(platform().remoteSettings().GetBool("unknown", true));
    EXPECT_EQ(SystemInfo::systemMemorySize(), 3072);
    EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
    EXPECT_EQ(Screen::refreshRate(), 90);
    // Culture and date come from the same document and act together: de-DE writes day, month and
    // year with dots.
    EXPECT_EQ(platform().deviceDetails().ShortDate(), "23.12.2026");
    // An absent service is a null pointer, so callers have to check before using it.
    EXPECT_EQ(platform().mobileAnalytics(), nullptr);
    EXPECT_DOUBLE_EQ(s.socialInitDelay, 1.5);
    EXPECT_DOUBLE_EQ(s.mediation.initDelay, 0.25);

    // No unit is called "any", so two layers combine here: the load delay of 3 comes from "ads",
    // the early close after 1 s from "rewarded".
    AdBehaviour rewarded = s.mediation.Resolve(AdKind::Rewarded, "any");
    EXPECT_DOUBLE_EQ(rewarded.loadDelay, 3);
    EXPECT_EQ(rewarded.rewardedOutcome, RewardedOutcome::CloseEarly);
    EXPECT_DOUBLE_EQ(rewarded.EarlyCloseTime(), 1);
    AdBehaviour appOpen = s.secondNetwork.Resolve(AdKind::AppOpen, "x");
    EXPECT_FALSE(appOpen.fill);
    EXPECT_EQ(appOpen.errorCode, 3);
}

TEST_F(PlatformTest, LaterDocumentsChangeOnlyWhatTheyName) {
    Configure(R"({"network": {"reachability": "none"}, "remoteConfig": {"values": {"a": "1"}}})");
    // Names another key of the same map: values merge key by key, so "a" survives, and so does the
    // reachability.
    Configure(R"({"remoteConfig": {"values": {"b": "2"}}})");
    EXPECT_EQ(platform().settings().reachability, Reachability::None);
    EXPECT_EQ(platform().settings().remoteConfig.at("a"), "1");
    EXPECT_EQ(platform().settings().remoteConfig.at("b"), "2");
}

TEST(AdBehaviourLayers, UnitOverKindOverNetworkOverDefaults) {
    PlatformSettings s;
    // Works on a plain settings struct, without a platform or a world.
    ApplyPlatformSettings(s, nlohmann::json::parse(R"({"mediation": {
        "ads": {"fill": false, "length": 8},
        "rewarded": {"fill": true},
        "units": {"special": {"fill": false, "errorCode": -1}}}})"),
                          "layers");
    const AdNetworkSettings& m = s.mediation;
    EXPECT_FALSE(m.Resolve(AdKind::Interstitial, "i").fill);
    // No layer that applies to this unit sets a code, so the default remains.
    EXPECT_EQ(m.Resolve(AdKind::Interstitial, "i").errorCode, AdErrorCode::NoFill);
    EXPECT_TRUE(m.Resolve(AdKind::Rewarded, "r").fill);
    // The unit's false beats the true of "rewarded", which in turn beat the false of "ads".
    EXPECT_FALSE(m.Resolve(AdKind::Rewarded, "special").fill);
    EXPECT_EQ(m.Resolve(AdKind::Rewarded, "special").errorCode, -1);
    // Neither the unit nor the kind sets a length, so the 8 from "ads" comes through; the load
    // delay below is set nowhere and stays at its default of 1.
    EXPECT_DOUBLE_EQ(m.Resolve(AdKind::Rewarded, "special").length, 8);
    EXPECT_DOUBLE_EQ(m.Resolve(AdKind::Rewarded, "special").loadDelay, 1.0);
}

// A faulty document, the JSON path the error must point to, and a piece of text its message must
// contain.
struct BadCase {
    const char* doc;
    const char* path;
    const char* says;
};

class BadSettings : public PlatformTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSettings, NameTheSourceAndThePath) {
    const BadCase& c = GetParam();
    // A copy, not a reference, so that it still holds the old values after Configure.
    const PlatformSettings before = platform().settings();
    try {
        // Parsed here, so every case is well-formed JSON and the error can only come from checking
        // its content.
        platform().Configure(nlohmann::json::parse(c.doc), "bad.json");
        FAIL() << "accepted " << c.doc;
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "bad.json");
        EXPECT_EQ(e.jsonPath(), c.path) << e.what();
        EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    }
    // Nothing of a bad document is applied, not even its good parts.
    EXPECT_EQ(platform().settings().reachability, before.reachability);
    EXPECT_EQ(platform().settings().remoteConfig, before.remoteConfig);
    // The memory size reported when no document has set one.
    EXPECT_EQ(SystemInfo::systemMemorySize(), 4096);
}

// Two cases pair a valid part with a bad one, "reachability" with a short address and "values"
// with a fractional memory size, to show that the valid part is dropped too. "2026-02-30" has the
// right form but is no real day, and a document that is not an object is reported at "/".
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadSettings,
    ::testing::Values(
        BadCase{R"({"netwrok": {}})", "/netwrok", "unknown key \"netwrok\""},
        BadCase{R"({"network": {"reachability": "lte"}})", "/network/reachability",
                "\"none\", \"wifi\" or \"cellular\""},
        BadCase{R"({"network": {"reachability": "none", "ping": {"target": "8.8.8"}}})",
                "/network/ping/target", "IPv4"},
        BadCase{R"({"network": {"ping": {"target": "256.1.1.1"}}})", "/network/ping/target",
                "IPv4"},
        BadCase{R"({"network": {"ping": {"target": "dns.google"}}})", "/network/ping/target",
                "IPv4"},
        BadCase{R"({"network": {"ping": {"replyMs": "60"}}})", "/network/ping/replyMs",
                "milliseconds"},
        BadCase{R"({"network": {"ping": {"realPing": 1}}})", "/network/ping/realPing",
                "true or false"},
        BadCase{R"({"remoteConfig": {"values": {"adAfter": 40}}})", "/remoteConfig/values/adAfter",
                "a text"},
        BadCase{R"({"remoteSettings": {"showAds": "yes"}})", "/remoteSettings/showAds",
                "true or false"},
        BadCase{R"({"remoteConfig": {"values": {"a": "1"}}, "device": {"memoryMB": 2048.5}})",
                "/device/memoryMB", "megabytes"},
        BadCase{R"({"device": {"memoryMB": 0}})", "/device/memoryMB", "megabytes"},
        BadCase{R"({"device": {"date": "2026-02-30"}})", "/device/date", "YYYY-MM-DD"},
        BadCase{R"({"device": {"culture": "xx-YY"}})", "/device/culture", "en-US"},
        BadCase{R"({"mediation": {"units": {"abc": {"rewardedOutcome": "skip"}}}})",
                "/mediation/units/abc/rewardedOutcome", "\"complete\" or \"closeEarly\""},
        BadCase{R"({"mediation": {"appOpen": {}}})", "/mediation/appOpen", "unknown key"},
        BadCase{R"({"secondNetwork": {"ads": {"length": 0}}})", "/secondNetwork/ads/length",
                "above 0"},
        BadCase{R"({"secondNetwork": {"rewarded": {"loadDelay": -1}}})",
                "/secondNetwork/rewarded/loadDelay", "0 or more"},
        BadCase{R"({"mediation": {"ads": {"failFirst": -2}}})", "/mediation/ads/failFirst",
                "0 or more"},
        BadCase{R"([])", "/", "an object"}));

TEST_F(PlatformTest, ASettingsFileNamesItselfInItsErrors) {
    auto file = dataDir() / "platform.json";
    std::ofstream(file) << R"({"network": {"ping": {"target": "1.2.3.4.5"}}})";
    try {
        platform().LoadSettingsFile(file);
        FAIL();
    } catch (const ContentError& e) {
        // The source name is the full path as given to the loader.
        EXPECT_EQ(e.file(), file.string());
        EXPECT_EQ(e.jsonPath(), "/network/ping/target");
    }
    std::ofstream(file, std::ios::trunc) << R"({"network": )";
    // Broken JSON and a missing file raise the same error type as bad content, so a caller needs
    // one handler for all three.
    EXPECT_THROW(platform().LoadSettingsFile(file), ContentError);
    EXPECT_THROW(platform().LoadSettingsFile(dataDir() / "missing.json"), ContentError);
}

TEST(IPv4, OnlyDottedQuads) {
    for (const char* ok : {"8.8.8.8", "127.0.0.1", "0.0.0.0", "255.255.255.255", "10.0.10.100"})
        EXPECT_TRUE(IsValidIPv4(ok)) << ok;
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "01.2.3.4", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d",
          "1..3.4", "1.2.3.4.", "-1.2.3.4", "1.2.3.0004", "1.2.3.4;ls", "::1"})
        EXPECT_FALSE(IsValidIPv4(bad)) << bad;
}

}  // namespace
}  // namespace sr::test
