// Banner, full-screen ad and toast overlays.
//
// - Sizes follow an upright phone 360 units across that fits on the screen
//   (the game's interface keeps the same column whole), so they look the
//   same in any window, held upright or on its side.
// - The live-reload card is laid out before the strip saying progress cannot
//   be saved, so the strip keeps clear of it as of the screen's own pieces.
// - The full-screen ad is drawn while the platform reports one, with the
//   seconds left as a number and a draining ring.

#include "present/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/content_watch.h"
#include "platform/platform.h"

namespace sr::present {

namespace {

// Pixels per phone unit: a phone 360 units across and at least 640 high,
// the column the game's interface keeps whole on any screen (on a screen on
// its side, the overlays are as large as that column's, not as the width).
float PhoneUnit(float w, float h) {
    return std::min(w / 360.0f, h / 640.0f);
}

Vec4 Rgba(const Color& c) {
    return Vec4(c.r, c.g, c.b, c.a);
}

UiText Label(const std::string& text, PixelRect box, float size, Vec4 color) {
    UiText t;
    t.text = text;
    t.box = box;
    t.size = size;
    t.color = color;
    t.outlineWidth = 0;
    t.shrinkToFit = true;
    return t;
}

PixelRect BannerRect(BannerPosition p, float w, float h, float bw, float bh) {
    float x0 = (w - bw) * 0.5f;
    switch (p) {
        case BannerPosition::TopLeft:
        case BannerPosition::BottomLeft:
            x0 = 0;
            break;
        case BannerPosition::TopRight:
        case BannerPosition::BottomRight:
            x0 = w - bw;
            break;
        default:
            break;
    }
    float y0 = 0;
    switch (p) {
        case BannerPosition::TopCenter:
        case BannerPosition::TopLeft:
        case BannerPosition::TopRight:
            y0 = h - bh;
            break;
        case BannerPosition::Centered:
            y0 = (h - bh) * 0.5f;
            break;
        default:
            break;
    }
    return {x0, y0, x0 + bw, y0 + bh};
}

// A live reload that went in: a pill at the top for a moment, naming the
// files and what became of the run.
void AddReloaded(const ContentWatcher::Reload& r, double age, float w, float h, UiFrame& out) {
    constexpr double kSeconds = 2.5;
    if (age < 0 || age > kSeconds) return;
    const float fade = float(std::clamp((kSeconds - age) / 0.4, 0.0, 1.0));
    const float k = PhoneUnit(w, h);
    std::string text = "Reloaded ";
    for (size_t i = 0; i < r.files.size(); ++i)
        text += (i ? ", " : "") + std::filesystem::path(r.files[i]).filename().string();
    if (r.result == ContentWatcher::Reload::Result::Restarted)
        text += ": the level starts again";
    else if (r.changes > 0)
        text += ": " + std::to_string(r.changes) + (r.changes == 1 ? " change" : " changes");
    const float tw = std::min(w * 0.9f, 320 * k), th = 26 * k, top = h - 10 * k;
    UiRect pill;
    pill.rect = {(w - tw) * 0.5f, top - th, (w + tw) * 0.5f, top};
    pill.color = Vec4(0.08f, 0.3f, 0.16f, 0.88f * fade);
    pill.cornerRadius = th * 0.5f;
    out.commands.push_back(pill);
    out.commands.push_back(
        Label(text, {pill.rect.x0 + 10 * k, pill.rect.y0, pill.rect.x1 - 10 * k, pill.rect.y1},
              12 * k, Vec4(1, 1, 1, fade)));
}

// A content mistake found by a live reload: a card at the top with the file,
// the JSON path and the loader's message, until the file loads cleanly.
// Returns where the card went (none while there is no mistake).
std::optional<PixelRect> AddLiveReload(World& world, float w, float h, UiFrame& out) {
    auto* watcher = world.FindService<ContentWatcher>();
    if (!watcher) return std::nullopt;
    if (!watcher->error()) {
        if (const auto& r = watcher->lastReload();
            r && r->result != ContentWatcher::Reload::Result::Failed)
            AddReloaded(*r, world.clock().unscaledTime - r->at, w, h, out);
        return std::nullopt;
    }
    const ContentError& e = *watcher->error();
    const float k = PhoneUnit(w, h);
    const float margin = 8 * k, pad = 10 * k;
    const float top = h - margin, cardH = std::min(h * 0.36f, 190 * k);
    UiRect card;
    card.rect = {margin, top - cardH, w - margin, top};
    card.color = Vec4(0.16f, 0.05f, 0.06f, 0.93f);
    card.border = Vec4(0.95f, 0.3f, 0.28f, 1);
    card.cornerRadius = 8 * k;
    out.commands.push_back(card);
    const float x0 = card.rect.x0 + pad, x1 = card.rect.x1 - pad;
    float y = top - pad;
    auto line = [&](const std::string& text, float size, float height, Vec4 color) {
        UiText t = Label(text, {x0, y - height, x1, y}, size, color);
        t.align = TextAlign::Left;
        out.commands.push_back(std::move(t));
        y -= height;
    };
    line("Content mistake", 16 * k, 22 * k, Vec4(1, 0.55f, 0.5f, 1));
    line(e.file(), 12 * k, 17 * k, Vec4(1, 0.86f, 0.45f, 1));
    if (!e.jsonPath().empty()) line(e.jsonPath(), 12 * k, 17 * k, Vec4(1, 0.86f, 0.45f, 1));
    const float footer = 16 * k;
    UiText msg =
        Label(e.message(), {x0, card.rect.y0 + pad + footer, x1, y - 3 * k}, 12 * k, Vec4(1));
    msg.align = TextAlign::Left;
    msg.valign = TextVAlign::Top;
    msg.wrap = true;
    out.commands.push_back(std::move(msg));
    UiText note = Label("The game goes on with the content it had; save the file fixed to reload.",
                        {x0, card.rect.y0 + pad * 0.5f, x1, card.rect.y0 + pad * 0.5f + footer},
                        9.5f * k, Vec4(1, 1, 1, 0.7f));
    note.align = TextAlign::Left;
    out.commands.push_back(std::move(note));
    return card.rect;
}

// Where an interface piece shows: a shape's rectangle, or about where a
// text's letters go in its box (boxes are often far wider than their text).
// Invisible pieces and whole-screen backdrops (an end screen's dimmer) count
// for nothing: they have no place to keep clear of.
std::optional<PixelRect> Footprint(const UiCommand& c, float screenArea) {
    PixelRect r;
    if (const auto* shape = std::get_if<UiRect>(&c)) {
        if (shape->color.w < 0.05f && shape->image.empty()) return std::nullopt;
        r = shape->rect;
    } else {
        const auto& t = std::get<UiText>(c);
        if (t.color.w < 0.05f || t.text.empty()) return std::nullopt;
        const float tw = std::min(t.box.width(), 0.6f * t.size * float(t.text.size()));
        const float th = std::min(t.box.height(), 1.3f * t.size);
        r = t.box;
        if (t.align == TextAlign::Center) r.x0 += 0.5f * (t.box.width() - tw);
        if (t.align == TextAlign::Right) r.x0 = t.box.x1 - tw;
        r.x1 = r.x0 + tw;
        if (t.valign == TextVAlign::Middle) r.y0 += 0.5f * (t.box.height() - th);
        if (t.valign == TextVAlign::Top) r.y0 = t.box.y1 - th;
        r.y1 = r.y0 + th;
    }
    if (r.width() * r.height() >= 0.3f * screenArea) return std::nullopt;
    return r;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The highest place for a strip of `size` that keeps clear of what is drawn
// already (the HUD, the screen's buttons and titles, a live-reload card):
// from just under the top edge down, else the first place tried.
PixelRect ClearStrip(const UiFrame& drawn, std::optional<PixelRect> card, float w, float h,
                     Vec2 size, float margin) {
    // The card counts whatever its size (on a wide screen it is larger than
    // a piece that counts).
    std::vector<PixelRect> taken;
    if (card) taken.push_back(*card);
    for (const UiCommand& c : drawn.commands)
        if (auto r = Footprint(c, w * h)) taken.push_back(*r);
    const float x0 = (w - size.x) * 0.5f;
    const float top = h - margin - size.y;
    for (float y = top; y >= margin; y -= margin * 0.5f) {
        const PixelRect strip{x0 - margin, y - margin, x0 + size.x + margin, y + size.y + margin};
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const PixelRect& r) { return Overlap(r, strip); }))
            return {x0, y, x0 + size.x, y + size.y};
    }
    return {x0, top, x0 + size.x, top + size.y};
}

}  // namespace

void BuildOverlay(World& world, int width, int height, UiFrame& out, OverlayLayout& layout) {
    layout = {};
    auto* platform = world.FindService<Platform>();
    if (!platform) return;
    const float w = float(width), h = float(height);
    const float k = PhoneUnit(w, h);

    for (const BannerView& b : platform->visibleBanners()) {
        if (!b.loaded || !b.visible) continue;
        float bw = std::min(w, 320 * k), bh = 50 * k;
        UiRect r;
        r.rect = BannerRect(b.position, w, h, bw, bh);
        layout.banner = r.rect;
        r.color = b.background.a > 0 ? Rgba(b.background) : Vec4(0.96f, 0.96f, 0.97f, 1);
        r.border = Vec4(0.75f, 0.75f, 0.8f, 1);
        out.commands.push_back(r);
        UiRect tag;
        tag.rect = {r.rect.x0 + 4 * k, r.rect.y1 - 14 * k, r.rect.x0 + 24 * k, r.rect.y1 - 4 * k};
        tag.color = Vec4(1, 0.76f, 0.1f, 1);
        tag.cornerRadius = 2 * k;
        out.commands.push_back(tag);
        out.commands.push_back(Label("Ad", tag.rect, 8 * k, Vec4(0.1f, 0.1f, 0.1f, 1)));
        out.commands.push_back(Label("Banner ad \xE2\x80\xA2 " + b.network,
                                     {r.rect.x0 + 30 * k, r.rect.y0, r.rect.x1 - 8 * k, r.rect.y1},
                                     14 * k, Vec4(0.25f, 0.25f, 0.3f, 1)));
    }

    if (auto ad = platform->currentFullScreenAd()) {
        layout.fullScreen = true;
        UiRect back;
        back.rect = {0, 0, w, h};
        back.color = Vec4(0.07f, 0.08f, 0.12f, 0.97f);
        out.commands.push_back(back);

        bool rewarded = ad->kind == AdKind::Rewarded;
        UiRect card;
        float cw = std::min(w * 0.84f, h * 0.6f), ch = cw * 1.15f;
        card.rect = {(w - cw) * 0.5f, (h - ch) * 0.5f, (w + cw) * 0.5f, (h + ch) * 0.5f};
        card.color = rewarded ? Vec4(0.42f, 0.27f, 0.86f, 1) : Vec4(0.13f, 0.6f, 0.86f, 1);
        card.cornerRadius = 18 * k;
        out.commands.push_back(card);
        UiRect play;
        float ps = cw * 0.3f;
        play.rect = {(w - ps) * 0.5f, h * 0.5f - ps * 0.2f, (w + ps) * 0.5f, h * 0.5f + ps * 0.8f};
        play.icon = rewarded ? Icon::Gift : Icon::Video;
        out.commands.push_back(play);
        out.commands.push_back(
            Label(rewarded ? "Rewarded video" : "Advertisement",
                  {card.rect.x0, h * 0.5f - ps * 0.75f, card.rect.x1, h * 0.5f - ps * 0.3f}, 26 * k,
                  Vec4(1)));
        out.commands.push_back(Label(
            ad->network, {card.rect.x0, card.rect.y0 + 10 * k, card.rect.x1, card.rect.y0 + 40 * k},
            14 * k, Vec4(1, 1, 1, 0.75f)));

        // Countdown: a ring draining with the seconds left, the number inside.
        float cs = 44 * k, margin = 14 * k;
        PixelRect timer{w - margin - cs, h - margin - cs, w - margin, h - margin};
        UiRect ringBack;
        ringBack.rect = timer;
        ringBack.circle = true;
        ringBack.color = Vec4(1, 1, 1, 0.2f);
        out.commands.push_back(ringBack);
        UiRect ring = ringBack;
        ring.color = Vec4(1, 1, 1, 0.9f);
        ring.fill = FillMethod::Radial;
        ring.fillAmount = ad->length > 0 ? float(ad->secondsLeft / ad->length) : 0;
        out.commands.push_back(ring);
        UiRect hole;
        float inset = 5 * k;
        hole.rect = {timer.x0 + inset, timer.y0 + inset, timer.x1 - inset, timer.y1 - inset};
        hole.circle = true;
        hole.color = back.color;
        hole.color.w = 1;
        out.commands.push_back(hole);
        char secs[16];
        std::snprintf(secs, sizeof secs, "%d", int(std::ceil(std::max(0.0, ad->secondsLeft))));
        out.commands.push_back(Label(secs, hole.rect, 18 * k, Vec4(1)));

        // Close button, top left.
        layout.closeButton = {margin, h - margin - cs, margin + cs, h - margin};
        UiRect close;
        close.rect = layout.closeButton;
        close.circle = true;
        close.color = Vec4(1, 1, 1, 0.9f);
        out.commands.push_back(close);
        UiRect cross;
        float ci = 12 * k;
        cross.rect = {close.rect.x0 + ci, close.rect.y0 + ci, close.rect.x1 - ci,
                      close.rect.y1 - ci};
        cross.icon = Icon::Close;
        cross.color = Vec4(0.1f, 0.1f, 0.15f, 1);
        out.commands.push_back(cross);
    }

    if (auto toast = platform->toast().Current()) {
        UiText t = Label(toast->text, {}, 15 * k, Vec4(1));
        t.shrinkToFit = false;
        t.wrap = true;
        float tw = std::min(w * 0.86f, 300 * k);
        float th = 44 * k;
        float fade = std::clamp(float(toast->secondsLeft) / 0.3f, 0.0f, 1.0f);
        UiRect pill;
        pill.rect = {(w - tw) * 0.5f, h * 0.12f, (w + tw) * 0.5f, h * 0.12f + th};
        pill.color = Vec4(0.15f, 0.15f, 0.17f, 0.88f * fade);
        pill.cornerRadius = th * 0.5f;
        out.commands.push_back(pill);
        t.box = {pill.rect.x0 + 12 * k, pill.rect.y0, pill.rect.x1 - 12 * k, pill.rect.y1};
        t.color.w = fade;
        out.commands.push_back(t);
    }

    const std::optional<PixelRect> card = AddLiveReload(world, w, h, out);
    if (card) layout.reloadCard = *card;

    // The player's progress is not reaching the disk: say so while it lasts,
    // near the top, where it keeps clear of the HUD and the screen's own
    // buttons and titles.
    if (!world.saveStatus().ok()) {
        const std::string& reason = world.saveStatus().failing().begin()->second;
        const size_t colon = reason.rfind(": ");
        std::string text = "Progress cannot be saved";
        if (colon != std::string::npos) text += " (" + reason.substr(colon + 2) + ")";
        UiText t = Label(text, {}, 13 * k, Vec4(1));
        t.shrinkToFit = true;
        float tw = std::min(w * 0.92f, 330 * k);
        float th = 30 * k;
        UiRect strip;
        strip.rect = ClearStrip(out, card, w, h, {tw, th}, 4 * k);
        layout.saveStrip = strip.rect;
        strip.color = Vec4(0.72f, 0.12f, 0.1f, 0.9f);
        strip.cornerRadius = th * 0.5f;
        out.commands.push_back(strip);
        t.box = {strip.rect.x0 + 10 * k, strip.rect.y0, strip.rect.x1 - 10 * k, strip.rect.y1};
        out.commands.push_back(t);
    }
}

bool OverlayTouch(World& world, const OverlayLayout& layout, Vec2 p) {
    if (!layout.fullScreen) return false;
    auto* platform = world.FindService<Platform>();
    if (!platform || !platform->currentFullScreenAd()) return false;
    const PixelRect& c = layout.closeButton;
    if (p.x >= c.x0 && p.x <= c.x1 && p.y >= c.y0 && p.y <= c.y1)
        platform->CloseFullScreenAd();
    else
        platform->ClickFullScreenAd();
    return true;
}

}  // namespace sr::present
