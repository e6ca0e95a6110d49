// The mirror pass and the shadow pass on the demo level, through the
// recording back end and recorders in the scene-pass seams: where the
// reflected camera stands, what a pane that cannot be seen leaves alone, the
// window a mirror leaves behind, and which main characters cast a shadow
// map, from which light and how dark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "render/dispatch/apidll.h"
#include "tests/support/files_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "tools/lib/levelwriter.h"
#include "world/mirror/mirror.h"
#include "world/scene/scenelights.h"
#include "world/scene/vorakset.h"

namespace {

std::vector<unsigned char> demoLevelBytes() {
    FILE* f = fopen((std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt").c_str(), "rb");
    std::string text;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        fclose(f);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(level::compileLevel(text, &bytes, &error)) << error;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// What the scene's visibility pass saw while a mirror view ran.
struct SMirrorSight {
    CVector visArgument, camPos, camVisPos, viewPos;
    CMatrix camOrient;
    int cullMode;
    CVorakActor* inMirrorView;
    float nearClip;
};
std::vector<SMirrorSight> sights;
std::vector<std::string>* noteLog = nullptr;

// An actor that notes its drawing.
class MirrorActor : public LevelProbe {
public:
    bool render() override {
        if (noteLog) noteLog->push_back(std::string("render ") + name);
        return true;
    }
};

// A main character that notes the state it is drawn in.
class ShadowCaster : public CMainCharacter {
    ACTOR_TYPE_DECLARE()
public:
    struct Drawn {
        int shadowMode;
        float ambient;
        CVector viewPos;
    };
    std::vector<Drawn> drawn;
    bool drawsSomething = true;
    int dead = 0;
    int getDeadState() override { return dead; }
    bool render() override {
        drawn.push_back({gSet->getShadowRenderMode(), CMini3D::getAmbientLight(), CMini3D::getViewPosition()});
        return drawsSomething;
    }
};
ACTOR_TYPE_DEFINE(ShadowCaster, CMainCharacter, 1);

// What the back end was asked of its render textures.
std::vector<std::string> textureCalls;
int fBeginTarget(int slot) {
    textureCalls.push_back("begin " + std::to_string(slot));
    return 1;
}
int fEndTarget() {
    textureCalls.push_back("end");
    return 1;
}
int fSelectTarget(int slot, int) {
    textureCalls.push_back("select " + std::to_string(slot));
    return 1;
}
size_t clearsAtCopy = 0;
int fCopyBack(int slot) {
    textureCalls.push_back("copy " + std::to_string(slot));
    clearsAtCopy = fake().clears.size();
    return 1;
}

CVorakActor* heroSlots[2] = {};
int debugDisplay = 0;

// The scene on the demo level, with the recording back end bound and the
// scene's passes recording, and the import record and the render-texture
// entries restored after.
class MirrorTest : public leveltest::LevelTest {
protected:
    ScratchDisc disc;
    ScopedWorldImports imports;
    APIDLL_beginRenderToTexture_t savedBegin;
    APIDLL_endRenderToTexture_t savedEnd;
    APIDLL_selectRenderTexture_t savedSelect;
    APIDLL_copyBackBufferToRenderTexture_t savedCopy;
    std::vector<std::string> log;

    void SetUp() override {
        LevelTest::SetUp();
        savedBegin = pAPIDLLbeginRenderToTexture;
        savedEnd = pAPIDLLendRenderToTexture;
        savedSelect = pAPIDLLselectRenderTexture;
        savedCopy = pAPIDLLcopyBackBufferToRenderTexture;
        pAPIDLLbeginRenderToTexture = fBeginTarget;
        pAPIDLLendRenderToTexture = fEndTarget;
        pAPIDLLselectRenderTexture = fSelectTarget;
        pAPIDLLcopyBackBufferToRenderTexture = fCopyBack;
        textureCalls.clear();
        sights.clear();
        noteLog = &log;
        heroSlots[0] = heroSlots[1] = nullptr;
        debugDisplay = 0;
        bindFake();
        disc.put("models/demo.bst", demoLevelBytes());
        char error[256] = "";
        ASSERT_TRUE(gSet->load("levels\\demo.mis", error));
        gPortalSet->skyBoxModelName[0] = 0;  // the scratch disc holds no sky box
        gSet->actorCount = 0;
        gSet->renderCount = 0;
        gSet->shadowMapCount = 0;
        gSet->inMirrorView = nullptr;

        SWorldImports h = sceneCallsAtDefaults();
        h.computeVis = [](const CVector* v) {
            sights.push_back({*v, CVorakSet::camPos, CVorakSet::camVisPos, CMini3D::getViewPosition(),
                               CVorakSet::camOrient, CMini3D::cullMode, gSet->inMirrorView, CMini3D::nearClip});
            noteLog->push_back("computeVis");
        };
        h.levelRender = [](int, bool) { noteLog->push_back("level"); };
        h.levelRenderSelfIlluminated = [] { noteLog->push_back("selfIlluminated"); };
        h.heroes = [](CVorakActor** out, int max) {
            int n = 0;
            for (CVorakActor* a : heroSlots)
                if (a && n < max) out[n++] = a;
            return n;
        };
        h.deadState = [](CVorakActor* a) { return static_cast<CCharacter*>(a)->getDeadState(); };
        h.carriedActors = SWorldImports().carriedActors;
        h.debugDisplayMode = [] { return debugDisplay; };
        setWorldImports(h);
    }
    void TearDown() override {
        pAPIDLLbeginRenderToTexture = savedBegin;
        pAPIDLLendRenderToTexture = savedEnd;
        pAPIDLLselectRenderTexture = savedSelect;
        pAPIDLLcopyBackBufferToRenderTexture = savedCopy;
        gSet->actorCount = 0;
        gSet->renderCount = 0;
        gSet->unload();
        noteLog = nullptr;
        LevelTest::TearDown();
    }
    // The scene camera at eye with (pitch, heading, bank), handed to the renderer.
    static void camera(const CVector& eye, const CVector& orient) {
        gSet->setWindow(0, 0, 640, 480);
        gSet->setView(eye, orient, 18.0f, nullptr);
        gSet->setCameraView();
    }
    void add(CVorakActor& a) { gSet->actorList[gSet->actorCount++] = &a; }
};

// A pane of half-size h at pos with (pitch, heading, bank), filed in the level.
void placePane(LevelGlass& glass, const CVector& pos, const CVector& orient, float h = 4.0f) {
    snprintf(glass.name, sizeof glass.name, "pane");
    glass.createStatus = kCreateStatusSetUp;
    glass.setPos(&pos, &orient);
    CBoundingBox3D box;
    box.min = CVector(-h, -h, -0.05f);
    box.max = CVector(h, h, 0.05f);
    glass.setBoundingBox(box);
    gPortalSet->putActorIntoBsp(&glass);
}

void expectVector(const CVector& got, const CVector& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// --- mirrors -------------------------------------------------------------------

TEST_F(MirrorTest, TheMirrorViewLooksFromTheCameraReflectedInThePane) {
    const float pi = 3.14159265f;
    const struct {
        const char* what;
        CVector pane, paneOrient, eye, eyeOrient, reflectedEye, reflectedForward;
    } cases[] = {
        // Facing +z at the origin; the camera looks back at it along -z.
        {"upright pane facing +z", CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 4), CVector(0, pi, 0),
         CVector(0, 0, -4), CVector(0, 0, 1)},
        // Facing +x in the hall, looked at from the east.
        {"upright pane facing +x", CVector(2, 1, 3), CVector(0, pi / 2, 0), CVector(5, 2, 3),
         CVector(0, -pi / 2, 0), CVector(-1, 2, 3), CVector(1, 0, 0)},
        // Lying on the floor facing up (its normal's y is the largest part),
        // looked at from above.
        {"floor pane facing up", CVector(0, 1, 0), CVector(-pi / 2, 0, 0), CVector(1, 4, 2), CVector(pi / 2, 0, 0),
         CVector(1, -2, 2), CVector(0, 1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelGlass glass;
        placePane(glass, c.pane, c.paneOrient);
        camera(c.eye, c.eyeOrient);
        const CMatrix before = CVorakSet::camOrient;
        sights.clear();
        ASSERT_TRUE(gSet->renderMirrorView(&glass));
        ASSERT_EQ(sights.size(), 1u);
        const SMirrorSight& s = sights[0];
        expectVector(s.camPos, c.reflectedEye, "reflected camera");
        expectVector(s.viewPos, c.reflectedEye, "the renderer's view");
        const CVector forward(s.camOrient.m[0][2], s.camOrient.m[1][2], s.camOrient.m[2][2]);
        expectVector(forward, c.reflectedForward, "reflected forward axis");
        // Visibility from just in front of the pane, on the camera's side.
        expectVector(s.visArgument, c.eye * 0.5001f + c.reflectedEye * 0.4999f, "visibility point");
        expectVector(s.camVisPos, s.visArgument, "camVisPos");
        EXPECT_EQ(s.cullMode, 1) << "front faces culled in the reflection";
        EXPECT_EQ(s.inMirrorView, &glass);
        // Afterwards the camera is the main one again.
        expectVector(CVorakSet::camPos, c.eye, "camera restored");
        expectVector(CMini3D::getViewPosition(), c.eye, "renderer's view restored");
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(CVorakSet::camOrient.m[r][k], before.m[r][k]);
        EXPECT_EQ(gSet->inMirrorView, nullptr);
        glass.removeFromBsp();
    }
}

TEST_F(MirrorTest, APaneTheCameraIsNotInFrontOfOrCannotSeeDrawsNothing) {
    const float pi = 3.14159265f;
    const struct {
        const char* what;
        CVector eye, orient;
    } cases[] = {
        {"camera behind the pane", CVector(0, 0, -4), CVector(0, 0, 0)},
        {"camera in the pane's plane", CVector(0, 5, 0), CVector(pi / 2, 0, 0)},
        {"camera in front, looking away", CVector(0, 0, 4), CVector(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelGlass glass;
        placePane(glass, CVector(0, 0, 0), CVector(0, 0, 0));
        camera(c.eye, c.orient);
        sights.clear();
        log.clear();
        fake().clears.clear();
        EXPECT_FALSE(gSet->renderMirrorView(&glass));
        EXPECT_TRUE(sights.empty()) << "no visibility computed";
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(fake().clears.empty()) << "the window is left alone";
        expectVector(CVorakSet::camPos, c.eye, "camera untouched");
        EXPECT_EQ(gSet->inMirrorView, nullptr);
        glass.removeFromBsp();
    }
}

TEST_F(MirrorTest, AMirrorDrawsThePanesRoomFromThePaneOnKeepsItInATextureThenLeavesTheWindowBlackAtFarDepthWithBackFacesCulled) {
    const float pi = 3.14159265f;
    LevelGlass glass;
    placePane(glass, CVector(0, 4, 9.5f), CVector(0, pi, 0));  // on the hall's north wall, facing south
    MirrorActor inHall, inStore;
    leveltest::place(inHall, CVector(2, 2, 0), 0.5f, "hall");
    leveltest::place(inStore, CVector(0, 2, -38), 0.5f, "store");
    ASSERT_NE(inHall.centreRoom, inStore.centreRoom);
    ASSERT_EQ(inHall.centreRoom, glass.centreRoom);
    add(inStore);
    add(inHall);
    add(glass);
    camera(CVector(0, 4, -5), CVector(0, 0, 0));
    fake().clears.clear();
    gSet->mirrorCopied = nullptr;
    ASSERT_TRUE(gSet->renderMirrorView(&glass));
    // The pane's room only, whatever the main view's render list held.
    EXPECT_EQ(log, (std::vector<std::string>{"computeVis", "level", "render hall", "selfIlluminated"}));
    // The reflected camera stands at z 24 looking south: its near plane is
    // the pane's nearest face, at z 9.55, so the wall behind the pane is not
    // drawn over the reflection; the main view's plane is back after.
    ASSERT_EQ(sights.size(), 1u);
    EXPECT_NEAR(sights[0].nearClip, 24.0f - 9.55f, 1e-3f);
    EXPECT_FLOAT_EQ(CMini3D::nearClip, 0.25f);
    // The reflection is kept in render texture 2 for the pane before the
    // window is cleared.
    EXPECT_EQ(textureCalls, (std::vector<std::string>{"copy 2"}));
    EXPECT_EQ(gSet->mirrorCopied, &glass);
    ASSERT_FALSE(fake().clears.empty());
    EXPECT_LT(clearsAtCopy, fake().clears.size());
    EXPECT_EQ(fake().clears.back().first, 10) << "colour and depth";
    EXPECT_EQ(fake().clears.back().second, 0u) << "black";
    EXPECT_EQ(CMini3D::cullMode, 0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    // The next view starts without a kept reflection.
    gSet->render();
    EXPECT_EQ(gSet->mirrorCopied, nullptr);
    glass.removeFromBsp();
}

std::vector<CVorakActor*> mainList;

TEST_F(MirrorTest, EachMirrorOfTheMainViewDrawsOnceAFrame) {
    // The main view sees two panes and an actor; each pane's own view lists
    // what stands in its room, which must not change the panes the scene
    // goes on to find.
    const float pi = 3.14159265f;
    LevelGlass east, west;
    placePane(east, CVector(9.9f, 4, 0), CVector(0, -pi / 2, 0));
    placePane(west, CVector(-9.9f, 4, 0), CVector(0, pi / 2, 0));
    MirrorActor inHall;
    leveltest::place(inHall, CVector(2, 2, 0), 0.5f, "hall");
    add(west);
    add(inHall);
    add(east);
    mainList = {&east, &inHall, &west};
    SWorldImports h = worldImports();
    h.getActorRenderList = [](CVorakActor** out) {
        for (size_t i = 0; i < mainList.size(); ++i) out[i] = mainList[i];
        return static_cast<int>(mainList.size());
    };
    h.mirrorToDraw = [](CVorakActor*) { return true; };
    setWorldImports(h);
    // From the middle of the hall looking north, with a wide lens: both
    // panes are in view.
    gSet->setWindow(0, 0, 640, 480);
    gSet->setView(CVector(0, 4, -9), CVector(0, 0, 0), 4.0f, nullptr);
    gSet->renderScene();
    std::vector<CVorakActor*> mirrored;
    for (const SMirrorSight& s : sights)
        if (s.inMirrorView) mirrored.push_back(s.inMirrorView);
    EXPECT_EQ(mirrored, (std::vector<CVorakActor*>{&east, &west}));
    east.removeFromBsp();
    west.removeFromBsp();
}

TEST_F(MirrorTest, TheBackBufferTextureIsTheFrameSoFarCopiedIntoRenderTextureZero) {
    camera(CVector(0, 4, -5), CVector(0, 0, 0));
    CMini3D::setViewPosition(CVector(9, 9, 9));
    gSet->selectBackBufferTexture();
    EXPECT_EQ(textureCalls, (std::vector<std::string>{"copy 0", "select 0"}));
    expectVector(CMini3D::getViewPosition(), CVector(0, 4, -5), "the scene camera handed back");
}

// --- shadow maps -----------------------------------------------------------------

// A caster of bounding radius 1 standing at pos, its centre 1 above.
void placeCaster(ShadowCaster& c, const CVector& pos) {
    snprintf(c.name, sizeof c.name, "caster");
    c.createStatus = kCreateStatusSetUp;
    c.setPos(&pos, nullptr);
    CBoundingBox3D box;
    box.min = CVector(-0.5f, 0.0f, -0.5f);
    box.max = CVector(0.5f, 2.0f, 0.5f);
    c.setBoundingBox(box);
    c.boundingRadius = 1.0f;
    c.boundsCentre = pos + CVector(0, 1, 0);
}

TEST_F(MirrorTest, AMainCharacterInRangeAboveItsFeetAndAliveCastsAMapAsDarkAsItIsNear) {
    const struct {
        const char* what;
        CVector eye;
        int dead;
        bool casts;
        float ambient;
    } cases[] = {
        {"near the camera", CVector(0, 4, -3), 0, true, 1.0f - 0.75f * (1.0f - 4.0f / 50.0f)},
        {"exactly at the range", CVector(0, 51, 0), 0, true, 1.0f},
        {"just beyond the range", CVector(0, 51.5f, 0), 0, false, 0},
        {"camera below its feet", CVector(0, -0.5f, -3), 0, false, 0},
        {"dying", CVector(0, 4, -3), 1, true, 1.0f - 0.75f * (1.0f - 4.0f / 50.0f)},
        {"dead", CVector(0, 4, -3), 2, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShadowCaster caster;
        placeCaster(caster, CVector(0, 0, 0));
        caster.dead = c.dead;
        camera(c.eye, CVector(0, 0, 0));
        CPortalLight light;
        light.position = CVector(0, 9, 0);
        snprintf(light.name, sizeof light.name, "lamp");
        textureCalls.clear();
        gSet->renderShadowMap(&caster, &light);
        ASSERT_EQ(caster.drawn.size(), c.casts ? 1u : 0u);
        EXPECT_EQ(gSet->shadowRenderMode, 0);
        if (!c.casts) {
            EXPECT_TRUE(textureCalls.empty());
            continue;
        }
        EXPECT_EQ(caster.drawn[0].shadowMode, 1) << "drawn as a shadow";
        EXPECT_NEAR(caster.drawn[0].ambient, c.ambient, 1e-5f);
        expectVector(caster.drawn[0].viewPos, light.position, "seen from the light");
        // A point light is aimed at the caster and frames its sphere.
        EXPECT_NEAR(light.nearDistance, 8.0f, 1e-5f);
        EXPECT_NEAR(light.focalLength, 18.0f * 8.0f, 1e-4f);
        expectVector(light.orientation, delta2Orient(CVector(0, -8, 0)), "aimed down at the caster");
        EXPECT_EQ(light.opacity, 1.0f);
        EXPECT_EQ(textureCalls, (std::vector<std::string>{"begin 0", "end", "select 0"}));
        expectVector(CMini3D::getViewPosition(), c.eye, "the scene camera handed back");
    }
}

TEST_F(MirrorTest, ASpotLightKeepsItsOwnAimAndACasterThatDrawsNothingIsNotProjected) {
    ShadowCaster caster;
    placeCaster(caster, CVector(0, 0, 0));
    caster.drawsSomething = false;
    camera(CVector(0, 4, -3), CVector(0, 0, 0));
    CPortalLight spot;
    spot.omni = 0;
    spot.position = CVector(0, 9, 0);
    spot.focalLength = 20.0f;
    spot.orientation = CVector(0.5f, 0.25f, 0);
    gSet->renderShadowMap(&caster, &spot);
    ASSERT_EQ(caster.drawn.size(), 1u);
    EXPECT_EQ(spot.focalLength, 20.0f);
    expectVector(spot.orientation, CVector(0.5f, 0.25f, 0), "the spot's own aim");
    EXPECT_NEAR(spot.nearDistance, 8.0f, 1e-5f);
    EXPECT_EQ(textureCalls, (std::vector<std::string>{"begin 0", "end"})) << "no projection";
    expectVector(CMini3D::getViewPosition(), CVector(0, 4, -3), "the scene camera handed back");
}

TEST_F(MirrorTest, OnlyMainCharactersCastAndOthersThanTheHeroTakeTheLightAboveThem) {
    ShadowCaster hero, partner;
    LevelCharacter creature;
    MirrorActor crate;
    placeCaster(hero, CVector(0, 0, 0));
    placeCaster(partner, CVector(3, 0, 2));
    leveltest::place(creature, CVector(-2, 1, 0), 1.0f, "creature");
    leveltest::place(crate, CVector(2, 1, -2), 1.0f, "crate");
    heroSlots[0] = &hero;
    // No level light and no sun reach the hero.
    gPortalSet->potentiallyVisibleLightCount = 0;
    gPortalSet->sunColour[0] = gPortalSet->sunColour[1] = gPortalSet->sunColour[2] = 0;
    glowCount = 0;
    CVorakActor* list[] = {&creature, &hero, &crate, &partner};
    for (CVorakActor* a : list) gSet->renderList[gSet->renderCount++] = a;
    camera(CVector(0, 6, -6), CVector(0, 0, 0));
    log.clear();
    gSet->renderShadowPS2();
    EXPECT_TRUE(hero.drawn.empty()) << "no light reaches the hero";
    ASSERT_EQ(partner.drawn.size(), 1u);
    expectVector(partner.drawn[0].viewPos, CVector(3, 12, 2), "the light 12 above the partner");
    expectVector(omniLight.position, CVector(3, 12, 2), "omniLight placed");
    EXPECT_TRUE(log.empty()) << "neither the creature nor the crate is drawn";

    // A glow that casts shadows reaches the hero: its one strongest light.
    CVector at(0, 6, 0);
    gPortalSet->processStreamingGeometry(0, &at);
    gSet->addGlowNextFrame(&at, 30.0f, 0xFFFFFF, kGlowSpriteAndLight, 1, 0);
    ASSERT_EQ(glowCount, 1);
    gSet->renderShadowPS2();
    ASSERT_EQ(hero.drawn.size(), 1u);
    expectVector(hero.drawn[0].viewPos, CVector(0, 6, 0), "the glow's light");
    glowCount = 0;
}

TEST_F(MirrorTest, EachMapMeasuresItsRangeFromTheSceneCameraWhateverTheMapBeforeLeft) {
    // The first caster draws nothing, which leaves the renderer at its light
    // 12 above it; the second stands on a ledge above that light but below
    // the camera, and still casts.
    ShadowCaster first, onLedge;
    placeCaster(first, CVector(0, 0, 0));
    first.drawsSomething = false;
    placeCaster(onLedge, CVector(5, 20, 0));
    gSet->renderList[gSet->renderCount++] = &first;
    gSet->renderList[gSet->renderCount++] = &onLedge;
    camera(CVector(5, 25, 5), CVector(0.5f, 0, 0));
    gSet->renderShadowPS2();
    EXPECT_EQ(first.drawn.size(), 1u);
    EXPECT_EQ(onLedge.drawn.size(), 1u);
}

TEST_F(MirrorTest, DebugTilesCountTheFirstThirteenMapsOfAFrameOnlyWhileTheDebugDisplayIsOn) {
    static ShadowCaster casters[15];
    for (int i = 0; i < 15; ++i) {
        casters[i].drawn.clear();
        placeCaster(casters[i], CVector(float(i % 5) * 2, 0, float(i / 5) * 2));
        gSet->renderList[gSet->renderCount++] = &casters[i];
    }
    camera(CVector(4, 6, -6), CVector(0, 0, 0));
    gSet->renderShadowPS2();
    EXPECT_EQ(gSet->shadowMapCount, 0);
    for (ShadowCaster& c : casters) EXPECT_EQ(c.drawn.size(), 1u);

    debugDisplay = 1;
    fake().tlZ.clear();
    gSet->renderShadowPS2();
    EXPECT_EQ(gSet->shadowMapCount, 13);
    for (ShadowCaster& c : casters) EXPECT_EQ(c.drawn.size(), 2u) << "every map is still drawn";
    gSet->renderCount = 0;
}

}  // namespace
