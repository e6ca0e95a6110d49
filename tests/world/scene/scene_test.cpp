// The scene on the demo level: loading and unloading the set, the order of
// one view's render passes, the process list by simulation distance, the
// order actors draw in, the world queries it forwards, and the three lights
// chosen for an actor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/base/frametime.h"
#include "tests/support/files_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "tools/lib/levelwriter.h"
#include "world/level/pathgraph.h"
#include "world/level/room.h"
#include "world/scene/scenelights.h"
#include "world/scene/vorakset.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"

namespace {

// Drives the scene with a real level: the demo text is compiled to bytes here, and the fixture
// puts them on a scratch disc and loads them before each test. Tests add their own actors to
// gSet's table and replace calls of the import record with fakes, then compare the log, the
// notices or the lists that result. The scene, the level and the light queues are globals shared
// by the tests, so what a test changes is put back by itself or by the fixture. A text file that
// cannot be opened leaves the text empty, and a compile error fails the test with the compiler's
// message.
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

// An actor that records what the scene asks of it into a shared log.
class SceneActor : public LevelProbe {
public:
    // While this is null, drawing goes unrecorded; the three counters work without it.
    std::vector<std::string>* log = nullptr;
    int processed = 0, started = 0, stopped = 0;
    void process(float) override { ++processed; }
    void startProcessing() override { ++started; }
    void stopProcessing(EStopProcessingReason) override { ++stopped; }
    bool render() override {
        if (log) log->push_back(std::string("render ") + name);
        return true;
    }
    bool renderTransparent() override {
        if (log) log->push_back(std::string("transparent ") + name);
        return true;
    }
};

// The fakes capture nothing and reach the running test's log through this pointer. It is null
// outside a test, so note() may run only between SetUp and TearDown.
std::vector<std::string>* noteLog = nullptr;
// The hero that the heroes fakes hand out. It points at an actor owned by the test, so SetUp
// clears it for the next one.
CVorakActor* theHero = nullptr;
// What the render-list fake hands to the scene. The pointers are borrowed from the test, which
// must clear or refill the list before another frame is drawn.
std::vector<CVorakActor*> renderListFake;

void note(const char* what) { noteLog->push_back(what); }

// The scene on the demo level loaded from a scratch disc, the import record
// (with its scene-pass seams) and the frame seconds restored after.
class SceneTest : public leveltest::LevelTest {
protected:
    ScratchDisc disc;
    ScopedWorldImports imports;
    float savedFrameSeconds = 0.0f;
    std::vector<std::string> log;
    STextureEntry* savedSlots = nullptr;
    int savedSlotTotal = 0, savedSlotUsed = 0;

    void SetUp() override {
        LevelTest::SetUp();
        // The scratch disc holds no textures: with the texture system down
        // (an earlier test of this process may have started it) selecting
        // one does nothing.
        savedSlots = slotList;
        savedSlotTotal = slotCountTotal;
        savedSlotUsed = slotCountUsed;
        slotList = nullptr;
        slotCountTotal = 0;
        savedFrameSeconds = frameSeconds;
        noteLog = &log;
        theHero = nullptr;
        // The set is asked for by a mission path, yet the one file put on the disc is
        // models/demo.bst: the set's name leads to the level data.
        disc.put("models/demo.bst", demoLevelBytes());
        // The marker text shows that a load that succeeds leaves the error buffer alone.
        char error[256] = "untouched";
        ASSERT_TRUE(gSet->load("levels\\Demo.mis", error));
        EXPECT_STREQ(error, "untouched");
        // Empties the lists after the load, so that the counts in a test come from its own actors
        // alone.
        gSet->actorCount = 0;
        gSet->renderCount = 0;
    }
    void TearDown() override {
        frameSeconds = savedFrameSeconds;
        // The test's local actors are already destroyed here, so the counts go to zero before
        // unload() to keep it from finding their stale pointers in the lists.
        gSet->actorCount = 0;
        gSet->renderCount = 0;
        gSet->processCount = 0;
        gSet->unload();
        noteLog = nullptr;
        slotList = savedSlots;
        slotCountTotal = savedSlotTotal;
        slotCountUsed = savedSlotUsed;
        LevelTest::TearDown();
    }
    // Borrows the pointer and does not check the table's size. The actor must live as long as the
    // scene is used in the test.
    void add(CVorakActor& a) { gSet->actorList[gSet->actorCount++] = &a; }
};

using SceneDeathTest = SceneTest;

TEST_F(SceneTest, LoadsTheDemoSetIntoThePortalSetAndUnloadsIt) {
    EXPECT_STREQ(gSet->setName, "Demo");
    EXPECT_STREQ(gSet->setFileName, "Demo.pst");
    EXPECT_EQ(gPortalSet->roomCount, 6);
    EXPECT_GE(gPortalSet->findRoomByName("garden"), 0);
    // Values other than zero, so that the reset shows.
    gSet->objectiveActorCount = 3;
    glowCount = 2;
    gSet->resetState();
    EXPECT_EQ(gSet->objectiveActorCount, 0);
    EXPECT_EQ(glowCount, 0);
    // TearDown unloads once more after this, so unload() has to bear a set that is already gone.
    gSet->unload();
    EXPECT_STREQ(gSet->setName, "");
    EXPECT_STREQ(gSet->setFileName, "");
    EXPECT_EQ(gPortalSet->roomCount, 0);
}

TEST_F(SceneTest, InitSceneTakesTheWholeScreenWhateverWindowWasLeft) {
    // The level's own set-up loads its sky box, which this scratch disc does
    // not hold (the level's tests cover it).
    gPortalSet->skyBoxModelName[0] = 0;
    // A small, shifted window, so that the full-screen values checked below can only come from
    // initScene().
    gSet->setWindow(10, 20, 100, 200);
    gSet->initScene();
    EXPECT_EQ(inScene, 1);
    EXPECT_EQ(CVorakSet::camPosX, 0.0f);
    EXPECT_EQ(CVorakSet::camSizeX, static_cast<float>(PIXX));
    EXPECT_EQ(CVorakSet::camSizeY, static_cast<float>(PIXY));
    gSet->killScene();
    EXPECT_EQ(inScene, 0);
}

TEST_F(SceneTest, CharacterAndWaterTablesAreRebuiltAndTheNearTableHoldsOnlyTheHerosSlot) {
    LevelCharacter c;
    LevelWater w;
    LevelProbe p;
    // One actor of each kind, the plain probe first: it must end up in neither table.
    add(p);
    add(c);
    add(w);
    gSet->buildCharacterList();
    EXPECT_EQ(gSet->characterCount, 1);
    EXPECT_EQ(gSet->waterActorCount, 1);
    EXPECT_EQ(reinterpret_cast<CVorakActor*>(gSet->characterList[0]), &c);
    // Slot 0 is kept for the hero. buildCharacterList() only reserves it, which is why the count
    // is 1 while the entry is null; buildActorProcessList() fills it.
    EXPECT_EQ(gSet->nearCharacterCount, 1);
    EXPECT_EQ(gSet->nearCharacterList[0].character, nullptr);
}

TEST_F(SceneDeathTest, ObsoleteSunlightAndTheEightHundredFirstWaterActorAreFatal) {
    EXPECT_EXIT(gSet->setSunlight(CVector(0, -1, 0), 1.0f), testing::ExitedWithCode(10),
                "Old function CVorakSet::setSunlight called");
    // One more than the table holds, and static to keep that many actors off the stack.
    static LevelWater waters[kMaxWaterActors + 1];
    for (LevelWater& w : waters) add(w);
    EXPECT_EXIT(gSet->buildCharacterList(), testing::ExitedWithCode(10), "Too many water wators in the set.");
}

// --- the render passes -------------------------------------------------------

// Each pass of the scene notes its name.
void recordPasses(SWorldImports& p) {
    p.computeVis = [](const CVector*) { note("computeVis"); };
    // Stands in for the level's visibility result: it fills the scene's array from renderListFake
    // and returns the count, which decides what the scene goes on to draw.
    p.getActorRenderList = [](CVorakActor** out) {
        note("getActorRenderList");
        for (size_t i = 0; i < renderListFake.size(); ++i) out[i] = renderListFake[i];
        return static_cast<int>(renderListFake.size());
    };
    p.levelApplyFog = [] { note("applyFog"); };
    p.levelRender = [](int, bool) { note("level"); };
    p.levelRenderGlow = [](const CVector&, float, unsigned, int, int) { note("glow"); };
    p.levelRenderTransparent = [] { note("levelTransparent"); };
    p.levelRenderSelfIlluminated = [] { note("selfIlluminated"); };
    p.levelRenderWater = [] { note("water"); };
    p.levelRenderFog = [] { note("fog"); };
    p.renderSpot = [](int) { note("spot"); };
    p.weatherRender = [] { note("weather"); };
    p.hdrRender = [](float, float, float, float) { note("hdr"); };
    p.renderAuraVision = [] { note("aura"); };
    p.renderZoomVision = [] { note("zoom"); };
    p.renderSlowMo = [] { note("slowmo"); };
    p.renderBloodRage = [] { note("bloodrage"); };
    // Returning true reports that a mirror view was drawn, and this is what makes the scene run
    // its visibility again.
    p.renderMirrorView = [](CVorakActor*) {
        note("mirror");
        return true;
    };
    p.renderShadowPS2 = [] { note("shadows"); };
}

int fakeVision = 0;

// Takes the default scene calls, lays the pass recorders over them and adds the renderers of the
// sky, the effects and the rest. The log then holds the whole order of a view.
SWorldImports recordingImports() {
    SWorldImports h = sceneCallsAtDefaults();
    recordPasses(h);
    h.renderViewVisionMode = [] { return fakeVision; };
    h.renderSky = [] { note("sky"); };
    h.goreRender = [] { note("gore"); };
    h.fireRender = [] { note("fire"); };
    h.rubbishRender = [] { note("rubbish"); };
    h.fireRenderTransparent = [] { note("fireTransparent"); };
    h.goreRenderTransparent = [] { note("goreTransparent"); };
    h.targetFxRender = [] { note("targetFx"); };
    h.renderEffects = [] { note("effects"); };
    h.renderEffectsPostHDR = [] { note("effectsPostHDR"); };
    // Says yes for whatever actor it is asked about, yet the plain scene logs no mirror: an
    // ordinary actor does not lead there, the glass pane does.
    h.mirrorToDraw = [](CVorakActor*) { return true; };
    return h;
}

TEST_F(SceneTest, ThePlainSceneRunsItsPassesInOrderAndAMirrorThatDrewRecomputesVisibility) {
    setWorldImports(recordingImports());
    fakeVision = 0;
    SceneActor a;
    snprintf(a.name, sizeof a.name, "a");
    a.log = &log;
    renderListFake = {&a};
    CVector at(0, 5, 0);
    // Marks what the view may see. Without this step the glows below could be turned away as lying
    // where no view looks.
    gPortalSet->processStreamingGeometry(0, &at);
    gSet->addGlowNextFrame(&at, 2.0f, 0xffffff, kGlowSpriteAndLight, 0, 0);
    gSet->addGlowNextFrame(&at, 2.0f, 0xffffff, kGlowLightOnly, 0, 0);  // lights, never drawn
    ASSERT_EQ(glowCount, 2);
    const float brightness = gameBrightness;
    // Held at zero for this render, so that the list of passes does not depend on the setting in
    // force.
    gameBrightness = 0.0f;
    gSet->render();
    gameBrightness = brightness;
    // Two glows are queued but "glow" stands here once, since the light-only one has no sprite to
    // draw. The transparent passes come after the actors and shadows, and the HDR pass lies
    // between the two effect passes.
    const std::vector<std::string> expected = {
        "applyFog", "computeVis", "getActorRenderList", "sky", "level", "glow", "gore", "fire", "rubbish",
        "render a", "shadows", "levelTransparent", "selfIlluminated", "water", "fog", "fireTransparent",
        "goreTransparent", "weather", "targetFx", "effects", "hdr", "effectsPostHDR"};
    EXPECT_EQ(log, expected);
    // The render uses up the queue, so glows must be added again for the next frame.
    EXPECT_EQ(glowCount, 0);

    // A glass pane that draws its mirror view: visibility runs twice, and
    // the sky the mirror's closing clear wiped is drawn again.
    LevelGlass glass;
    renderListFake = {&glass};
    log.clear();
    // Calls the scene's own pass directly. Only the first nine entries are compared, as the mirror
    // changes nothing beyond "level".
    gSet->renderScene();
    const std::vector<std::string> mirrored = {"applyFog", "computeVis", "getActorRenderList", "sky", "mirror",
                                               "computeVis", "getActorRenderList", "sky", "level"};
    // Guards the range below, which would run past the end of a shorter log.
    ASSERT_GE(log.size(), mirrored.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + mirrored.size()), mirrored);
    renderListFake.clear();
}

TEST_F(SceneTest, EachVisionModeChoosesItsRenderer) {
    setWorldImports(recordingImports());
    renderListFake.clear();
    // Modes 2, 3 and 4 have renderers of their own, and 6 and 8 share one. The rest, -1 included,
    // fall back to the plain scene, known by its first pass.
    const struct {
        int mode;
        const char* first;
    } cases[] = {{0, "applyFog"}, {1, "applyFog"}, {2, "aura"},      {3, "zoom"},     {4, "slowmo"},
                 {5, "applyFog"}, {6, "bloodrage"}, {7, "applyFog"}, {8, "bloodrage"}, {9, "applyFog"},
                 {-1, "applyFog"}};
    for (const auto& c : cases) {
        fakeVision = c.mode;
        log.clear();
        gSet->render();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), c.first) << "vision mode " << c.mode;
    }
    fakeVision = 0;
}

// --- the actor lists ---------------------------------------------------------

TEST_F(SceneTest, ActorsProcessWithinTheirSimulationDistanceOfTheHero) {
    // The hero stands in the hall and nearby about 4.2 units off. Far and viewed are both some 40
    // units away with a reach of 1, so the difference between them is that a view sees the room of
    // the second.
    SceneActor hero, nearby, far, viewed, nowhere;
    leveltest::place(hero, CVector(0, 2, 0), 0.5f, "hero");
    leveltest::place(nearby, CVector(3, 2, 3), 0.5f, "near");
    leveltest::place(far, CVector(35, 2, 20), 0.5f, "far");
    leveltest::place(viewed, CVector(0, 2, -40), 0.5f, "viewed");
    far.simDistance = 1.0f;
    viewed.simDistance = 1.0f;
    // An actor filed in no room can be reached neither by distance nor by a view.
    nowhere.roomCount = 0;
    // Puts this actor ahead of the hero in the process list, although it was added after him.
    nearby.processPriority = 50;
    for (SceneActor* a : {&hero, &nearby, &far, &viewed, &nowhere}) add(*a);
    ASSERT_GE(far.roomCount, 1);
    // Static because the fake hands out its address and cannot capture a local. It is assigned on
    // its own line so that each run looks the room up in the freshly loaded level.
    static int storeRoom;
    storeRoom = gPortalSet->findRoomByName("store");
    SWorldImports h = sceneCallsAtDefaults();
    theHero = &hero;
    h.heroes = [](CVorakActor** out, int) {
        out[0] = theHero;
        return 1;
    };
    h.viewRooms = [](int view, const int** rooms, int* count) {
        // View 0 is the only one there is; false tells the scene that a higher index has no rooms
        // to offer.
        if (view > 0) return false;
        *rooms = &storeRoom;
        *count = 1;
        return true;
    };
    setWorldImports(h);
    // The frame must have a length, since the scene skips the actors' process() when this is zero.
    frameSeconds = 1.0f / 30.0f;
    gSet->processActors();
    EXPECT_EQ(hero.processed, 1);
    EXPECT_EQ(nearby.processed, 1);
    EXPECT_EQ(viewed.processed, 1) << "a room a view sees is simulated";
    EXPECT_EQ(far.processed, 0);
    EXPECT_EQ(nowhere.processed, 0);
    ASSERT_EQ(gSet->processCount, 3);
    EXPECT_EQ(gSet->processList[0], &nearby) << "lowest priority first";

    // A paused frame still builds the list but processes nothing.
    frameSeconds = 0.0f;
    gSet->processActors();
    // Still 1 from the first frame, while the list below has its three entries again.
    EXPECT_EQ(nearby.processed, 1);
    EXPECT_EQ(gSet->processCount, 3);
}

TEST_F(SceneTest, TheRenderListDrawsFromItsLastEntryAndHeldWeaponsAreLeftToTheirHolder) {
    SceneActor a, b, c;
    snprintf(a.name, sizeof a.name, "a");
    snprintf(b.name, sizeof b.name, "b");
    snprintf(c.name, sizeof c.name, "c");
    for (SceneActor* x : {&a, &b, &c}) x->log = &log;
    // The list is walked from its end: c draws its transparent part alone, b both parts with the
    // opaque one first, and a its opaque part. Each actor is finished before the next begins.
    b.renderTransparentFlag = 1;
    c.renderOpaque = 0;
    c.renderTransparentFlag = 1;
    gSet->renderList[0] = &a;
    gSet->renderList[1] = &b;
    gSet->renderList[2] = &c;
    gSet->renderCount = 3;
    gSet->renderActorList();
    EXPECT_EQ(log, (std::vector<std::string>{"transparent c", "render b", "transparent b", "render a"}));
}

TEST_F(SceneTest, AnActorInSeveralRoomsGetsOneNoticeDecidedOverAllItsRooms) {
    // Across the doorway between the hall and the corridor: filed in both.
    SceneActor across;
    // A half size of 1 at the doorway reaches into both rooms; the assertion makes sure of it, as
    // the cases below need rooms[1].
    leveltest::place(across, CVector(0, 2, -10), 1.0f, "across");
    across.simDistance = 1.0f;
    ASSERT_EQ(across.roomCount, 2);
    add(across);
    // Static so that the fake can read them without a capture; the loop sets both before each
    // build.
    static int seen;
    static bool viewing;
    SWorldImports h = sceneCallsAtDefaults();
    // With no hero, a reach of 1 cannot bring the actor in, so the view alone decides.
    h.heroes = [](CVorakActor**, int) { return 0; };
    h.viewRooms = [](int view, const int** rooms, int* count) {
        if (view > 0 || !viewing) return false;
        *rooms = &seen;
        *count = 1;
        return true;
    };
    setWorldImports(h);
    // The notices mark changes, not states: an actor that stays in or out of range gets none, and
    // one that crosses gets exactly one.
    const struct {
        const char* what;
        bool processedLastFrame;
        bool viewed;  // the later of its rooms is seen by a view
        int started, stopped, processCount;
    } cases[] = {
        {"coming into range through its later room", false, true, 1, 0, 1},
        {"staying in range through its later room", true, true, 0, 0, 1},
        {"leaving the range of all its rooms", true, false, 0, 1, 0},
        {"staying out of range", false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        across.started = across.stopped = 0;
        // A stamp equal to the frame number counts as processed last frame, and one five frames
        // back does not. The subtraction is unsigned, so in the first few frames it wraps to a
        // large number that still differs.
        across.lastFrameProcessed = c.processedLastFrame ? u32(gFrameNumber) : u32(gFrameNumber) - 5;
        // The view sees the later of the two rooms. Deciding at the first room would send a stop,
        // or miss the actor, before the second had its say.
        seen = across.rooms[1];
        viewing = c.viewed;
        gSet->buildActorProcessList();
        EXPECT_EQ(across.started, c.started);
        EXPECT_EQ(across.stopped, c.stopped);
        EXPECT_EQ(gSet->processCount, c.processCount);
    }
}

TEST_F(SceneTest, WithoutAHeroOnlyViewedRoomsAndTheFarthestReachingActorsProcess) {
    SceneActor ordinary, wide, viewed;
    leveltest::place(ordinary, CVector(0, 2, 0), 0.5f, "ordinary");
    leveltest::place(wide, CVector(2, 2, 0), 0.5f, "wide");
    leveltest::place(viewed, CVector(0, 2, -40), 0.5f, "viewed");
    // Just below and exactly at 9000, the distance a room keeps when no hero shortens it. The pair
    // shows that a reach equal to the distance is enough.
    ordinary.simDistance = 8999.0f;
    wide.simDistance = 9000.0f;
    viewed.simDistance = 1.0f;
    for (SceneActor* a : {&ordinary, &wide, &viewed}) add(*a);
    static int storeRoom;
    storeRoom = gPortalSet->findRoomByName("store");
    SWorldImports h = sceneCallsAtDefaults();
    h.heroes = [](CVorakActor**, int) { return 0; };
    h.viewRooms = [](int view, const int** rooms, int* count) {
        if (view > 0) return false;
        *rooms = &storeRoom;
        *count = 1;
        return true;
    };
    setWorldImports(h);
    frameSeconds = 1.0f / 30.0f;
    gSet->processActors();
    EXPECT_EQ(ordinary.processed, 0);
    EXPECT_EQ(wide.processed, 1) << "rooms keep the reset distance 9000";
    EXPECT_EQ(viewed.processed, 1);
    EXPECT_EQ(gSet->nearCharacterList[0].character, nullptr);
    // Without a hero not even his reserved slot counts, unlike straight after
    // buildCharacterList().
    EXPECT_EQ(gSet->nearCharacterCount, 0);
}

TEST_F(SceneTest, TheNearTableTakesTheEightiethCharacterOnlyInPlaceOfAFartherOne) {
    // The hero and the 79 others fill the table exactly, so the extra character can get in only by
    // pushing one out.
    static LevelCharacter hero, others[kMaxNearCharacters - 1], extra;
    leveltest::place(hero, CVector(0, 2, 0), 0.4f, "hero");
    add(hero);
    for (int i = 0; i < kMaxNearCharacters - 1; ++i) {
        // 79 characters at distances 1 to 7.9 from the hero, inside the hall.
        const float d = 1.0f + 0.1f * float(i % 70) + (i >= 70 ? 0.05f : 0.0f);
        leveltest::place(others[i], CVector(i % 2 ? d : -d, 2, 0), 0.4f, "other");
        add(others[i]);
    }
    add(extra);
    theHero = &hero;
    SWorldImports h = sceneCallsAtDefaults();
    h.heroes = [](CVorakActor** out, int) {
        out[0] = theHero;
        return 1;
    };
    setWorldImports(h);
    // The farthest of the 79 is others[69] at 7.9 (squared 62.41).
    const struct {
        const char* what;
        CVector at;
        bool taken;
    } cases[] = {{"nearer than the farthest", CVector(0, 2, 3), true},
                 {"farther than the farthest", CVector(0, 2, 9), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        leveltest::place(extra, c.at, 0.4f, "extra");
        gSet->buildActorProcessList();
        // All 81 characters are processed; the limit of 80 applies to the near table alone.
        ASSERT_EQ(gSet->processCount, kMaxNearCharacters + 1);
        EXPECT_EQ(gSet->nearCharacterCount, kMaxNearCharacters);
        EXPECT_EQ(reinterpret_cast<CVorakActor*>(gSet->nearCharacterList[0].character), &hero);
        bool extraIn = false, farthestIn = false;
        // Starts at 1, as slot 0 belongs to the hero.
        for (int i = 1; i < kMaxNearCharacters; ++i) {
            CVorakActor* a = reinterpret_cast<CVorakActor*>(gSet->nearCharacterList[i].character);
            extraIn = extraIn || a == &extra;
            farthestIn = farthestIn || a == &others[69];
        }
        EXPECT_EQ(extraIn, c.taken);
        EXPECT_EQ(farthestIn, !c.taken);
        // At distance 3 the square is 9, below 62.41, so the extra replaces others[69]. That one
        // sat in slot 70, since the hero's slot moves each index up by one. At distance 9 the
        // square is 81 and the table stays as it was.
        if (c.taken) {
            EXPECT_NEAR(gSet->nearCharacterList[70].distanceSq, 9.0f, 1e-4f) << "in the farthest's slot";
        }
    }
    gSet->actorCount = 0;
    // These actors are static and are not destroyed with the test, so they must be taken out of
    // the level's rooms before it is unloaded.
    for (LevelCharacter* c : {&hero, &extra}) c->removeFromBsp();
    for (LevelCharacter& c : others) c.removeFromBsp();
}

TEST_F(SceneTest, TheQueuesTakeGlowsFromAHundredthOfAUnitAndAtMostTenSpots) {
    CVector at(0, 2, 0), orient(0, 0, 0);
    // Marks the surroundings of this point as visible; the queues turn down anything outside.
    gPortalSet->processStreamingGeometry(0, &at);
    // The limit itself, 0.01, is accepted and 0.009 is not; zero and negative sizes are dropped as
    // well.
    const struct {
        float size;
        int queued;
    } glows[] = {{0.009f, 0}, {0.01f, 1}, {0.0f, 0}, {-3.0f, 0}, {40.0f, 1}};
    for (const auto& g : glows) {
        glowCount = 0;
        gSet->addGlowNextFrame(&at, g.size, 0xffffff, kGlowSpriteAndLight, 0, 0);
        EXPECT_EQ(glowCount, g.queued) << g.size;
    }
    // Offers three spots too many; the surplus is dropped without an error.
    for (int i = 0; i < kMaxSpots + 3; ++i) gSet->addSpotNextFrame(&at, &orient, 18.0f, nullptr, 5, nullptr);
    EXPECT_EQ(spotCount, kMaxSpots);
    // Nothing is queued where no view may look.
    gSet->process();
    // process() has emptied both queues, the ten spots included, so the zeros below show that
    // these two calls were turned down.
    CVector nowhere(0, 500, 0);
    gSet->addGlowNextFrame(&nowhere, 1.0f, 0xffffff, kGlowSpriteAndLight, 0, 0);
    gSet->addSpotNextFrame(&nowhere, &orient, 18.0f, nullptr, 5, nullptr);
    EXPECT_EQ(glowCount, 0);
    EXPECT_EQ(spotCount, 0);
}

TEST_F(SceneTest, TheRenderListHoldsAtMostTwoThousandActors) {
    // One actor more than the list holds, all in one place in front of the camera, so that only
    // the limit can leave one out.
    static SceneActor crowd[kMaxSceneActors + 1];
    for (SceneActor& a : crowd) leveltest::place(a, CVector(0, 2, 0), 0.5f, "crowd");
    // A heading of a quarter turn looks along x from -8 towards the crowd at the origin.
    look(CVector(-8, 2, 0), CVector(0, 1.5707963f, 0));
    gPortalSet->computeVis(nullptr);
    EXPECT_EQ(gPortalSet->getActorRenderList(gSet->renderList), kMaxSceneActors);
    // The static actors outlive this test, so they leave the level's rooms here.
    for (SceneActor& a : crowd) a.removeFromBsp();
}

// --- the world queries -------------------------------------------------------

TEST_F(SceneTest, WorldQueriesGiveTheLevelsAnswersOnTheDemoLevel) {
    // Floors: the hall at 0, nothing to find 98 below a point high above.
    CCollisionInfo info;
    EXPECT_NEAR(gSet->getFloorHeight(CVector(0, 1, 0), 0.0f, &info), 0.0f, 1e-3f);
    EXPECT_NEAR(gSet->getFloorHeight(CVector(0, 1, 0), 0.5f, nullptr), 0.0f, 1e-3f);
    // 500 less 98 is 402: with no floor found, the answer is the lower end of the search and not
    // an error value.
    EXPECT_NEAR(gSet->getFloorHeight(CVector(0, 500, 0), 0.0f, nullptr), 402.0f, 1e-3f);

    // The query writes its result into the object it is given, so the scene and the level each get
    // their own copy of the same ray.
    CCollisionInfo mine, theirs;
    mine.setupRay(CVector(0, 5, 0), CVector(0, -5, 0));
    theirs.setupRay(CVector(0, 5, 0), CVector(0, -5, 0));
    const bool hit = gSet->collisionDetection(mine);
    EXPECT_EQ(hit, gPortalSet->collisionDetection(theirs));
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(mine.intersectT, theirs.intersectT);

    LevelProbe probe;
    leveltest::place(probe, CVector(2, 2, 2), 0.5f);
    CVorakActor* found[4] = {};
    EXPECT_EQ(gSet->findActorsInVicinity(CVector(2, 2, 2), 3.0f, found, 4, nullptr), 1);
    EXPECT_EQ(found[0], &probe);
    EXPECT_EQ(gSet->findActorsInVicinity(CVector(35, 2, 20), 3.0f, found, 4, nullptr), 0);

    SDamageInfo damage = {};
    damage.amount = 5;
    CCollisionInfo blast;
    // Runs straight down through the probe, which must then record exactly one hurt.
    blast.setupRay(CVector(2, 5, 2), CVector(2, -1, 2));
    // Copied before damageActors() is called, so that the scene's damageWorld() starts from an
    // untouched ray.
    CCollisionInfo blast2 = blast;
    SDamageInfo damage2 = damage;
    gSet->damageActors(blast, damage);
    EXPECT_EQ(probe.hurts.size(), 1u);
    EXPECT_EQ(gSet->damageWorld(blast2, damage2, nullptr, nullptr), gPortalSet->damageWorld(blast, damage, nullptr, nullptr));

    // The path graph: the hall's middle cell, and the patrol of the hall.
    SPathCell* cell = gSet->findClosestPathPointOfThisType(CVector(0.5f, 0, 0.5f), static_cast<EPathPointType>(1),
                                                           0, 0.0f, 100.0f, 0, 0);
    EXPECT_EQ(cell, gPortalSet->findClosestPathPointOfThisType(CVector(0.5f, 0, 0.5f),
                                                               static_cast<EPathPointType>(1), 0, 0.0f, 100.0f,
                                                               0, 0));
    CVector mineList[4] = {}, theirList[4] = {};
    // Here too the scene's answer is compared with the level's own for the same arguments.
    gSet->buildPatrolList(mineList, "hall*", 4, -1);
    gPortalSet->buildPatrolList(theirList, "hall*", 4, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mineList[i].x, theirList[i].x);
}

TEST_F(SceneTest, WaterActorsReportTheirTopFaceWithinTheirReach) {
    // Switches the level's own water off, so that any height found comes from the actor.
    gPortalSet->waterEnabled = 0;
    LevelWater w;
    leveltest::place(w, CVector(0, 2, 0), 1.0f);  // box y from 1 to 3
    add(w);
    gSet->buildCharacterList();
    EXPECT_NEAR(gSet->getWaterHeight(CVector(0, 2, 0)), 3.0f, 1e-4f);
    // The reach runs down from the bottom of the box at y 1: 99 below it still finds the surface
    // at 3, and 101 below does not. At x 5 the point lies outside the box, whose side is at 1.
    EXPECT_NEAR(gSet->getWaterHeight(CVector(0, 1 - 99, 0)), 3.0f, 1e-4f);
    EXPECT_EQ(gSet->getWaterHeight(CVector(0, 1 - 101, 0)), kNoWaterHeight);
    EXPECT_EQ(gSet->getWaterHeight(CVector(5, 2, 0)), kNoWaterHeight);
}

// --- lights ------------------------------------------------------------------

TEST_F(SceneTest, AnActorIsLitByItsThreeStrongestLightsAndAFullGlowQueueDropsTheExtra) {
    SceneActor a;
    leveltest::place(a, CVector(0, 2, 0), 0.5f);
    ASSERT_GE(a.centreRoom, 0);
    CPortalLight lights[5];
    int indices[5];
    // With a far distance of 10 the weight falls from 1 to 0 on the way out, so distance 1 gives
    // 0.9. The three strongest are at 1, 2 and 3, which are lights 1, 3 and 2; the one at 4 comes
    // fourth and is left out.
    const float distances[5] = {4, 1, 3, 2, 25};  // the last out of reach
    for (int i = 0; i < 5; ++i) {
        lights[i].position = CVector(distances[i], 2, 0);
        lights[i].farDistance = 10.0f;
        lights[i].roomCount = 1;
        lights[i].rooms[0] = a.centreRoom;
        indices[i] = i;
    }
    // The level is pointed at arrays on this test's stack for a while, so its own pointers and
    // counts must be back in place before the test returns.
    CPortalLight* savedLights = gPortalSet->lights;
    int* savedVisible = gPortalSet->potentiallyVisibleLights;
    const int savedCount = gPortalSet->lightCount, savedVisibleCount = gPortalSet->potentiallyVisibleLightCount;
    int savedSun[3] = {gPortalSet->sunColour[0], gPortalSet->sunColour[1], gPortalSet->sunColour[2]};
    gPortalSet->lights = lights;
    gPortalSet->lightCount = 5;
    gPortalSet->potentiallyVisibleLights = indices;
    gPortalSet->potentiallyVisibleLightCount = 5;
    // The sun could take one of the three places, so it is turned off.
    for (int& c : gPortalSet->sunColour) c = 0;
    glowCount = 0;

    gSet->sortOmniLightsOnActor(&a, 0, 3);
    EXPECT_EQ(omniLightCount, 3);
    EXPECT_EQ(omniLightList[0].light, &lights[1]);
    EXPECT_EQ(omniLightList[1].light, &lights[3]);
    EXPECT_EQ(omniLightList[2].light, &lights[2]);
    EXPECT_NEAR(omniLightList[0].weight, 0.9f, 1e-5f);

    // A sprite-only glow at the actor never lights it outside the shadow pass.
    CVector at(0, 2, 0);
    gPortalSet->processStreamingGeometry(0, &at);
    gSet->addGlowNextFrame(&at, 10.0f, 0xffffff, kGlowSpriteOnly, 0, 0);
    EXPECT_EQ(glowCount, 1);
    gSet->sortOmniLightsOnActor(&a, 0, 3);
    // A glow right at the actor would outrank the light at 0.9 if it counted, so finding lights[1]
    // still first shows that it was passed over.
    EXPECT_EQ(omniLightList[0].light, &lights[1]);
    for (int i = 0; i < 30; ++i) gSet->addGlowNextFrame(&at, 10.0f, 0xffffff, kGlowSpriteAndLight, 0, 0);
    EXPECT_EQ(glowCount, kMaxGlows);
    gSet->computeActorDynamicLightList(&a);
    EXPECT_EQ(omniLightCount, 3);

    // Done before the local lights go out of scope, while the level still points at them.
    gPortalSet->lights = savedLights;
    gPortalSet->lightCount = savedCount;
    gPortalSet->potentiallyVisibleLights = savedVisible;
    gPortalSet->potentiallyVisibleLightCount = savedVisibleCount;
    for (int i = 0; i < 3; ++i) gPortalSet->sunColour[i] = savedSun[i];
    glowCount = 0;
}

TEST_F(SceneTest, ASpotLightsTheActorsInItsConeButNeverItsOwner) {
    SceneActor owner, ahead, behind;
    leveltest::place(owner, CVector(0, 2, 0), 0.5f, "owner");
    leveltest::place(ahead, CVector(0, 2, 5), 0.5f, "ahead");
    leveltest::place(behind, CVector(0, 2, -5), 0.5f, "behind");
    CVector at(0, 2, 0), facing(0, 0, 0);  // facing +z
    gPortalSet->processStreamingGeometry(0, &at);
    // The slot's last spot pointed elsewhere: the new one's own cone counts.
    CVector away(0, 3.14159f, 0);
    gSet->addSpotNextFrame(&at, &away, 18.0f, nullptr, 5, &owner);
    // Empties the queue, so that the next spot takes the same slot again.
    gSet->process();
    gSet->addSpotNextFrame(&at, &facing, 18.0f, nullptr, 5, &owner);
    ASSERT_EQ(spotCount, 1);
    gSet->computeActorDynamicLightList(&ahead);
    EXPECT_EQ(dynamicLightCount, 1);
    // The list refers to the queued spot itself and makes no copy, so it holds only as long as the
    // queue does.
    EXPECT_EQ(dynamicLightList[0], &spotList[0]);
    EXPECT_EQ(dynamicLightBlend[0], 5);
    gSet->computeActorDynamicLightList(&behind);
    EXPECT_EQ(dynamicLightCount, 0) << "behind the projector";
    gSet->computeActorDynamicLightList(&owner);
    EXPECT_EQ(dynamicLightCount, 0) << "the owner";
    // The spot keeps its owner in mind, and the owner is a local of this test, so the queue is
    // emptied before it goes.
    spotCount = 0;
}

TEST_F(SceneTest, APointSearchFindsTheThreeStrongestLightsOfItsRoomAndTheRendererGetsThem) {
    const int hall = gPortalSet->findRoomByName("hall");
    ASSERT_GE(hall, 0);
    CPortalLight lights[6];
    // The last two are the nearest at 0.5, but one is filed in another room and the other is not
    // an omni light. Both must be passed over, leaving distances 1, 2 and 3 as the strongest.
    const struct {
        float x;
        int room;
        int omni, enabled;
    } setup[6] = {{4, hall, 1, 1}, {1, hall, 1, 1}, {3, hall, 1, 1}, {2, hall, 1, 1}, {0.5f, hall + 1, 1, 1},
                  {0.5f, hall, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        lights[i].position = CVector(setup[i].x, 2, 0);
        lights[i].farDistance = 10.0f;
        lights[i].omni = setup[i].omni;
        lights[i].enabled = setup[i].enabled;
        lights[i].colour = 0xFF8000;
        lights[i].roomCount = 1;
        lights[i].rooms[0] = setup[i].room;
    }
    CPortalLight* savedLights = gPortalSet->lights;
    const int savedCount = gPortalSet->lightCount;
    int savedSun[3] = {gPortalSet->sunColour[0], gPortalSet->sunColour[1], gPortalSet->sunColour[2]};
    gPortalSet->lights = lights;
    gPortalSet->lightCount = 6;

    SOmniLightInfo info = {};
    CVector p(0, 2, 0);
    gSet->findOmniLightsOnPoint(&info, p, 0.5f, hall, false);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.light[0], &lights[1]);
    EXPECT_EQ(info.light[1], &lights[3]);
    EXPECT_EQ(info.light[2], &lights[2]);
    EXPECT_NEAR(info.weight[0], 0.9f, 1e-5f);

    // The lights toward the point, the sun on light 2 when there is one.
    for (int& c : gPortalSet->sunColour) c = 0;
    gSet->setOmniLightsFromInfo(&info, p, nullptr, 0);
    float r, g, b;
    CMini3D::getLightColor(&r, &g, &b, 0);
    // Colour times weight: 0xFF8000 has red 255 and green 128, so at 0.9 they give 0.9 and about
    // 0.45.
    EXPECT_NEAR(r, 0.9f, 1e-5f);
    EXPECT_NEAR(g, 0.9f * 128 / 255, 1e-5f);
    EXPECT_NEAR(b, 0.0f, 1e-6f);
    EXPECT_EQ(CMini3D::useLighting, 1);
    // The sun takes the third place from the weakest light at its full colour, with no weight
    // applied: 255 gives 1.0 and 51 gives 0.2.
    gPortalSet->sunColour[0] = 255;
    gPortalSet->sunColour[1] = gPortalSet->sunColour[2] = 51;
    gSet->setOmniLightsFromInfo(&info, p, nullptr, 0);
    CMini3D::getLightColor(&r, &g, &b, 2);
    EXPECT_NEAR(r, 1.0f, 1e-6f);
    EXPECT_NEAR(g, 0.2f, 1e-6f);

    // Out of every light's reach: nothing, and the renderer's lights off.
    CVector far(30, 2, 0);
    // The nearest of the lights is 26 units away, well past their reach of 10.
    gSet->findOmniLightsOnPoint(&info, far, 0.5f, hall, false);
    EXPECT_EQ(info.count, 0);
    for (int& c : gPortalSet->sunColour) c = 0;
    // An empty result must still be passed on, as that is what turns off the lights left from the
    // calls before.
    gSet->setOmniLightsFromInfo(&info, far, nullptr, 0);
    for (int k = 0; k < 3; ++k) {
        CMini3D::getLightColor(&r, &g, &b, k);
        EXPECT_EQ(r + g + b, 0.0f) << k;
    }

    // A wall between the point and the light hides it when occlusion counts:
    // a light in the corridor, seen from the hall's far side.
    lights[0].position = CVector(0, 3, -14);
    // The light is 10 units from the hidden point and still filed in the hall, so with a reach of
    // 40 neither distance nor room can rule it out. The wall is the one difference between the two
    // searches.
    lights[0].farDistance = 40.0f;
    gPortalSet->lightCount = 1;
    CVector hidden(8, 3, -8);
    gSet->findOmniLightsOnPoint(&info, hidden, 0.1f, hall, false);
    EXPECT_EQ(info.count, 1);
    gSet->findOmniLightsOnPoint(&info, hidden, 0.1f, hall, true);
    EXPECT_EQ(info.count, 0);

    gPortalSet->lights = savedLights;
    gPortalSet->lightCount = savedCount;
    for (int i = 0; i < 3; ++i) gPortalSet->sunColour[i] = savedSun[i];
}

TEST_F(SceneTest, AVertexTakesTheLevelsLightWithTheRenderersOpacity) {
    const int savedOpacity = gOpacity;
    // Appears unchanged as the top byte of the colour, 0x80.
    gOpacity = 128;
    SVertex v = {};
    v.x = 0;
    v.y = 1;
    v.z = 0;
    v.ny = 1;
    float r, g, b;
    gPortalSet->getLightOnVertex(&v, &r, &g, &b);
    const unsigned c = gSet->lightVertex(&v);
    EXPECT_EQ(c >> 24, 128u);
    // The channels are cut to whole numbers, not rounded, and the expected values are cut the same
    // way.
    EXPECT_EQ((c >> 16) & 255, unsigned(r));
    EXPECT_EQ((c >> 8) & 255, unsigned(g));
    EXPECT_EQ(c & 255, unsigned(b));
    // Outside every room the level's light is not clamped: a bright ambient
    // stays within its own channel.
    const float ambient = gPortalSet->ambientLight;
    gPortalSet->ambientLight = 2.0f;
    v.x = 500;
    // A channel above 255 would spill into its neighbour when the bytes are packed. Each one must
    // stop at 0xFF, which leaves the opacity byte at 0x80.
    EXPECT_EQ(gSet->lightVertex(&v), 0x80FFFFFFu);
    gPortalSet->ambientLight = ambient;
    gOpacity = savedOpacity;
}

}  // namespace
