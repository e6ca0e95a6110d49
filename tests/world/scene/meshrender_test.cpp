// The scene's mesh renderer, seen through a recorder bound in the world
// record's drawing seams that notes the renderer's state at every draw:
// materials selected once a run, unlit materials drawn unlit, the
// second-texture blend, the specular pass with the first material's map,
// bare geometry in a shadow map, the skinned-mesh passes in and outside a
// scene, the spots over a vertex list, aura vision's glow passes, and the
// shadow-map debug quads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/mesh.h"
#include "render/model/model.h"
#include "render/texture/texture.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/world/world_imports.h"
#include "world/scene/meshrender.h"
#include "world/scene/scenelights.h"
#include "world/scene/vorakset.h"

namespace {

// Checks which drawing calls gSet makes for meshes, skinned packets and vertex lists, and in what
// renderer state. The fixture binds fakes that append one Draw per call, copying CMini3D's statics
// at that moment, so a test can see state that is put back before the renderer returns. The fakes
// capture nothing and reach the running test through the pointers below, which SetUp aims at the
// fixture's members. Tests then compare the order of calls through whats() and the state of a
// single call through find().
struct Draw {
    std::string what;  // "select N", "mesh N", "packets C", "vertices"
    int mtb, lighting, blend, dest, fog, poly, depth;
    float opacity;
};

// Points at the running test's list between SetUp and TearDown and is null otherwise, so note()
// may run only in that span.
std::vector<Draw>* recordedDraws = nullptr;
// The fakes name a mesh or material by its distance from these array starts: &meshes[2] less
// meshes gives "mesh 2". A drawn element must therefore lie in the array pointed at, and a test
// with its own array has to re-aim the pointer first.
CMesh* meshArray = nullptr;
CMaterial* materialArray = nullptr;
int genericSpecularCount = 0;
// The vision-mode fake reads this at each call, so a test can change the mode after the import
// record is installed.
int fakeVision = 0;

// The values go in by position, so their order must follow Draw's fields: polyFlag lands in poly
// and iptr in depth. A field added to Draw needs its value at the same place here.
void note(const std::string& what) {
    recordedDraws->push_back({what, CMini3D::mtb, CMini3D::useLighting, CMini3D::blendFlag, CMini3D::destBlendFlag,
                       CMini3D::fogFlag, CMini3D::polyFlag, CMini3D::iptr, CMini3D::opacity});
}

class MeshRenderTest : public Mini3DTest {
protected:
    std::vector<Draw> draws;
    CMesh meshes[4];
    CMaterial materials[3];
    ScopedWorldImports imports;
    STextureEntry* savedSlots = nullptr;
    int savedSlotTotal = 0, savedSlotUsed = 0;
    int savedSpec = 0, savedInScene = 0;

    void SetUp() override {
        Mini3DTest::SetUp();
        recordedDraws = &draws;
        meshArray = meshes;
        materialArray = materials;
        genericSpecularCount = 0;
        fakeVision = 0;
        // These globals are shared with other tests in the process, so the values found here are
        // kept and TearDown puts them back.
        savedSlots = slotList;  // texture selection does nothing here
        savedSlotTotal = slotCountTotal;
        savedSlotUsed = slotCountUsed;
        slotList = nullptr;
        slotCountTotal = 0;
        savedSpec = gSpecMapFlag;
        savedInScene = inScene;
        gSpecMapFlag = 0;
        inScene = 1;
        SWorldImports fakes = sceneCallsAtDefaults();
        fakes.selectMaterial = [](CMaterial* m) { note("select " + std::to_string(m - materialArray)); };
        fakes.drawMesh = [](CMesh* m) { note("mesh " + std::to_string(m - meshArray)); };
        fakes.drawRenderPackets = [](CRenderPacket**, int count) { note("packets " + std::to_string(count)); };
        fakes.drawVertices = [](const SVertex*, int, unsigned short*, int) { note("vertices"); };
        fakes.selectGenericSpecularTexture = [](int) { ++genericSpecularCount; };
        fakes.renderViewVisionMode = [] { return fakeVision; };
        setWorldImports(fakes);
        // Lighting on, fog on and multi-texture blend 0 are the baseline; the tests check that the
        // renderer comes back to these values after its passes.
        CMini3D::setLightEnable(1);
        CMini3D::enableFog();
        CMini3D::setMultiTextureBlend(0);
        gSet->shadowRenderMode = 0;
        dynamicLightCount = 0;
        glowCount = 0;
    }
    void TearDown() override {
        slotList = savedSlots;
        slotCountTotal = savedSlotTotal;
        slotCountUsed = savedSlotUsed;
        gSpecMapFlag = savedSpec;
        inScene = savedInScene;
        gSet->shadowRenderMode = 0;
        // A test may have listed a light that lived on its stack. With the count at zero that
        // stale pointer is no longer part of the list.
        dynamicLightCount = 0;
        glowCount = 0;
        recordedDraws = nullptr;
        Mini3DTest::TearDown();
    }
    std::vector<std::string> whats() const {
        std::vector<std::string> w;
        for (const Draw& d : draws) w.push_back(d.what);
        return w;
    }
    // The countdown runs on matching names alone, since && skips it for other draws: nth 1 gives
    // the second "mesh 0". Without a match the test is marked failed and a static record of -1s is
    // returned, so the caller's checks can go on. The reference otherwise points into draws and is
    // lost at the next clear or draw.
    const Draw& find(const std::string& what, int nth = 0) const {
        for (const Draw& d : draws)
            if (d.what == what && nth-- == 0) return d;
        static Draw none{"none", -1, -1, -1, -1, -1, -1, -1, -1};
        ADD_FAILURE() << "no draw " << what;
        return none;
    }
};

using MeshRenderDeathTest = MeshRenderTest;

TEST_F(MeshRenderTest, AMeshListSelectsEachRunOfAMaterialOnceAndDrawsUnlitAndTwoTexturedMaterialsTheirWay) {
    materials[1].flags = CMaterial::kUnlit;
    materials[2].flags = CMaterial::kMultiTexture;
    CMesh* list[4] = {&meshes[0], &meshes[1], &meshes[2], &meshes[3]};
    // The materials run 0, 0, 1, 2, so four meshes make three runs and three selects; mesh 1
    // follows mesh 0 without one.
    CMaterial* mats[4] = {&materials[0], &materials[0], &materials[1], &materials[2]};
    CXForm turn;
    turn.setupLocalToParent(CVector(1, 2, 3), CVector(0, 1, 0));
    const CXForm* xforms[4] = {&turn, &turn, &turn, &turn};
    // A blend other than the baseline 0 tells a renderer that restores the caller's value from one
    // that merely clears it.
    CMini3D::setMultiTextureBlend(7);
    // Taken before the call, so the checks hold whatever depth the stack starts at: one deeper
    // during a draw, level again afterwards.
    const int depth = CMini3D::iptr;
    gSet->renderMesh(list, mats, 4, xforms);
    EXPECT_EQ(whats(), (std::vector<std::string>{"select 0", "mesh 0", "mesh 1", "select 1", "mesh 2", "select 2",
                                                 "mesh 3"}));
    EXPECT_EQ(find("mesh 0").lighting, 1);
    EXPECT_EQ(find("mesh 2").lighting, 0) << "an unlit material draws without lighting";
    EXPECT_EQ(find("mesh 3").lighting, 1) << "and the next lit one with it again";
    EXPECT_EQ(find("mesh 0").mtb, 7);
    EXPECT_EQ(find("mesh 3").mtb, 24) << "a two-texture material draws with the second-texture blend";
    EXPECT_EQ(find("mesh 0").depth, depth + 1) << "each mesh under its transform";
    EXPECT_EQ(CMini3D::iptr, depth);
    EXPECT_EQ(CMini3D::mtb, 7);
    EXPECT_EQ(CMini3D::useLighting, 1);

    // Without transforms nothing is instanced; one mesh alone.
    draws.clear();
    gSet->renderMesh(&meshes[1], &materials[1]);
    EXPECT_EQ(whats(), (std::vector<std::string>{"select 1", "mesh 1"}));
    EXPECT_EQ(find("mesh 1").depth, depth);
    EXPECT_EQ(CMini3D::useLighting, 1);
}

TEST_F(MeshRenderTest, TheSpecularPassDrawsEveryMeshAgainWithTheFirstMaterialsMap) {
    gSpecMapFlag = 1;
    strcpy(materials[1].specularTexture.name, "shine.tif");
    CMesh* list[2] = {&meshes[0], &meshes[1]};
    CMaterial* mats[2] = {&materials[0], &materials[1]};
    gSet->renderMesh(list, mats, 2, nullptr);
    // Both meshes are first drawn with their own materials, then once more without any select.
    EXPECT_EQ(whats(),
              (std::vector<std::string>{"select 0", "mesh 0", "select 1", "mesh 1", "mesh 0", "mesh 1"}));
    EXPECT_EQ(genericSpecularCount, 1) << "the first material has no map: the generic one, for all meshes";
    // Index 1 picks the second draw of mesh 0, which belongs to the specular pass. The CMini3D
    // checks further down look at the state after the call instead.
    const Draw& again = find("mesh 0", 1);
    EXPECT_EQ(again.mtb, 11);
    EXPECT_EQ(again.blend, 1);
    EXPECT_EQ(again.dest, 1);
    EXPECT_EQ(again.fog, 0);
    EXPECT_FLOAT_EQ(again.opacity, 1.0f);
    EXPECT_EQ(CMini3D::mtb, 0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);
    EXPECT_EQ(CMini3D::fogFlag, 1);

    // The first material's own map serves the whole list.
    genericSpecularCount = 0;
    // With the order swapped, a choice made mesh by mesh would still ask for the generic map once,
    // for materials[0]. A count of zero shows that the first entry decides for the whole list.
    mats[0] = &materials[1];
    mats[1] = &materials[0];
    gSet->renderMesh(list, mats, 2, nullptr);
    EXPECT_EQ(genericSpecularCount, 0);
}

TEST_F(MeshRenderTest, AShadowMapDrawsBareGeometry) {
    // The specular maps are switched on to show that shadow mode overrides them: no select and no
    // second pass are recorded.
    gSpecMapFlag = 1;
    gSet->shadowRenderMode = 1;
    CMesh* list[2] = {&meshes[0], &meshes[1]};
    CMaterial* mats[2] = {&materials[0], &materials[1]};
    gSet->renderMesh(list, mats, 2, nullptr);
    EXPECT_EQ(whats(), (std::vector<std::string>{"mesh 0", "mesh 1"}));
    draws.clear();
    gSet->renderBoneMesh(&materials[0], nullptr, 0, nullptr, 3);
    EXPECT_EQ(whats(), (std::vector<std::string>{"packets 3"}));
    draws.clear();
    // The vertex fake reads none of its arguments, so null lists are enough to show that the draw
    // is made.
    gSet->renderMesh(nullptr, nullptr, 4, nullptr, 2);
    EXPECT_EQ(whats(), (std::vector<std::string>{"vertices"}));
}

TEST_F(MeshRenderTest, SkinnedMeshesDrawInTheirPassesInAndOutsideAScene) {
    // Each row gives the state and the passes it must lead to. In a scene the packets are drawn
    // with blend 0, then with 11 if specular maps are on and the material is lit. Outside a scene
    // a pass with 29 comes first, and the one with 11 follows only if the material has its own
    // map.
    const struct {
        const char* name;
        int inScene, unlit, spec, hasMap;
        std::vector<int> mtbs;  // the multi-texture blend of each packet draw
        std::vector<int> lighting;
        int generic;
    } cases[] = {
        {"lit in a scene", 1, 0, 0, 0, {0}, {1}, 0},
        {"lit in a scene, specular", 1, 0, 1, 0, {0, 11}, {1, 1}, 1},
        {"lit in a scene, own specular map", 1, 0, 1, 1, {0, 11}, {1, 1}, 0},
        {"unlit in a scene", 1, 1, 1, 0, {0}, {0}, 0},
        {"outside a scene", 0, 0, 0, 1, {29, 0}, {1, 1}, 0},
        {"outside a scene, specular needs the map", 0, 0, 1, 0, {29, 0}, {1, 1}, 0},
        {"outside a scene, specular", 0, 0, 1, 1, {29, 0, 11}, {1, 1, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draws.clear();
        genericSpecularCount = 0;
        inScene = c.inScene;
        gSpecMapFlag = c.spec;
        materials[0].flags = c.unlit ? CMaterial::kUnlit : 0;
        strcpy(materials[0].specularTexture.name, c.hasMap ? "shine.tif" : "");
        gSet->renderBoneMesh(&materials[0], nullptr, 0, nullptr, 2);
        // Stops here when nothing was drawn, since draws[0] is read next.
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws[0].what, "select 0");
        std::vector<int> mtbs, lighting;
        // Entry 0 is the material's select, so the packet draws start at 1.
        for (size_t i = 1; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].what, "packets 2");
            mtbs.push_back(draws[i].mtb);
            lighting.push_back(draws[i].lighting);
        }
        EXPECT_EQ(mtbs, c.mtbs);
        EXPECT_EQ(lighting, c.lighting);
        EXPECT_EQ(genericSpecularCount, c.generic);
        // A closing 11 marks the specular pass, the one that must add to the picture with
        // destination blend 1.
        if (mtbs.size() > 1 && mtbs.back() == 11) { EXPECT_EQ(draws.back().dest, 1); }
        EXPECT_EQ(CMini3D::mtb, 0);
        EXPECT_EQ(CMini3D::useLighting, 1);
        EXPECT_EQ(CMini3D::destBlendFlag, 0);
    }
}

TEST_F(MeshRenderTest, AVertexListGetsEachSpotFallingOnTheActorFadedByFog) {
    CPortalLight spot;
    spot.opacity = 0.8f;
    dynamicLightList[0] = &spot;
    dynamicLightTexture[0] = nullptr;
    // 5 differs from the other blends in this test, so finding it in the draw shows that it came
    // from this light's slot.
    dynamicLightBlend[0] = 5;
    dynamicLightCount = 1;
    CMini3D::setFog(0, 0, 0, 1000.0f, 2000.0f);  // the origin is well inside the clear range
    CMini3D::enableFog();
    SVertex v[3] = {};
    unsigned short tri[3] = {0, 1, 2};
    gSet->renderMesh(nullptr, v, 3, tri, 1);
    ASSERT_EQ(whats(), (std::vector<std::string>{"vertices", "vertices"}));
    EXPECT_EQ(draws[0].poly, 0xc0);
    const Draw& lit = draws[1];
    // The spot's pass keeps the 0xc0 of the plain draw and adds 0x400, which must be gone again
    // after the call.
    EXPECT_EQ(lit.poly, 0x4c0);
    EXPECT_EQ(lit.blend, 1);
    EXPECT_EQ(lit.dest, 5);
    EXPECT_EQ(lit.fog, 0);
    EXPECT_NEAR(lit.opacity, 0.8f, 1e-5f);
    EXPECT_EQ(CMini3D::polyFlag, 0xc0);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::fogFlag, 1) << "the fog state is put back";
    EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);
}

TEST_F(MeshRenderTest, AuraVisionDrawsTheListAgainUnderEachGlowAndPutsTheStateBack) {
    // Mode 2 is aura vision. Two glows give three draws: one unlit draw of the list, then one for
    // each glow.
    fakeVision = 2;
    glowCount = 2;
    glowList[0].position = CVector(1, 2, 3);
    glowList[1].position = CVector(4, 5, 6);
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
    SVertex v[3] = {};
    unsigned short tri[3] = {0, 1, 2};
    gSet->renderMesh(nullptr, v, 3, tri, 1);
    ASSERT_EQ(whats(), (std::vector<std::string>{"vertices", "vertices", "vertices"}));
    EXPECT_EQ(draws[0].lighting, 0);
    EXPECT_EQ(draws[0].mtb, 0);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(draws[i].mtb, 10);
        EXPECT_EQ(draws[i].dest, 1);
        EXPECT_EQ(draws[i].blend, 1);
        EXPECT_EQ(draws[i].fog, 0);
    }
    EXPECT_EQ(CMini3D::mtb, 0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);
    EXPECT_EQ(CMini3D::fogFlag, 1);
    EXPECT_EQ(CMini3D::useLighting, 1);
}

// Each statement runs in a child process, so the raised shadow flag and the model that is never
// freed do not reach the other tests.
TEST_F(MeshRenderDeathTest, AModelOfMoreThanAHundredPartsAndAVertexListInShadowModeAreFatal) {
    EXPECT_EXIT(
        {
            static CMesh* parts[kMaxMeshParts + 1] = {};
            CModel* model = new CModel;
            model->partCount = kMaxMeshParts + 1;
            model->parts = parts;
            gSet->renderMesh(model);
        },
        testing::ExitedWithCode(10), "CVorakSet::renderMesh - CModel has too many parts");
    // This is CMini3D's own shadow flag, not the scene's shadowRenderMode, under which a vertex
    // list is drawn as usual.
    EXPECT_EXIT(
        {
            CMini3D::shadowFlag = 1;
            SVertex v[3] = {};
            gSet->renderMesh(nullptr, v, 3, nullptr, 0);
        },
        testing::ExitedWithCode(10), "CVorakSet::renderMesh - Called from shadow mode!");
    // The tile test draws index 12; 13 is the first one past it.
    EXPECT_EXIT(
        {
            SD3DTLVertex quad[4];
            gSet->setupVertex(quad, 13);
        },
        testing::ExitedWithCode(10), "CVorakSet::setupVertex - No debug tile 13");
}

TEST_F(MeshRenderTest, AModelOfAHundredPartsDrawsThemAll) {
    static CMesh parts[kMaxMeshParts];
    static CMesh* list[kMaxMeshParts];
    for (int i = 0; i < kMaxMeshParts; ++i) list[i] = &parts[i];
    CModel model;
    model.partCount = kMaxMeshParts;
    model.parts = list;
    static u16 noMaterial[kMaxMeshParts] = {};
    model.partMaterial = noMaterial;
    // The meshes drawn here lie in parts and not in the fixture's array, so the fake must measure
    // from there.
    meshArray = parts;
    gSet->renderMesh(&model);
    int drawn = 0;
    // rfind with position 0 matches at the start alone, so this adds 1 for a mesh draw and 0 for a
    // select.
    for (const Draw& d : draws) drawn += d.what.rfind("mesh ", 0) == 0;
    EXPECT_EQ(drawn, kMaxMeshParts);
    // Detaches the static arrays, so that nothing done to the model at the end of its life can
    // reach them.
    model.partCount = 0;
    model.parts = nullptr;
    model.partMaterial = nullptr;
}

TEST_F(MeshRenderTest, ShadowMapTilesAreQuadsOfOneHundredAndTwentyEightPixels) {
    const struct {
        int index;
        float x, y;
    } cases[] = {{0, 384, 0}, {3, 512, 128}, {4, 0, 256}, {12, 384, 384}};
    for (const auto& c : cases) {
        SD3DTLVertex q[4];
        gSet->setupVertex(q, c.index);
        // Corners run clockwise on the screen from the upper left, with u and v from 0 to 1. The
        // half pixel comes off in the checks: tile 0 starts at 383.5, -0.5.
        const float want[4][4] = {{c.x, c.y, 0, 0}, {c.x + 128, c.y, 1, 0}, {c.x + 128, c.y + 128, 1, 1},
                                  {c.x, c.y + 128, 0, 1}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(q[k].x, want[k][0] - 0.5f) << c.index;
            EXPECT_FLOAT_EQ(q[k].y, want[k][1] - 0.5f) << c.index;
            EXPECT_FLOAT_EQ(q[k].u, want[k][2]);
            EXPECT_FLOAT_EQ(q[k].v, want[k][3]);
            EXPECT_FLOAT_EQ(q[k].z, 1.0f);
            EXPECT_FLOAT_EQ(q[k].rhw, 1.0f);
            EXPECT_EQ(q[k].color, 0xFFFFFFFFu);
            EXPECT_EQ(q[k].specular, 0u);
        }
    }
}

}  // namespace
