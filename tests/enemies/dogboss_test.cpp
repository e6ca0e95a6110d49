// The dog boss: invulnerable at home, its fixed damage, its death bringing in
// the guardians, the charge and its end, the strikes, the projectiles, the
// tail bolt and the claw trails.
#include <gtest/gtest.h>

#include <set>

#include "enemies/beast/beast.h"
#include "enemies/dogboss/dogboss.h"
#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/mission/mission.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"
#include "tests/objects/written_block.h"

namespace {

// Heading 0 looks along +z and grows toward +x, so a quarter turn faces +x and a half turn faces
// -z.
constexpr float kFacingPlusZ = 0.0f;
constexpr float kFacingPlusX = 1.5707963f;
constexpr float kFacingMinusZ = 3.14159265f;

int lowDraw() { return 0; }  // fRand(a, b) gives a, iRand(a, b) a

class DogBossTest : public BossWorld {
protected:
    static void playMotion(CDogBoss* b, const char* motion, float frame = 0.0f) {
        b->model.skipToMotion(motion, frame);
        b->model.setDesiredState(-1);
    }
    // A boss in PHASE with HIT_POINTS whose guardians are two beasts placed
    // disabled.
    CDogBoss* bossWithGuardians(int phase, float hitPoints, CBeast** first, CBeast** second) {
        *first = creature<CBeast>(at(-6));
        *second = creature<CBeast>(at(-10));
        // creature() leaves both beasts set up in the world, so they are disabled here. Their
        // being enabled later can then be put down to the boss's death.
        gSit->enableActor(*first, false);
        gSit->enableActor(*second, false);
        CDogBoss* b = creature<CDogBoss>(at(14));
        // The guardians are linked by pointer, without the name properties a mission uses. Phase
        // and health are set last, so that the set-up inside creature() cannot overwrite them.
        b->guardian1 = *first;
        b->guardian2 = *second;
        b->phase = phase;
        b->hitPoints = hitPoints;
        return b;
    }
    // getHurt writes appliedAmount back into the struct it is given, so a hit is built as a named
    // variable and not reused for another target.
    static SDamageInfo shot(int type, float amount) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
};

}  // namespace

TEST_F(DogBossTest, ShotsAtHomeDoNothingAndInEveryOtherPhaseTheyHurt) {
    // The loop relies on the phase values running without a break from kDogPhaseHome to
    // kDogPhaseBolt; a phase added outside that range would go untested.
    for (int phase = kDogPhaseHome; phase <= kDogPhaseBolt; ++phase) {
        SCOPED_TRACE(phase);
        CDogBoss* b = creature<CDogBoss>(at(14));
        b->phase = phase;
        SDamageInfo d = shot(kDamageBullet, 10.0f);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, phase == kDogPhaseHome ? 500.0f : 490.0f);
        EXPECT_FLOAT_EQ(b->hurtFlashTime, phase == kDogPhaseHome ? 0.0f : 0.4f);
    }
}

TEST_F(DogBossTest, TheHeavyWeaponsTakeFixedAmountsAndOthersTheirOwn) {
    struct SCase {
        int type;
        int weaponType;
        float taken;
    };
    // The shot carries 12, so a result of 488 means that its own amount was used and anything else
    // a fixed one. Weapon type 10 is what lifts a bullet to 75. At 100 a blast, five sonic hits
    // use up the full 500.
    const SCase cases[] = {{kDamageSonic, 0, 100.0f}, {kDamageStake, 0, 40.0f}, {kDamageExplosion, 0, 50.0f},
                           {kDamageBullet, 10, 75.0f}, {kDamageBullet, 0, 12.0f}, {kDamageFire, 0, 12.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CDogBoss* b = creature<CDogBoss>(at(14));
        // The boss has to be out of its home phase, or the hits would take nothing.
        b->phase = kDogPhaseStanding;
        SDamageInfo d = shot(c.type, 12.0f);
        d.weaponType = c.weaponType;
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, 500.0f - c.taken);
        EXPECT_FLOAT_EQ(d.appliedAmount, c.taken);
    }
}

TEST_F(DogBossTest, ItsDeathBringsInBothGuardiansUnhurtByTheirArrival) {
    CBeast *first, *second;
    CDogBoss* b = bossWithGuardians(kDogPhaseCharge, 20.0f, &first, &second);
    // 30 against 20 left would give -10; the health is expected to stop at exactly 0.
    SDamageInfo d = shot(kDamageBullet, 30.0f);
    b->getHurt(d);
    EXPECT_EQ(b->phase, kDogPhaseDead);
    EXPECT_EQ(b->hitPoints, 0.0f);
    const int s = b->motionState();
    EXPECT_TRUE(s == kDogBossDyingA || s == kDogBossDyingB || s == kDogBossDyingC) << s;
    for (CBeast* g : {first, second}) {
        EXPECT_EQ(g->enableWord, kActorEnabled);
        EXPECT_FLOAT_EQ(g->hitPoints, 150.0f) << "a guardian steps in with its full health";
    }
}

// The hero's sonic blast reaches every actor within its sphere in turn: once
// the boss it fells has brought its guardians in, the same blast must not
// stagger them (a staggered beast dies three seconds later), while the next
// blast does.
TEST_F(DogBossTest, TheBlastThatFellsTheBossPassesOverTheGuardiansItBringsIn) {
    CBeast *first, *second;
    CDogBoss* b = bossWithGuardians(kDogPhaseStanding, 100.0f, &first, &second);
    // The huge amount does not matter to the boss, which loses a fixed 100 to sonic damage,
    // exactly the health it was given here.
    SDamageInfo blast = shot(kDamageSonic, 10000.0f);
    blast.attackId = SDamageInfo::getNextAttackId();
    SDamageInfo onBoss = blast;
    b->getHurt(onBoss);
    ASSERT_EQ(b->phase, kDogPhaseDead);
    for (CBeast* g : {first, second}) {
        // Each target gets its own copy under the same attack id. That shared id marks the
        // guardians' hit as part of the blast that felled the boss, and the fresh id below makes
        // the next one count.
        SDamageInfo sweep = blast;
        g->getHurt(sweep);
        EXPECT_NE(g->motionState(), kBeastSonic) << "the felling blast staggered a guardian";
        EXPECT_FLOAT_EQ(g->sonicTimer, 0.0f);
        EXPECT_FLOAT_EQ(g->hitPoints, 150.0f);
        SDamageInfo next = shot(kDamageSonic, 10000.0f);
        next.attackId = SDamageInfo::getNextAttackId();
        g->getHurt(next);
        EXPECT_EQ(g->motionState(), kBeastSonic) << "a later blast staggers it";
        EXPECT_FLOAT_EQ(g->sonicTimer, 3.0f);
    }
}

TEST_F(DogBossTest, AfterTheHerosDeathAKillingHitLeavesFive) {
    CDogBoss* b = creature<CDogBoss>(at(14));
    b->phase = kDogPhaseBite;
    b->hitPoints = 30.0f;
    hero->hitPoints = 0.0f;
    // The fixed 100 would take the boss from 30 to -70. With the hero at 0 health it is left with
    // 5 instead and does not enter its dead phase.
    SDamageInfo d = shot(kDamageSonic, 1.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f);
    EXPECT_NE(b->phase, kDogPhaseDead);
}

TEST_F(DogBossTest, AChargeEndsBesideItsStartAndSevenBeforeTheHeroThenStrikes) {
    useRandomDraws(lowDraw);
    hero->warpTo(CVector(53.0f, 0.0f, -10.0f), hero->orient);
    CDogBoss* b = creature<CDogBoss>(CVector(53.0f, 0.0f, -22.0f), kFacingPlusZ);
    const float startX = b->location.x;
    // A timer already run out makes the charge start in the very next frame, and the low draw
    // fixes the random choices, such as which strike follows.
    b->aiTimers[kAttackTimer] = -1.0f;
    b->process(kFrame);
    ASSERT_EQ(b->phase, kDogPhaseCharge);
    EXPECT_FLOAT_EQ(b->chargeVelocity.z, 10.0f);
    int frames = 0;
    // From z = -22 to the hero's -10 + 7 = -3 is 19 units, about 1.9 s or 57 frames at speed 10.
    // The limit of 90 leaves room for that and keeps a charge that fails to end from hanging the
    // test.
    while (b->phase == kDogPhaseCharge && frames < 90) {
        b->process(kFrame);
        ++frames;
    }
    ASSERT_EQ(b->phase, kDogPhaseClaw);
    EXPECT_NEAR(b->location.x, startX, 2.0f);
    EXPECT_NEAR(b->location.z, hero->location.z + 7.0f, 2.0f);
    EXPECT_NEAR(b->location.y, 0.0f, 3.0f);
    // The strike must begin with no blow counted as landed, or it could not hurt the hero.
    EXPECT_EQ(b->blowLanded, 0);
}

TEST_F(DogBossTest, ABossFacingAcrossTheArenaStopsItsChargeInsteadOfRunningOn) {
    CDogBoss* b = creature<CDogBoss>(CVector(40.0f, 0.0f, -10.0f), kFacingPlusX);
    hero->warpTo(CVector(60.0f, 0.0f, -10.0f), hero->orient);
    b->phase = kDogPhaseCharge;
    b->chargeVelocity = CVector(12.0f, 0, 0);
    // The destination lies along z while the velocity points along x, so the charge can't get any
    // nearer to it. It must end within this one frame, in which 12 units a second cover about 0.4,
    // well short of x = 41.
    b->desiredDestination = CVector(40.0f, 0.0f, -3.0f);
    b->process(kFrame);
    EXPECT_NE(b->phase, kDogPhaseCharge);
    EXPECT_LT(b->location.x, 41.0f);
}

TEST_F(DogBossTest, AStrikeHurtsTheHeroAtMostOnce) {
    CDogBoss* b = creature<CDogBoss>(at(14));
    CStandInHero* target = standInAsHero(CVector(0, 0, 0));
    // The pose comes first, because the hand bone's world position read on the next line depends
    // on it.
    playMotion(b, "claw_l", 8.0f);
    target->warpTo(creatureBoneWorld(*b, CDogBoss::L_Arm_Fore_HandBone) - CVector(0, 1.0f, 0), target->orient);
    target->removeFromBsp();
    target->insertIntoBsp();
    EXPECT_TRUE(b->checkForDamage(kDogBossClawLeft, 0));
    EXPECT_FALSE(b->checkForDamage(kDogBossClawLeft, 0));
    ASSERT_EQ(target->amounts.size(), 1u);
    EXPECT_GE(target->amounts[0], 15.0f);
    EXPECT_LE(target->amounts[0], 20.0f);
}

TEST_F(DogBossTest, FiveProjectilesFlyAtOnceAndAWallShortensTheirLife) {
    CDogBoss* b = creature<CDogBoss>(at(-20), kFacingPlusX);
    // The throws alternate between hands 0 and 1, but both draw on the same five projectiles.
    for (int i = 0; i < 6; ++i) b->startProjectile(i % 2);
    int flying = 0;
    for (const auto& p : b->projectiles) flying += p.active;
    EXPECT_EQ(flying, 5) << "the sixth throw finds no free projectile";
    b->startProjectile(2);  // no such hand

    // Thrown across the terrace's open ground at a hero 25 ahead, the flight
    // ends at the north wall (z = 9) behind him, 0.9 s away at the slowest speed.
    useRandomDraws(lowDraw);
    CDogBoss* c = creature<CDogBoss>(CVector(75.0f, 0.0f, -20.0f), kFacingPlusZ);
    hero->warpTo(CVector(75.0f, 0.0f, 5.0f), hero->orient);
    c->startProjectile(0);
    const auto& p = c->projectiles[0];
    ASSERT_EQ(p.active, 1);
    ASSERT_GT(p.velocity.z, 0.0f);
    EXPECT_FLOAT_EQ(p.velocity.length(), 30.0f);
    // The time to the wall uses the z part of the velocity, not its full length, because a throw
    // aimed up or down closes on the wall more slowly than 30.
    EXPECT_NEAR(p.life, (9.0f - p.position.z) / p.velocity.z, 0.02f);
    EXPECT_LT(p.life, 1.5f);
}

TEST_F(DogBossTest, EveryFrameOfTheBoltThatTouchesTheHeroHurtsUnderAnIdOfItsOwn) {
    CDogBoss* b = creature<CDogBoss>(CVector(53.0f, 0.0f, 20.0f), kFacingMinusZ);
    CStandInHero* target = standInAsHero(CVector(53.0f, 0.0f, 4.0f));
    b->startTailBolt();
    ASSERT_NE(b->boltEffect, 0u);
    // The bolt aims 2 past the hero along its run: he stands at z = 4 and the boss faces -z, so
    // the target lies at z = 2.
    EXPECT_FLOAT_EQ(b->boltTarget.z, 2.0f);
    EXPECT_FLOAT_EQ(b->boltTarget.x, 53.0f);
    // Thirty frames, about a second, outlast the bolt's 0.6 s of contact; the loop leaves early
    // once the effect has ended.
    for (int i = 0; i < 30; ++i) {
        b->processTailBolt(kFrame);
        if (!isEffectActive(b->boltEffect)) break;
    }
    ASSERT_GE(target->ids.size(), 15u) << "the bolt touches the hero for its 0.6 s";
    // A set drops duplicates, so equal sizes mean that no id was used twice.
    const std::set<int> ids(target->ids.begin(), target->ids.end());
    EXPECT_EQ(ids.size(), target->ids.size()) << "a repeated id would be refused by the hero after its first frame";
    float total = 0.0f;
    for (float a : target->amounts) total += a;
    const float seconds = float(target->amounts.size()) * kFrame;
    // The damage is a rate of 18 to 20 a second, scaled by the frame time. Over 18 frames, 0.6 s,
    // that comes to between 10.8 and 12.
    EXPECT_GE(total, 18.0f * seconds - 0.01f);
    EXPECT_LE(total, 20.0f * seconds + 0.01f);
    EXPECT_GE(b->boltScroll, 0.0f);
    EXPECT_LT(b->boltScroll, 1.0f);
}

TEST_F(DogBossTest, AClawStrikesFirstFrameAddsOnePairToEachTrailAndLaterFramesTen) {
    CDogBoss* b = creature<CDogBoss>(at(14));
    playMotion(b, "claw_r");
    b->clawTrails = 1;
    // The count is in vertices, two to a pair. The first call gives 2, and the second adds ten
    // pairs for 2 + 20 = 22.
    b->feedTrails();
    EXPECT_EQ(b->rightTrail.count, 2);
    EXPECT_EQ(b->leftTrail.count, 2);
    EXPECT_FLOAT_EQ(b->leftTrail.verts[1].alpha, 0.25f * 255.0f);
    EXPECT_FLOAT_EQ(b->rightTrail.verts[1].alpha, 0.0f);
    b->feedTrails();
    EXPECT_EQ(b->rightTrail.count, 22);
    EXPECT_EQ(b->leftTrail.count, 22);
}

TEST_F(DogBossTest, TheMissionWriterNamesBothGuardiansAndOlderVersionsLeaveThemOut) {
    const std::string block = objtest::writtenActorBlock(
        "mission m\nset demo\nactor CDogBoss \"hound\"\n  location 60 0 -10\n"
        "  property \"guardian #1\" \"guard_west\"\n  property \"guardian #2\" \"guard_east\"\n"
        "actor CBeast \"guard_west\"\n  enabled 0\nactor CBeast \"guard_east\"\n  enabled 0\n");
    // The match includes the tabs and the trailing comment, so a change in the writer's layout
    // fails here as well as a lost name.
    EXPECT_NE(block.find("\"guard_west\"\t\t// guardian #1\n"), std::string::npos) << block;
    EXPECT_NE(block.find("\"guard_east\"\t\t// guardian #2\n"), std::string::npos);
    EXPECT_NE(block.find("\"BOSS_DOG.dfm\""), std::string::npos);

    CDogBoss source;
    snprintf(source.name, sizeof source.name, "hound");
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        // fileVersion is static and shared by all bosses, so it is put back straight after the
        // save, before an expectation can fail.
        const int saved = CDogBoss::fileVersion;
        CDogBoss::fileVersion = version;
        COutStreamMemory out;
        source.save(out);
        CDogBoss::fileVersion = saved;
        // The length comes from the stream, so the buffer need not end in a zero byte.
        const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
        // The first guardian appears from version 2 on and the second from version 3, so version 2
        // writes one without the other.
        EXPECT_EQ(text.find("guardian #1") != std::string::npos, version >= 2);
        EXPECT_EQ(text.find("guardian #2") != std::string::npos, version >= 3);
    }
}
