// The decal: its corners and box in world orientation, what one draw hands
// the renderer for each of its looks (front only, both faces, additive and
// unlit), a view that misses it drawing nothing and changing nothing, the
// lilly pad riding the water, and the archive's versions and opacity clamp.
#include "objects/decal/decal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/written_block.h"
#include "tests/support/mini3d_fixture.h"
#include "world/level/portalset.h"
#include "world/water/water.h"

namespace {

// One polygon list as the back end got it, with the state it was drawn in.
struct SDrawn {
    int triangles;
    int destBlend;
    int lighting;
    int alphaRef;
    std::vector<unsigned short> indices;
};
std::vector<SDrawn>& drawn() {
    static std::vector<SDrawn> lists;
    return lists;
}
int recordList(const SVertex*, int, const unsigned short* indices, int triangles, int) {
    drawn().push_back({triangles, CMini3D::destBlendFlag, CMini3D::useLighting, CMini3D::alphaRef,
                       std::vector<unsigned short>(indices, indices + 3 * triangles)});
    return 1;
}

class DecalTest : public Mini3DTest {
protected:
    int textureSlots = slotCountTotal;
    void SetUp() override {
        Mini3DTest::SetUp();
        // No texture cache: a decal's texture is named, never loaded.
        killTexture();
        bindFake();
        pAPIDLLpolyList = recordList;
        drawn().clear();
        // A view 10 back from the origin looking along +z.
        CMini3D::fogMax = 1000.0f;
        CMini3D::setViewPosition(CVector(0, 2, -10));
        CMini3D::setViewOrientation(CVector(0, 0, 0));
    }
    void TearDown() override {
        if (textureSlots) initTexture(textureSlots);
        Mini3DTest::TearDown();
    }
    // A decal of a texture set up at a position, turned by heading.
    static void setUpDecal(CDecal& d, const CVector& at, float heading = 0.0f, const char* texture = "sign.tif") {
        snprintf(d.decalTexture.name, sizeof d.decalTexture.name, "%s", texture);
        objtest::place(d, at, heading);
        CStrList files;
        char error[256] = "";
        d.createStatus = kCreateStatusSetUp;
        ASSERT_TRUE(d.setup(error, files)) << error;
    }
};

TEST_F(DecalTest, TheCornersStandOnThePositionFacingMinusZTurnedIntoTheWorld) {
    struct Case {
        float heading;
        float x[4], z[4];  // the corners' world offsets
        float nx, nz;      // the face's normal
    } cases[] = {
        {0.0f, {2, -2, -2, 2}, {0, 0, 0, 0}, 0, -1},
        // A quarter turn about y takes the body's x to the world's -z.
        {float(M_PI / 2), {0, 0, 0, 0}, {-2, 2, 2, -2}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        CDecal d;
        setUpDecal(d, CVector(1, 2, 3), c.heading);
        const float y[4] = {4, 4, 0, 0}, u[4] = {1, 0, 0, 1}, v[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(d.vertices[i].x, c.x[i], 1e-4f);
            EXPECT_NEAR(d.vertices[i].y, y[i], 1e-4f);
            EXPECT_NEAR(d.vertices[i].z, c.z[i], 1e-4f);
            EXPECT_NEAR(d.vertices[i].nx, c.nx, 1e-4f);
            EXPECT_NEAR(d.vertices[i].nz, c.nz, 1e-4f);
            EXPECT_EQ(d.vertices[i].u, u[i]);
            EXPECT_EQ(d.vertices[i].v, v[i]);
        }
        // The box, in the decal's own frame, whatever the turn.
        expectNear3(&d.boundingBox.min.x, -2, 0, 0);
        expectNear3(&d.boundingBox.max.x, 2, 4, 0);
        EXPECT_EQ(d.renderTransparentFlag, 1);
        EXPECT_EQ(d.neverProcess, 1);
    }
    // A second set-up keeps its corner block.
    CDecal d;
    setUpDecal(d, CVector(0, 0, 0));
    const SVertex* block = d.vertices;
    setUpDecal(d, CVector(0, 0, 0));
    EXPECT_EQ(d.vertices, block);
}

TEST_F(DecalTest, ADrawHandsOverTheFrontFaceBothFacesOrOneAdditiveUnlitFace) {
    struct Case {
        const char* what;
        int doubleSided, selfIlluminated;
        int triangles, destBlend, lighting;
    } cases[] = {
        {"front only", 0, 0, 2, 0, 1},
        {"both faces", 1, 0, 4, 0, 1},
        {"self-illuminated", 0, 1, 2, 1, 0},
        {"self-illuminated, both faces asked", 1, 1, 2, 1, 0},
    };
    const std::vector<unsigned short> both(CDecal::kIndices, CDecal::kIndices + 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawn().clear();
        CDecal d;
        d.doubleSided = c.doubleSided;
        setUpDecal(d, CVector(0, 0, 0));
        d.selfIlluminated = c.selfIlluminated;
        CMini3D::setLightEnable(1);
        CMini3D::setAlphaRef(100);
        EXPECT_TRUE(d.renderTransparent());
        ASSERT_EQ(drawn().size(), 1u);
        EXPECT_EQ(drawn()[0].triangles, c.triangles);
        EXPECT_EQ(drawn()[0].destBlend, c.destBlend);
        EXPECT_EQ(drawn()[0].lighting, c.lighting);
        EXPECT_EQ(drawn()[0].alphaRef, 32);
        EXPECT_EQ(drawn()[0].indices, std::vector<unsigned short>(both.begin(), both.begin() + 3 * c.triangles));
        // Put back: the alpha test, blending off, lights on, the usual blend.
        EXPECT_EQ(CMini3D::alphaRef, 100);
        EXPECT_EQ(CMini3D::blendFlag, 0);
        EXPECT_EQ(CMini3D::useLighting, 1);
        EXPECT_EQ(CMini3D::destBlendFlag, 0);
    }
}

TEST_F(DecalTest, ADecalOutOfSightOrWhileShadowsRenderDrawsAndChangesNothing) {
    struct Case {
        const char* what;
        CVector at;
        int shadows;
    } cases[] = {
        {"behind the view", CVector(0, 0, -30), 0},
        {"beyond the fog", CVector(0, 0, 2000), 0},
        {"far to the side", CVector(400, 0, 0), 0},
        {"shadows rendering", CVector(0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawn().clear();
        CDecal d;
        setUpDecal(d, c.at);
        CMini3D::setAlphaRef(100);
        CMini3D::setDestBlend(1);
        const int shadowWas = CMini3D::shadowFlag;
        CMini3D::shadowFlag = c.shadows;
        const bool shown = d.renderTransparent();
        CMini3D::shadowFlag = shadowWas;
        EXPECT_FALSE(shown);
        EXPECT_TRUE(drawn().empty());
        EXPECT_EQ(CMini3D::alphaRef, 100);
        EXPECT_EQ(CMini3D::destBlendFlag, 1);
        EXPECT_EQ(CMini3D::blendFlag, 0);
    }
}

TEST_F(DecalTest, ALillyPadRidesTheLevelsWaterAndAnyOtherDecalOrALevelWithoutWaterKeepsItsHeight) {
    struct SWaterState {
        float height = gWater->height;
        int enabled = gPortalSet->waterEnabled;
        ~SWaterState() {
            gWater->height = height;
            gPortalSet->waterEnabled = enabled;
        }
    } saved;
    gWater->height = 1.5f;  // no grid: the calm height
    struct Case {
        const char* texture;
        int levelWater;
        bool floats, rides;
    } cases[] = {{"lilly1.tif", 1, true, true}, {"BIGLiLLY.TIF", 1, true, true}, {"sign.tif", 1, false, false},
                 {"lily.tif", 1, false, false},
                 // The level has no water: the surface left from any other
                 // level is not the pad's.
                 {"lilly1.tif", 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.texture) + (c.levelWater ? " over the level's water" : " in a level without water"));
        gPortalSet->waterEnabled = c.levelWater;
        CDecal d;
        setUpDecal(d, CVector(0, -3, 0), 0.0f, c.texture);
        EXPECT_EQ(d.floatsOnWater != 0, c.floats);
        EXPECT_TRUE(d.renderTransparent());
        EXPECT_NEAR(d.location.pos().y, c.rides ? 1.5f + CDecal::kWaterLift : -3.0f, 1e-5f);
    }
}

TEST_F(DecalTest, EveryArchiveVersionReadsItsOwnKeysAndOpacityStaysAtMostOne) {
    const std::string blockText = objtest::writtenActorBlock(
        "mission m\nset demo\nactor CDecal \"sign\"\n  location 1 2 3\n  property DecalSize 6,2,0.1\n"
        "  property DecalTexture \"sign.tif\"\n  property opacity 1.7\n  property transparentFlag 1\n"
        "  property doubleSided 1\n");
    ASSERT_FALSE(blockText.empty());
    CDecal fromTool;
    CInStreamMemory toolIn(blockText.data(), int(blockText.size()));
    fromTool.load(toolIn);
    EXPECT_EQ(fromTool.decalSize.x, 6.0f);
    EXPECT_STREQ(fromTool.decalTexture.name, "sign.tif");
    EXPECT_EQ(fromTool.opacity, 1.0f);
    EXPECT_EQ(fromTool.transparentFlag, 1);
    EXPECT_EQ(fromTool.doubleSided, 1);

    CDecal source;
    source.opacity = 0.5f;
    source.transparentFlag = 1;
    source.doubleSided = 1;
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        CDecal read;
        objtest::roundTripAtVersion(source, read, version);
        EXPECT_EQ(read.opacity, 0.5f);
        EXPECT_EQ(read.transparentFlag, version >= 2 ? 1 : 0);
        EXPECT_EQ(read.doubleSided, version >= 3 ? 1 : 0);
        EXPECT_TRUE(read.shouldWeGoTransparent() == (version >= 2));
    }
}

}  // namespace
