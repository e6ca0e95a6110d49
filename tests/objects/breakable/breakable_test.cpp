// The breakable prop: the damage filter's cases in one table (attack ids, the
// threshold, its own impact at 0 hit points, the fuse, kick-only props, the
// re-arming and indestructible ones, wood that burns and splinters), the
// part classification, piece mode, the shared sound ring and its bounded
// hit-sound text, the warnings, and the archive's versions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>

#include "tests/objects/breakable/breakable_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/debug_text.h"
#include "render/facade/mini3d.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"

namespace {

using breaktest::BreakableTest;
using breaktest::thrown;
using machinestest::recorder;

// One step given to process(). The fuse tests run 20 of them, 20 / 30 = 0.67 seconds, so a fuse of
// 0.5 seconds has run out before their loops end.
constexpr float kFrame = 1.0f / 30.0f;

// A character that is not put into gHeroList, so its hits count as coming from somebody other than
// the hero.
class Creature : public CCharacter {};

// One row of the damage table: how the crate is changed, which hits it gets, and what is expected
// after them. The counts are exact, so an extra sound or event fails a row just as a lacking one
// does.
struct FilterCase {
    const char* what;
    // Runs before setUpActor, so setup sees the changed fields. Null leaves the crate as makeCrate
    // built it, with 10 hit points.
    std::function<void(CBreakable&)> arrange;
    // The hits, in order; the prop and the hero given.
    std::function<void(CBreakable&, CCharacter& hero, CCharacter& creature)> act;
    float hitPoints;      // afterwards
    int brokeEvents;      // "CRATE_GONE" raised
    int chunks;           // chunks thrown
    int breakSounds;      // "shat_wood?.wav" started
    int hitSounds;        // "hit-wood?.wav @1.000000" started
    // The events are joined without a separator, so one raised twice would read "MustKickMustKick"
    // and fail the row.
    const char* raised;   // other event raised, "" none
};

// The rows lean on hitOf giving each record an attack id of its own: passing one record twice
// repeats the id, while two records count as two attacks.
TEST_F(BreakableTest, TheDamageFilterTakesEachAttackOnceAndOnlyWhatThePropAnswers) {
    const FilterCase cases[] = {
        {"a repeated attack id does nothing", nullptr,
         [](CBreakable& b, CCharacter&, CCharacter&) {
             // Both calls pass the same record. The first takes 10 to 6 and plays the one hit
             // sound; if the repeated id were let through, 2 would be left.
             SDamageInfo d = hitOf(4);
             b.getHurt(d);
             b.getHurt(d);
         },
         6, 0, 0, 0, 1, ""},
        {"a hit under the threshold still takes its id", [](CBreakable& b) { b.ignoreDamageThreshold = 5; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             SDamageInfo d = hitOf(4);
             b.getHurt(d);
             // The same record is now strong enough to break the crate, 50 against a threshold of
             // 5 and 10 hit points. That 10 are left shows the first, refused hit used the id up.
             d.amount = 50;
             b.getHurt(d);
         },
         10, 0, 0, 0, 0, ""},
        {"a full hit breaks: chunks, sound, event", nullptr,
         [](CBreakable& b, CCharacter&, CCharacter&) {
             SDamageInfo d = hitOf(12);
             b.getHurt(d);
         },
         0, 1, 3, 1, 1, ""},
        {"at 0 its own impact is ignored", [](CBreakable& b) { b.hitPoints = 0; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             SDamageInfo d = hitOf(3, kDamageGeneric, &b);
             b.getHurt(d);
         },
         0, 0, 0, 0, 0, ""},
        {"at 0 an outside hit raises the event only", [](CBreakable& b) { b.hitPoints = 0; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             // Unlike the row before, the source is not the prop itself, so the 3 is subtracted, 0
             // - 3 = -3, and the event and the hit sound follow. Chunks and the break sound stay
             // out because the crate was at 0 already.
             SDamageInfo d = hitOf(3);
             b.getHurt(d);
         },
         -3, 1, 0, 0, 1, ""},
        {"fuse mode: a hit lights the fuse, more hits do nothing, it breaks when it runs out",
         [](CBreakable& b) {
             b.moveUpWard = 1;
             b.waitToExplodeTime = 0.5f;
         },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             // Two records with different ids, so the second is turned away by the burning fuse
             // and not by the repeated-id check.
             SDamageInfo a = hitOf(3), c = hitOf(3);
             b.getHurt(a);
             EXPECT_TRUE(b.fused);
             b.getHurt(c);
             EXPECT_FLOAT_EQ(b.hitPoints, 10.0f);
             for (int i = 0; i < 20; ++i) b.process(kFrame);
         },
         0, 1, 3, 1, 1, ""},
        {"fuse mode: a generic hit breaks at once", [](CBreakable& b) { b.moveUpWard = 1; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             // Generic damage passes the fuse by, and an amount equal to the hit points, 10
             // against 10, is enough to break.
             SDamageInfo d = hitOf(10, kDamageGeneric);
             b.getHurt(d);
             EXPECT_FALSE(b.fused);
         },
         0, 1, 3, 1, 1, ""},
        {"kick only: the hero's bullet asks for a kick", [](CBreakable& b) { b.requiresKick = 1; },
         [](CBreakable& b, CCharacter& hero, CCharacter&) {
             SDamageInfo d = hitOf(20, kDamageBullet, &hero);
             b.getHurt(d);
         },
         10, 0, 0, 0, 0, "MustKick"},
        {"kick only: a creature's bullet does nothing", [](CBreakable& b) { b.requiresKick = 1; },
         [](CBreakable& b, CCharacter&, CCharacter& creature) {
             SDamageInfo d = hitOf(20, kDamageBullet, &creature);
             b.getHurt(d);
         },
         10, 0, 0, 0, 0, ""},
        {"kick only: a kick breaks it", [](CBreakable& b) { b.requiresKick = 1; },
         [](CBreakable& b, CCharacter& hero, CCharacter&) {
             SDamageInfo d = hitOf(20, kDamageKick, &hero);
             b.getHurt(d);
         },
         0, 1, 3, 1, 1, ""},
        {"canBreak 0 is indestructible", [](CBreakable& b) { b.canBreak = 0; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             SDamageInfo d = hitOf(100);
             b.getHurt(d);
         },
         10, 0, 0, 0, 0, ""},
        {"canBreak 2 re-arms after a hit under its hit points", [](CBreakable& b) { b.canBreak = 2; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             // Without re-arming, the second hit would break the crate: 10 - 6 = 4, then 4 - 6 =
             // -2. Four hit sounds, no break and 10 at the end show that the hit points are
             // refilled after each hit.
             for (int i = 0; i < 4; ++i) {
                 SDamageInfo d = hitOf(6);
                 b.getHurt(d);
             }
         },
         10, 0, 0, 0, 4, ""},
        {"canBreak 2 breaks under one full hit and re-arms", [](CBreakable& b) { b.canBreak = 2; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             SDamageInfo d = hitOf(10);
             b.getHurt(d);
             EXPECT_EQ(b.canBreak, 2);
         },
         10, 1, 3, 1, 1, ""},
        {"wood: bullets splinter and fire burns, neither damages", [](CBreakable& b) { b.groundType = 7; },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             SDamageInfo bullet = hitOf(50, kDamageBullet), fire = hitOf(50, kDamageFire);
             b.getHurt(bullet);
             b.getHurt(fire);
             EXPECT_EQ(thrown().splinters, 1);
             EXPECT_EQ(b.burnState, 1);
             // Fuse mode is off in this row, so fuseTimer serves the burning as well: the fire hit
             // sets it to 12 and leaves the hit points alone.
             EXPECT_FLOAT_EQ(b.fuseTimer, 12.0f);
         },
         10, 0, 0, 0, 0, ""},
        {"wood on canBreak 0 still splinters",
         [](CBreakable& b) {
             b.groundType = 7;
             b.canBreak = 0;
         },
         [](CBreakable& b, CCharacter&, CCharacter&) {
             // The splinters come although the crate refuses the damage, so a canBreak check that
             // returned before them would fail this row.
             SDamageInfo bullet = hitOf(50, kDamageBullet);
             b.getHurt(bullet);
             EXPECT_EQ(thrown().splinters, 1);
         },
         10, 0, 0, 0, 0, ""},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        recorder().started.clear();
        recorder().raised.clear();
        thrown() = breaktest::Thrown();
        CBreakable b;
        makeCrate(b);
        if (c.arrange) c.arrange(b);
        // The arranged hit points are read before setup and put back after it, so a row that
        // starts at 0 is hit at 0 whatever setup does to the field.
        const float start = b.hitPoints;
        setUpActor(b);
        b.hitPoints = start;
        objtest::Walker hero;
        Creature creature;
        // The hero is a local of this loop, so the slot is filled for the act and emptied before
        // he goes out of scope; a pointer left there would dangle.
        gHeroList[0] = &hero;
        c.act(b, hero, creature);
        gHeroList[0] = nullptr;
        EXPECT_FLOAT_EQ(b.hitPoints, c.hitPoints);
        int broke = 0;
        std::string other;
        // The comma expression gives both branches of the conditional an int, which lets one side
        // count while the other appends text.
        for (const std::string& e : recorder().raised) (e == "CRATE_GONE" ? ++broke : (other += e, 0));
        EXPECT_EQ(broke, c.brokeEvents);
        EXPECT_EQ(other, c.raised);
        EXPECT_EQ(int(thrown().chunks.size()), c.chunks);
        EXPECT_EQ(startedCount("shat_wood?.wav"), c.breakSounds);
        EXPECT_EQ(startedCount("hit-wood?.wav @1.000000"), c.hitSounds);
        EXPECT_EQ(thrown().explosions, 0);
    }
}

// An explosive prop's blast: once, at its break, from its box's centre in
// the world, with its own force and radius; its chunks carry the flag. A
// hit that leaves hit points, a prop without force and an outside hit at 0
// hit points set off nothing.
TEST_F(BreakableTest, AnExplosivePropExplodesAtItsBreakWithItsOwnForceAndRadius) {
    struct Case {
        const char* what;
        std::function<void(CBreakable&)> arrange;
        std::function<void(CBreakable&)> act;
        int blasts;
        int chunkFlag;      // the flag of every chunk thrown
        const char* trail;  // the effect started, "" none
    };
    // Builds an act that makes its hit when it runs. The amount and kind are captured by value,
    // because the returned lambda outlives the arguments of this call.
    const auto hitWith = [](float amount, int kind = kDamageBullet) {
        return [amount, kind](CBreakable& b) {
            SDamageInfo d = hitOf(amount, kind);
            b.getHurt(d);
        };
    };
    const Case cases[] = {
        {"a breaking hit sets off one blast", nullptr, hitWith(12), 1, 1, ""},
        {"a hit that leaves hit points sets off none", nullptr, hitWith(4), 0, 0, ""},
        {"no force, no blast, plain chunks", [](CBreakable& b) { b.explosiveForce = 0; }, hitWith(12), 0, 0, ""},
        {"a negative force is none", [](CBreakable& b) { b.explosiveForce = -5; }, hitWith(12), 0, 0, ""},
        {"at 0 hit points an outside hit sets off none", [](CBreakable& b) { b.hitPoints = 0; }, hitWith(3), 0, 0,
         ""},
        {"a re-arming prop blasts at every full hit", [](CBreakable& b) { b.canBreak = 2; },
         [](CBreakable& b) {
             for (int i = 0; i < 2; ++i) {
                 // A new record each time gets past the id check, and each 10 meets hit points
                 // refilled to 10: two breaks, two blasts.
                 SDamageInfo d = hitOf(10);
                 b.getHurt(d);
             }
         },
         2, 1, ""},
        {"fuse mode: the hit lights the trail, the blast comes when the fuse runs out",
         [](CBreakable& b) {
             b.moveUpWard = 1;
             b.waitToExplodeTime = 0.5f;
         },
         [](CBreakable& b) {
             SDamageInfo d = hitOf(3);
             b.getHurt(d);
             // Checked before the fuse burns, since the count after the loop could not tell a
             // blast at the hit from one at the break.
             EXPECT_EQ(thrown().explosions, 0);
             for (int i = 0; i < 20; ++i) b.process(kFrame);
         },
         1, 1, "breakableTrail.fx"},
        {"fuse mode on wood: the trail is the fire",
         [](CBreakable& b) {
             b.moveUpWard = 1;
             b.waitToExplodeTime = 0.5f;
             b.groundType = CBreakable::kBurnableGround;
         },
         [](CBreakable& b) {
             // A kick, because a bullet on wood splinters it without doing damage, as the damage
             // table shows.
             SDamageInfo d = hitOf(3, kDamageKick);
             b.getHurt(d);
             for (int i = 0; i < 20; ++i) b.process(kFrame);
         },
         1, 1, "onfire.fx"},
        {"fuse mode without force: no trail and no blast",
         [](CBreakable& b) {
             b.moveUpWard = 1;
             b.waitToExplodeTime = 0.5f;
             b.explosiveForce = 0;
         },
         [](CBreakable& b) {
             SDamageInfo d = hitOf(3);
             b.getHurt(d);
             for (int i = 0; i < 20; ++i) b.process(kFrame);
             // Shows that the fuse did run out; otherwise no blast could just mean that it was
             // still burning.
             EXPECT_TRUE(b.broken());
         },
         0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thrown() = breaktest::Thrown();
        CBreakable b;
        makeCrate(b);
        // Set before arrange, so a row can overrule them; the blasts are expected to carry 40 and
        // 12 unchanged.
        b.explosiveForce = 40;
        b.explosiveRadius = 12;
        if (c.arrange) c.arrange(b);
        const float start = b.hitPoints;
        setUpActor(b);
        b.hitPoints = start;
        // Moved after setup, so the blast has to take its centre from where the prop stands when
        // it breaks: (10, 0, 5) plus (0, 1, 0).
        b.location.setPos(CVector(10, 0, 5));
        c.act(b);
        ASSERT_EQ(int(thrown().blasts.size()), c.blasts);
        for (const breaktest::Blast& blast : thrown().blasts) {
            // The intact look's box, (-1, 0, -1) to (1, 2, 1), has its centre 1 up.
            EXPECT_FLOAT_EQ(blast.at.x, 10.0f);
            EXPECT_FLOAT_EQ(blast.at.y, 1.0f);
            EXPECT_FLOAT_EQ(blast.at.z, 5.0f);
            EXPECT_FLOAT_EQ(blast.strength, 40.0f);
            EXPECT_FLOAT_EQ(blast.radius, 12.0f);
            EXPECT_FLOAT_EQ(blast.third, 6.0f);
            EXPECT_EQ(blast.kind, 0);  // damaging
            EXPECT_EQ(blast.push.length(), 0.0f);
        }
        // Rows that do not break throw no chunks and pass here with nothing to compare; the rows
        // without force do throw them and expect a plain 0.
        for (int flag : thrown().chunkFlags) EXPECT_EQ(flag, c.chunkFlag);
        EXPECT_EQ(thrown().effects, c.trail[0] ? std::vector<std::string>{c.trail} : std::vector<std::string>{});
    }
}

// An oily prop leaks instead of throwing debris: at every hit it takes, ten
// throws of five oil globs with a puff of oil mist each, from inside its
// box; the leak stops once a prop that breaks once is broken. Piece mode and
// the materials that burst no debris (concrete, metal, none: debris kinds 2,
// 4 and 28) leak nothing.
TEST_F(BreakableTest, AnOilyPropLeaksOilAtEachHitUntilItIsBroken) {
    // Tests a vector against a box, bounds included, because the places and speeds of the oil are
    // known as ranges and not as exact values.
    const auto within = [](const CVector& v, const CVector& lo, const CVector& hi) {
        EXPECT_TRUE(v.x >= lo.x && v.y >= lo.y && v.z >= lo.z && v.x <= hi.x && v.y <= hi.y && v.z <= hi.z)
            << v.x << ", " << v.y << ", " << v.z;
    };
    CBreakable b;
    makeCrate(b);
    b.containsOil = 1;
    setUpActor(b);
    b.location.setPos(CVector(10, 0, 5));
    SDamageInfo dent = hitOf(4);
    // A push along x alone, so its reversal shows in the x speeds of the globs while y and z keep
    // the plain spray.
    dent.push = CVector(6, 0, 0);
    b.getHurt(dent);
    ASSERT_EQ(thrown().globs.size(), 10u);
    ASSERT_EQ(thrown().mists.size(), 10u);
    EXPECT_EQ(thrown().debris, 0);
    for (size_t i = 0; i < thrown().globs.size(); ++i) {
        const breaktest::Oil& g = thrown().globs[i];
        const breaktest::Oil& m = thrown().mists[i];
        EXPECT_EQ(g.count, 5);
        EXPECT_EQ(g.kind, 4);
        EXPECT_EQ(m.kind, 4);
        EXPECT_EQ(m.at, g.at);  // each puff where its globs start
        // Inside the intact box carried to (10, 0, 5); the push (6, 0, 0)
        // flipped after the hit, plus the spray: x in -6 +- 5, y 0 to 15
        // upward, z within 5.
        within(g.at, CVector(9, 0, 4), CVector(11, 2, 6));
        within(g.velocity, CVector(-11, 0, -5), CVector(-1, 15, 5));
    }
    SDamageInfo smash = hitOf(20);
    b.getHurt(smash);
    // The breaking hit leaks like the dent before it, 10 + 10 = 20; the stop applies from the next
    // hit on.
    EXPECT_EQ(thrown().globs.size(), 20u);
    EXPECT_EQ(thrown().mists.size(), 20u);
    SDamageInfo after = hitOf(20);
    b.getHurt(after);
    EXPECT_EQ(thrown().globs.size(), 20u);  // broken once: no more oil
    EXPECT_EQ(thrown().mists.size(), 20u);
    EXPECT_EQ(thrown().debris, 0);

    // Each row is oily and takes a hit of 20 against 10 hit points, yet neither oil nor debris may
    // appear.
    struct Dry {
        const char* what;
        int groundType;
        int breakByPiece;
    } const dry[] = {{"metal", 5, 0}, {"concrete", 2, 0}, {"no material", 1, 0}, {"piece mode", 3, 1}};
    for (const Dry& d : dry) {
        SCOPED_TRACE(d.what);
        thrown() = breaktest::Thrown();
        CBreakable p;
        makeCrate(p);
        p.containsOil = 1;
        p.groundType = d.groundType;
        p.breakByPiece = d.breakByPiece;
        setUpActor(p);
        SDamageInfo hit = hitOf(20);
        p.getHurt(hit);
        EXPECT_TRUE(thrown().globs.empty());
        EXPECT_TRUE(thrown().mists.empty());
        EXPECT_EQ(thrown().debris, 0);
    }
}

TEST_F(BreakableTest, PartsAreClassifiedByNameAndTheLookFollowsTheHitPoints) {
    CBreakable b;
    makeCrate(b);
    b.debrisColorRed = 0x12;
    b.debrisColorGreen = 0x34;
    b.debrisColorBlue = 0x56;
    setUpActor(b);
    // The three looks take parts 0 to 2 and are not counted as chunks, which is why piece mode
    // reports a chunk as hit part 3.
    EXPECT_EQ(b.intactPart, 0);
    EXPECT_EQ(b.damagedPart, 1);
    EXPECT_EQ(b.brokenPart, 2);
    EXPECT_EQ(b.chunkCount, 3);
    EXPECT_EQ(b.debrisColorAlpha, 255);
    // Setup fills the alpha with 255 and packs the bytes as alpha, red, green, blue: FF, 12, 34
    // and 56 give 0xFF123456.
    EXPECT_EQ(b.debrisColor, 0xFF123456u);
    EXPECT_FALSE(b.model.getPartStatus(1));
    EXPECT_FALSE(b.model.getPartStatus(2));
    EXPECT_EQ(b.getPartIndex(), 0);
    // Written straight to the field with no hit in between, so the index has to be worked out from
    // the current hit points. 4.9 of 10 picks the damaged look.
    b.hitPoints = 4.9f;
    EXPECT_EQ(b.getPartIndex(), 1);
    SDamageInfo d = hitOf(20);
    b.getHurt(d);
    EXPECT_EQ(b.getPartIndex(), 2);
    EXPECT_FALSE(b.model.getPartStatus(0));
    EXPECT_TRUE(b.model.getPartStatus(2));
    EXPECT_TRUE(d.stopped);

    // A model of one part: it is the intact part, has no chunks and keeps
    // drawing once broken.
    provideBox("vase.smf", -0.5f, 0, -0.5f, 0.5f, 1, 0.5f);
    CBreakable vase;
    makeCrate(vase, "vase.smf");
    setUpActor(vase);
    EXPECT_EQ(vase.intactPart, 0);
    EXPECT_EQ(vase.chunkCount, 0);
    SDamageInfo smash = hitOf(20);
    vase.getHurt(smash);
    EXPECT_EQ(vase.getPartIndex(), 0);
    EXPECT_EQ(thrown().chunks.size(), 3u);  // the crate's only
}

TEST_F(BreakableTest, PieceModeKnocksOffTheNearestChunkInReachAndTheCallersHitKeepsItsPush) {
    CBreakable b;
    makeCrate(b);
    b.breakByPiece = 1;
    // Far more than the 1-point hits can use up, so pieces come off without a break; the hit of
    // 5000 further down is what breaks the prop.
    b.hitPoints = 1000;
    setUpActor(b);
    // Reach: 7.5 x |box size| / 3 = 7.5 x 3 / 3 = 7.5 around each chunk's centre.
    SDamageInfo far = hitOf(1);
    far.hitPoint = CVector(0, 1, 20);
    b.getHurt(far);
    EXPECT_TRUE(thrown().chunks.empty());
    EXPECT_EQ(startedCount("hit-wood?.wav @1.000000"), 1);
    EXPECT_FALSE(far.stopped);  // piece mode passes bullets that knock nothing off

    SDamageInfo left = hitOf(1);
    // Close to the left chunk, part 3. The caller's record gets that part back in hitPart and is
    // marked stopped, unlike the far hit.
    left.hitPoint = CVector(-0.9f, 1, 0);
    b.getHurt(left);
    EXPECT_EQ(left.hitPart, 3);
    EXPECT_TRUE(left.stopped);
    EXPECT_FALSE(b.model.getPartStatus(3));
    EXPECT_EQ(b.piecesBlown, 1);
    ASSERT_EQ(thrown().chunks.size(), 1u);

    // The break throws the two chunks still shown, each once, and leaves the
    // caller's push as it was.
    SDamageInfo blast = hitOf(5000);
    // Three different values, so a push that came back reversed, scaled or with its components
    // swapped would be noticed.
    blast.push = CVector(3, 4, 5);
    b.getHurt(blast);
    EXPECT_EQ(thrown().chunks.size(), 3u);
    EXPECT_FLOAT_EQ(blast.push.x, 3.0f);
    EXPECT_FLOAT_EQ(blast.push.y, 4.0f);
    EXPECT_FLOAT_EQ(blast.push.z, 5.0f);
    EXPECT_EQ(recorder().raised.size(), 1u);

    // The last chunk knocked off ends the prop without a break.
    CBreakable p;
    makeCrate(p);
    p.breakByPiece = 1;
    p.collisionFlag = 2;
    p.hitPoints = 1000;
    setUpActor(p);
    // The first crate's break left an event and sounds behind, which would spoil the checks for
    // none below.
    recorder().raised.clear();
    recorder().started.clear();
    for (float x : {-0.9f, 0.0f, 0.9f}) {
        SDamageInfo d = hitOf(1);
        d.hitPoint = CVector(x, 1, 0);
        p.getHurt(d);
    }
    EXPECT_EQ(p.piecesBlown, 3);
    // Three hits of 1 would leave 997 of the 1000, so the 0 comes from losing the last chunk and
    // not from damage.
    EXPECT_FLOAT_EQ(p.hitPoints, 0.0f);
    EXPECT_EQ(p.collisionFlag, 0);
    EXPECT_TRUE(recorder().raised.empty());
    EXPECT_EQ(startedCount("shat_wood?.wav"), 0);
}

TEST_F(BreakableTest, BreakAndHitSoundsShareARingOfFourAndTheHitTextIsBounded) {
    // Separate crates, so the sounds cut below show one ring shared between props; each crate by
    // itself starts two, which would fit.
    CBreakable crates[3];
    for (CBreakable& c : crates) {
        makeCrate(c);
        setUpActor(c);
    }
    // Three breaks each play a hit and a break sound: six through four slots,
    // the first two cut.
    for (CBreakable& c : crates) {
        SDamageInfo d = hitOf(20);
        c.getHurt(d);
    }
    ASSERT_EQ(recorder().started.size(), 6u);
    // The fifth sound takes the slot of the first and the sixth that of the second, so the oldest
    // are killed, in that order.
    EXPECT_EQ(recorder().killed, (std::vector<int>{recorder().started[0].handle, recorder().started[1].handle}));

    // A hit sound that fills its field still reads and plays with its volume.
    CBreakable loud;
    makeCrate(loud);
    loud.canBreak = 2;
    // Fills every byte but the terminator, 63 letters. With the 10 characters of " @1.000000" the
    // started text is 73 long, more than the field holds, so it cannot be put together in a buffer
    // of the field's size.
    std::memset(loud.hitSound, 'h', sizeof loud.hitSound - 1);
    loud.hitSound[sizeof loud.hitSound - 1] = '\0';
    setUpActor(loud);
    SDamageInfo d = hitOf(1);
    loud.getHurt(d);
    EXPECT_EQ(recorder().started.back().name, std::string(63, 'h') + " @1.000000");
}

TEST_F(BreakableTest, TheWarnings) {
    CBreakable plain;
    makeCrate(plain);
    // Without a ground type the warning comes at setup and again at the hit, and neither a hit
    // sound nor a break sound starts.
    plain.groundType = 0;
    std::string text = debugTextOf([&] { setUpActor(plain); });
    EXPECT_NE(text.find("**WARNING** 'crate' is not ground typed\n"), std::string::npos) << text;
    text = debugTextOf([&] {
        SDamageInfo d = hitOf(20);
        plain.getHurt(d);
    });
    EXPECT_NE(text.find("**WARNING** 'crate' is not ground typed\n"), std::string::npos);
    EXPECT_TRUE(recorder().started.empty());

    // Past part 100 the classification stops.
    std::vector<breaktest::PartSpec> parts;
    // These names belong to none of the looks, so each part that is taken in counts as a chunk:
    // parts 0 to 100 make 101, and the last 19 are left out.
    for (int i = 0; i < 120; ++i) parts.push_back({"bit" + std::to_string(i), float(i), 0, 0, float(i) + 1, 1, 1});
    provideParts("heap.smf", parts);
    CBreakable heap;
    makeCrate(heap, "heap.smf");
    setUpActor(heap);
    EXPECT_EQ(heap.chunkCount, 101);

    // Past 256 parts to draw the batch is cut, with the warning.
    parts.clear();
    // All 260 boxes share one place, so they come into view together, 4 more than the batch takes.
    for (int i = 0; i < 260; ++i) parts.push_back({"bit" + std::to_string(i), 0, 0, 0, 1, 1, 1});
    provideParts("rubble.smf", parts);
    CBreakable rubble;
    makeCrate(rubble, "rubble.smf");
    rubble.breakByPiece = 1;
    setUpActor(rubble);
    // The fog limit and the camera are shared state, so they are saved here and put back before
    // the checks.
    const float savedFog = CMini3D::fogMax;
    const CVector savedEye = CMini3D::getViewPosition(), savedLook = CMini3D::getViewOrientation();
    CMini3D::fogMax = 1000.0f;
    // The eye is level with the centre of the boxes, (0.5, 0.5), and 10 away from their near side,
    // well inside the fog limit of 1000.
    CMini3D::setViewPosition(CVector(0.5f, 0.5f, -10));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    bool drawn = false;
    text = debugTextOf([&] { drawn = rubble.render(); });
    CMini3D::fogMax = savedFog;
    CMini3D::setViewPosition(savedEye);
    CMini3D::setViewOrientation(savedLook);
    // Cutting the batch is not a failure: render still reports that it drew.
    EXPECT_TRUE(drawn);
    EXPECT_NE(text.find("WARNING: Breakable actor 'crate' has too many pieces!\n"), std::string::npos) << text;
}

TEST_F(BreakableTest, AFreePropIsPushedTheOtherWayEachHitAndTumblesAsABox) {
    provideBox("barrel.smf", -1, 0, -1, 1, 3, 1);
    CBreakable b;
    makeCrate(b, "barrel.smf");
    b.anchored = 0;
    b.weightInPounds = 40;
    b.hitPoints = 100;
    setUpActor(b);
    EXPECT_NE(b.simBox.mode, -1);
    SDamageInfo d = hitOf(1);
    d.push = CVector(2, 0, 0);
    b.getHurt(d);
    EXPECT_EQ(b.simBox.mode, 2);
    EXPECT_FLOAT_EQ(b.simBox.velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(b.myVelocity.x, -2.0f);
    SDamageInfo again = hitOf(1);
    b.getHurt(again);
    // No push is set on the second hit, yet the box moves at the -2 that the first left in
    // myVelocity, which is then flipped to 2. The next hit would send it the first way again.
    EXPECT_FLOAT_EQ(b.simBox.velocity.x, -2.0f);
    EXPECT_FLOAT_EQ(b.myVelocity.x, 2.0f);

    // Weightless or anchored props never get a box.
    CBreakable fixed;
    makeCrate(fixed, "barrel.smf");
    setUpActor(fixed);
    EXPECT_EQ(fixed.simBox.mode, -1);
}

TEST_F(BreakableTest, CollisionByPurposeAndItsGroundType) {
    CBreakable b;
    makeCrate(b);
    b.collisionFlag = 2;
    // Cleared so that a ray of purpose 1 passes, although the crate stops purposes 0 and 5.
    b.blockLineOfSight = 0;
    setUpActor(b);
    // Sends a ray along z through the middle of the crate, 1 up. Each call builds a new query, so
    // no earlier hit carries over, and the ground type is checked just when something was hit.
    const auto rayHits = [&](int purpose) {
        CCollisionInfo q;
        q.setupRay(CVector(0, 1, -5), CVector(0, 1, 5));
        q.purpose = purpose;
        const bool hit = b.collideWithMe(q);
        if (hit) {
            EXPECT_EQ(q.hitGroundType, 3);
        }
        return hit;
    };
    EXPECT_TRUE(rayHits(0));
    EXPECT_FALSE(rayHits(1));
    EXPECT_TRUE(rayHits(5));
    SDamageInfo d = hitOf(20);
    b.getHurt(d);
    EXPECT_FALSE(rayHits(0));
    EXPECT_FALSE(rayHits(5));
}

TEST_F(BreakableTest, ArchiveRoundTripsAtFifteenAndReadsTheSecondAnchoredOfVersionsThreeToFive) {
    CBreakable b;
    makeCrate(b);
    b.weightInPounds = 20;
    b.requiresKick = 1;
    b.moveUpWard = 1;
    b.waitToExplodeTime = 2.5f;
    b.explosiveRadius = 8;
    snprintf(b.burntMaterial.diffuseTexture.name, sizeof b.burntMaterial.diffuseTexture.name, "burnt.tif");
    // Used twice: it is loaded back, and it is compared with what the loaded prop saves, which
    // also covers saved fields not checked one by one.
    const std::string text = save(b, &CBreakable::fileVersion, 15);
    CBreakable back;
    load(back, text, &CBreakable::fileVersion, 15);
    EXPECT_STREQ(back.model.modelName, "crate.smf");
    EXPECT_FLOAT_EQ(back.weightInPounds, 20);
    EXPECT_EQ(back.requiresKick, 1);
    EXPECT_EQ(back.moveUpWard, 1);
    EXPECT_FLOAT_EQ(back.waitToExplodeTime, 2.5f);
    EXPECT_FLOAT_EQ(back.explosiveRadius, 8);
    EXPECT_STREQ(back.burntMaterial.diffuseTexture.name, "burnt.tif");
    EXPECT_EQ(save(back, &CBreakable::fileVersion, 15), text);

    for (int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        CBreakable old;
        makeCrate(old);
        old.anchored = 2;
        const std::string oldText = save(old, &CBreakable::fileVersion, version);
        // Two "anchored" lines; the second wins.
        const size_t first = oldText.find("// anchored\n");
        // Has to stop the test when the line is missing: npos + 1 wraps to 0, and the next search
        // would start over from the beginning.
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(oldText.find("// anchored\n", first + 1), std::string::npos);
        CBreakable read;
        load(read, oldText, &CBreakable::fileVersion, version);
        EXPECT_EQ(read.anchored, 2);
        // The value 2 of the second anchored line must not end up in requiresKick, which stays 0
        // for these versions.
        EXPECT_EQ(read.requiresKick, 0);
    }
    expectTextLimit<CBreakable>(text, "hitSound", CBreakable::kSoundNameSize, &CBreakable::fileVersion, 15);
}

}  // namespace

// A prop whose model carries a collision part after its drawing part is
// tested against that mesh: a ray through the mesh hits, one through the
// drawing part's box but beside the mesh does not.
TEST_F(BreakableTest, AModelsCollisionMeshAfterItsDrawingPartsIsWhatAQueryMeets) {
    smb::Model m;
    m.materials.resize(1);
    m.materials[0].diffuse.clear();
    smb::Part body;
    body.name = "crate_intact";
    // The drawing box spans x from -2 to 2 and the mesh from -1 to 1, with the same y and z. A ray
    // at x 1.5 is therefore inside the first and outside the second.
    smb::addBox(body, -2, 0, -1, 2, 2, 1);
    m.parts.push_back(body);
    smb::CollisionPart mesh;
    mesh.name = "crate_collision";
    smb::addCollisionBox(mesh, -1, 0, -1, 1, 2, 1);
    m.collisionParts.push_back(mesh);
    const std::vector<uint8_t> bytes = smb::writeModel(m);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    // Hands the model over from memory under the name that makeCrate uses below, so it has to come
    // before the prop is set up.
    packageHandler__smf(0x5F736D66, "meshcrate.smf", in);

    CBreakable b;
    makeCrate(b, "meshcrate.smf");
    b.collisionFlag = 2;
    setUpActor(b);
    // Both boxes are 2 high and reach from z -1 to 1, so a ray at height 1 from z -5 to 5 crosses
    // their full depth and x alone decides.
    const auto rayHits = [&](float x) {
        CCollisionInfo q;
        q.setupRay(CVector(x, 1, -5), CVector(x, 1, 5));
        return b.collideWithMe(q);
    };
    EXPECT_TRUE(rayHits(0.0f));
    EXPECT_FALSE(rayHits(1.5f));
}
