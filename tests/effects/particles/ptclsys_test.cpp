// Particle systems and particles: emission timed inside the frame, pulses,
// rates that would never end a frame, the colour and size over a life, the
// full pool, the emitter shapes, texture animation, attraction, displacement
// and collision prediction against a small level.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/particles/ptclsys.h"
#include "tests/effects/particles/effects_fixture.h"
#include "tests/support/bst_builder.h"
#include "tests/world/level/level_fixture.h"

namespace {

using fxtest::debugTextOf;
using fxtest::particlesOf;

// Drives a single particle system directly, with no effect around it, and checks what it leaves in
// its particle list. A test fills in a description, creates the system from it, and then either
// steps time with process or forces births with emitOneParticle. Particles come from one master
// pool shared by the whole process, so the fixtures rebuild that pool before and after a test. The
// collision tests at the end work the same way, but load a small level first so that particle
// paths have a floor to meet.
class ParticleSystems : public testing::Test {
protected:
    void SetUp() override { resetMasterParticleList(); }
    void TearDown() override {
        // The system lets go of its particles before the pool is rebuilt; in the other order it
        // would still hold records that the pool counts as free.
        system.reset();
        resetMasterParticleList();
    }
    // A system of the description started emitting at position.
    void startWith(const SPtclSysInfo& info, const CVector& position = CVector(0, 0, 0)) {
        system.create(&info, 1);
        // Set after create, which takes the position from the description's Origin and would
        // overwrite an earlier value.
        system.position = position;
    }
    // Speed 0 keeps particles where they were born unless a test adds a force, so ages and counts
    // can be checked without motion. The fields are set after reset, which would otherwise wipe
    // them.
    static SPtclSysInfo steady(float rate, float life) {
        SPtclSysInfo s;
        s.reset();
        s.Rate = rate;
        s.Life = life;
        s.Speed = 0;
        return s;
    }
    static std::vector<float> ages(const CParticleSystem& s) {
        std::vector<float> out;
        for (const CParticle* p : particlesOf(s)) out.push_back(p->age);
        return out;
    }

    CParticleSystem system;
};

// The size check comes first and leaves this helper on a mismatch, so the loop cannot read past
// the end of got. The calling test carries on after such a failure.
void expectAges(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "particle " << i;
}

// A rate of 10 means a birth every 0.1 s. The 0.05 s left over after the birth at 0.2 s must carry
// into the second frame; restarting the interval at the frame's edge would shift the later ages.
TEST_F(ParticleSystems, EmissionsHappenAtTheirTimesInsideTheFrame) {
    startWith(steady(10, 10));
    system.process(0.25f);
    // Born at 0, 0.1 and 0.2 s, newest first, each stepped from its birth.
    expectAges(ages(system), {0.05f, 0.15f, 0.25f});
    system.process(0.25f);
    // Two more, at 0.05 and 0.15 s into the second frame.
    expectAges(ages(system), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    EXPECT_EQ(system.liveCount, 5);
}

// A naive interval of 1 / rate is infinite or negative here and could keep an emission loop from
// ending. The particle lives 10 s and the four frames add up to 4 s, so a count of 1 means no
// further birth, not a death that hid one. The system is created anew for the next rate without a
// reset, so the count also relies on create starting with an empty list.
TEST_F(ParticleSystems, ARateOfZeroOrBelowEmitsOnceAndTheFrameEnds) {
    for (float rate : {0.0f, -5.0f, -100.0f}) {
        startWith(steady(rate, 10));
        system.process(1.0f);
        EXPECT_EQ(particlesOf(system).size(), 1u) << rate;
        for (int i = 0; i < 3; ++i) system.process(1.0f);
        EXPECT_EQ(particlesOf(system).size(), 1u) << rate;
    }
    // A frame far longer than the emission interval still ends.
    startWith(steady(100, 10));
    // At 100 births a second this frame would nominally hold 1e32 of them, so the real check is
    // that the call returns at all.
    system.process(1e30f);
    EXPECT_EQ(system.state, kPtclSysEmitting);
}

// A pulse is worth Rate particles: 10 at preCharge and 10 more once PulseTimer's second has
// passed. Life is 10 s, so nothing dies during the count.
TEST_F(ParticleSystems, APulsedSystemReleasesItsPulseAtTheStartAndOnceASecond) {
    SPtclSysInfo info = steady(10, 10);
    info.PulseFlag = true;
    info.PulseTimer = 1;
    startWith(info);
    system.preCharge();
    EXPECT_EQ(particlesOf(system).size(), 10u);
    // Nine steps reach 0.9 s, short of the next pulse.
    for (int i = 0; i < 9; ++i) system.process(0.1f);
    EXPECT_EQ(particlesOf(system).size(), 10u);
    // Two steps are taken because sums of 0.1f may land on either side of 1 s. The same rounding
    // is why the total of 20 is checked as a range of 19 to 21.
    system.process(0.1f);
    system.process(0.1f);
    const size_t afterBurst = particlesOf(system).size();
    EXPECT_GE(afterBurst, 19u);
    EXPECT_LE(afterBurst, 21u);
    // A system without pulses releases nothing at the start.
    startWith(steady(10, 10));
    system.preCharge();
    EXPECT_TRUE(particlesOf(system).empty());
}

TEST_F(ParticleSystems, ColourAndSizeFollowTheLife) {
    SPtclSysInfo info = steady(0, 1);
    info.StartColor = 0xFFFFFFFFu;
    info.EndColor = 0;
    info.StartSize = 1;
    info.SizeVar = 0.5f;
    info.EndSize = 0;
    startWith(info);
    // A tiny first frame brings out the one particle that a rate of 0 emits. Its age and size are
    // then overwritten, which removes the random SizeVar from the numbers that follow.
    system.process(0.0001f);
    ASSERT_EQ(particlesOf(system).size(), 1u);
    CParticle& p = *system.particles;
    p.age = 0;
    p.size = 0.6f;  // born small: it shrinks at the rate of the description's sizes
    system.process(0.5f);
    // Halfway through the life each channel is 255 * 0.5 = 127.5, cut down to 127, or 0x7F.
    EXPECT_EQ(p.color, 0x7F7F7F7Fu);
    // The sizes 1 to 0 over a life of 1 s give a shrink of 1 per second: 0.6 falls to 0.1 after
    // the first 0.5 s, to 0.01 here, and to -0.01 in the next step, which kills the particle well
    // before its life is up.
    system.process(0.09f);
    EXPECT_EQ(system.liveCount, 1);
    system.process(0.02f);  // past 0.6 of its life its size is below 0
    EXPECT_EQ(system.liveCount, 0);
    EXPECT_EQ(masterParticleListFreeCount, kMaxParticles);
}

// Emitting into an empty pool must leave the list as it was and print its message for each dropped
// particle, hence the same line twice.
TEST_F(ParticleSystems, AFullPoolDropsEmissionsUntilParticlesDie) {
    startWith(steady(0, 0.5f));
    for (int i = 0; i < kMaxParticles; ++i) system.emitOneParticle();
    EXPECT_EQ(masterParticleListFreeCount, 0);
    const std::string said = debugTextOf([&] {
        system.emitOneParticle();
        system.emitOneParticle();
    });
    EXPECT_EQ(said, "No free particles in master list\nNo free particles in master list\n");
    EXPECT_EQ(particlesOf(system).size(), size_t(kMaxParticles));
    // The frame of 1 s outlasts the life of 0.5 s, so all records return to the pool and emission
    // works again.
    system.process(1.0f);
    EXPECT_EQ(masterParticleListFreeCount, kMaxParticles);
    system.emitOneParticle();
    EXPECT_EQ(particlesOf(system).size(), 1u);
}

// The exact address can be expected only because SetUp has just rebuilt the pool and nothing else
// has drawn from it.
TEST_F(ParticleSystems, TheLastRecordOfThePoolIsHandedOutFirst) {
    startWith(steady(0, 1));
    system.emitOneParticle();
    EXPECT_EQ(system.particles, &masterParticleList[kMaxParticles - 1]);
    EXPECT_EQ(system.particles->system, &system);
}

// The second argument chooses the state: 1 starts the system emitting, while 0 and the unknown
// value 7 leave it off. The direction is normalised, (0, 3, 4) of length 5 becoming (0, 0.6, 0.8),
// and a zero direction must stay zero instead of being divided by its length. The box shape raises
// AttachFlag in the system's own copy, so the caller's description can be reused for the point
// shape.
TEST_F(ParticleSystems, CreatingSetsTheRunTimeFieldsFromTheDescription) {
    SPtclSysInfo info = steady(10, 1);
    info.Origin = CVector(1, 2, 3);
    info.Velocity = CVector(4, 0, 0);
    info.Direction = CVector(0, 3, 4);
    info.ShapeType = kShapeBox;  // always in the system's frame
    system.create(&info, 0);
    EXPECT_EQ(system.state, kPtclSysOff);
    EXPECT_EQ(system.position, CVector(1, 2, 3));
    EXPECT_EQ(system.velocity, CVector(4, 0, 0));
    EXPECT_NEAR(system.direction.y, 0.6f, 1e-6);
    EXPECT_NEAR(system.direction.z, 0.8f, 1e-6);
    EXPECT_TRUE(system.info.AttachFlag);
    info.Direction = CVector(0, 0, 0);
    info.ShapeType = kShapePoint;
    system.create(&info, 1);
    EXPECT_EQ(system.state, kPtclSysEmitting);
    EXPECT_EQ(system.direction, CVector(0, 0, 0));
    EXPECT_FALSE(system.info.AttachFlag);
    system.create(&info, 7);
    EXPECT_EQ(system.state, kPtclSysOff);
}

// The system stands at x = 100, so an x within 1 of zero shows that its position was not added.
// ShapeSize counts from the centre: a size of 1 spans -1 to 1.
TEST_F(ParticleSystems, ABoxEmitterKeepsItsParticlesInItsOwnFrame) {
    SPtclSysInfo info = steady(0, 1);
    info.ShapeType = kShapeBox;
    info.ShapeSize = CVector(1, 2, 3);
    startWith(info, CVector(100, 0, 0));
    for (int i = 0; i < 50; ++i) system.emitOneParticle();
    for (const CParticle* p : particlesOf(system)) {
        EXPECT_LE(std::fabs(p->position.x), 1.0f);
        EXPECT_LE(std::fabs(p->position.y), 2.0f);
        EXPECT_LE(std::fabs(p->position.z), 3.0f);
    }
}

// Each case pairs a shape with a rule over the birth offset and the launch velocity. The values 12
// and -1 match no shape and must act like a point.
TEST_F(ParticleSystems, EachShapeEmitsFromItsSurfaceOrVolume) {
    struct Case {
        int shape;
        CVector size;
        float radiusVar;
        std::function<bool(const CVector& offset, const CVector& launch)> holds;
    };
    const float eps = 1e-4f;
    // The tolerance grows with the expected value, so larger offsets are not failed for float
    // rounding.
    auto near = [eps](float a, float b) { return std::fabs(a - b) < eps * (1 + std::fabs(b)); };
    // Gives 1 on the surface and less inside. Flat shapes pass 1 for y instead of their size of 0,
    // since 0 / 0 would be NaN and fail the comparison.
    auto ellipsoid = [](const CVector& o, const CVector& s) {
        return (o.x / s.x) * (o.x / s.x) + (o.y / s.y) * (o.y / s.y) + (o.z / s.z) * (o.z / s.z);
    };
    const CVector along = CVector(0, 0, 1);
    const Case cases[] = {
        {kShapePoint, CVector(1, 1, 1), 0, [&](const CVector& o, const CVector& l) { return o == CVector(0, 0, 0) && l == along; }},
        {12, CVector(1, 1, 1), 0, [&](const CVector& o, const CVector&) { return o == CVector(0, 0, 0); }},
        {-1, CVector(1, 1, 1), 0, [&](const CVector& o, const CVector&) { return o == CVector(0, 0, 0); }},
        {kShapeSphereShell, CVector(2, 2, 2), 0,
         [&](const CVector& o, const CVector& l) { return near(o.length(), 2) && near((o * 0.5f - l).length(), 0); }},
        {kShapeEllipsoidShell, CVector(1, 2, 3), 0,
         [&](const CVector& o, const CVector& l) { return near(o.x, l.x) && near(o.y, 2 * l.y) && near(o.z, 3 * l.z); }},
        {kShapeHemisphereShell, CVector(2, 2, 2), 0, [&](const CVector& o, const CVector& l) { return o.y >= 0 && l.y >= 0; }},
        {kShapePlane, CVector(2, 5, 3), 0,
         [&](const CVector& o, const CVector& l) { return o.y == 0 && std::fabs(o.x) <= 2 && std::fabs(o.z) <= 3 && l == along; }},
        {kShapeDisc, CVector(2, 0, 2), 0, [&](const CVector& o, const CVector&) { return o.y == 0 && o.length() <= 2 + eps; }},
        {kShapeEllipse, CVector(1, 0, 3), 0,
         [&](const CVector& o, const CVector&) { return o.y == 0 && ellipsoid(o, CVector(1, 1, 3)) <= 1 + eps; }},
        {kShapeBox, CVector(1, 2, 3), 0,
         [&](const CVector& o, const CVector&) { return std::fabs(o.x) <= 1 && std::fabs(o.y) <= 2 && std::fabs(o.z) <= 3; }},
        {kShapeRing, CVector(2, 0, 2), 0.5f,
         [&](const CVector& o, const CVector& l) {
             // Distance from the y axis. With a ring radius of 2 and a variation of 0.5 it may run
             // from 1.5 to 2.5.
             const float flat = std::sqrt(o.x * o.x + o.z * o.z);
             return flat >= 1.5f - eps && flat <= 2.5f + eps && std::fabs(o.y) <= 0.5f && l.y == 0 && near(l.length(), 1);
         }},
        {kShapeEllipticRing, CVector(1, 0, 3), 0,
         [&](const CVector& o, const CVector&) { return near(ellipsoid(o, CVector(1, 1, 3)), 1); }},
        {kShapeSphereVolume, CVector(2, 2, 2), 0,
         [&](const CVector& o, const CVector& l) { return o.length() <= 2 + eps && (o.length() == 0 || near(l.length(), 1)); }},
        {kShapeEllipsoidVolume, CVector(1, 2, 3), 0, [&](const CVector& o, const CVector&) { return ellipsoid(o, CVector(1, 2, 3)) <= 1 + eps; }},
    };
    for (const Case& c : cases) {
        SPtclSysInfo info = steady(0, 1);
        // At speed 1 the velocity equals the launch direction, so the rules can compare it with
        // unit vectors.
        info.Speed = 1;
        info.ShapeType = c.shape;
        info.ShapeSize = c.size;
        info.ShapeRadiusVar = c.radiusVar;
        info.AttachFlag = true;  // offsets as they are, in the system's frame
        startWith(info, CVector(50, 50, 50));
        for (int i = 0; i < 40; ++i) system.emitOneParticle();
        for (const CParticle* p : particlesOf(system))
            ASSERT_TRUE(c.holds(p->position, p->velocity))
                << "shape " << c.shape << " at " << p->position.x << "," << p->position.y << "," << p->position.z;
        // Gives the 40 particles back, so that the cases do not add up and drain the shared pool.
        system.reset();
    }
    // A free system adds its position.
    SPtclSysInfo info = steady(0, 1);
    startWith(info, CVector(5, 6, 7));
    system.emitOneParticle();
    EXPECT_EQ(system.particles->position, CVector(5, 6, 7));
}

// Turning must not change the speed of 2. Two perpendicular turns of 0.3 rad tilt a vector by
// about 0.42 rad together, so the bound of 0.45 leaves a little room.
TEST_F(ParticleSystems, TheSpreadTurnsTheDirectionAndKeepsItsLength) {
    SPtclSysInfo info = steady(0, 1);
    info.Speed = 2;
    info.EmitAngles = CVector(0.3f, 0.3f, 0);
    startWith(info);
    for (int i = 0; i < 40; ++i) system.emitOneParticle();
    bool turned = false;
    for (const CParticle* p : particlesOf(system)) {
        EXPECT_NEAR(p->velocity.length(), 2.0f, 1e-4);
        EXPECT_GT(p->velocity.z, 2.0f * std::cos(0.45f));
        // Guards against a spread that does nothing: at least one of the 40 must lean away from z
        // by more than about 0.03 rad.
        turned = turned || p->velocity.z < 1.999f;
    }
    EXPECT_TRUE(turned);
}

TEST_F(ParticleSystems, TextureFramesLoopOrHoldAtTheLast) {
    struct Case {
        int mode;
        float fps;
        int want;  // the frame after 20 frame intervals
    };
    const Case cases[] = {
        {kAnimOnce, 10, 3},    // held at NumFrames - 1
        {kAnimLoop, 10, 0},    // 20 advances of a 4-frame strip
        {kAnimOnce, 0, 0},     // no speed: still
        {kAnimNone, 10, 0},
    };
    for (const Case& c : cases) {
        SPtclSysInfo info = steady(0, 100);
        info.AnimatedTex = c.mode;
        info.FramesPerSec = c.fps;
        info.NumFrames = 4;
        startWith(info);
        system.emitOneParticle();
        // One pass adds 0.12 s and yields one advance at 10 frames a second. Twenty advances take
        // the 4-frame loop round five times, back to frame 0, while the one-shot strip stops at
        // frame 3.
        for (int i = 0; i < 20; ++i) {
            system.process(0.06f);
            system.process(0.06f);  // the timer passes 0.1 every second step
        }
        EXPECT_EQ(system.particles->frame, c.want) << "mode " << c.mode;
        system.reset();
    }
    // Random starts stay on the strip, whatever the draw (iRand includes
    // NumFrames itself).
    for (int mode : {kAnimOnceRandom, kAnimLoopRandom, kAnimRandomStart}) {
        SPtclSysInfo info = steady(0, 100);
        info.AnimatedTex = mode;
        info.NumFrames = 2;
        startWith(info);
        // With 2 frames a raw draw may be 2, one past the strip. Sixty births make it very likely
        // that such a draw turns up.
        for (int i = 0; i < 60; ++i) system.emitOneParticle();
        for (const CParticle* p : particlesOf(system)) {
            EXPECT_GE(p->frame, 0);
            EXPECT_LT(p->frame, 2);
        }
        system.reset();
    }
}

// Displacement is a one-time shift, added whole and then cleared, while Force is an acceleration
// scaled by time: 1 over 0.5 s gives a velocity of 0.5 along x.
TEST_F(ParticleSystems, AttractionDisplacementAndForcesMoveParticles) {
    SPtclSysInfo info = steady(0, 100);
    info.AttractFlag = true;
    info.AttractPoint = CVector(0, 10, 0);
    info.AttractStrength = 4;
    info.Force = CVector(1, 0, 0);
    startWith(info);
    system.process(1e-6f);  // the one emission of a Rate of 0
    ASSERT_EQ(particlesOf(system).size(), 1u);
    system.displacement = CVector(0, 0, 5);
    system.process(0.5f);
    // The reference stays valid through the next step because records sit in the pool's array and
    // this particle's life of 100 s is far from over.
    const CParticle& p = *system.particles;
    // Moved by the displacement once, pulled up and pushed along x.
    EXPECT_NEAR(p.position.z, 5.0f, 1e-5);
    EXPECT_NEAR(p.velocity.x, 0.5f, 1e-5);
    EXPECT_GT(p.velocity.y, 0.0f);
    EXPECT_EQ(system.displacement, CVector(0, 0, 0));
    // A second step is needed because velocity gained in one step need not have moved the particle
    // until the next.
    system.process(0.5f);
    EXPECT_GT(p.position.y, 0.0f);
    EXPECT_GT(p.position.x, 0.0f);
    EXPECT_LT(p.position.z, 5.0f);  // the pull toward the point takes it back
}

TEST_F(ParticleSystems, ADyingSystemTurnsOffWithItsLastParticle) {
    startWith(steady(10, 0.3f));
    system.process(0.25f);
    system.state = kPtclSysDying;
    system.process(0.1f);
    EXPECT_EQ(system.state, kPtclSysDying);
    EXPECT_GT(system.liveCount, 0);
    system.process(0.3f);
    EXPECT_EQ(system.state, kPtclSysOff);
    EXPECT_EQ(system.particles, nullptr);
}

// Collision prediction against a level: a floor at y = 0 over x and z in
// 0 .. 150.
class ParticleCollision : public leveltest::LevelTest {
protected:
    // The base fixture is set up first, as the level is loaded on top of it, and TearDown undoes
    // the steps in reverse.
    void SetUp() override {
        LevelTest::SetUp();
        resetMasterParticleList();
        leveltest::loadLevel(bst::gridLevel(1, 150));
    }
    void TearDown() override {
        system.reset();
        resetMasterParticleList();
        LevelTest::TearDown();
    }
    CParticleSystem system;
};

// The meeting point is worked out at birth and shortens the life: 10 units down at speed 20 take
// 0.5 s, well under the 5 s of the description. No frame is processed here.
TEST_F(ParticleCollision, AFreeSystemsParticleDiesWhereItsPathMeetsTheFloorBelowIt) {
    SPtclSysInfo info;
    info.reset();
    info.Rate = 0;
    info.Life = 5;
    info.Speed = 20;
    info.Direction = CVector(0, -1, 0);
    info.UseCollision = true;
    system.create(&info, 1);
    system.position = CVector(100, 10, 100);
    system.emitOneParticle();
    EXPECT_NEAR(system.particles->life, 0.5f, 1e-3);
    // An attached system's particles are kept relative to it.
    info.AttachFlag = true;
    system.create(&info, 1);
    system.position = CVector(100, 10, 100);
    system.emitOneParticle();
    // The stored position is near 0 although the system hangs at y = 10. The life of 0.5 s
    // therefore shows that the path was tested from the system's place in the world, not from the
    // stored offset.
    EXPECT_NEAR(system.particles->position.y, 0.0f, 1e-6);
    EXPECT_NEAR(system.particles->life, 0.5f, 1e-3);
    // Nothing below: the life stays.
    info.AttachFlag = false;
    system.create(&info, 1);
    // x and z of 200 lie beyond the floor's edge at 150, so the path meets nothing and the life
    // must be exactly the 5 s given.
    system.position = CVector(200, 10, 200);
    system.emitOneParticle();
    EXPECT_EQ(system.particles->life, 5.0f);
}

}  // namespace
