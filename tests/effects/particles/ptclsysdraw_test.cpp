// What a particle system hands the renderer: camera-facing quads turned by
// each particle's angle, the texture strip's frame in u, ribbons from the
// anchor, the destination blend of each mode, and batches of the quad
// builder's size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/particles/ptclsys.h"
#include "tests/effects/particles/effects_fixture.h"

namespace {

using fxtest::drawnLists;
using ParticleDrawing = fxtest::EffectsTest;

// Expected position and texture coordinate of one quad corner. A want array lists its four corners
// in the order of the quad's vertices, so a quad wound the other way fails even if it covers the
// same area.
struct SCorner {
    CVector at;
    float u, v;
};

// Quad n owns vertices 4n to 4n + 3, so quad 1 would be vertices 4 to 7. The size is asserted
// first because the loop indexes without a check; a failed ASSERT leaves only this helper, and the
// calling test runs on.
void expectQuad(const fxtest::SDrawnList& list, int quad, const SCorner (&want)[4]) {
    ASSERT_GE(list.vertices.size(), size_t(quad * 4 + 4));
    for (int k = 0; k < 4; ++k) {
        const SD3DLVertex& v = list.vertices[size_t(quad * 4 + k)];
        EXPECT_NEAR(v.x, want[k].at.x, 1e-5) << "corner " << k;
        EXPECT_NEAR(v.y, want[k].at.y, 1e-5) << "corner " << k;
        EXPECT_NEAR(v.z, want[k].at.z, 1e-5) << "corner " << k;
        EXPECT_FLOAT_EQ(v.u, want[k].u) << "corner " << k;
        EXPECT_FLOAT_EQ(v.v, want[k].v) << "corner " << k;
    }
}

// A system holding one particle of size 0.5 at p, as the renderer meets it.
void oneParticle(CParticleSystem& s, const SPtclSysInfo& info, const CVector& p, float rotation = 0, int frame = 0) {
    // The fields are written after the emission, which would otherwise overwrite the values the
    // test chose. With a pool of one particle just emitted, the particle is the first in the
    // array.
    s.create(&info, 1);
    s.emitOneParticle();
    CParticle& q = *s.particles;
    q.position = p;
    q.size = 0.5f;
    q.rotation = rotation;
    q.frame = frame;
    q.color = 0x80FF8040u;
}

TEST_F(ParticleDrawing, QuadsFaceTheCameraTurnedByEachParticlesAngle) {
    recordDrawing();
    // The eye sits straight in front of the particle's plane, so an unturned quad has its sides
    // along x and y, and a followed roll of 0.7 would tilt the corners away from the expected
    // ones.
    CMini3D::setViewPosition(CVector(0, 0, -10));
    CMini3D::setViewOrientation(CVector(0, 0, 0.7f));  // the view's roll is not followed
    SPtclSysInfo info;
    info.reset();
    CParticleSystem s;
    oneParticle(s, info, CVector(1, 2, 3));
    s.render();
    oneParticle(s, info, CVector(1, 2, 3), 1.5707964f);
    s.render();
    ASSERT_EQ(drawnLists().size(), 2u);
    const fxtest::SDrawnList& plain = drawnLists()[0];
    // The size is half the side: from the centre (1, 2, 3) a size of 0.5 reaches 1.5 and 0.5 in x,
    // 2.5 and 1.5 in y.
    expectQuad(plain, 0, {{CVector(1.5f, 2.5f, 3), 1, 0}, {CVector(0.5f, 2.5f, 3), 0, 0},
                          {CVector(0.5f, 1.5f, 3), 0, 1}, {CVector(1.5f, 1.5f, 3), 1, 1}});
    // Two triangles sharing the diagonal from corner 3 to corner 1.
    EXPECT_EQ(plain.indices, (std::vector<unsigned short>{3, 2, 1, 3, 1, 0}));
    EXPECT_EQ(plain.vertices[0].color, 0x80FF8040u);
    EXPECT_EQ(plain.vertices[0].specular, 0u);
    // A quarter turn: A' = B, B' = -A.
    expectQuad(drawnLists()[1], 0, {{CVector(0.5f, 2.5f, 3), 1, 0}, {CVector(0.5f, 1.5f, 3), 0, 0},
                                    {CVector(1.5f, 1.5f, 3), 0, 1}, {CVector(1.5f, 2.5f, 3), 1, 1}});
    EXPECT_EQ(CMini3D::getViewVector(), CVector(0, 0, -10));  // the world origin again
}

TEST_F(ParticleDrawing, AnAnimatedParticleShowsItsFrameOfTheStrip) {
    recordDrawing();
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    SPtclSysInfo info;
    info.reset();
    info.AnimatedTex = kAnimLoop;
    info.NumFrames = 4;
    CParticleSystem s;
    oneParticle(s, info, CVector(0, 0, 0), 0, 2);
    s.render();
    ASSERT_EQ(drawnLists().size(), 1u);
    // Frame 2 of 4 covers u from 2/4 = 0.5 to 3/4 = 0.75, and corner 0 carries the right edge.
    EXPECT_FLOAT_EQ(drawnLists()[0].vertices[0].u, 0.75f);
    EXPECT_FLOAT_EQ(drawnLists()[0].vertices[1].u, 0.5f);
}

TEST_F(ParticleDrawing, AnAnchoredSystemDrawsARibbonFromWhereItEmits) {
    recordDrawing();
    // The eye is level with the middle of the ribbon, (0, 0, 2.5), so its line to the middle runs
    // along x. Crossed with the ribbon's z axis that gives a side along y, which the size scales
    // to 0.5 each way.
    CMini3D::setViewPosition(CVector(10, 0, 2.5f));
    CMini3D::setViewOrientation(CVector(0, -1.5707964f, 0));
    // Set so that the last check can tell that drawing leaves the caller's cull mode in place.
    CMini3D::setCullMode(1);
    SPtclSysInfo info;
    info.reset();
    info.Anchored = true;
    CParticleSystem s;
    oneParticle(s, info, CVector(0, 0, 5));
    // The ribbon runs from the system's position to the particle, here from z 0 to z 5.
    s.position = CVector(0, 0, 0);
    s.render();
    ASSERT_EQ(drawnLists().size(), 1u);
    // Side = the eye's line to the middle crossed with the ribbon's axis.
    expectQuad(drawnLists()[0], 0, {{CVector(0, 0.5f, 5), 0, 0}, {CVector(0, 0.5f, 0), 1, 0},
                                    {CVector(0, -0.5f, 0), 1, 1}, {CVector(0, -0.5f, 5), 0, 1}});
    EXPECT_EQ(CMini3D::cullMode, 1);
}

TEST_F(ParticleDrawing, EachBlendModeSetsItsDestinationBlend) {
    recordDrawing();
    // Modes 0 to 5 come through as their own number; 6 and -1, one step outside at each end, fall
    // back to 0.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, -1}) {
        SPtclSysInfo info;
        info.reset();
        info.BlendMode = mode;
        CParticleSystem s;
        oneParticle(s, info, CVector(0, 0, 0));
        // A reference other than 0 beforehand shows that the render itself sets it to 0.
        CMini3D::setAlphaRef(100);
        s.render();
        EXPECT_EQ(CMini3D::destBlendFlag, mode >= 0 && mode <= 5 ? mode : 0) << mode;
        EXPECT_EQ(CMini3D::getAlphaRef(), 0);
    }
    // An off system draws nothing.
    CParticleSystem off;
    // The loop above has already recorded lists, so the check is for no growth, not for an empty
    // record.
    const size_t before = drawnLists().size();
    off.render();
    EXPECT_EQ(drawnLists().size(), before);
}

TEST_F(ParticleDrawing, ManyParticlesGoOutInBatchesOfAThousandTriangles) {
    recordDrawing();
    SPtclSysInfo info;
    info.reset();
    CParticleSystem s;
    s.create(&info, 1);
    // No time is stepped between the emissions and the render, so none of the 1200 ages out. They
    // make 1200 * 6 = 7200 indices, sent as 3000 + 3000 + 1200, that is 500 quads to a full batch
    // and 200 in the last.
    for (int i = 0; i < 1200; ++i) s.emitOneParticle();
    s.render();
    ASSERT_EQ(drawnLists().size(), 3u);
    EXPECT_EQ(drawnLists()[0].indices.size(), 3000u);
    EXPECT_EQ(drawnLists()[1].indices.size(), 3000u);
    EXPECT_EQ(drawnLists()[2].indices.size(), 1200u);
}

}  // namespace
