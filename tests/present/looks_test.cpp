// Names in content and the looks they get: meshes, particle sprites, icons.

#include "present/looks.h"

#include <gtest/gtest.h>

#include "present/character.h"
#include "present/gambling_motion.h"
#include "present/mesh_library.h"

namespace sr::present {
namespace {

// Letter case and the separators _ and - make no difference, and several words may share one look.
// An unknown or empty name gives an empty string here, not a default: the fallback to a real mesh
// is left to ProceduralMesh, checked at the end.
TEST(MeshNames, SpellingsAndAliasesFindTheSameLook) {
    struct Case {
        const char* name;
        const char* canonical;
    } cases[] = {
        {"cube", "Cube"},
        {"Cube", "Cube"},
        {"wall_frame", "WallFrame"},
        {"WALL-FRAME", "WallFrame"},
        {"bill", "Bill"},
        {"cash", "Bill"},
        {"track", "Track"},
        {"road", "Track"},
        {"step", "Step"},
        {"stairs", "Step"},
        {"roulette", "Roulette"},
        {"chess_board", "ChessBoard"},
        {"coin_flip", "FlipCoin"},
        {"basketball_hoop", "BasketballHoop"},
        {"dice", "Dice"},
        {"no such thing", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CanonicalMeshName(c.name), c.canonical) << c.name;
    // One mesh per look, however it is spelled, so instances batch together.
    EXPECT_EQ(&ProceduralMesh("wall_frame"), &ProceduralMesh("WallFrame"));
    // Compared by address: an unknown name gets the cube's own mesh object, not a copy of it, so
    // it batches with the cubes too.
    EXPECT_EQ(&ProceduralMesh("unknown thing"), &ProceduralMesh("cube"));
}

TEST(MeshLibrary, EveryMeshIsFrontFacingOutwardAndBounded) {
    for (const std::string& name : ProceduralMeshNames()) {
        const MeshData& m = ProceduralMesh(name);
        ASSERT_FALSE(m.indices.empty()) << name;
        // Whole triangles only, which is what keeps the i + 1 and i + 2 reads below inside the
        // index list.
        ASSERT_EQ(m.indices.size() % 3, 0u) << name;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& c = m.vertices[m.indices[i + 2]];
            // Counter-clockwise on screen from outside, in the world's left-handed axes.
            Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            // The cross product must point against the stored normal. For a = (0,0,0), b =
            // (1,0,0), c = (0,1,0) it is (0,0,1), so the normal has to face -z. The strict
            // comparison also rejects triangles with no area, whose product is zero.
            ASSERT_LT(glm::dot(n, a.normal), 0) << name << " triangle " << i / 3;
            ASSERT_NEAR(glm::length(a.normal), 1, 1e-4) << name;
        }
        // The bounds have to contain every vertex, with touching allowed; a box that is too large
        // would still pass.
        for (const MeshVertex& v : m.vertices) {
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(v.position, m.boundsMin))) << name;
            EXPECT_TRUE(glm::all(glm::lessThanEqual(v.position, m.boundsMax))) << name;
        }
    }
}

// A name may carry more than the key word, as Money_Burst does, and case is ignored. An empty name
// gives the soft sprite.
TEST(ParticleSprites, TextureNamesPickTheirLook) {
    struct Case {
        const char* name;
        ParticleSprite sprite;
    } cases[] = {
        {"dollar", ParticleSprite::Dollar},
        {"Money_Burst", ParticleSprite::Dollar},
        {"heart", ParticleSprite::Heart},
        {"emoji_happy", ParticleSprite::EmojiHappy},
        {"emoji_sad", ParticleSprite::EmojiSad},
        {"emoji_wow", ParticleSprite::EmojiWow},
        {"magic", ParticleSprite::Sparkle},
        {"star", ParticleSprite::Star},
        {"confetti", ParticleSprite::Confetti},
        {"default", ParticleSprite::Soft},
        {"", ParticleSprite::Soft},
    };
    for (const Case& c : cases) EXPECT_EQ(ParticleSpriteFor(c.name), c.sprite) << c.name;
}

// Several names contain a shorter word that has its own icon, so the order of matching matters:
// "start" holds "star" but means Play, "unlock_burst" holds "lock" but means Burst, and
// "sound_off" and "star_empty" must not stop at Sound and Star. An unknown name becomes a rounded
// panel, while an empty one stays plain.
TEST(InterfaceSprites, IconsShapesAndButtons) {
    struct Case {
        const char* name;
        Icon icon;
        bool circle;
        bool rounded;
    } cases[] = {
        {"coin", Icon::Coin, false, false},
        {"UI/Coin_Icon", Icon::Coin, false, false},
        {"sound_on", Icon::Sound, false, false},
        {"sound_off", Icon::SoundOff, false, false},
        {"vibration_off", Icon::VibrateOff, false, false},
        {"star_empty", Icon::StarEmpty, false, false},
        {"star", Icon::Star, false, false},
        {"emoji_sad", Icon::EmojiSad, false, false},
        {"lock", Icon::Lock, false, false},
        {"close", Icon::Close, false, false},
        // Shape words win: a play button is a button to write on.
        {"play_button", Icon::None, false, true},
        {"background", Icon::None, false, true},
        {"progress_bar", Icon::None, false, true},
        {"circle", Icon::None, true, false},
        {"button_round", Icon::None, true, false},
        {"bar_fill", Icon::None, false, true},
        {"zone_x5", Icon::None, false, true},
        {"screen_dim", Icon::None, false, false},
        {"needle", Icon::Needle, false, false},
        {"ring", Icon::Ring, false, false},
        {"unlock_burst", Icon::Burst, false, false},
        {"arrows_left_right", Icon::ArrowsLeftRight, false, false},
        {"arrow", Icon::Arrow, false, false},
        {"start", Icon::Play, false, false},
        {"logo", Icon::Logo, false, false},
        {"white", Icon::None, false, false},
        {"", Icon::None, false, false},
        {"something_else", Icon::None, false, true},
    };
    for (const Case& c : cases) {
        SpriteLook look = SpriteLookFor(c.name);
        EXPECT_EQ(look.icon, c.icon) << c.name;
        EXPECT_EQ(look.circle, c.circle) << c.name;
        // Only whether the corners are rounded is checked, not by how much. Rows marked as circles
        // must leave the fraction at zero or less.
        EXPECT_EQ(look.cornerFraction > 0, c.rounded) << c.name;
    }
}

TEST(Characters, PosesDifferByStateAndReachForTheHandGoal) {
    CharacterLook look;
    ASSERT_TRUE(CharacterLookFor("character", 0, look));
    ASSERT_TRUE(CharacterLookFor("Partner", 0, look));
    EXPECT_FALSE(CharacterLookFor("cube", 0, look));

    // Builds the character's parts for one state and moment. The root matrix is the identity, so
    // part positions can be compared directly with a goal given in the same space.
    auto parts = [&](const char* state, float t, std::optional<Vec3> goal = {}) {
        std::vector<MeshInstance> out;
        Pose p;
        p.state = state;
        p.time = t;
        p.rightHandGoal = goal;
        AddCharacter(glm::mat4(1), look, p, out);
        return out;
    };
    // Matrices are compared exactly, without a tolerance, so equal input has to give bit-for-bit
    // equal poses. The size check comes first because the loop indexes both lists.
    auto same = [](const std::vector<MeshInstance>& a, const std::vector<MeshInstance>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].model != b[i].model) return false;
        return true;
    };
    EXPECT_TRUE(same(parts("Running", 0.3f), parts("Running", 0.3f)));
    EXPECT_FALSE(same(parts("Running", 0.1f), parts("Running", 0.3f)));
    EXPECT_FALSE(same(parts("Idle", 0.3f), parts("Dance", 0.3f)));
    // An unknown state falls back to the Idle pose at the same time.
    EXPECT_TRUE(same(parts("NoSuchState", 0.3f), parts("Idle", 0.3f)));

    // With a goal ahead of the body, the right hand ends up closer to it.
    Vec3 goal(0.4f, 1.1f, 0.6f);
    // Column 3 of a model matrix is the part's position. The nearest of all the parts is taken, as
    // nothing in the list tells which one is the hand.
    auto handDistance = [&](const std::vector<MeshInstance>& ps) {
        float best = 1e9f;
        for (const MeshInstance& m : ps)
            best = std::min(best, glm::length(Vec3(m.model[3]) - goal));
        return best;
    };
    // State and time are the same on both sides, so only the goal can account for the difference.
    EXPECT_LT(handDistance(parts("Running", 0.3f, goal)), handDistance(parts("Running", 0.3f)));
}

TEST(GamblingMotion, OutcomesMoveThePiecesAndEndAtRest) {
    // p is the progress through the state, with 1 as its end. The left flag picks the piece's side
    // and is passed only for the chess kings.
    auto at = [](const char* mesh, const char* state, float p, bool left = false) {
        return OutcomeMotionFor(mesh, {state, p, left});
    };
    // The local matrix is applied first and the shift added after it, so a turn of the piece does
    // not turn its shift.
    auto point = [](const OutcomeMotion& m, Vec3 local) {
        return Vec3(m.local * Vec4(local, 1)) + m.shift;
    };
    const glm::mat4 identity(1.0f);
    for (const char* mesh : {"Roulette", "Dice", "FlipCoin", "Basketball", "ChessPiece"}) {
        EXPECT_EQ(at(mesh, "Idle", 0.5f).local, identity) << mesh;
        EXPECT_EQ(at(mesh, "Idle", 0.5f).shift, Vec3(0)) << mesh;
    }
    // A mesh that is no gambling piece stays still even while an outcome plays.
    EXPECT_EQ(at("Cube", "A1", 0.5f).local, identity);

    // The wheel turns while the state plays, and the two sides stop apart.
    EXPECT_NE(at("Roulette", "A1", 0.5f).local, identity);
    // A point at radius 0.4 that turns about the wheel's axis must end over 0.3 away from its
    // other stop, which takes an angle of roughly 44 degrees between the two.
    Vec3 rim(0.4f, 0, 0);
    EXPECT_GT(
        glm::length(point(at("Roulette", "A1", 1), rim) - point(at("Roulette", "B1", 1), rim)),
        0.3f);

    // The coin rises, then lands on its edge with side A to the front or B.
    EXPECT_GT(point(at("FlipCoin", "A1", 0.5f), Vec3(0, 0.5f, 0)).y, 1.5f);
    // A point slightly in front of the coin's middle, front being -z. Side A leaves it at -0.05,
    // side B brings it round to +0.05, and its height stays 0.5.
    Vec3 front(0, 0.5f, -0.05f);
    EXPECT_NEAR(point(at("FlipCoin", "A1", 1), front).z, -0.05f, 1e-3);
    EXPECT_NEAR(point(at("FlipCoin", "B2", 1), front).z, 0.05f, 1e-3);
    EXPECT_NEAR(point(at("FlipCoin", "B2", 1), front).y, 0.5f, 1e-3);

    // The dice lands where it started, upright.
    Vec3 corner(0.5f, 1, 0.5f);
    // The origin starts at height 0, so its y is the lift itself, read a sixth of the way through.
    EXPECT_GT(point(at("Dice", "A1", 1.0f / 6), Vec3(0)).y, 0.3f) << "hops";
    // The corner lies off the centre on all three axes, so a leftover quarter turn about any of
    // them would carry it a full unit away.
    EXPECT_LT(glm::length(point(at("Dice", "A1", 1), corner) - corner), 1e-3f);

    // The ball reaches the ring and comes back to the ground; a miss lands aside.
    EXPECT_NEAR(at("Basketball", "A1", 0.6f).shift.y, 2.0f, 1e-3);
    EXPECT_NEAR(at("Basketball", "A1", 1).shift.y, 0, 1e-3);
    // The absolute value leaves open to which side a miss goes.
    EXPECT_GT(std::abs(at("Basketball", "B1", 1).shift.x), 0.5f);

    // Chess: the winning king moves, the other ends toppled.
    OutcomeMotion winner = at("ChessPiece", "A1", 1, true),
                  loser = at("ChessPiece", "A1", 1, false);
    // With A1 the left king is the winner, and it moves right, towards the other one.
    EXPECT_GT(winner.shift.x, 0.15f);
    // The right-hand king topples to the right, away from the winner.
    EXPECT_GT(Vec3(loser.local * Vec4(0, 1, 0, 0)).x, 0.99f);
    // A w of 0 turns the up axis without moving it. The x check alone would accept a king about 8
    // degrees short of lying flat; this one narrows that to about half a degree.
    EXPECT_LT(Vec3(loser.local * Vec4(0, 1, 0, 0)).y, 0.01f);
}

}  // namespace
}  // namespace sr::present
