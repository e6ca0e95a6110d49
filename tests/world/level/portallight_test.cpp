// The level's projected lights: the colour they bake into static vertices
// (hand-computed values in and out of a light's range and cone), the sphere
// and box tests of the projector's cone, and the projector drawn over the
// visible rooms through the recording renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "tests/world/level/level_fixture.h"
#include "world/level/portallight.h"
#include "world/level/room.h"

using namespace leveltest;

namespace {

CPortalSet& set() { return *gPortalSet; }

SVertex vertex(const CVector& p, const CVector& n, float u = 0.0f) {
    SVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    v.u = u;
    v.v = 0.0f;
    return v;
}

// A light at the origin facing +z (orientation zero), reaching 10.
CPortalLight lightAtOrigin(int omni, float focal = 18.0f, int colour = 0x804020) {
    CPortalLight l;
    l.omni = omni;
    l.focalLength = focal;
    l.farDistance = 10.0f;
    l.colour = colour;
    l.computeMatrices();
    return l;
}

struct BakeCase {
    const char* what;
    int omni;
    float focal;
    CVector at, normal;
    float u;
    float red;  // added to the red channel, colour 0x804020 (red 128)
};

}  // namespace

TEST(PortalLightBake, AddsColourByDistanceNormalAndCone) {
    const CVector none(0, 0, 0);
    const BakeCase cases[] = {
        // Omni: (10 - d) / 10 times the normal factor.
        {"half the reach, facing the light", 1, 18, {0, -5, 0}, {0, 1, 0}, 0, 64.0f},
        {"half the reach, normal at 0.6", 1, 18, {0, -5, 0}, {0, 0.6f, 0.8f}, 0, 128 * 0.6f * 0.5f},
        {"half the reach, facing away", 1, 18, {0, -5, 0}, {0, -1, 0}, 0, 0.0f},
        {"facing away but marked unlit-normal", 1, 18, {0, -5, 0}, {0, -1, 0}, -20000, 64.0f},
        {"no normal", 1, 18, {0, -2, 0}, none, 0, 128 * 0.8f},
        {"exactly at the reach", 1, 18, {0, -10, 0}, {0, 1, 0}, 0, 0.0f},
        {"beyond the reach", 1, 18, {0, -10.5f, 0}, {0, 1, 0}, 0, 0.0f},
        {"behind an omni light", 1, 18, {0, 0, -5}, none, 0, 64.0f},
        // Spot: times 1 - |(x, y)| / z inside the cone |x|, |y| <= z.
        {"spot, on its axis", 0, 18, {0, 0, 5}, {0, 0, -1}, 0, 64.0f},
        {"spot, halfway to the edge", 0, 18, {2.5f, 0, 5}, none, 0,
         128 * (10 - std::sqrt(31.25f)) / 10 * 0.5f},
        {"spot, focal 36 narrows the cone", 0, 36, {1.25f, 0, 5}, none, 0,
         128 * (10 - std::sqrt(26.5625f)) / 10 * 0.5f},
        {"spot, on the cone's edge", 0, 18, {5, 0, 5}, none, 0, 0.0f},
        {"spot, outside the cone", 0, 18, {0, 6, 5}, none, 0, 0.0f},
        {"spot, behind it", 0, 18, {0, 0, -5}, none, 0, 0.0f},
        {"spot, level with it", 0, 18, {3, 0, 0}, none, 0, 0.0f},
    };
    for (const BakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CPortalLight l = lightAtOrigin(c.omni, c.focal);
        SVertex v = vertex(c.at, c.normal, c.u);
        float r = 1, g = 2, b = 3;
        l.accumulateLight(&v, &r, &g, &b);
        EXPECT_NEAR(r - 1, c.red, 1e-3f);
        EXPECT_NEAR(g - 2, c.red / 2, 1e-3f);  // green 64
        EXPECT_NEAR(b - 3, c.red / 4, 1e-3f);  // blue 32
    }
}

TEST(PortalLightBake, ASpotFollowsItsHeading) {
    // Heading a quarter turn: the cone that faced +z now faces along x.
    CPortalLight l = lightAtOrigin(0, 18, 0xFFFFFF);
    l.orientation = CVector(0, 1.5707963f, 0);
    l.computeMatrices();
    const CVector axis(l.direction.m[0][2], l.direction.m[1][2], l.direction.m[2][2]);
    EXPECT_NEAR(std::fabs(axis.x), 1.0f, 1e-5f);
    SVertex ahead = vertex(axis * 5, CVector(0, 0, 0)), old = vertex(CVector(0, 0, 5), CVector(0, 0, 0));
    float r = 0, g = 0, b = 0;
    l.accumulateLight(&ahead, &r, &g, &b);
    EXPECT_NEAR(r, 127.5f, 1e-3f);
    r = 0;
    l.accumulateLight(&old, &r, &g, &b);
    EXPECT_EQ(r, 0.0f);
}

class PortalLightLevel : public LevelTest {};

// West (x < 0) with a light 5 above the floor point (-5, -5, 0), East with
// none; ambient 0.25, the sun straight down in (40, 20, 10).
bst::Level litRooms() {
    bst::Level level = twoRooms();
    level.header.ambientLight = 0.25f;
    level.header.sunDirection = {0, -1, 0};
    level.header.sunColour = {40, 20, 10};
    bst::Light lamp;
    lamp.name = "Lamp";
    lamp.position = {-5, 0, 0};
    lamp.farDistance = 10;
    lamp.rooms = {0};
    level.lights = {lamp};
    level.rooms[0].lights = {0};
    return level;
}

TEST_F(PortalLightLevel, VertexColourIsAmbientSunAndTheRoomsLights) {
    loadLevel(litRooms());
    SVertex floor = vertex(CVector(-5, -5, 0), CVector(0, 1, 0));
    float r, g, b;
    set().getLightOnVertex(&floor, &r, &g, &b);
    EXPECT_NEAR(r, 63.75f + 40 + 127.5f, 1e-3f);
    EXPECT_NEAR(g, 63.75f + 20 + 127.5f, 1e-3f);
    EXPECT_NEAR(b, 63.75f + 10 + 127.5f, 1e-3f);

    // The same point seen from East's side gets no light: East lists none.
    SVertex east = vertex(CVector(5, -5, 0), CVector(0, 1, 0));
    set().getLightOnVertex(&east, &r, &g, &b);
    EXPECT_NEAR(r, 103.75f, 1e-3f);
    // A floor facing down takes no sun.
    SVertex ceiling = vertex(CVector(5, 5, 0), CVector(0, -1, 0));
    set().getLightOnVertex(&ceiling, &r, &g, &b);
    EXPECT_NEAR(r, 63.75f, 1e-3f);

    // A light that does not light vertices adds nothing.
    set().lights[0].lightsVertices = 0;
    set().getLightOnVertex(&floor, &r, &g, &b);
    EXPECT_NEAR(r, 103.75f, 1e-3f);
}

TEST_F(PortalLightLevel, VertexColourIsClampedInsideRoomsOnly) {
    bst::Level level = litRooms();
    level.header.ambientLight = 1.0f;
    loadLevel(level);
    SVertex floor = vertex(CVector(-5, -5, 0), CVector(0, 1, 0));
    float r, g, b;
    set().getLightOnVertex(&floor, &r, &g, &b);
    EXPECT_EQ(r, 255.0f);
    EXPECT_EQ(g, 255.0f);
    EXPECT_EQ(b, 255.0f);

    // Without a BSP every point is outside all rooms: ambient and sun as
    // they are.
    level.bsp.clear();
    level.bspRoot = -1;
    loadLevel(level);
    set().getLightOnVertex(&floor, &r, &g, &b);
    EXPECT_NEAR(r, 295.0f, 1e-3f);
    EXPECT_NEAR(g, 275.0f, 1e-3f);
    EXPECT_NEAR(b, 265.0f, 1e-3f);
}

// --- cone tests ------------------------------------------------------------------------

TEST(PortalLightCone, SphereAndBoxTests) {
    struct Case {
        const char* what;
        CVector centre;
        float radius;
        bool sphere, box;  // the sphere, and the box around it
    };
    // A light at the origin facing +z, cone |x|, |y| <= z, near 1, far 10.
    const Case cases[] = {
        {"on the axis", {0, 0, 5}, 1, true, true},
        {"beyond the far distance", {0, 0, 20}, 1, false, true},
        {"reaching back inside the far distance", {0, 0, 10.5f}, 1, true, true},
        {"before the near distance", {0, 0, 0.2f}, 0.5f, false, false},
        {"behind the light", {0, 0, -5}, 1, false, false},
        {"right of the cone", {8, 0, 5}, 1, false, false},
        {"reaching into the cone from the right", {8, 0, 5}, 3.5f, true, true},
        {"left of the cone", {-8, 0, 5}, 1, false, false},
        {"above the cone", {0, 8, 5}, 1, false, false},
        {"below the cone", {0, -8, 5}, 1, false, false},
        {"across the near distance", {0, 0, 1}, 1, true, true},
    };
    CPortalLight l = lightAtOrigin(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVector centre = c.centre;
        EXPECT_EQ(l.isSphereVisible(&centre, c.radius), c.sphere);
        CVector lo = c.centre - CVector(c.radius, c.radius, c.radius);
        CVector hi = c.centre + CVector(c.radius, c.radius, c.radius);
        EXPECT_EQ(l.isBoxVisible(&lo, &hi), c.box);
    }
}

TEST(PortalLightCone, ABoxIsRejectedOnlyWhenAllCornersShareASide) {
    CPortalLight l = lightAtOrigin(0);
    // Corners left of the cone at z = 4 and z = 6 (x = -7 < -6).
    CVector lo(-9, -1, 4), hi(-7, 1, 6);
    EXPECT_FALSE(l.isBoxVisible(&lo, &hi));
    // One corner on the cone's edge (x = -4 at z = 4) is no longer outside.
    lo = CVector(-8, -1, 4);
    hi = CVector(-4, 1, 6);
    EXPECT_TRUE(l.isBoxVisible(&lo, &hi));
    // Corners outside on different sides do not reject the box.
    lo = CVector(-20, -1, 4);
    hi = CVector(20, 1, 6);
    EXPECT_TRUE(l.isBoxVisible(&lo, &hi));
}

TEST(PortalLightCone, RoomsAreTheOnesListed) {
    CPortalLight l;
    l.roomCount = 2;
    l.rooms[0] = 4;
    l.rooms[1] = 7;
    EXPECT_TRUE(l.isRoomVisible(7));
    EXPECT_FALSE(l.isRoomVisible(5));
    EXPECT_FALSE(l.isRoomVisible(0));  // past the count
}

// --- the projector ---------------------------------------------------------------------

namespace {

// West with a spot at (-10, 0, 0) facing +z over five parts: one in its cone,
// one behind it, one in the cone with a blending material, one in the cone
// with an unlit material, one in the cone but hidden.
bst::Level projectorRooms() {
    bst::Level level = twoRooms();
    smb::Material blend, unlit;
    blend.blendMode = 1;
    unlit.flags = 1;
    level.materials = {smb::Material{}, blend, unlit};
    bst::Room& west = level.rooms[0];
    west.renderParts.clear();
    // Relative to West's origin (-10, 0, 0).
    west.renderParts.push_back(bst::boxPart("ahead", {-1, -1, 4}, {1, 1, 6}));
    west.renderParts.push_back(bst::boxPart("behind", {-1, -1, -6}, {1, 1, -4}));
    west.renderParts.push_back(bst::boxPart("glass", {-1, -1, 4}, {1, 1, 6}, 1));
    west.renderParts.push_back(bst::boxPart("glow", {-1, -1, 4}, {1, 1, 6}, 2));
    west.renderParts.push_back(bst::boxPart("hidden", {-1, -1, 4}, {1, 1, 6}));
    bst::Light spot;
    spot.name = "Spot";
    spot.position = {-10, 0, 0};
    spot.omni = 0;
    spot.focalLength = 18;
    spot.farDistance = 30;
    spot.rooms = {0};
    level.lights = {spot};
    west.lights = {0};
    return level;
}

struct Drawn {
    int meshes;
    int w2l;
};

Drawn drawProjector(CPortalLight& light) {
    gPortalSet->visibleRoomCount = 1;
    gPortalSet->visibleRooms[0] = 0;
    const int meshes = CMini3D::meshCount, w2l = fake().w2lCalls;
    light.render();
    return {CMini3D::meshCount - meshes, fake().w2lCalls - w2l};
}

}  // namespace

TEST_F(PortalLightLevel, ProjectorDrawsTheOpaqueLitPartsInItsCone) {
    bindFake();
    loadLevel(projectorRooms());
    set().rooms[0]->enableParts("hidden", 0);
    CMini3D::enableFog();
    const int fogBefore = CMini3D::fogFlag;
    CPortalLight& spot = set().lights[0];

    const Drawn d = drawProjector(spot);
    EXPECT_EQ(d.meshes, 1);  // "ahead" only
    EXPECT_GE(d.w2l, 2);     // at the origin, then for the room
    // The states put back.
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::useLighting, 1);
    EXPECT_EQ(CMini3D::fogFlag, fogBefore);
    EXPECT_EQ(CMini3D::mtb, 0);
    EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);
    const CVector view = CMini3D::getViewVector();  // origin zero again
    EXPECT_EQ(view.x, CMini3D::vx);
    EXPECT_EQ(view.z, CMini3D::vz);
    // The projection's light: white along the axis, the others black.
    EXPECT_FLOAT_EQ(CMini3D::lightRed[0], 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::lightRed[1], 0.0f);
    EXPECT_FLOAT_EQ(CMini3D::ambientRed, 0.0f);

    // With its own materials the blending and unlit parts draw too.
    spot.useMaterials = 1;
    EXPECT_EQ(drawProjector(spot).meshes, 3);
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);

    // A room outside the cone draws nothing: the spot turned to face -z.
    spot.useMaterials = 0;
    spot.orientation = CVector(0, 3.14159265f, 0);
    EXPECT_EQ(drawProjector(spot).meshes, 1);  // "behind" is now ahead
    spot.position = CVector(-10, 0, -100);
    EXPECT_EQ(drawProjector(spot).meshes, 0);
}
