// The effect cache and live effects: caching by name in any case, the form
// of a file decided by its second line, the cache's refusals, handles and
// their slots and ids, killing, lifetimes, moving and turning, the two
// drawing passes, and the resets of the game's missions through the wiring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/particles/effect.h"
#include "game/imports/gameimports.h"
#include "tests/effects/particles/effects_fixture.h"
#include "world/imports/worldimports.h"

namespace {

using fxtest::debugTextOf;
using fxtest::effectOf;
using fxtest::steadySystem;
using EffectCache = fxtest::EffectsTest;

// Names match whatever their case, in the cache and at the start of an effect, and the entry keeps
// the first spelling. Entry 1 staying empty shows that the second call took no new entry.
TEST_F(EffectCache, AFileIsReadOnceWhateverTheCaseOfItsName) {
    fx::System s = steadySystem();
    s.Name = "spark";
    put("explosion.fx", effectOf({s}));
    EXPECT_EQ(cacheEffect("explosion.fx"), 1);
    disc.remove("data\\explosion.fx");  // a second read would be fatal now
    EXPECT_EQ(cacheEffect("Explosion.FX"), 1);
    EXPECT_STREQ(effectInfoCache[0].name, "explosion.fx");
    EXPECT_STREQ(effectInfoCache[0].systems[0].Name, "spark");
    EXPECT_EQ(effectInfoCache[1].name[0], 0);
    EXPECT_NE(startEffect("EXPLOSION.fx", CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 0u);
}

TEST_F(EffectCache, TheSecondLineDecidesTheForm) {
    // Header versions 0, 1 and 2 are the current form; version 2 carries the
    // render-pass flag.
    for (int version : {0, 1, 2}) {
        fx::Effect e = effectOf({steadySystem(), steadySystem()});
        e.version = version;
        // The flag is 0 in the three effects, yet only version 2 brings it into the cache; the
        // others get 1.
        e.renderBeforeHDR = 0;
        const std::string name = "v" + std::to_string(version) + ".fx";
        put(name, e);
        ASSERT_EQ(cacheEffect(name.c_str()), 1) << name;
        // Entries are taken in order from an empty cache, so the version is also the entry's
        // index.
        const CEffectInfo& entry = effectInfoCache[version];
        EXPECT_EQ(entry.systemCount, 2) << name;
        EXPECT_EQ(entry.renderBeforeHDR, version == 2 ? 0 : 1) << name;
    }
    // Any other second line makes it legacy, read from its first line: a
    // current file of header version 3 is refused as a legacy one.
    fx::Effect three = effectOf({steadySystem()});
    three.version = 3;
    put("v3.fx", three);
    char error[kEffectErrorTextSize] = "";
    std::string said;
    said = debugTextOf([&] { EXPECT_EQ(cacheEffect("v3.fx", error), 0); });
    EXPECT_EQ(said, "PARTICLE MANAGER: No version specified! Load Failed...");
    EXPECT_STREQ(error, "Error loading v3.fx");
    // A legacy file is read as such.
    fx::System legacy = steadySystem();
    legacy.Name = "old";
    put("old.fx", effectOf({legacy}, fx::Form::Legacy));
    EXPECT_EQ(cacheEffect("old.fx"), 1);
    // Entry 3 follows the three current files directly, since the refused v3.fx kept none.
    EXPECT_STREQ(effectInfoCache[3].systems[0].Name, "old");
    EXPECT_EQ(effectInfoCache[3].renderBeforeHDR, 1);
}

TEST_F(EffectCache, RefusedFilesLeaveTheirEntriesFree) {
    putText("broken.fx", "version=2\nnumSystems=1\nBEGINSYSTEM()\n");
    char error[kEffectErrorTextSize] = "";
    EXPECT_EQ(cacheEffect("broken.fx", error), 0);
    EXPECT_STREQ(error, "Error loading broken.fx");
    EXPECT_EQ(effectInfoCache[0].name[0], 0);
    EXPECT_EQ(effectInfoCache[0].systemCount, 0);
    const std::string said = debugTextOf([] {
        // A start does not load on demand: a name missing from the cache gives a warning and
        // handle 0.
        EXPECT_EQ(startEffect("broken.fx", CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 0u);
    });
    EXPECT_EQ(said, "**WARNING** effect must be cache with cacheEffect before starting\n");
    // The error text stays within the caller's buffer.
    char small[8] = "xxxxxxx";
    // The size counts the closing null, so 8 bytes hold 7 characters.
    EXPECT_EQ(cacheEffect("broken.fx", small, sizeof small), 0);
    EXPECT_STREQ(small, "Error l");
}

TEST_F(EffectCache, AnEmptyNameIsNeverFound) {
    put("a.fx", effectOf({steadySystem()}));
    ASSERT_EQ(cacheEffect("a.fx"), 1);
    char error[kEffectErrorTextSize] = "untouched";
    // A free entry is one whose name is empty, so a plain search for an empty name would match it
    // and pass for a hit.
    EXPECT_EQ(cacheEffect("", error), 0);
    EXPECT_STREQ(error, "Error loading ");
    EXPECT_EQ(cacheEffect(nullptr), 0);
    EXPECT_EQ(startEffect("", CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 0u);
    EXPECT_EQ(startEffect(nullptr, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 0u);
}

TEST_F(EffectCache, AFullCacheRefusesANewName) {
    // A name alone marks an entry as taken, so no effects need loading to fill the cache.
    for (CEffectInfo& e : effectInfoCache) snprintf(e.name, sizeof e.name, "taken.fx");
    put("a.fx", effectOf({steadySystem()}));
    char error[kEffectErrorTextSize] = "";
    EXPECT_EQ(cacheEffect("a.fx", error), 0);
    EXPECT_STREQ(error, "No free Slots in effect cache\n");
    // A name already in the cache needs no free entry and is found even when the cache is full.
    EXPECT_EQ(cacheEffect("TAKEN.FX"), 1);
}

TEST_F(EffectCache, AMissingFileIsFatal) {
    // The exit happens in a child process, so the test program itself goes on. Exit code 10 and
    // the text on stderr are both matched.
    EXPECT_EXIT(cacheEffect("x.fx"), testing::ExitedWithCode(10), "CEffect::load - Can't open : x.fx");
}

TEST_F(EffectCache, HandlesHoldTheSlotAndItsIdAndSixtyFourAreLive) {
    put("a.fx", effectOf({steadySystem()}));
    // The ids outlive a test and a cache reset, so they are cleared to make the handles below
    // exact.
    for (uint32_t& id : effectUniqueIdList) id = 0;  // as at program start
    const uint32_t first = start("a.fx");
    // A handle is the slot in its low 6 bits with the slot's id above them. The first id is 1, so
    // slot 0 gives 1 x 64 = 64 and slot 1 gives 1 + 64 = 65.
    EXPECT_EQ(first, 64u);
    const uint32_t second = start("a.fx");
    EXPECT_EQ(second, 1u | 1u << 6);
    for (int i = 2; i < kMaxEffects; ++i) EXPECT_NE(start("a.fx"), 0u);
    uint32_t refused = 1;
    const std::string said = debugTextOf([&] { refused = start("a.fx"); });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(said, "**Warning** No free effect slots\n");
    // Two handles work on their own effects.
    killEffect(first);
    // State 0 is running, 1 is killed but not ended, 2 is ended or no longer the handle's own.
    EXPECT_EQ(getEffectState(first), 1);
    EXPECT_EQ(getEffectState(second), 0);
}

TEST_F(EffectCache, AKilledEffectRunsOutItsParticlesThenFreesItsSlot) {
    put("a.fx", effectOf({steadySystem(10, 0.5f)}));
    const uint32_t h = start("a.fx");
    frame(0.25f);
    killEffect(h);
    frame(0.25f);
    EXPECT_EQ(isEffectActive(h), 1);
    EXPECT_EQ(getEffectState(h), 1);
    EXPECT_GT(effectOfHandle(h).systems[0].liveCount, 0);
    // Now 0.55 s after the kill, longer than the 0.5 s a particle lives, so the last one goes and
    // the slot is freed.
    frame(0.3f);
    EXPECT_EQ(isEffectActive(h), 0);
    EXPECT_EQ(getEffectState(h), 2);
    EXPECT_EQ(masterParticleListFreeCount, kMaxParticles);
    // The ended effect's handle stays its own until the slot is taken again.
    const uint32_t next = start("a.fx");
    // The freed slot is taken again with a new id, so the old handle differs only in its upper
    // bits, and the calls through it below must leave the new effect alone.
    EXPECT_EQ(next & kEffectSlotMask, h & kEffectSlotMask);
    EXPECT_NE(next, h);
    EXPECT_EQ(getEffectState(h), 2);
    setEffectPosition(h, CVector(9, 9, 9));
    killEffect(h);
    EXPECT_EQ(effectOfHandle(next).systems[0].position, CVector(0, 0, 0));
    EXPECT_EQ(getEffectState(next), 0);
    EXPECT_EQ(restartEffect(h, CVector(1, 1, 1), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 0);
    // 0 is what a failed start returns; it reads as ended, so a caller may ask about it without
    // checking first.
    EXPECT_EQ(getEffectState(0), 2);
    EXPECT_EQ(isEffectActive(0), 0);
}

TEST_F(EffectCache, AShortLifetimeShowsOnlyTheFirstPulse) {
    fx::System pulsed = steadySystem(10, 1), steady = steadySystem(100, 1);
    pulsed.PulseFlag = 1;
    pulsed.PulseTimer = 1;
    put("burst.fx", effectOf({pulsed, steady}));
    const uint32_t h = start("burst.fx", CVector(0, 0, 0), CVector(0, 0, 0), 0.01f);
    CEffect& e = effectOfHandle(h);
    EXPECT_TRUE(e.hasLifetime);
    // The pulse goes out within the start itself, before a frame is stepped.
    EXPECT_EQ(fxtest::particlesOf(e.systems[0]).size(), 10u);
    frame(1.0f / 30.0f);
    // The 0.01 s lifetime ends inside this 1/30 s frame. The pulsed system still has 10 particles
    // to run out and is dying; the steady one has none in flight and is off at once.
    EXPECT_EQ(e.systems[0].state, kPtclSysDying);
    EXPECT_EQ(e.systems[1].state, kPtclSysOff);
    EXPECT_EQ(e.systems[0].liveCount, 10);
    EXPECT_EQ(e.lifetime, 0.0f);
    // 40 frames are 1.33 s, past the particles' life of 1 s.
    for (int i = 0; i < 40; ++i) frame(1.0f / 30.0f);
    EXPECT_EQ(isEffectActive(h), 0);
    // No lifetime: it runs until it is killed.
    const uint32_t forever = start("burst.fx", CVector(0, 0, 0), CVector(0, 0, 0), -1.0f);
    EXPECT_FALSE(effectOfHandle(forever).hasLifetime);
    for (int i = 0; i < 60; ++i) frame(1.0f / 30.0f);
    EXPECT_EQ(getEffectState(forever), 0);
}

TEST_F(EffectCache, StartingPlacesTurnsAndMovesEverySystem) {
    fx::System a = steadySystem(), b = steadySystem();
    a.Origin = {1, 0, 0};
    a.Direction = {0, 1, 0};
    b.Origin = {0, 2, 0};
    b.Direction = {1, 0, 0};
    put("pair.fx", effectOf({a, b}));
    const uint32_t h = start("pair.fx", CVector(10, 0, 0));
    CEffect& e = effectOfHandle(h);
    // At the start a system's own Origin is added to the effect's position: 10 + 1 = 11.
    EXPECT_EQ(e.systems[0].position, CVector(11, 0, 0));
    EXPECT_EQ(e.systems[1].position, CVector(10, 2, 0));
    // The zero direction keeps each system's own.
    EXPECT_EQ(e.systems[0].direction, CVector(0, 1, 0));
    EXPECT_EQ(e.systems[1].direction, CVector(1, 0, 0));
    setEffectPosition(h, CVector(5, 5, 5));
    // A later move sets the position outright, without the origins, so both systems meet in one
    // point.
    EXPECT_EQ(e.systems[0].position, CVector(5, 5, 5));
    EXPECT_EQ(e.systems[1].position, CVector(5, 5, 5));
    setEffectDirection(h, CVector(0, 0, 3));
    EXPECT_EQ(e.systems[1].direction, CVector(0, 0, 1));
    // Unlike at the start, a zero direction here is stored as zero and does not keep the old one.
    setEffectDirection(h, CVector(0, 0, 0));
    EXPECT_EQ(e.systems[0].direction, CVector(0, 0, 0));
    setEffectPower(h, 7.5f);
    EXPECT_EQ(e.systems[1].info.Speed, 7.5f);
    setEffectDisplacement(h, CVector(0, 1, 0));
    EXPECT_EQ(e.systems[0].displacement, CVector(0, 1, 0));
    // A direction given at the start is normalised for all.
    const uint32_t turned = start("pair.fx", CVector(0, 0, 0), CVector(0, 0, -4));
    EXPECT_EQ(effectOfHandle(turned).systems[0].direction, CVector(0, 0, -1));
    EXPECT_EQ(effectOfHandle(turned).systems[1].direction, CVector(0, 0, -1));
}

TEST_F(EffectCache, ARestartKeepsTheParticlesInFlight) {
    put("a.fx", effectOf({steadySystem(10, 5)}));
    const uint32_t h = start("a.fx");
    frame(0.25f);
    killEffect(h);
    // Counted after the kill and compared at the end with no frame between, so the restart must
    // neither drop nor add particles.
    const int before = effectOfHandle(h).systems[0].liveCount;
    EXPECT_EQ(restartEffect(h, CVector(3, 0, 0), CVector(0, 1, 0), CVector(1, 0, 0), CVector(0, 0, 0), 2.0f), 1);
    CEffect& e = effectOfHandle(h);
    EXPECT_EQ(getEffectState(h), 0);
    EXPECT_EQ(e.systems[0].position, CVector(3, 0, 0));
    EXPECT_EQ(e.systems[0].velocity, CVector(1, 0, 0));
    EXPECT_TRUE(e.hasLifetime);
    EXPECT_EQ(int(fxtest::particlesOf(e.systems[0]).size()), before);
}

TEST_F(EffectCache, AHandleKeptOverAResetIsIgnored) {
    put("a.fx", effectOf({steadySystem()}));
    const uint32_t h = start("a.fx");
    frame(0.1f);
    resetEffectCache();
    EXPECT_EQ(getEffectState(h), 2);
    EXPECT_EQ(isEffectActive(h), 0);
    EXPECT_EQ(restartEffect(h, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 0);
    EXPECT_EQ(effectInfoCache[0].name[0], 0);
    EXPECT_EQ(masterParticleListFreeCount, kMaxParticles);
    // The ids go on counting: the first start after the reset is another
    // handle.
    const uint32_t after = start("a.fx");
    EXPECT_EQ(after & kEffectSlotMask, 0u);
    EXPECT_EQ(after >> 6, (h >> 6) + 1);
    EXPECT_EQ(getEffectState(h), 2);
    // The id skips 0 when it wraps.
    resetEffectCache();
    // The largest id: one more would wrap to 0, and slot 0 with id 0 would make handle 0, the mark
    // of a failed start. The id becomes 1 instead, and 1 x 64 = 64.
    effectUniqueIdList[0] = kEffectIdMask;
    ASSERT_EQ(cacheEffect("a.fx"), 1);
    EXPECT_EQ(startEffect("a.fx", CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0), 64u);
}

TEST_F(EffectCache, EachPassDrawsItsOwnLiveEffects) {
    fx::Effect before = effectOf({steadySystem(10, 5)}), after = before;
    after.renderBeforeHDR = 0;
    put("before.fx", before);
    put("after.fx", after);
    const uint32_t a = start("before.fx");
    const uint32_t b = start("after.fx");
    recordDrawing();
    renderEffects();
    EXPECT_TRUE(fxtest::drawnLists().empty());  // not stepped yet
    frame(0.25f);
    renderEffects();
    // Only before.fx is drawn here: renderBeforeHDR 1 goes to this pass, 0 to
    // renderEffectsPostHDR.
    ASSERT_EQ(fxtest::drawnLists().size(), 1u);
    EXPECT_EQ(fxtest::drawnLists()[0].vertices.size(), 12u);
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);
    renderEffectsPostHDR();
    EXPECT_EQ(fxtest::drawnLists().size(), 2u);
    killEffect(a);
    killEffect(b);
    // 6 s outlasts the particles' 5 s, so both effects end and the passes below add no list.
    frame(6.0f);
    frame(0.1f);
    renderEffects();
    renderEffectsPostHDR();
    EXPECT_EQ(fxtest::drawnLists().size(), 2u);
}

TEST_F(EffectCache, TheGameAndTheSceneReachTheEffectsThroughTheirRecords) {
    // Compared by address: whoever draws through this record reaches the same two passes that the
    // tests above call directly.
    EXPECT_EQ(worldImports().renderEffects, &renderEffects);
    EXPECT_EQ(worldImports().renderEffectsPostHDR, &renderEffectsPostHDR);
    put("a.fx", effectOf({steadySystem()}));
    const uint32_t h = start("a.fx");
    gameImports().processEffects();
    EXPECT_EQ(isEffectActive(h), 1);
    // A mission's load, reset and end empty the cache.
    gameImports().resetEffectCache();
    EXPECT_EQ(isEffectActive(h), 0);
    EXPECT_EQ(effectInfoCache[0].name[0], 0);
}

}  // namespace
