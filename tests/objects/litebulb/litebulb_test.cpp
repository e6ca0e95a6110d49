// The light bulb: its switching by the two conditions (each tested only in
// its state, one switch a frame, the self-illuminated flag a frame late),
// when it queues its point light, its drawing under the debug display,
// purpose-7 collision against the model, the hum loop's restarts and its
// end with the bulb, and the halo colours of old files against the one
// colour of new ones.
#include "objects/litebulb/litebulb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/imports/renderimports.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

using machinestest::recorder;

constexpr float kFrame = 1.0f / 30.0f;
// The renderMesh replacement captures nothing, so it counts here. SetUp does not reset the count,
// so a test must zero it before the draws it means to measure.
int meshDraws = 0;

class LiteBulbTest : public machinestest::MachinesTestOn<leveltest::LevelTest> {
    using Base = machinestest::MachinesTestOn<leveltest::LevelTest>;
protected:
    ScopedImports<SRenderImports, renderImports, setRenderImports> savedRender;
    int savedVisible = 0, savedRoom = 0, savedGlows = 0, savedFrame = 0, savedMode = 0, savedDebug = 0;
    CLiteBulb bulb;
    void SetUp() override {
        Base::SetUp();
        if (!gScratchMemory) initScratchMemory();
        leveltest::loadLevel(leveltest::twoRooms());
        // Only the count and the first entry are saved, because SetUp overwrites no others. A test
        // that writes a further entry has to put it back itself.
        savedVisible = gPortalSet->potentiallyVisibleRoomCount;
        savedRoom = gPortalSet->potentiallyVisibleRooms[0];
        gPortalSet->potentiallyVisibleRoomCount = 1;
        gPortalSet->potentiallyVisibleRooms[0] = 1;  // the east room (x >= 0)
        savedGlows = glowCount;
        savedFrame = gFrameNumber;
        savedMode = gMainView->viewMode;
        savedDebug = gGame->debugDisplayMode;
        glowCount = 0;
        // The number starts well above zero because it is cast to u32 and one case stores the
        // number less one; from 0 that would wrap to a huge value.
        gFrameNumber = 100;
        // The table is copied, one entry is changed and the whole is set again, so the other
        // render calls stay as they were.
        SRenderImports r = renderImports();
        r.renderMesh = [](CMesh**, CMaterial**, int, const CXForm**) { ++meshDraws; };
        setRenderImports(r);
        // The box stands on its origin: half a unit wide, with y from 0 to 0.5. With the bulb at y
        // = 2 the model spans 2 to 2.5, which the collision rays below are aimed by.
        provideBox("bulb.smf", -0.25f, 0, -0.25f, 0.25f, 0.5f, 0.25f);
        snprintf(bulb.name, sizeof bulb.name, "bulb");
        bulb.model.setModelName("bulb.smf");
        // The facing is a quarter turn about y, so the bulb's own +z points along world +x.
        const CVector at(5, 2, 1), facing(0, 1.5708f, 0);
        bulb.setPos(&at, &facing);
    }
    void TearDown() override {
        gPortalSet->potentiallyVisibleRoomCount = savedVisible;
        gPortalSet->potentiallyVisibleRooms[0] = savedRoom;
        glowCount = savedGlows;
        gFrameNumber = savedFrame;
        gMainView->viewMode = savedMode;
        gGame->debugDisplayMode = savedDebug;
        Base::TearDown();
    }
    // Call this before frame(), which moves the number on: a bulb marked at 100 is processed at
    // 101, where a mark one frame old still counts as seen.
    void seen() { bulb.lastFrameVisible = u32(gFrameNumber); }
    // One frame of the bulb: the frame number moves on first.
    void frame() {
        ++gFrameNumber;
        bulb.process(kFrame);
    }
};

TEST_F(LiteBulbTest, EachConditionIsTestedOnlyInItsStateAndTheFlagFollowsAFrameLate) {
    setUpActor(bulb);
    // Empty conditions: nothing ever switches, whatever holds.
    recorder().active = {"true", ""};
    // The empty text is in the recorder's active set, so a query for it would be answered yes. The
    // bulb stays dark only if it does not act on an empty condition.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(bulb.lightState, 0);

    snprintf(bulb.liteOnEvent, sizeof bulb.liteOnEvent, "POWER");
    snprintf(bulb.liteOffEvent, sizeof bulb.liteOffEvent, "CUT");
    snprintf(bulb.liteOnWavName, sizeof bulb.liteOnWavName, "click_on.wav");
    snprintf(bulb.liteOffWavName, sizeof bulb.liteOffWavName, "click_off.wav");
    recorder().active = {"POWER"};
    // The flag takes the state as it was when the frame began: here it copies 0 and the state then
    // becomes 1, and the next frame copies that 1.
    frame();
    EXPECT_EQ(bulb.lightState, 1);
    EXPECT_EQ(bulb.selfIlluminated, 0) << "copied before the switch";
    frame();
    EXPECT_EQ(bulb.selfIlluminated, 1);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(startedCount("click_on.wav"), 1) << "the on condition is not tested while lit";
    // Both hold: one switch a frame, each with its sound.
    recorder().active = {"POWER", "CUT"};
    // The bulb enters this frame lit, so it goes off now and on again in the next. If both
    // conditions were tested in one frame, it would end this one lit.
    frame();
    EXPECT_EQ(bulb.lightState, 0);
    frame();
    EXPECT_EQ(bulb.lightState, 1);
    EXPECT_EQ(startedCount("click_off.wav"), 1);
    // One of the two is the first switch under POWER alone, the other the switch just made.
    EXPECT_EQ(startedCount("click_on.wav"), 2);
}

TEST_F(LiteBulbTest, ItsPointLightIsQueuedOnlyLitEmittingSeenAndOutsideViewMode2) {
    bulb.lightState = 1;
    bulb.lightRadius = 12;
    bulb.lightColor = 0xFF2040C0u;
    bulb.lightWhatFlag = 2;
    bulb.castShadows = 1;
    bulb.lightPosOffset = CVector(0, 1, 2);  // turned east: two along +x
    setUpActor(bulb);
    const struct Case {
        const char* what;
        std::function<void(CLiteBulb&)> arrange;
        int glows;
    } cases[] = {
        {"lit and seen last frame", [](CLiteBulb&) {}, 1},
        {"unlit", [](CLiteBulb& b) { b.lightState = 0; }, 0},
        {"not emitting", [](CLiteBulb& b) { b.lightEmitLight = 0; }, 0},
        {"unseen for two frames", [](CLiteBulb& b) { b.lastFrameVisible = u32(gFrameNumber - 1); }, 0},
        {"view mode 2", [](CLiteBulb&) { gMainView->viewMode = 2; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything an earlier case may have changed is put back before arrange spoils one
        // condition. Without this, the unlit case would keep the later ones dark for the wrong
        // reason.
        bulb.lightState = 1;
        bulb.lightEmitLight = 1;
        gMainView->viewMode = 0;
        seen();
        glowCount = 0;
        c.arrange(bulb);
        frame();
        ASSERT_EQ(glowCount, c.glows);
        // When nothing was queued, entry 0 may still hold the light of an earlier case, so it is
        // not looked at.
        if (!c.glows) continue;
        // The offset (0, 1, 2) turned a quarter becomes (2, 1, 0); added to the bulb's (5, 2, 1)
        // it gives (7, 3, 1).
        EXPECT_NEAR(glowList[0].position.x, 7.0f, 1e-4f);
        EXPECT_NEAR(glowList[0].position.y, 3.0f, 1e-4f);
        EXPECT_NEAR(glowList[0].position.z, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(glowList[0].farDistance, 12.0f);
        EXPECT_EQ(unsigned(glowList[0].colour), 0xFF2040C0u);
        EXPECT_EQ(glowLightWhat[0], 2);
        EXPECT_EQ(glowCastShadows[0], 1);
    }
    gMainView->viewMode = 0;
}

TEST_F(LiteBulbTest, WithoutItsModelItIsDrawnOnlyUnderTheDebugDisplayAndCollidesOnlyForPurpose7) {
    bulb.drawModel = 0;
    setUpActor(bulb);
    // The radius is left at its default here. The edge lies 17 past the bulb's x of 5, while the
    // model reaches only 0.25.
    EXPECT_FLOAT_EQ(bulb.boundingBox.max.x, 22.0f) << "an emitting bulb's box is its light's reach";
    EXPECT_EQ(bulb.renderTransparentFlag, 1);
    // The eye is ten units west of the bulb at the same height and depth, turned toward +x, so the
    // bulb is straight ahead.
    look(CVector(-5, 2, 1), CVector(0, 1.5708f, 0));
    CMini3D::fogMax = 1000.0f;
    meshDraws = 0;
    EXPECT_TRUE(bulb.render());
    EXPECT_EQ(meshDraws, 0);
    // The point light depends on this mark, so a bulb that shows no model must still set it or its
    // light would not be queued.
    EXPECT_EQ(bulb.lastFrameVisible, u32(gFrameNumber)) << "seen, though not drawn";
    gGame->debugDisplayMode = 1;
    bulb.render();
    EXPECT_GT(meshDraws, 0);

    // A ray through the light's reach but past the model misses; one
    // through the model hits for purpose 7 only.
    CCollisionInfo past;
    // At y = 6 the ray passes four units above the bulb: inside the box of the light's reach, but
    // clear of the model, whose top is at 2.5.
    past.setupRay(CVector(5, 6, -5), CVector(5, 6, 5));
    past.purpose = 7;
    EXPECT_FALSE(bulb.collideWithMe(past));
    // The ray runs through the middle of the model each time, and each purpose gets a fresh query,
    // so the purpose alone decides the answer.
    for (int purpose : {0, 1, 2, 7}) {
        CCollisionInfo through;
        through.setupRay(CVector(5, 2.25f, -5), CVector(5, 2.25f, 5));
        through.purpose = purpose;
        EXPECT_EQ(bulb.collideWithMe(through), purpose == 7) << purpose;
    }
}

TEST_F(LiteBulbTest, TheHumRestartsAtANewPointIsRetriedAfterAFailedStartAndEndsWithTheBulb) {
    snprintf(bulb.loopWavName, sizeof bulb.loopWavName, "hum.wav");
    setUpActor(bulb);
    // The first start fails: nothing is kept, and the next frame tries again.
    SWorldImports w = worldImports();
    const auto working = w.startSfxAt;
    // The recorder numbers its sounds from 1, so a handle of 0 can only mean that no sound
    // started.
    w.startSfxAt = [](void*, const char*, const CVector&) { return 0; };
    setWorldImports(w);
    frame();
    EXPECT_EQ(bulb.loopSfx, 0);
    w.startSfxAt = working;
    setWorldImports(w);
    // The default draw is a fixed number, which would give both starts the same point and fail the
    // comparison below. With -1, successive draws differ.
    recorder().draw = -1;  // random start points from a sequence
    frame();
    ASSERT_EQ(startedCount("hum.wav"), 1);
    const int first = bulb.loopSfx;
    frame();
    EXPECT_EQ(startedCount("hum.wav"), 1) << "playing: left alone";
    // Dropping the handle from the playing set makes the recorder report the sound as no longer
    // active, which the bulb finds on its next frame.
    recorder().playing.erase(first);  // it ends
    frame();
    ASSERT_EQ(startedCount("hum.wav"), 2);
    EXPECT_NE(recorder().started[0].playbackPos, recorder().started[1].playbackPos);
    EXPECT_GE(recorder().started[1].playbackPos, 0.0f);
    EXPECT_LE(recorder().started[1].playbackPos, 1.0f);
    {
        // This second bulb lives only in the inner block, so its destructor has run by the time
        // the killed list is checked.
        CLiteBulb removed;
        snprintf(removed.loopWavName, sizeof removed.loopWavName, "hum.wav");
        removed.process(kFrame);
        // Cleared as the last step before the block ends, so that the one entry expected
        // afterwards comes from the destructor.
        recorder().killed.clear();
        ASSERT_NE(removed.loopSfx, 0);
    }
    ASSERT_EQ(recorder().killed.size(), 1u);
    EXPECT_EQ(recorder().killed[0], recorder().started.back().handle);
}

TEST_F(LiteBulbTest, OldFilesBuildTheColourFromTheHaloKeysNewOnesReadItWhole) {
    // The four bytes all differ, so a channel lost or swapped on the way through the file would
    // change the result.
    bulb.lightColor = 0x40C08020u;
    const std::string v8 = save(bulb, &CLiteBulb::fileVersion, 8);
    const std::string v9 = save(bulb, &CLiteBulb::fileVersion, 9);
    EXPECT_NE(v8.find("// haloColorRed"), std::string::npos);
    EXPECT_EQ(v8.find("// lightColor"), std::string::npos);
    EXPECT_EQ(v9.find("// haloColorRed"), std::string::npos);
    EXPECT_NE(v9.find("// lightColor"), std::string::npos);
    CLiteBulb old;
    // Changing red alone, from C0 to 255, shows that the colour is built from the keys: only that
    // byte becomes FF, and the 40, 80 and 20 come through unchanged.
    load(old, withValue(v8, "haloColorRed", "255"), &CLiteBulb::fileVersion, 8);
    EXPECT_EQ(old.lightColor, 0x40FF8020u);
    CLiteBulb current;
    load(current, v9, &CLiteBulb::fileVersion, 9);
    EXPECT_EQ(current.lightColor, 0x40C08020u);
    EXPECT_STREQ(current.lightTexture.name, "default_light.tif");
    // The oldest version reads the keys dropped since.
    const std::string v1 = save(bulb, &CLiteBulb::fileVersion, 1);
    for (const char* key : {"collisionFlag", "lightNoShadowFlag", "lightOrientOffset", "darkmapTexture"})
        EXPECT_NE(v1.find(std::string("// ") + key), std::string::npos) << key;
    EXPECT_EQ(v1.find("// lightRadius"), std::string::npos);
    CLiteBulb oldest;
    load(oldest, v1, &CLiteBulb::fileVersion, 1);
    // No value was edited this time, so the colour must come back exactly as it was saved.
    EXPECT_EQ(oldest.lightColor, 0x40C08020u);
}

}  // namespace
