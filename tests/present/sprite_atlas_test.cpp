// Sprite sheets painted a cell at a time, and the window's first picture
// waiting only for what it shows.

#include "present/sprite_atlas.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "present/font.h"
#include "present/gl.h"
#include "present/image.h"
#include "present/presenter.h"
#include "present/window.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

// A GL context for the length of a test.
struct Context {
    Context() : world(Options(data)), run(world, 64, 64) { run.Frame(); }
    static WorldOptions Options(const test::TempDir& dir) {
        WorldOptions o;
        o.dataDir = dir.path();
        o.seeded = true;
        return o;
    }
    test::TempDir data;
    World world;
    OffscreenRun run;
};

std::vector<uint8_t> Level(const gl::Texture& t, int level) {
    t.Bind(0);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// The texels of one cell at one level.
std::vector<uint8_t> Cell(const std::vector<uint8_t>& level, int cells, int size, int cell) {
    std::vector<uint8_t> out;
    for (int y = 0; y < size; ++y) {
        const size_t at = (size_t(y) * size_t(size * cells) + size_t(cell * size)) * 4;
        out.insert(out.end(), level.begin() + long(at), level.begin() + long(at) + size * 4);
    }
    return out;
}

// Painted when first drawn, each cell and each of its mip levels comes out as
// the whole sheet painted at once has it, whatever its neighbours are yet.
TEST(SpriteAtlas, CellsPaintedWhenFirstDrawnMatchTheWholeSheet) {
    Context gl;
    Font font(DefaultFontPath());
    const int cells = int(Icon::Count);
    SpriteAtlas whole(PaintIconSheet(font));
    SpriteAtlas lazy(96, cells,
                     [&](SpriteSheet& one, int look) { PaintIcon(font, Icon(look), one, 0); });
    for (int c = 0; c < cells; ++c) EXPECT_FALSE(lazy.painted(c)) << c;

    const int coin = int(Icon::Coin), star = int(Icon::Star);
    lazy.texture(coin);
    EXPECT_TRUE(lazy.painted(coin));
    EXPECT_FALSE(lazy.painted(star));
    for (int level = 0, n = 96; level <= 5; ++level, n /= 2) {
        SCOPED_TRACE(level);
        const std::vector<uint8_t> want = Level(whole.texture(), level),
                                   got = Level(lazy.texture(coin), level);
        ASSERT_EQ(got.size(), size_t(n) * size_t(n * cells) * 4);
        EXPECT_EQ(Cell(got, cells, n, coin), Cell(want, cells, n, coin));
        // A cell not drawn yet is clear.
        const std::vector<uint8_t> blank = Cell(got, cells, n, star);
        for (size_t i = 3; i < blank.size(); i += 4) ASSERT_EQ(blank[i], 0);
    }

    int steps = 0;
    while (lazy.PaintAhead(1)) ++steps;
    EXPECT_EQ(steps, cells - 2);  // all but the coin, the last one ending it
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(Level(lazy.texture(), level), Level(whole.texture(), level)) << level;
}

// The start screen is text on panels: its first picture bakes the glyphs of
// its texts and paints only the icons it shows; the rest is made a little a
// frame afterwards, until every glyph and look is ready.
// The browser page's icons (web/icons/) are the game's painting as it is now:
// opaque, the page's colour in the corners, the same pixels as the painter's.
TEST(AppIcon, ThePagesIconsAreTheGamesPainting) {
    const Font font(DefaultFontPath());
    for (int size : {32, 192, 512}) {
        const std::string name = "icon-" + std::to_string(size) + ".png";
        const SpriteSheet painted = PaintAppIcon(font, size);
        ASSERT_EQ(painted.rgba.size(), size_t(size) * size_t(size) * 4);
        EXPECT_EQ(std::vector<uint8_t>(painted.rgba.begin(), painted.rgba.begin() + 4),
                  (std::vector<uint8_t>{0x1b, 0x1f, 0x3b, 255}));
        const Image file = ReadPng(std::filesystem::path(STACKRUN_WEB_ICONS) / name);
        EXPECT_EQ(file.width, size);
        EXPECT_TRUE(file.rgba == painted.rgba)
            << "web/icons/" << name << " is not the painter's icon: build/stackrun tool icon "
            << size << " web/icons/" << name;
    }
}

TEST(Presenter, FirstPictureMakesOnlyWhatItShows) {
    Context gl;
    Presenter presenter;
    UiFrame ui;
    UiText text;
    text.text = "ACCEPT";
    text.box = {0, 0, 64, 64};
    text.size = 20;
    ui.commands.push_back(text);
    UiRect icon;
    icon.rect = {0, 0, 32, 32};
    icon.icon = Icon::Coin;
    ui.commands.push_back(icon);

    presenter.Render(SceneView{}, ui, 64, 64);
    const int setSize = [] {
        Font all(DefaultFontPath());
        while (all.BakeAhead(100)) {
        }
        return all.bakedGlyphs();
    }();
    EXPECT_LT(presenter.font().bakedGlyphs(), 12) << "the text's letters and a few made ahead";
    EXPECT_TRUE(presenter.icons().painted(int(Icon::Coin)));
    EXPECT_FALSE(presenter.icons().painted(int(Icon::Logo)));
    EXPECT_FALSE(presenter.preparedAll());

    int frames = 1;
    for (; !presenter.preparedAll() && frames < 200; ++frames)
        presenter.Render(SceneView{}, UiFrame{}, 64, 64);
    EXPECT_TRUE(presenter.preparedAll());
    EXPECT_GT(frames, 10) << "a little a frame, not all at once";
    EXPECT_EQ(presenter.font().bakedGlyphs(), setSize);
    for (int c = 0; c < int(Icon::Count); ++c) EXPECT_TRUE(presenter.icons().painted(c)) << c;
    for (int c = 0; c < int(ParticleSprite::Count); ++c)
        EXPECT_TRUE(presenter.particles().painted(c)) << c;
}

}  // namespace
}  // namespace sr::present
