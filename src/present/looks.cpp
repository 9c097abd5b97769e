// Name-to-look tables for particles and interface sprites.
//
// - The first matching row wins, so specific words ("sound_off") come before
//   general ones ("sound").

#include "present/looks.h"

#include <cctype>
#include <string>

namespace sr::present {

namespace {

// Turns a free-form image name into a look by lower-casing it and testing it for substrings, row
// by row. Both lookups share these helpers and return at the first row that fits, so the order of
// rows is part of the behaviour: a new row must go above any row whose words it contains. A name
// that fits no row still gets a usable default.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Matches anywhere, even inside a longer word, so "star" is also found in "start".
bool Has(const std::string& s, std::string_view word) {
    return s.find(word) != std::string::npos;
}

bool HasAny(const std::string& s, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (Has(s, w)) return true;
    return false;
}

bool Off(const std::string& s) {
    return HasAny(s, {"off", "mute", "disable", "no_"});
}

}  // namespace

// The general "emoji" row follows the specific moods, so "emoji_cry" is sad and a bare "emoji" is
// happy. "star_glow" gives Sparkle, because that row stands before Star. An empty or unknown name
// gives Soft.
ParticleSprite ParticleSpriteFor(std::string_view textureName) {
    std::string n = Lower(textureName);
    if (HasAny(n, {"emoji_sad", "sad", "cry"})) return ParticleSprite::EmojiSad;
    if (HasAny(n, {"emoji_wow", "wow", "surprise"})) return ParticleSprite::EmojiWow;
    if (HasAny(n, {"emoji_love", "love", "kiss"})) return ParticleSprite::EmojiLove;
    if (HasAny(n, {"emoji", "happy", "smile"})) return ParticleSprite::EmojiHappy;
    if (HasAny(n, {"dollar", "cash", "money", "coin"})) return ParticleSprite::Dollar;
    if (Has(n, "heart")) return ParticleSprite::Heart;
    if (HasAny(n, {"sparkle", "magic", "glow", "twinkle"})) return ParticleSprite::Sparkle;
    if (Has(n, "star")) return ParticleSprite::Star;
    if (HasAny(n, {"confetti", "paper", "ribbon"})) return ParticleSprite::Confetti;
    return ParticleSprite::Soft;
}

SpriteLook SpriteLookFor(std::string_view spriteName) {
    std::string n = Lower(spriteName);
    SpriteLook look;
    // Sets only the icon; the shape fields keep their defaults.
    auto icon = [&](Icon i) {
        look.icon = i;
        return look;
    };
    if (n.empty() || HasAny(n, {"none", "white", "square", "solid", "dim", "shade", "fade",
                                "overlay", "backdrop"})) {
        // "white_round" stays a blank shape but gets corners of a quarter of its short side.
        if (Has(n, "round")) look.cornerFraction = 0.25f;
        return look;
    }
    // Shape words win over icon words: "play_button" is a button to write on.
    if (HasAny(n, {"button", "btn"}) && Has(n, "round") && !Has(n, "rect")) {
        // "round_button" ends here as a circle, while "round_rect_button" goes on to the next row
        // and becomes a rounded plate.
        look.circle = true;
        return look;
    }
    // Standing before the icon rows, this makes "coin_bar" a plate and not a coin.
    if (HasAny(n, {"button", "btn", "panel", "background", "bg", "bar", "frame", "popup", "window",
                   "slot", "zone", "rect", "fill"})) {
        look.cornerFraction = 0.22f;
        return look;
    }
    if (Has(n, "emoji")) {
        if (HasAny(n, {"sad", "bad", "cry"})) return icon(Icon::EmojiSad);
        if (HasAny(n, {"wow", "ok", "surprise"})) return icon(Icon::EmojiWow);
        if (HasAny(n, {"love", "great", "best"})) return icon(Icon::EmojiLove);
        return icon(Icon::EmojiHappy);
    }
    // Checked before the cash row, so a name holding both "coin" and "money" shows a coin.
    if (Has(n, "coin")) return icon(Icon::Coin);
    if (HasAny(n, {"cash", "money", "bill", "dollar"})) return icon(Icon::Cash);
    // "start" contains "star"; without the second test "start_icon" would show a star and never
    // reach the Play row.
    if (Has(n, "star") && !Has(n, "start"))
        return icon(HasAny(n, {"empty", "grey", "gray", "off", "outline"}) ? Icon::StarEmpty
                                                                           : Icon::Star);
    if (HasAny(n, {"heart", "life"})) return icon(Icon::Heart);
    if (HasAny(n, {"burst", "rays", "shine", "sunburst"})) return icon(Icon::Burst);
    if (Has(n, "lock")) return icon(Icon::Lock);
    if (HasAny(n, {"setting", "gear", "option"})) return icon(Icon::Gear);
    if (HasAny(n, {"sound", "music", "audio", "speaker"}))
        return icon(Off(n) ? Icon::SoundOff : Icon::Sound);
    // The cut-off stem matches both "vibrate" and "vibration".
    if (Has(n, "vibrat")) return icon(Off(n) ? Icon::VibrateOff : Icon::Vibrate);
    if (HasAny(n, {"close", "cross", "exit", "cancel"})) return icon(Icon::Close);
    // "rewarded" contains "reward", so this row must stay above the gift row or such names would
    // show a gift.
    if (HasAny(n, {"video", "rewarded", "ads_icon", "watch"})) return icon(Icon::Video);
    // Comes before the arrow rows, so "play_arrow" is Play.
    if (HasAny(n, {"play", "start"})) return icon(Icon::Play);
    if (Has(n, "needle")) return icon(Icon::Needle);
    // The two-way arrow has to be tried before the plain one, which would accept the same names.
    // "swipe" without "arrow" falls through to the hand.
    if (Has(n, "arrow") && HasAny(n, {"left_right", "leftright", "both", "swipe"}))
        return icon(Icon::ArrowsLeftRight);
    if (HasAny(n, {"arrow", "next", "pointer"})) return icon(Icon::Arrow);
    if (HasAny(n, {"hand", "finger", "tutorial", "swipe"})) return icon(Icon::Hand);
    if (Has(n, "logo")) return icon(Icon::Logo);
    if (Has(n, "ring")) return icon(Icon::Ring);
    if (HasAny(n, {"check", "tick", "done"})) return icon(Icon::Check);
    if (HasAny(n, {"gift", "chest", "present", "reward"})) return icon(Icon::Gift);
    if (HasAny(n, {"shirt", "cloth", "costume", "coustume", "garment", "dress"}))
        return icon(Icon::Shirt);
    if (HasAny(n, {"circle", "round", "dot", "knob", "ring"})) {
        look.circle = true;
        return look;
    }
    look.cornerFraction = 0.22f;  // buttons, panels, bars: the game's soft rounded look
    return look;
}

}  // namespace sr::present
