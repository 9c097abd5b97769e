// Text layout with the game's font, and the sound clip reader.

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>

#include "present/audio_output.h"
#include "present/font.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

TEST(Utf8, DecodesAndRepairsSequences) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"x2", {'x', '2'}},
        {"\xC3\xB7"
         "5",
         {0xF7, '5'}},                            // the divide sign
        {"\xE2\x98\x85", {0x2605}},               // a star
        {"\xF0\x9F\x98\x80", {0x1F600}},          // four bytes
        {"\xC3", {0xFFFD}},                       // cut short
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},  // bad continuation
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { font_ = new Font(DefaultFontPath()); }
    static void TearDownTestSuite() { delete font_; }
    static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST_F(FontTest, LayoutScalesWrapsAndBreaks) {
    const Font& f = *font_;
    float w32 = f.Measure("$1.2K", 32), w64 = f.Measure("$1.2K", 64);
    EXPECT_GT(w32, 0);
    EXPECT_NEAR(w64, 2 * w32, 1.0);

    TextLayout one = f.Layout("TAP TO PLAY", 40);
    EXPECT_EQ(one.lineWidths.size(), 1u);

    TextLayout wrapped = f.Layout("TAP TO PLAY", 40, one.width * 0.6f);
    EXPECT_GE(wrapped.lineWidths.size(), 2u);
    for (float w : wrapped.lineWidths) EXPECT_LE(w, one.width * 0.6f + 0.5f);

    TextLayout lines = f.Layout("LV\nLV", 40);
    ASSERT_EQ(lines.lineWidths.size(), 2u);
    EXPECT_NEAR(lines.height, 2 * f.lineHeight(40), 0.01);
    // Second-line glyphs sit one line lower.
    float top = 0, bottom = 0;
    for (auto& q : lines.quads) (q.line == 0 ? top : bottom) = q.y0;
    EXPECT_NEAR(top - bottom, f.lineHeight(40), 0.5);

    // A character the font lacks draws as '?', never nothing.
    EXPECT_EQ(f.Layout("\xF0\x9F\x98\x80", 40).quads.size(), 1u);
    EXPECT_TRUE(f.Layout("   ", 40).quads.empty());
}

// Glyphs are baked when a text first needs them, or ahead of that; either way
// every glyph gets its own place in the atlas (a gap around it, so filtering
// never reads a neighbour), is handed to the GPU once, and lays out the same.
TEST(Font, GlyphsBakeOnFirstUseEachInItsOwnPlace) {
    Font lazy(DefaultFontPath());
    EXPECT_EQ(lazy.bakedGlyphs(), 0);
    TextLayout shown = lazy.Layout("STACK RUN", 40);
    EXPECT_EQ(lazy.bakedGlyphs(), 9);  // S T A C K, the space, R U N
    std::vector<Font::AtlasPatch> patches = lazy.TakeAtlasPatches();
    EXPECT_EQ(patches.size(), 8u);  // the space has no ink
    EXPECT_TRUE(lazy.TakeAtlasPatches().empty()) << "a glyph is handed over once";
    lazy.Layout("RUN", 40);
    EXPECT_TRUE(lazy.TakeAtlasPatches().empty()) << "baked glyphs are reused";

    while (lazy.BakeAhead(5)) {
    }
    EXPECT_FALSE(lazy.BakeAhead(5));
    for (Font::AtlasPatch& p : lazy.TakeAtlasPatches()) patches.push_back(std::move(p));
    EXPECT_GT(patches.size(), 100u);
    for (size_t i = 0; i < patches.size(); ++i) {
        const Font::AtlasPatch& a = patches[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(a.pixels.size(), size_t(a.width) * size_t(a.height));
        EXPECT_TRUE(a.x >= 1 && a.y >= 1 && a.x + a.width + 1 <= lazy.atlasWidth() &&
                    a.y + a.height + 1 <= lazy.atlasHeight());
        for (size_t j = 0; j < i; ++j) {
            const Font::AtlasPatch& b = patches[j];
            const bool apart = a.x >= b.x + b.width + 1 || b.x >= a.x + a.width + 1 ||
                               a.y >= b.y + b.height + 1 || b.y >= a.y + a.height + 1;
            EXPECT_TRUE(apart) << "glyph " << i << " touches glyph " << j;
        }
    }

    // Baked ahead in the set's order, the same text lays out the same.
    Font ahead(DefaultFontPath());
    while (ahead.BakeAhead(50)) {
    }
    TextLayout same = ahead.Layout("STACK RUN", 40);
    ASSERT_EQ(same.quads.size(), shown.quads.size());
    EXPECT_FLOAT_EQ(same.width, shown.width);
    for (size_t i = 0; i < shown.quads.size(); ++i) {
        const GlyphQuad &a = shown.quads[i], &b = same.quads[i];
        EXPECT_FLOAT_EQ(a.x0, b.x0);
        EXPECT_FLOAT_EQ(a.y1, b.y1);
        EXPECT_NEAR(a.u1 - a.u0, b.u1 - b.u0, 1e-6);
        EXPECT_NEAR(a.v1 - a.v0, b.v1 - b.v0, 1e-6);
    }
}

// The font's distance fields against stb_truetype's own, which tests every
// piece of the outline at every pixel: the same box and, pixel for pixel,
// the same distance to within a 16th of a pixel.
TEST(Font, DistanceFieldsMatchTheOutline) {
    std::ifstream in(DefaultFontPath(), std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), {});
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), 0));
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, Font::kBakeSize);
    Font font(DefaultFontPath());
    // Straight and curved outlines, holes, thin strokes, symbols.
    for (const char* text : {"A", "g", "S", "@", "%", "8", "&", "i", "\xC3\x97", "\xE2\x98\x85"}) {
        SCOPED_TRACE(text);
        font.Layout(text, 40);
        std::vector<Font::AtlasPatch> patches = font.TakeAtlasPatches();
        ASSERT_EQ(patches.size(), 1u);
        size_t i = 0;
        const uint32_t cp = NextCodepoint(text, i);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* want =
            stbtt_GetCodepointSDF(&info, scale, int(cp), Font::kPadding, 128,
                                  128.0f / float(Font::kPadding), &w, &h, &xoff, &yoff);
        ASSERT_NE(want, nullptr);
        ASSERT_EQ(patches[0].width, w);
        ASSERT_EQ(patches[0].height, h);
        int worst = 0;
        for (size_t k = 0; k < size_t(w) * size_t(h); ++k)
            worst = std::max(worst, std::abs(int(patches[0].pixels[k]) - int(want[k])));
        stbtt_FreeSDF(want, nullptr);
        EXPECT_LE(worst, 1) << "16 a pixel: within a 16th of a pixel everywhere";
    }
}

TEST(Font, MissingFileIsNamed) {
    try {
        Font f("/no/such/font.ttf");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/no/such/font.ttf"), std::string::npos);
    }
}

std::vector<uint8_t> Wav(int format, int channels, int rate, int bits,
                         const std::vector<uint8_t>& data, bool withFormat = true) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    u32(0);
    tag("WAVE");
    if (withFormat) {
        tag("fmt ");
        u32(16);
        u16(uint16_t(format));
        u16(uint16_t(channels));
        u32(uint32_t(rate));
        u32(uint32_t(rate * channels * bits / 8));
        u16(uint16_t(channels * bits / 8));
        u16(uint16_t(bits));
    }
    tag("data");
    u32(uint32_t(data.size()));
    for (uint8_t x : data) b.push_back(x);
    return b;
}

TEST(WavClips, ReadsPcmAndNamesWhatIsWrong) {
    WavClip c16 = ParseWav(Wav(1, 1, 22050, 16, {0x00, 0x80, 0xFF, 0x7F}), "t");
    EXPECT_EQ(c16.sampleRate, 22050);
    EXPECT_EQ(c16.samples, (std::vector<int16_t>{-32768, 32767}));
    WavClip c8 = ParseWav(Wav(1, 2, 11025, 8, {0, 128, 255, 128}), "t");
    EXPECT_EQ(c8.channels, 2);
    EXPECT_EQ(c8.samples, (std::vector<int16_t>{-32768, 0, 32512, 0}));

    struct Bad {
        std::vector<uint8_t> bytes;
        const char* says;
    } bad[] = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE"},
        {Wav(3, 1, 22050, 32, {0, 0, 0, 0}), "only uncompressed PCM"},
        {Wav(1, 1, 22050, 24, {0, 0, 0}), "24-bit"},
        {Wav(1, 6, 22050, 16, {0, 0}), "6 channels"},
        {Wav(1, 1, 22050, 16, {0, 0}, false), "data chunk before the format"},
    };
    for (auto& b : bad) {
        try {
            ParseWav(b.bytes, "clips/x.wav");
            ADD_FAILURE() << "accepted: " << b.says;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("clips/x.wav"), std::string::npos) << e.what();
        }
    }
    // A chunk claiming more bytes than the file has.
    auto cut = Wav(1, 1, 22050, 16, {0, 0, 0, 0});
    cut.resize(cut.size() - 2);
    EXPECT_THROW(ParseWav(cut, "t"), std::runtime_error);
}

TEST(WavClips, TheGamesClipsAreSmallMonoAndShort) {
    auto dir = BuiltInContentDir() / "sounds";
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".wav") continue;
        WavClip c = ReadWav(entry.path());
        EXPECT_EQ(c.channels, 1) << entry.path();
        EXPECT_EQ(c.sampleRate, 22050) << entry.path();
        EXPECT_GT(c.seconds(), 0.02f) << entry.path();
        EXPECT_LE(c.seconds(), 8.0f) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 13);
}

TEST(AudioOutput, WithoutADeviceEverythingIsQuiet) {
    AudioOutput out;  // the tests run with OpenAL's null output or none at all
    out.PlayOneShot("/no/such/clip.wav", 1);
    out.PlayMusic("/no/such/music.wav", 0.5f);
    out.SetMusicVolume(0);
    out.StopMusic();
    out.Update();
    EXPECT_EQ(out.playingVoices(), 0);
}

TEST(AudioOutput, PlaysTheGamesClipsAndSkipsBrokenOnes) {
    AudioOutput out;  // the test run selects OpenAL's silent null output
    if (!out.available()) GTEST_SKIP() << "no sound output at all: " << out.problem();
    auto sounds = BuiltInContentDir() / "sounds";
    out.PlayOneShot(sounds / "click.wav", 0.8f);
    EXPECT_EQ(out.playingVoices(), 1);
    test::TempDir dir;
    auto broken = dir.path() / "broken.wav";
    std::ofstream(broken) << "RIFF????WAVEjunk";
    out.PlayOneShot(broken, 1);
    out.PlayOneShot(broken, 1);  // remembered as unplayable, still no crash
    EXPECT_EQ(out.playingVoices(), 1);
    for (int i = 0; i < 40; ++i) out.PlayOneShot(sounds / "click.wav", 0.5f);
    EXPECT_LE(out.playingVoices(), 24) << "one-shots beyond the voice pool replace the oldest";
}

}  // namespace
}  // namespace sr::present
