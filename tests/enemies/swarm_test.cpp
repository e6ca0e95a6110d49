// The swarm: its flock on the loops, members shot down one a hit (or all
// at once), the sonic stun, hits on fallen members' boxes, the lunge's
// cool-down, evading, the dormant state and its archive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/gore/gore.h"
#include "enemies/frame/huntframe.h"
#include "enemies/swarm/swarm.h"
#include "render/facade/mini3d.h"
#include "runtime/files/stream.h"
#include "tests/enemies/creature_fixture.h"
#include "tools/game/missiontext.h"
#include "world/collision/collisioninfo.h"

namespace {

// Bonus types in the order they were reported; at namespace scope so that the import below, a
// lambda without captures, can reach it.
std::vector<int> scoreEvents;

class CTestSwarm : public CSwarm {
public:
    std::vector<int> voices;
    void say(int voice) override {
        voices.push_back(voice);
        CSwarm::say(voice);
    }
};

class SwarmTest : public CreatureWorld {
protected:
    void SetUp() override {
        CreatureWorld::SetUp();
        if (HasFatalFailure()) return;
        SGameImports record = gameImports();
        scoreEvents.clear();
        record.scoreAddEventBonus = [](int type) { scoreEvents.push_back(type); };
        setGameImports(record);
        // The gore is shared by all tests, so each starts and ends with it emptied; a pool left by
        // one swarm could otherwise turn up where another test looks for none.
        gGore->init();
        gGore->reset();
    }
    void TearDown() override {
        gGore->reset();
        CreatureWorld::TearDown();
    }
    // A swarm on the terrace's ground east of the walkway, out of the hero's sight.
    CTestSwarm* swarm(float dx = 20.0f) {
        CTestSwarm* s = creature<CTestSwarm>(at(dx, -2.0f));
        s->guardDistance = 0.0f;
        return s;
    }
    static SDamageInfo hit(int type, float spray = 0.4f) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = 10.0f;
        d.bloodSpray = spray;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
    static int fallen(const CSwarm* s) { return kSwarmMembers - s->flyingMembers(); }
};

}  // namespace

TEST_F(SwarmTest, EachMemberCirclesItsOwnLoopOnceASecondInsideTheBox) {
    CTestSwarm* s = swarm();
    for (const SFlock& m : s->flock) {
        EXPECT_GE(m.loopPos, 0.0f);
        EXPECT_LT(m.loopPos, 4.0f);
        for (const CVector& p : m.points) {
            EXPECT_TRUE(p.x >= -2 && p.x <= 2 && p.y >= 0 && p.y <= 4 && p.z >= -2.5f && p.z <= 2.5f);
        }
    }
    const CVector start = s->flock[3].offset;
    // Through the loop the offset passes through its control points, never far outside the box.
    for (int f = 0; f < 30; ++f) {
        // The loop position runs over four control points, 0 to 4, at four a second, so 30 frames
        // make one second and bring each member back to its start.
        s->processFlock(kFrame);
        // The box's farthest corner lies about 5.1 from the swarm's origin, the root of 4 + 16 +
        // 6.25; 8 leaves the curve some room to swing outside between its points.
        for (const SFlock& m : s->flock) EXPECT_LT(m.offset.length(), 8.0f);
    }
    EXPECT_NEAR((s->flock[3].offset - start).length(), 0.0f, 1e-3f) << "one full loop a second";
    // At a whole loop position the member sits on a control point.
    s->flock[0].loopPos = 1.0f - 1e-6f;
    // A step of a quarter of a millionth of a second adds the missing millionth and brings the
    // position to 1. That is where the first stretch of the curve ends, on points[2], not
    // points[1].
    s->processFlock(1e-6f / 4.0f);
    EXPECT_NEAR((s->flock[0].offset - s->flock[0].points[2]).length(), 0.0f, 1e-3f);
}

TEST_F(SwarmTest, EightOrdinaryHitsDestroyAFreshSwarmTheEighthWithTheDieVoiceAndScore) {
    CTestSwarm* s = swarm();
    for (int h = 1; h <= 8; ++h) {
        SCOPED_TRACE(h);
        s->voices.clear();
        SDamageInfo d = hit(kDamageBullet);
        s->getHurt(d);
        EXPECT_EQ(fallen(s), h);
        EXPECT_EQ(s->flock[h - 1].state, 1) << "the first still flying falls";
        EXPECT_FLOAT_EQ(d.appliedAmount, 10.0f);
        if (h < 8) {
            EXPECT_EQ(s->voices, std::vector<int>{kVoiceHurt});
            // A hit of 10 against 5 hit points would kill at once if it were subtracted; the swarm
            // counts fallen members instead and drops to 0 only with the last.
            EXPECT_FLOAT_EQ(s->hitPoints, 5.0f) << "the hit points are not the amount";
            EXPECT_TRUE(scoreEvents.empty());
        } else {
            EXPECT_EQ(s->voices, std::vector<int>{kVoiceDie});
            EXPECT_EQ(s->hitPoints, 0.0f);
            EXPECT_EQ(scoreEvents, std::vector<int>{0});
            // The blow came in with a spray of 0.4; the swarm clears it on the blow that destroys
            // it.
            EXPECT_EQ(d.bloodSpray, 0.0f);
        }
        EXPECT_GE(s->pushSpeed, 20.0f);
        EXPECT_LE(s->pushSpeed, 25.0f);
    }
    // It lies dead after its short delay, with a pool, and reports nothing more.
    for (int f = 0; f < 3; ++f) s->process(kFrame);
    EXPECT_EQ(s->getDeadState(), 2);
    // A swarm that is shot down ends with 0 here, unlike one that dies stunned, which has 1 and
    // leaves no pool.
    EXPECT_EQ(s->dying, 0);
    EXPECT_EQ(scoreEvents.size(), 1u);
    SDamageInfo late = hit(kDamageBullet);
    s->getHurt(late);
    EXPECT_EQ(scoreEvents.size(), 1u);
}

TEST_F(SwarmTest, OneExplosionBringsDownEveryMemberLeft) {
    // A whole swarm, a thinned one and one down to its last member: the blast fells 8, 5 or 1, and
    // each time it scores once.
    for (int before : {0, 3, 7}) {
        SCOPED_TRACE(before);
        scoreEvents.clear();
        CTestSwarm* s = swarm();
        for (int h = 0; h < before; ++h) {
            SDamageInfo d = hit(kDamageBullet);
            s->getHurt(d);
        }
        SDamageInfo blast = hit(kDamageExplosion);
        s->getHurt(blast);
        EXPECT_EQ(s->flyingMembers(), 0);
        EXPECT_EQ(s->hitPoints, 0.0f);
        EXPECT_EQ(s->voices.back(), kVoiceDie);
        EXPECT_EQ(scoreEvents, std::vector<int>{0});
    }
}

TEST_F(SwarmTest, ASonicStunOfOneAndAHalfToTwoSecondsDropsEveryMemberWithoutBloodAndNoPool) {
    CTestSwarm* s = swarm();
    SDamageInfo sonic = hit(kDamageSonic);
    s->getHurt(sonic);
    ASSERT_EQ(s->motionState(), kSwarmStunned);
    EXPECT_GE(s->stunTimer, 1.5f);
    EXPECT_LE(s->stunTimer, 2.0f);
    EXPECT_EQ(s->flyingMembers(), kSwarmMembers) << "the blast itself downs nobody";
    const float stun = s->stunTimer;
    // A second blast during the stun must not restart or lengthen it.
    SDamageInfo again = hit(kDamageSonic);
    s->getHurt(again);
    EXPECT_FLOAT_EQ(s->stunTimer, stun);
    int frames = 0;
    // Counts the frames until no member is flying; the cap of 90 frames, 3 s, lies well past the
    // longest stun of 2 s.
    while (s->flyingMembers() > 0 && frames < 90) {
        s->process(kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, stun, 2.5f * kFrame);
    EXPECT_EQ(s->dying, 1) << "stunned to death, it is burned: no pool";
    EXPECT_EQ(scoreEvents, std::vector<int>{0});
    EXPECT_EQ(s->dyingDelay, 0.0f) << "no delay when it dies in the stun";
    s->process(kFrame);
    EXPECT_EQ(s->getDeadState(), 2);
    // Gives a pool five steps in which to appear, so that finding none means something.
    for (int f = 0; f < 5; ++f) gGore->process();
    CVector under = s->location.pos();
    EBloodType blood = kBloodNone;
    EXPECT_FALSE(gGore->steppedInBlood(under, &blood));
}

TEST_F(SwarmTest, AShotThroughAFallenMembersBoxDownsTheFirstStillFlying) {
    CTestSwarm* s = swarm();
    s->setOrient(CVector(0, 0.7f, 0));  // turned: the boxes stay where the members are drawn
    SDamageInfo first = hit(kDamageBullet);
    s->getHurt(first);
    ASSERT_EQ(s->flock[0].state, 1);
    // Only the flock is advanced, so the fall moves the member's offset while the swarm's own
    // location stays put.
    for (int f = 0; f < 5; ++f) s->processFlock(kFrame);
    // A ray straight down through the fallen member, wherever it has fallen.
    const CVector fallenAt = s->location.pos() + s->flock[0].offset;
    CCollisionInfo q;
    // The offset in fallenAt is not turned by the 0.7, since the boxes do not turn with the swarm;
    // a turned offset would aim the ray elsewhere.
    q.setupRay(fallenAt + CVector(0, 5, 0), fallenAt - CVector(0, 5, 0));
    EXPECT_TRUE(s->collideWithMe(q));
    SDamageInfo second = hit(kDamageBullet);
    // The ray struck member 0, already down, yet the hit goes to the next one flying: the blow
    // does not carry which box was struck.
    s->getHurt(second);
    EXPECT_EQ(s->flock[1].state, 1);
    EXPECT_EQ(fallen(s), 2);
    // Rag-doll queries pass through it; a ray far off misses every box.
    CCollisionInfo ragdoll;
    ragdoll.setupRay(fallenAt + CVector(0, 5, 0), fallenAt - CVector(0, 5, 0));
    ragdoll.purpose = 9;
    EXPECT_FALSE(s->collideWithMe(ragdoll));
    CCollisionInfo miss;
    miss.setupRay(s->location.pos() + CVector(0, 50, 30), s->location.pos() + CVector(0, 40, 30));
    EXPECT_FALSE(s->collideWithMe(miss));
}

TEST_F(SwarmTest, TheLungeIsRefusedForTwoSecondsAfterTheLast) {
    CTestSwarm* s = creature<CTestSwarm>(at(8));  // on the walkway, facing the hero
    struct SCase {
        float distance;
        int button;  // -1 none
    };
    // The edges belong inside: at 4 the close attack still applies and at 12 still the lunge,
    // while 4.1 and 12.1 fall to the next choice.
    const SCase cases[] = {{4.0f, kSwarmCloseButton}, {4.1f, kSwarmLungeButton}, {12.0f, kSwarmLungeButton},
                           {12.1f, -1}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.distance);
        seeHero(s, hero, k.distance);
        s->controls.reset();
        s->lungeCooldown = 0.0f;
        EXPECT_EQ(s->tryToAttack(), k.button >= 0);
        for (int b : {kSwarmCloseButton, kSwarmLungeButton})
            EXPECT_EQ(s->controls.buttons[b].state, b == k.button ? 1 : 0);
        if (k.button >= 0) {
            EXPECT_GE(s->aiTimers[kEvadeTimer], 2.0f * s->evasiveness);
            EXPECT_LE(s->aiTimers[kEvadeTimer], 2.5f * s->evasiveness);
        }
    }
    seeHero(s, hero, 8.0f);
    s->controls.reset();
    ASSERT_TRUE(s->tryToAttack());
    // tryToAttack only presses the button; processControls turns it into the leap, with 16 upward
    // and a fresh 2 s cool-down.
    s->processControls(kSwarmIdle, kFrame);
    EXPECT_EQ(s->motionState(), kSwarmLunge);
    EXPECT_FLOAT_EQ(s->lungeCooldown, 2.0f);
    EXPECT_FLOAT_EQ(s->bodyVelocity.y, 16.0f);
    for (float left : {1.9f, 0.01f}) {
        s->lungeCooldown = left;
        s->controls.reset();
        EXPECT_FALSE(s->tryToAttack()) << left;
    }
    // A burning swarm does not attack.
    s->lungeCooldown = 0.0f;
    // With the cool-down at 0 and the distance still 8, the fire is the only reason left to
    // refuse.
    s->onFire = 1;
    EXPECT_FALSE(s->tryToAttack());
}

TEST_F(SwarmTest, TheLungeDrivesWithoutADirectionToNowhere) {
    CTestSwarm* s = creature<CTestSwarm>(at(8));
    s->model.skipToMotion("lunge", 0.0f);
    s->model.setDesiredState(-1);
    s->controls.reset();  // no drive at all: the normalised direction is zero, not NaN
    s->bodyVelocity = CVector(0, 16.0f, 0);
    s->moveDelta = CVector(0, 0, 0);
    // During the lunge this call does the moving as well as keeping the AI out: it returns false
    // and puts the leap's rise into moveDelta.
    EXPECT_FALSE(s->shouldProcessAI(kSwarmLunge, kFrame));
    EXPECT_TRUE(std::isfinite(s->moveDelta.x) && std::isfinite(s->moveDelta.z));
    EXPECT_EQ(s->moveDelta.x, 0.0f);
    EXPECT_GT(s->moveDelta.y, 0.0f);
    EXPECT_EQ(s->getHowImPositioned(), 3);
}

TEST_F(SwarmTest, HighAboveItsFloorTheSwarmFindsNoEvadePoint) {
    // On the walkway west of the hero: the point 10 further west, above the ground below.
    CTestSwarm* s = creature<CTestSwarm>(CVector(45, 2, 4));
    // Marks the destination as unset, so that a coordinate below kUnsetPosition afterwards proves
    // one was chosen.
    s->desiredDestination = huntUnset();
    EXPECT_TRUE(s->tryToEvade());
    EXPECT_FLOAT_EQ(s->desiredDestination.x, 35.0f);
    EXPECT_FLOAT_EQ(s->desiredDestination.y, s->location.y) << "it keeps its own height";
    CTestSwarm* high = creature<CTestSwarm>(CVector(45, 5, 4));
    const float above = high->location.y - high->getFloorHeight();
    ASSERT_GT(above, 2.0f);
    high->desiredDestination = huntUnset();
    EXPECT_FALSE(high->tryToEvade());
    EXPECT_GE(high->desiredDestination.x, kUnsetPosition) << "the destination stays as it was";
}

TEST_F(SwarmTest, ADormantSwarmWaitsAtHalfPerceptionAndWakesWithAVictim) {
    CTestSwarm* s = swarm();
    s->model.skipToMotion("dormant", 0.0f);
    s->model.setDesiredState(-1);
    ASSERT_EQ(s->motionState(), kSwarmDormant);
    s->getDesiredGoal(kFrame);
    EXPECT_FLOAT_EQ(s->perception, 0.5f);
    s->processControls(kSwarmDormant, kFrame);
    EXPECT_EQ(s->motionState(), kSwarmDormant);
    const float y = s->location.y;
    for (int f = 0; f < 10; ++f) s->process(kFrame);
    EXPECT_FLOAT_EQ(s->location.y, y) << "no gravity while dormant";
    // Both the victim and its status are set by hand; the next processControls call then leaves
    // the dormant motion.
    s->victimInfo.victim = hero;
    s->victimInfo.victimStatus = 1;
    s->processControls(kSwarmDormant, kFrame);
    EXPECT_EQ(s->motionState(), kSwarmIdle);
}

TEST_F(SwarmTest, AVersionTwoRecordCarriesTheMotionStateAndAVersionOneKeepsTheDefault) {
    struct SVersionGuard {
        // Restored on the way out even when an ASSERT returns early; fileVersion is static, so a
        // leftover 1 would reach later tests in the run.
        int saved = CSwarm::fileVersion;
        ~SVersionGuard() { CSwarm::fileVersion = saved; }
    } guard;
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        CSwarm::fileVersion = version;
        CSwarm written;
        snprintf(written.name, sizeof written.name, "cloud");
        written.setupUngracefully();
        written.model.skipToMotion("dormant", 3.0f);
        COutStreamMemory out;
        written.save(out);
        const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
        EXPECT_EQ(text.find("motion state") != std::string::npos, version >= 2);
        EXPECT_NE(text.find("\"enemy_swarm.dfm\""), std::string::npos);
        CSwarm read;
        CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
        read.load(in);
        EXPECT_STREQ(read.name, "cloud");
        // The state is asked for only after the setup. A version 1 record has none to give, so the
        // swarm keeps its idle default.
        read.setupUngracefully();
        EXPECT_EQ(read.motionState(), version >= 2 ? kSwarmDormant : kSwarmIdle);
    }
}

TEST_F(SwarmTest, AMissionsPropertyLinePlacesASwarmDormant) {
    // The property's two numbers are the motion and the frame; motion 2 at frame 0 must come out
    // as the dormant state.
    const char* text =
        "mission hive\nset demo\n"
        "actor CSwarm \"cloud\"\n"
        "  location 60 4 4\n"
        "  property \"current motion number, curFrameNumber\" 2,0\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "hive.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    const std::string written(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    const size_t block = written.find("{ CSwarm \"cloud\"");
    ASSERT_NE(block, std::string::npos) << written;
    CSwarm read;
    // The actor's record is read straight out of the written mission, from its opening brace on;
    // the ASSERT above keeps a failed search, npos, from being used as the offset.
    CInStreamMemory in(written.data() + block, int(written.size() - block));
    read.load(in);
    read.setupUngracefully();
    EXPECT_EQ(read.motionState(), kSwarmDormant);
}
