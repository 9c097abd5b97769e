// The platform settings document (see platform_settings.h, docs/platform.md).
//
// - Every key is checked: an unknown key, a value of the wrong type or out of
//   range, and an address that is not a dotted IPv4 address are reported with
//   the source, the JSON path and what was expected.
// - A document is read into a copy and assigned only when all of it is good.

#include "platform/platform_settings.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/load_context.h"

namespace sr {

namespace {

using Json = nlohmann::json;

// Reads a settings JSON document into PlatformSettings and answers the lookups that go with it.
// ApplyPlatformSettings copies the current settings, ReadDocument walks the JSON through nested
// Field calls that extend the LoadContext path, and the copy replaces the original once the walk
// ends without a throw. Objects with a fixed set of keys pass CheckObject before their fields are
// read, and the small readers check type and range. Ad behaviour is stored as layers of patches,
// which AdNetworkSettings::Resolve merges when asked for one unit.
std::string JoinKeys(std::initializer_list<std::string_view> keys) {
    std::string out;
    for (std::string_view k : keys) {
        if (!out.empty()) out += ", ";
        out += k;
    }
    return out;
}

// Call it before the Field calls on the same object: Field skips a key that is absent, so a
// misspelt "lenght" would otherwise be ignored without a word. The object test has to come first,
// because the JSON iterator's key() throws its own error on anything but an object.
void CheckObject(LoadContext& ctx, const Json& j, std::initializer_list<std::string_view> known,
                 const char* what) {
    if (!j.is_object()) ctx.Expected(std::string("an object (") + what + ")", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) {
            // The scope is still open when Fail runs, so the reported path ends in the unknown key
            // itself.
            PathScope s(ctx, it.key());
            ctx.Fail("unknown key \"" + it.key() + "\" in " + what +
                     "; expected one of: " + JoinKeys(known));
        }
    }
}

// Runs `read` on obj[key] with the path pointing at it, if the key is there.
template <class F>
void Field(LoadContext& ctx, const Json& obj, const char* key, F&& read) {
    // A missing key leaves its target as it was, which is how a partial document keeps the current
    // values. A key holding null counts as present and goes to the reader.
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // The scope stays open while `read` runs, so nested Field calls build up a path such as
    // mediation, banner, fill.
    PathScope s(ctx, key);
    read(*it);
}

// Strict about type: 0, 1 and "true" are refused, not converted.
bool ReadBool(LoadContext& ctx, const Json& j) {
    if (!j.is_boolean()) ctx.Expected("true or false", j);
    return j.get<bool>();
}

// Takes JSON integers only, so 5.0 is refused. The callers keep min and max within the range of
// int, so the cast at the end loses nothing.
int ReadInt(LoadContext& ctx, const Json& j, long long min, long long max, const char* what) {
    if (!j.is_number_integer()) ctx.Expected(what, j);
    // An unsigned value too big for long long is lowered to its maximum instead of wrapping to a
    // negative number. 18446744073709551615 becomes 9223372036854775807, which then fails the
    // range test like any other value above max.
    long long v = j.is_number_unsigned()
                      ? (long long)std::min<unsigned long long>(
                            j.get<unsigned long long>(),
                            (unsigned long long)std::numeric_limits<long long>::max())
                      : j.get<long long>();
    if (v < min || v > max) ctx.Expected(what, j);
    return int(v);
}

double ReadSeconds(LoadContext& ctx, const Json& j, bool positive) {
    const char* what = positive ? "a number of seconds above 0" : "a number of seconds, 0 or more";
    if (!j.is_number()) ctx.Expected(what, j);
    double v = j.get<double>();
    // JSON built in code can hold NaN or infinity, so finiteness is tested as well. Zero passes
    // unless `positive` is set, and 1e9 is the upper limit in both cases.
    if (!std::isfinite(v) || v < 0 || (positive && v == 0) || v > 1e9) ctx.Expected(what, j);
    return v;
}

std::string ReadText(LoadContext& ctx, const Json& j, bool nonEmpty = false) {
    // The type is tested before get<std::string>(), which would throw an error without the source
    // and path for a value that is no string.
    if (!j.is_string() || (nonEmpty && j.get<std::string>().empty()))
        ctx.Expected(nonEmpty ? "a non-empty text" : "a text", j);
    return j.get<std::string>();
}

// 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, since it indexes the table as m - 1.
int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::optional<CalendarDate> ParseDate(const std::string& s) {
    // The length test comes first, so the fixed positions read here and below are all inside the
    // string.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    // With only digits left, std::stoi below can neither throw nor accept a sign or a space.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    CalendarDate d;
    d.year = std::stoi(s.substr(0, 4));
    d.month = std::stoi(s.substr(5, 2));
    d.day = std::stoi(s.substr(8, 2));
    // The month is checked before DaysIn uses it as an index. "2026-02-29" fails here because
    // DaysIn(2026, 2) is 28, while "2024-02-29" passes.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
        return std::nullopt;
    return d;
}

// Sets only the fields the object names; those set by an earlier document stay. A new field needs
// both an entry in the key list and a Field call, or it is refused as unknown.
void ReadAdPatch(LoadContext& ctx, const Json& j, AdBehaviourPatch& p) {
    CheckObject(ctx, j,
                {"fill", "failFirst", "loadDelay", "errorCode", "displayFails", "displayErrorCode",
                 "rewardedOutcome", "length", "closeAfter", "clicks"},
                "ad behaviour");
    const long long kIntMin = std::numeric_limits<int>::min();
    const long long kIntMax = std::numeric_limits<int>::max();
    Field(ctx, j, "fill", [&](const Json& v) { p.fill = ReadBool(ctx, v); });
    Field(ctx, j, "failFirst",
          [&](const Json& v) { p.failFirst = ReadInt(ctx, v, 0, kIntMax, "a count, 0 or more"); });
    Field(ctx, j, "loadDelay", [&](const Json& v) { p.loadDelay = ReadSeconds(ctx, v, false); });
    Field(ctx, j, "errorCode", [&](const Json& v) {
        p.errorCode = ReadInt(ctx, v, kIntMin, kIntMax, "a whole-number error code");
    });
    Field(ctx, j, "displayFails", [&](const Json& v) { p.displayFails = ReadBool(ctx, v); });
    Field(ctx, j, "displayErrorCode", [&](const Json& v) {
        p.displayErrorCode = ReadInt(ctx, v, kIntMin, kIntMax, "a whole-number error code");
    });
    Field(ctx, j, "rewardedOutcome", [&](const Json& v) {
        // Comparing a JSON value of another type with text gives false, so a number or null also
        // ends in the Expected branch.
        if (v == "complete")
            p.rewardedOutcome = RewardedOutcome::Complete;
        else if (v == "closeEarly")
            p.rewardedOutcome = RewardedOutcome::CloseEarly;
        else
            ctx.Expected("\"complete\" or \"closeEarly\"", v);
    });
    Field(ctx, j, "length", [&](const Json& v) { p.length = ReadSeconds(ctx, v, true); });
    // Only 0 or more can be given here. The negative built-in value, which means half the length,
    // holds as long as no layer sets closeAfter.
    Field(ctx, j, "closeAfter", [&](const Json& v) { p.closeAfter = ReadSeconds(ctx, v, false); });
    Field(ctx, j, "clicks", [&](const Json& v) { p.clicks = ReadBool(ctx, v); });
}

// `hasAppOpen` decides only whether the key "appOpen" is allowed. Without it the key is refused up
// front, so the AppOpen row of the table below finds nothing to read.
void ReadAdNetwork(LoadContext& ctx, const Json& j, AdNetworkSettings& n, bool hasAppOpen) {
    if (hasAppOpen)
        CheckObject(ctx, j,
                    {"initDelay", "ads", "interstitial", "rewarded", "banner", "appOpen", "units"},
                    "an ad network");
    else
        CheckObject(ctx, j, {"initDelay", "ads", "interstitial", "rewarded", "banner", "units"},
                    "an ad network");
    Field(ctx, j, "initDelay", [&](const Json& v) { n.initDelay = ReadSeconds(ctx, v, false); });
    Field(ctx, j, "ads", [&](const Json& v) { ReadAdPatch(ctx, v, n.all); });
    const std::pair<const char*, AdKind> kinds[] = {{"interstitial", AdKind::Interstitial},
                                                    {"rewarded", AdKind::Rewarded},
                                                    {"banner", AdKind::Banner},
                                                    {"appOpen", AdKind::AppOpen}};
    for (const auto& [key, kind] : kinds) {
        const AdKind k = kind;  // clang captures no structured binding
        // The subscript creates an empty patch the first time and returns the existing one later,
        // so a second document adds to the kind's layer instead of replacing it.
        Field(ctx, j, key, [&](const Json& v) { ReadAdPatch(ctx, v, n.kinds[k]); });
    }
    // Unit ids are free text, so there is no list of known keys to check. Only the patch under
    // each id is checked.
    Field(ctx, j, "units", [&](const Json& v) {
        if (!v.is_object()) ctx.Expected("an object of ad unit ids", v);
        for (auto it = v.begin(); it != v.end(); ++it) {
            PathScope s(ctx, it.key());
            ReadAdPatch(ctx, *it, n.units[it.key()]);
        }
    });
}

// Writes into `s` as it reads, so a mistake halfway leaves `s` partly changed; the caller must
// pass a copy. Entries in the maps are added or overwritten by key, and none is removed.
void ReadDocument(LoadContext& ctx, const Json& doc, PlatformSettings& s) {
    CheckObject(ctx, doc,
                {"network", "remoteConfig", "remoteSettings", "device", "mobileAnalytics", "social",
                 "mediation", "secondNetwork", "interstitials"},
                "the platform settings");
    Field(ctx, doc, "interstitials", [&](const Json& v) { s.interstitials = ReadBool(ctx, v); });
    Field(ctx, doc, "network", [&](const Json& net) {
        CheckObject(ctx, net, {"reachability", "ping"}, "network");
        Field(ctx, net, "reachability", [&](const Json& v) {
            if (v == "none")
                s.reachability = Reachability::None;
            else if (v == "wifi")
                s.reachability = Reachability::Wifi;
            else if (v == "cellular")
                s.reachability = Reachability::Cellular;
            else
                ctx.Expected("\"none\", \"wifi\" or \"cellular\"", v);
        });
        Field(ctx, net, "ping", [&](const Json& ping) {
            CheckObject(ctx, ping, {"target", "replyMs", "answers", "realPing"}, "ping");
            Field(ctx, ping, "target", [&](const Json& v) {
                if (!v.is_string() || !IsValidIPv4(v.get<std::string>()))
                    ctx.Expected("an IPv4 address in dotted form such as \"8.8.8.8\"", v);
                s.pingTarget = v.get<std::string>();
            });
            Field(ctx, ping, "replyMs", [&](const Json& v) {
                s.pingReplyMs = ReadInt(ctx, v, 0, 600000, "milliseconds from 0 to 600000");
            });
            Field(ctx, ping, "answers", [&](const Json& v) { s.pingAnswers = ReadBool(ctx, v); });
            Field(ctx, ping, "realPing", [&](const Json& v) { s.realPing = ReadBool(ctx, v); });
        });
    });
    Field(ctx, doc, "remoteConfig", [&](const Json& rc) {
        CheckObject(ctx, rc, {"readyAfter", "values"}, "remoteConfig");
        Field(ctx, rc, "readyAfter",
              [&](const Json& v) { s.remoteConfigReadyAfter = ReadSeconds(ctx, v, false); });
        Field(ctx, rc, "values", [&](const Json& v) {
            if (!v.is_object()) ctx.Expected("an object of key to text", v);
            for (auto it = v.begin(); it != v.end(); ++it) {
                PathScope k(ctx, it.key());
                // Values must be text, so a number has to be quoted; an empty text is accepted.
                s.remoteConfig[it.key()] = ReadText(ctx, *it);
            }
        });
    });
    Field(ctx, doc, "remoteSettings", [&](const Json& v) {
        if (!v.is_object()) ctx.Expected("an object of switch name to true or false", v);
        for (auto it = v.begin(); it != v.end(); ++it) {
            PathScope k(ctx, it.key());
            s.remoteSettings[it.key()] = ReadBool(ctx, *it);
        }
    });
    Field(ctx, doc, "device", [&](const Json& dev) {
        CheckObject(ctx, dev, {"memoryMB", "model", "refreshRate", "culture", "date"}, "device");
        Field(ctx, dev, "memoryMB", [&](const Json& v) {
            s.deviceMemoryMB = ReadInt(ctx, v, 1, 1 << 30, "megabytes above 0");
        });
        Field(ctx, dev, "model", [&](const Json& v) { s.deviceModel = ReadText(ctx, v, true); });
        Field(ctx, dev, "refreshRate", [&](const Json& v) {
            s.refreshRate = ReadInt(ctx, v, 1, 1000, "frames per second from 1 to 1000");
        });
        Field(ctx, dev, "culture", [&](const Json& v) {
            // The accepted names come from kCultures, but the message lists them by hand, so a new
            // culture has to be added in both places.
            if (!v.is_string() || !IsKnownCulture(v.get<std::string>()))
                ctx.Expected(
                    "one of \"en-US\", \"en-GB\", \"fr-FR\", \"de-DE\", \"nl-NL\", \"ja-JP\", "
                    "\"invariant\"",
                    v);
            s.culture = v.get<std::string>();
        });
        Field(ctx, dev, "date", [&](const Json& v) {
            // Null drops a date fixed by an earlier document. The return leaves only this lambda,
            // and reading goes on with the next key.
            if (v.is_null()) {
                s.date.reset();
                return;
            }
            std::optional<CalendarDate> d =
                v.is_string() ? ParseDate(v.get<std::string>()) : std::nullopt;
            if (!d) ctx.Expected("a date as \"YYYY-MM-DD\" (or null for the machine's date)", v);
            s.date = d;
        });
    });
    Field(ctx, doc, "mobileAnalytics", [&](const Json& ma) {
        CheckObject(ctx, ma, {"present"}, "mobileAnalytics");
        Field(ctx, ma, "present",
              [&](const Json& v) { s.mobileAnalyticsPresent = ReadBool(ctx, v); });
    });
    Field(ctx, doc, "social", [&](const Json& so) {
        CheckObject(ctx, so, {"initDelay"}, "social");
        Field(ctx, so, "initDelay",
              [&](const Json& v) { s.socialInitDelay = ReadSeconds(ctx, v, false); });
    });
    Field(ctx, doc, "mediation", [&](const Json& v) { ReadAdNetwork(ctx, v, s.mediation, false); });
    Field(ctx, doc, "secondNetwork",
          [&](const Json& v) { ReadAdNetwork(ctx, v, s.secondNetwork, true); });
}

struct CultureFormat {
    const char* name;
    const char* pattern;
};
// The first entry is also what FormatShortDate falls back to, so its position matters. Patterns
// may use yyyy, MM, M, dd and d; other characters are copied as they are.
constexpr CultureFormat kCultures[] = {
    {"en-US", "M/d/yyyy"},       {"en-GB", "dd/MM/yyyy"}, {"fr-FR", "dd/MM/yyyy"},
    {"de-DE", "dd.MM.yyyy"},     {"nl-NL", "d-M-yyyy"},   {"ja-JP", "yyyy/MM/dd"},
    {"invariant", "MM/dd/yyyy"},
};

}  // namespace

// Gives the same words that "reachability" accepts in the document. The return after the switch
// serves a value outside the enum.
const char* ReachabilityName(Reachability r) {
    switch (r) {
        case Reachability::None:
            return "none";
        case Reachability::Wifi:
            return "wifi";
        case Reachability::Cellular:
            return "cellular";
    }
    return "none";
}

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Banner:
            return "banner";
        case AdKind::AppOpen:
            return "appOpen";
    }
    return "interstitial";
}

// A code without a name keeps its number: 500 gives "Error 500".
std::string AdErrorName(int code) {
    switch (code) {
        case AdErrorCode::Unspecified:
            return "Unspecified";
        case AdErrorCode::NotInitialized:
            return "NotInitialized";
        case AdErrorCode::AlreadyShowing:
            return "AlreadyShowing";
        case AdErrorCode::NotReady:
            return "NotReady";
        case AdErrorCode::NoNetwork:
            return "NoNetwork";
        case AdErrorCode::DisplayFailed:
            return "DisplayFailed";
        case AdErrorCode::NoFill:
            return "NoFill";
        default:
            return "Error " + std::to_string(code);
    }
}

// Tests whether a field is set, not its value, so an explicit false or 0 overrides the layer
// below.
void AdBehaviourPatch::ApplyTo(AdBehaviour& b) const {
    if (fill) b.fill = *fill;
    if (failFirst) b.failFirst = *failFirst;
    if (loadDelay) b.loadDelay = *loadDelay;
    if (errorCode) b.errorCode = *errorCode;
    if (displayFails) b.displayFails = *displayFails;
    if (displayErrorCode) b.displayErrorCode = *displayErrorCode;
    if (rewardedOutcome) b.rewardedOutcome = *rewardedOutcome;
    if (length) b.length = *length;
    if (closeAfter) b.closeAfter = *closeAfter;
    if (clicks) b.clicks = *clicks;
}

// Later layers win field by field. If `all` sets loadDelay 2 and fill false, and the banner layer
// sets loadDelay 0.5, a banner gets 0.5 with fill still false. Lookups use find, so asking for an
// unknown unit adds no entry.
AdBehaviour AdNetworkSettings::Resolve(AdKind kind, const std::string& unitId) const {
    AdBehaviour b;
    all.ApplyTo(b);
    if (auto k = kinds.find(kind); k != kinds.end()) k->second.ApplyTo(b);
    if (auto u = units.find(unitId); u != units.end()) u->second.ApplyTo(b);
    return b;
}

void ApplyPlatformSettings(PlatformSettings& settings, const nlohmann::json& doc,
                           const std::string& source) {
    PlatformSettings next = settings;
    LoadContext ctx(source);
    ReadDocument(ctx, doc, next);
    // Reached only if ReadDocument did not throw, which is what keeps `settings` whole on a
    // mistake.
    settings = std::move(next);
}

bool IsValidIPv4(std::string_view text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        int value = 0;
        // Reads up to four digits, one more than allowed, so that an overlong part is seen and
        // refused below while `value` stays at 9999 or less and cannot overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        size_t len = i - start;
        // A length of 0 covers empty text, "1..2" and a trailing dot. A single "0" is fine, "01"
        // is not.
        if (len == 0 || len > 3 || value > 255 || (len > 1 && text[start] == '0')) return false;
        ++parts;
        // Text may end only after the fourth part, so "1.2.3" fails here and "1.2.3.4.5" fails on
        // the next line.
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool IsKnownCulture(std::string_view culture) {
    for (const CultureFormat& c : kCultures)
        if (culture == c.name) return true;
    return false;
}

std::string FormatShortDate(const CalendarDate& date, std::string_view culture) {
    const char* pattern = kCultures[0].pattern;
    for (const CultureFormat& c : kCultures)
        if (culture == c.name) pattern = c.pattern;
    std::string out;
    std::string_view p = pattern;
    char buf[16];
    while (!p.empty()) {
        // Longer tokens are tested before shorter ones. If "M" came before "MM", March in "MM"
        // would come out as "33" instead of "03".
        if (p.starts_with("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", date.year);
            p.remove_prefix(4);
        } else if (p.starts_with("MM")) {
            std::snprintf(buf, sizeof buf, "%02d", date.month);
            p.remove_prefix(2);
        } else if (p.starts_with("M")) {
            std::snprintf(buf, sizeof buf, "%d", date.month);
            p.remove_prefix(1);
        } else if (p.starts_with("dd")) {
            std::snprintf(buf, sizeof buf, "%02d", date.day);
            p.remove_prefix(2);
        } else if (p.starts_with("d")) {
            std::snprintf(buf, sizeof buf, "%d", date.day);
            p.remove_prefix(1);
        } else {
            buf[0] = p[0];
            buf[1] = 0;
            p.remove_prefix(1);
        }
        out += buf;
    }
    return out;
}

}  // namespace sr
