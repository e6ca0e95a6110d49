// Lights, fog, opacity, polygon flags and the clipping box test.
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/math/vector.h"
#include "tests/support/mini3d_fixture.h"

using Mini3DState = Mini3DTest;

TEST_F(Mini3DState, OpacityIsClampedAndMirrored) {
    // The float is clamped to 0..1 before the integer copy is made, and the copy is truncated: 0.5
    // x 255 = 127.5 gives 127. The same integer fills the top byte of constantColorARGB, so the
    // three must change together.
    const struct { float in, stored; int g; } cases[] = {
        {1.5f, 1.0f, 255}, {-1.0f, 0.0f, 0}, {0.5f, 0.5f, 127}, {1.0f, 1.0f, 255}};
    for (const auto& c : cases) {
        CMini3D::setOpacity(c.in);
        EXPECT_FLOAT_EQ(CMini3D::opacity, c.stored) << c.in;
        EXPECT_EQ(gOpacity, c.g) << c.in;
        EXPECT_EQ(CMini3D::constantColorARGB >> 24, (unsigned)c.g) << c.in;
    }
}

TEST_F(Mini3DState, FogColourInItsThreeForms) {
    // One call fills three forms of the colour: floats in the class (128 / 255 = 0.50196), whole
    // numbers in the globals of the same names, and a packed 0x00RRGGBB value whose top byte stays
    // 0. The :: prefix is what tells the globals from the class members.
    CMini3D::setFog(255, 128, 0, 100.0f, 1000.0f);
    EXPECT_FLOAT_EQ(CMini3D::fogRed, 1.0f);
    EXPECT_NEAR(CMini3D::fogGreen, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(CMini3D::fogBlue, 0.0f);
    EXPECT_EQ(::fogRed, 255u);
    EXPECT_EQ(::fogGreen, 128u);
    EXPECT_EQ(::fogBlue, 0u);
    EXPECT_EQ(CMini3D::theFogColor32, 0x00FF8000u);
    // The reciprocal of the fog range is stored, here 1 / (1000 - 100).
    EXPECT_FLOAT_EQ(CMini3D::invFogMaxMin, 1.0f / 900.0f);
    EXPECT_EQ(CMini3D::fogFlag, 0);   // setFog does not switch fog on
}

TEST_F(Mini3DState, EnableFogNeedsTheBackEndsFogOnlyWhileItDraws) {
    CMini3D::enableFog();               // software path: always
    EXPECT_EQ(CMini3D::fogFlag, 1);
    // Fog goes off before the mode changes, so a flag of 0 after the next enableFog shows that the
    // call was refused.
    CMini3D::disableFog();
    APImode = 1;                        // back end without a fog entry
    CMini3D::enableFog();
    EXPECT_EQ(CMini3D::fogFlag, 0);
    bindFake();
    CMini3D::enableFog();
    EXPECT_EQ(CMini3D::fogFlag, 1);
}

TEST_F(Mini3DState, LightsAndAmbient) {
    // A zero vector has no direction to normalise and must stay zero instead of turning into NaN.
    CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), 1);
    expectNear3(CMini3D::vptr->lightDir[1], 0.0f, 0.0f, 0.0f);
    // The vector (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8). Index 7 is past the last
    // light and lands in slot 2.
    CMini3D::setLightVector(CVector(0.0f, 3.0f, 4.0f), 7);
    expectNear3(CMini3D::vptr->lightDir[2], 0.0f, 0.6f, 0.8f);
    CMini3D::setAmbientLight(0.3f, 0.6f, 0.9f);
    EXPECT_FLOAT_EQ(CMini3D::getAmbientLight(), 0.6f);
    CMini3D::setLightColor(0.1f, 0.2f, 0.3f, 1);
    float r, b;
    // A null output pointer skips that component, so a caller can ask for red and blue alone.
    CMini3D::getLightColor(&r, nullptr, &b, 1);
    EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_FLOAT_EQ(b, 0.3f);
}

TEST_F(Mini3DState, PolygonFlagsCombineBlendAndFog) {
    bindFake();
    // Zeroed vertices are enough here, since the fake back end is only asked which flags it
    // received.
    SVertex v[3] = {};
    unsigned short idx[3] = {0, 1, 2};
    // The flags are the polygon type with 0x205 added in every case, 0x122 with blending and 0x8
    // with fog. With both on, 0xC0 | 0x205 | 0x12A is 0x3EF.
    const struct { int poly, blend, fog, flags; } cases[] = {
        {0xC0, 0, 0, 0xC0 | 0x205},
        {0xC0, 1, 1, 0xC0 | 0x205 | 0x12A},
        {0x40, 1, 0, 0x40 | 0x205 | 0x122},
        {0x4C0, 0, 1, 0x4C0 | 0x205 | 0x8},
    };
    for (const auto& c : cases) {
        CMini3D::setPolyType(c.poly);
        c.blend ? CMini3D::enableBlend() : CMini3D::disableBlend();
        c.fog ? CMini3D::enableFog() : CMini3D::disableFog();
        CMini3D::polyList(v, 3, idx, 1);
        // This has to be an ASSERT, because calling back() on an empty vector is undefined.
        ASSERT_FALSE(fake().polyListFlags.empty());
        EXPECT_EQ(fake().polyListFlags.back(), c.flags);
    }
    // Four cases, each one triangle of three vertices, give 4 meshes, 12 vertices and 4 polygons.
    EXPECT_EQ(CMini3D::meshCount, 4);
    EXPECT_EQ(CMini3D::vertexCount, 12);
    EXPECT_EQ(CMini3D::polyCount, 4);
}

// A box gets 0 when it is wholly outside one limit, else 1 together with the planes that must be
// clipped. Small overshoots at the sides need no clipping: at z = 10 the view ends at x = -10, and
// a box out to -12 gives flag 0 while one out to -80 gives 2.
TEST_F(Mini3DState, ClippingBoxTest) {
    bindFake();
    // Camera at the origin looking down +z, zoom 1, near 1, fog limit 1000.
    const struct {
        const char* what;
        CVector lo, hi;
        int result, clipFlag;
    } cases[] = {
        {"inside", CVector(-1, -1, 10), CVector(1, 1, 12), 1, 0},
        {"behind the near distance", CVector(-1, -1, -5), CVector(1, 1, 0.5f), 0, -1},
        {"crossing the near distance", CVector(-1, -1, 0.5f), CVector(1, 1, 5), 1, 16},
        {"slightly over the left plane", CVector(-12, -1, 10), CVector(0, 1, 12), 1, 0},
        {"far outside the left plane too", CVector(-80, -1, 10), CVector(0, 1, 12), 1, 2},
        {"far over the right and top", CVector(0, 0, 10), CVector(80, 80, 12), 1, 1 | 4},
        {"wholly right of the view", CVector(30, -1, 10), CVector(40, 1, 12), 0, -1},
        {"beyond the fog limit", CVector(-1, -1, 1200), CVector(1, 1, 1300), 0, -1},
        {"crossing the fog limit", CVector(-1, -1, 900), CVector(1, 1, 1100), 1, 32},
    };
    for (const auto& c : cases) {
        // The record is emptied for each box, so its size of 1 or 0 below belongs to this call
        // alone.
        fake().clipping.clear();
        EXPECT_EQ(CMini3D::setClippingWithFog(c.lo, c.hi), c.result) << c.what;
        if (c.result) {
            // The clip flag is compared only for accepted boxes; the -1 in the rejected rows is a
            // placeholder that is never read.
            EXPECT_EQ(CMini3D::getClipEnable(), c.clipFlag) << c.what;
            ASSERT_EQ(fake().clipping.size(), 1u) << c.what;
            EXPECT_EQ(fake().clipping[0], c.clipFlag) << c.what;
        } else {
            // A rejected box must not touch the back end's clipping state, as nothing will be
            // drawn for it.
            EXPECT_TRUE(fake().clipping.empty()) << c.what;
        }
    }
    CMini3D::enableClipping();
    // The value 31 is 1 + 2 + 4 + 8 + 16, the four sides and the near plane; the fog limit bit 32
    // is not part of it.
    EXPECT_EQ(fake().clipping.back(), 31);
    CMini3D::disableClipping();
    EXPECT_EQ(fake().clipping.back(), 0);
}
