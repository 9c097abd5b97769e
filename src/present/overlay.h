#pragma once
// What the phone's system draws over the game: banner ads, the full-screen
// ad with its countdown and close button, and toast messages. The platform
// stand-ins say what is showing; this draws it and takes the player's taps
// on it, as the real overlays would.

#include "present/frame.h"

namespace sr {
class World;
}

namespace sr::present {

struct OverlayLayout {
    bool fullScreen = false;  // a full-screen ad covers the game: it takes every touch
    PixelRect closeButton;    // of the full-screen ad
    // The strip saying progress cannot be saved (empty while it is saved).
    PixelRect saveStrip;
    // The banner ad, while one shows (the last one drawn).
    PixelRect banner;
    // The card naming a content mistake of a live reload (empty while none).
    PixelRect reloadCard;
};

// Appends the overlays to `out` (drawn last) and says where they are.
void BuildOverlay(World& world, int width, int height, UiFrame& out, OverlayLayout& layout);

// A touch going down at `pixels` (bottom-left origin): true when an overlay
// took it (the close button ends the ad early; elsewhere the ad counts a
// click); the game does not see such a touch.
bool OverlayTouch(World& world, const OverlayLayout& layout, Vec2 pixels);

}  // namespace sr::present
