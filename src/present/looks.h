#pragma once
// How names in content become looks: particle textures, interface sprites.
//
// Sprite and texture names are matched by the words they contain, without
// regard to case ("Coin_Icon", "coin" and "ui/coins" are all the coin), so
// content can name images as designers like and still get a fitting look.

#include <string_view>

#include "present/frame.h"

namespace sr::present {

ParticleSprite ParticleSpriteFor(std::string_view textureName);

// The look of an interface image: an icon, or a plain shape.
struct SpriteLook {
    Icon icon = Icon::None;
    bool circle = false;
    float cornerFraction = 0;  // corner radius as a fraction of the short side
};
SpriteLook SpriteLookFor(std::string_view spriteName);

}  // namespace sr::present
