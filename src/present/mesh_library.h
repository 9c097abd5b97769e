#pragma once
// The procedural mesh library: every look the game's objects can name.
//
// - A MeshRenderer names a mesh; this library builds it once from boxes,
//   cylinders, spheres and cones: flat-shaded low-poly faces with baked
//   vertex colours. The material colour multiplies the baked colour, so the
//   plain shapes are white and the game pieces (roulette, dice, bills) carry
//   their own colours.
// - Sizes follow the usual engine primitives: "Cube" is 1 unit, "Sphere" has
//   a 0.5 radius, "Cylinder" and "Capsule" are 2 units tall, "Plane" is 10 x 10
//   facing up, "Quad" is 1 x 1 facing -z.
// - Unknown names fall back to the cube; `Known` tells them apart.
//
// The catalogue (aliases in brackets):
//   Cube, Sphere, Cylinder, Capsule, Cone, Plane, Quad   plain white shapes
//   Track [road]        1 x 1 road slab, top at y = 0, white kerbs
//   Ground [floor]      1 x 1 green ground quad
//   Bill [cash, money]  0.5 x 0.04 x 0.25 green banknote
//   Coin, Gem [diamond] gold coin lying flat, blue cut gem
//   Panel               1 x 1 x 0.05 gate panel (its material colour, often see-through)
//   WallFrame [gate]    posts and beam of a gate 1 wide, 1 tall, base at y = 0
//   Roulette            wheel with red, black and one green pocket, 1 across
//   ChessBoard, ChessPiece [king]   8 x 8 board 1 across; a king 1 tall
//   Dice [die]          1 x 1 x 1 die resting on y = 0
//   FlipCoin [coinflip] gold coin 1 across on its edge, resting on y = 0
//   Basketball [ball], BasketballHoop [hoop] (ring 2.3 up, base at y = 0)
//   Step [stair]        1 x 1 x 1 step, lighter top, coloured by its material
//   FinishLine [finish] chequered strip 1 x 0.4 under a gate 3.2 tall
//   ShoppingBag [bag], Stall [shelf], Counter [table], TryRoom, Door, Tree
//   Scenery beside the track: Sheet (flat 1 x 1, coloured by its instance),
//   Island, Palm, Pine, Rock, CandyTree, Buoy
// People are not meshes of this library: "character" (also "player",
// "runner"), "partner" ("girl") and "customer" are posed bodies (character.h),
// as is every SkinnedMeshRenderer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sr::present {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec3 color;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};
};

// Builds flat-shaded geometry. Faces are wound so that they are front faces
// (counter-clockwise on screen) when seen from the side `outward` points to.
class MeshBuilder {
public:
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Vec3 color);
    void QuadFace(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Vec3 color);
    // Axis-aligned box, then rotated by `rotation` about `center`.
    void Box(Vec3 center, Vec3 size, Vec3 color, const Quat& rotation = Quat(1, 0, 0, 0));
    // A box whose top face has its own colour.
    void TopBox(Vec3 center, Vec3 size, Vec3 side, Vec3 top);
    // Along +y from `base`, with caps.
    void Cylinder(Vec3 base, float radius, float height, int segments, Vec3 color, Vec3 topColor);
    void Cone(Vec3 base, float radius, float height, int segments, Vec3 color);
    void Sphere(Vec3 center, Vec3 radii, int rings, int segments, Vec3 color);
    // Ring in the xz plane.
    void Torus(Vec3 center, float radius, float tube, int segments, int sides, Vec3 color);
    // A flat disc sector in the xz plane facing up (for wheels).
    void Wedge(Vec3 center, float inner, float outer, float a0, float a1, float y, Vec3 color);

    MeshData Finish();

private:
    MeshData data_;
};

// Names match without regard to case, '_', '-', '.' or spaces ("wall_frame"
// is "WallFrame"), and a few aliases name the same look ("cash" is "Bill").
// The catalogue name for `name`, or "" when the library has no such look.
std::string CanonicalMeshName(std::string_view name);
std::string NormalizeMeshName(std::string_view name);
// The mesh for a name; unknown names give the cube. References stay valid.
const MeshData& ProceduralMesh(std::string_view name);
bool Known(std::string_view name);
// Every name the library builds, in a stable order.
const std::vector<std::string>& ProceduralMeshNames();

}  // namespace sr::present
