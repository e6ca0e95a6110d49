// The simulated box in a small world of triangles: sleep, the steps that do
// nothing, the pushes and bounces of its contacts, dropped boxes coming to
// rest flat, thrown boxes bouncing off a wall, boxes refused for their
// weight or size, numbers that are not numbers, and the state lines alone
// and inside the actor archive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/rigid/box.h"
#include "anim/rigid/simmath.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "tests/support/rigid_world.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

class BoxTest : public testing::Test {
protected:
    static CBox made(const CVector& p, const CVector& orient, const CVector& size, float weight, int mode = 1) {
        CBox b;
        CVector pp = p, oo = orient, ss = size;
        b.setup(&pp, &oo, &ss, weight);
        if (b.mode != 0) b.mode = mode;
        return b;
    }
    static CVector corner(const CBox& b, int i) {
        const CVector half = b.size * 0.5f;
        const CVector c((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        return b.position + b.matrix * c;
    }
    static float lowest(const CBox& b) {
        float y = 1e30f;
        for (int i = 0; i < 8; ++i) y = std::fmin(y, corner(b, i).y);
        return y;
    }
    static int cornersNearFloor(const CBox& b, float within) {
        int n = 0;
        for (int i = 0; i < 8; ++i) n += std::fabs(corner(b, i).y) < within;
        return n;
    }
    // The angle between the vertical and the box's most upright axis.
    static float tilt(const CBox& b) {
        float best = 0.0f;
        for (int k = 0; k < 3; ++k) best = std::fmax(best, std::fabs(b.matrix.m[1][k]));
        return std::acos(std::fmin(best, 1.0f));
    }
    static void step(CBox& b, float dt = kStep) {
        CCollisionInfo query;
        b.process(dt, query);
    }

    rigidtest::SBindFakeWorld bind;
};

constexpr float kDegree = 3.14159265f / 180.0f;

void expectSameState(const CBox& a, const CBox& b) {
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.orient, b.orient);
    EXPECT_EQ(a.velocity, b.velocity);
    EXPECT_EQ(a.bodyVelocity, b.bodyVelocity);
    EXPECT_EQ(a.angularVelocity, b.angularVelocity);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(memcmp(&a.matrix, &b.matrix, sizeof a.matrix), 0);
}

// A box asleep no longer moves: one lying on the floor sleeps at once, one
// slower than 1 with its bottom less than 0.1 above the floor sleeps
// without touching it; one higher or faster keeps going.
TEST_F(BoxTest, BoxesLyingStillOnTheFloorSleep) {
    bind.world().addFloor(0.0f, 50.0f);
    struct Case {
        const char* what;
        float bottom;
        CVector velocity;
        int mode;
        bool sleeps;
    } cases[] = {
        {"on the floor", 0.0f, CVector(0, 0, 0), 1, true},
        {"on the floor, wall-aware", 0.0f, CVector(0, 0, 0), 2, true},
        {"just above, sliding slowly", 0.05f, CVector(0.5f, 1.0f, 0.3f), 1, true},
        {"too high", 0.3f, CVector(0, 0, 0), 1, false},
        {"on the floor, sliding fast", 0.0f, CVector(12, 0, 0), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBox b = made(CVector(2, 0.5f + c.bottom, -1), CVector(0, 0.4f, 0), CVector(1, 1, 2), 20.0f, c.mode);
        CVector v = c.velocity;
        b.setVelocity(&v, nullptr);
        step(b);
        EXPECT_EQ(b.mode == 0, c.sleeps);
        EXPECT_GE(lowest(b), -1e-5f);
        if (!c.sleeps) continue;
        // Asleep, a step changes nothing.
        const CBox before = b;
        step(b);
        expectSameState(b, before);
    }
}

// A step of no time, a step of a box asleep and a step of a box beyond the
// world change nothing; the last puts the box to sleep.
TEST_F(BoxTest, StepsThatChangeNothing) {
    bind.world().addFloor(0.0f, 50.0f);
    struct Case {
        const char* what;
        CVector position;
        float dt;
        int mode;
    } cases[] = {
        {"no time", CVector(0, 3, 0), 0.0f, 1},
        {"negative time", CVector(0, 3, 0), -0.1f, 2},
        {"time not a number", CVector(0, 3, 0), NAN, 2},
        {"asleep", CVector(0, 3, 0), kStep, 0},
        {"beyond the world", CVector(3000.1f, 4000, 0), kStep, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBox b = made(c.position, CVector(0.1f, 0.2f, 0.3f), CVector(1, 1, 1), 10.0f, 2);
        CVector v(1, 2, 3), w(0.5f, 0, 0);
        b.setVelocity(&v, &w);
        b.mode = c.mode;
        CBox expected = b;
        if (c.position.length() > 5000.0f) expected.mode = 0;
        CCollisionInfo query;
        const float returned = b.simulate(c.dt, query);
        if (c.dt == c.dt) {
            EXPECT_EQ(returned, c.dt);
        }
        expectSameState(b, expected);
    }
}

// Corners below the floor: the box is lifted by the deepest corner's depth
// (by 1.001 of it for one corner and 1.01 for more in the wall-aware mode),
// its velocity is reflected and kept at a half (one corner) or an eighth
// (more), its spin stops, and the support leaves a torque for the next step.
TEST_F(BoxTest, CornersBelowTheFloorPushTheBoxOutAndBounceIt) {
    bind.world().addFloor(0.0f, 50.0f);
    struct Case {
        const char* what;
        CVector orient;
        int mode;
        int below;       // corners below the floor after the motion
        float push;      // the factor on the deepest depth
        float keep;      // of the reflected velocity
        int contactCount;
    } cases[] = {
        {"one corner, wall-aware", CVector(0.5f, 0.3f, 0.6f), 2, 1, 1.001f, 0.5f, 1},
        {"one corner", CVector(0.5f, 0.3f, 0.6f), 1, 1, 1.0f, 0.5f, 1},
        {"an edge, wall-aware", CVector(0.02f, 0.0f, 0.5f), 2, 2, 1.01f, 0.125f, 2},
        {"an edge", CVector(0.02f, 0.0f, 0.5f), 1, 2, 1.0f, 0.125f, 2},
        {"a face, wall-aware", CVector(0.01f, 0.0f, 0.015f), 2, 4, 1.01f, 0.125f, 3},
        {"a face", CVector(0.01f, 0.0f, 0.015f), 1, 4, 1.0f, 0.125f, 3},
    };
    const float depth = 0.2f;
    const CVector v0(1.0f, -3.0f, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placed so that the lowest corner ends the motion 0.2 below the floor.
        CBox b = made(CVector(0, 5, 0), c.orient, CVector(1, 1.5f, 1), 16.0f, c.mode);
        const CVector v1 = v0 + CVector(0, -32.0f * kStep, 0);
        const float drop = v1.y * kStep;
        b.position.y += -depth - drop - lowest(b);
        CVector v = v0;
        b.setVelocity(&v, nullptr);
        const CVector placed = b.position;
        // Where the corners end the motion, before any push.
        float deepest = 0.0f;
        int below = 0;
        for (int i = 0; i < 8; ++i) {
            const float y = corner(b, i).y + drop;
            if (y < 0.0f) {
                ++below;
                deepest = std::fmax(deepest, -y);
            }
        }
        ASSERT_EQ(below, c.below);
        ASSERT_NEAR(deepest, depth, 1e-4f);
        step(b);
        EXPECT_NEAR(b.position.y, placed.y + drop + c.push * depth, 2e-5f);
        EXPECT_NEAR(b.position.x, placed.x + v1.x * kStep, 1e-5f);
        const CVector bounced = CVector(v1.x, -v1.y, v1.z) * c.keep;
        EXPECT_NEAR((b.velocity - bounced).length(), 0.0f, 1e-4f);
        EXPECT_EQ(b.angularVelocity, CVector(0, 0, 0));
        EXPECT_EQ(b.contactCount, c.contactCount);
        if (c.contactCount < 3) {
            EXPECT_GT(b.torque.length(), 0.0f);
        }
    }
}

// Dropped flat, a box lands flat and sleeps where it fell; dropped on a
// corner, it bounces on that corner and the floor's support turns it down.
TEST_F(BoxTest, DroppedBoxesComeToRestFlatAndSleep) {
    bind.world().addRoom(10.0f);
    CBox flat = made(CVector(1, 3, 2), CVector(0, 0, 0), CVector(1, 1, 1), 20.0f);
    int steps = 0;
    while (flat.mode != 0 && steps < 120) {
        step(flat);
        ++steps;
    }
    EXPECT_EQ(flat.mode, 0);
    EXPECT_LT(tilt(flat), 1e-3f);
    EXPECT_GE(lowest(flat), 0.0f);
    EXPECT_LT(lowest(flat), 0.1f);
    EXPECT_NEAR(flat.position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(flat.position.z, 2.0f, 1e-4f);

    // Standing on a corner: the first contact is that corner alone.
    CBox cornerFirst = made(CVector(0, 3, 0), CVector(0.61548f, 0.0f, 0.78540f), CVector(1, 1, 1), 20.0f);
    bool oneCorner = false;
    steps = 0;
    while (cornerFirst.mode != 0 && steps < 600) {
        step(cornerFirst);
        ++steps;
        if (cornerFirst.contactCount != 0) {
            oneCorner = oneCorner || cornerFirst.contactCount == 1;
            cornerFirst.contactCount = 0;  // read and cleared, as an owner does
        }
    }
    EXPECT_TRUE(oneCorner);
    EXPECT_EQ(cornerFirst.mode, 0);
    EXPECT_LT(tilt(cornerFirst), 20.0f * kDegree);
    EXPECT_GE(cornerFirst.position.y, 0.4f);
}

// A hundred boxes of many shapes dropped turned and spinning, floor-only and
// wall-aware: each comes to rest lying on the floor (three corners or more
// on it, none in it, the box within 12 degrees of flat) and sleeps.
TEST_F(BoxTest, RandomDropsComeToRestAndSleep) {
    bind.world().addRoom(10.0f);
    srand(77);
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE(n);
        CBox b = made(CVector(fRand(-2, 2), fRand(1.5f, 4), fRand(-2, 2)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)),
                      CVector(fRand(1, 2), fRand(1, 2), fRand(1, 2)), fRand(5, 60), n % 2 ? 2 : 1);
        CVector v(fRand(-2, 2), fRand(-1, 1), fRand(-2, 2)), w(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3));
        b.setVelocity(&v, &w);
        int steps = 0;
        while (b.mode != 0 && steps < 600) {
            step(b);
            ++steps;
            ASSERT_GT(lowest(b), -0.6f) << "sank at step " << steps;
        }
        EXPECT_EQ(b.mode, 0);
        // Sleep counts the corners near the floor before the last push out.
        EXPECT_GE(cornersNearFloor(b, 0.2f), 3);
        EXPECT_GT(lowest(b), -0.01f);
        EXPECT_LT(lowest(b), 0.1f);
        EXPECT_LT(tilt(b), 12.0f * kDegree);
    }
}

// Thrown at a wall, wall-aware, a box that strikes it in the air bounces
// back off it; its centre never crosses the wall, a corner reaches past it
// only within the step that strikes it, and a box that has come to rest lies
// inside.
TEST_F(BoxTest, ThrownBoxesBounceOffTheWall) {
    const float r = 5.0f;
    bind.world().addRoom(r);
    srand(31);
    int struckInTheAir = 0;
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE(n);
        const CVector size(fRand(0.5f, 1.5f), fRand(0.5f, 1.5f), fRand(0.5f, 1.5f));
        CBox b = made(CVector(fRand(0, 2.5f), fRand(1.5f, 4), fRand(-2, 2)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)),
                      size, fRand(5, 50), 2);
        CVector v(fRand(8, 16), fRand(-2, 3), fRand(-3, 3)), w(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3));
        b.setVelocity(&v, &w);
        bool touched = false;
        for (int steps = 0; steps < 300 && b.mode != 0; ++steps) {
            step(b);
            ASSERT_LT(b.position.x, r) << steps;
            for (int i = 0; i < 8; ++i) ASSERT_LT(corner(b, i).x, r + 0.3f) << steps;
            if (b.contactCount == 0 || touched) continue;
            touched = true;
            // The first contact: in the air, it was the wall.
            if (lowest(b) > 0.05f) {
                ++struckInTheAir;
                EXPECT_LT(b.velocity.x, 0.0f) << "it did not bounce back";
            }
        }
        if (b.mode != 0) continue;
        for (int i = 0; i < 8; ++i) EXPECT_LT(corner(b, i).x, r + 0.05f);
    }
    EXPECT_GT(struckInTheAir, 50);
}

// A weight or a moment of inertia that is not a positive number (as archive
// text can give) refuses the box: it stays asleep, and an owner that wakes
// it anyway gets it back asleep, unmoved. A flat plate (one edge 0) still has
// every moment and simulates.
TEST_F(BoxTest, BoxesWithoutWeightOrInertiaAreRefused) {
    bind.world().addFloor(0.0f, 50.0f);
    struct Case {
        const char* what;
        CVector size;
        float weight;
        bool simulates;
    } cases[] = {
        {"no weight", CVector(1, 1, 1), 0.0f, false},
        {"negative weight", CVector(1, 1, 1), -10.0f, false},
        {"weight not a number", CVector(1, 1, 1), NAN, false},
        {"infinite weight", CVector(1, 1, 1), INFINITY, false},
        {"a line", CVector(0, 0, 1), 10.0f, false},
        {"a point", CVector(0, 0, 0), 10.0f, false},
        {"size not a number", CVector(1, NAN, 1), 10.0f, false},
        {"a flat plate", CVector(1, 0, 1), 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBox b = made(CVector(0, 3, 0), CVector(0.1f, 0.2f, 0.3f), c.size, c.weight);
        EXPECT_EQ(b.mode != 0, c.simulates);
        EXPECT_EQ(b.canSimulate(), c.simulates);
        b.mode = 2;  // an owner wakes it
        const CVector start = b.position;
        step(b);
        EXPECT_EQ(b.mode != 0, c.simulates);
        EXPECT_TRUE(std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z));
        if (c.simulates) {
            EXPECT_LT(b.position.y, start.y);
        } else {
            EXPECT_EQ(b.position, start);
        }
    }
}

// Whatever an owner puts into the velocities, forces or spin, no number that
// is not a number reaches the position: the box stops where it was.
TEST_F(BoxTest, NotANumberNeverEntersThePosition) {
    bind.world().addRoom(10.0f);
    struct Case {
        const char* what;
        CVector velocity, angularVelocity, force, torque;
    } cases[] = {
        {"infinite velocity", CVector(INFINITY, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0)},
        {"velocity not a number", CVector(0, NAN, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0)},
        {"huge velocity", CVector(3e38f, -3e38f, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0)},
        {"infinite spin", CVector(0, 0, 0), CVector(0, INFINITY, 0), CVector(0, 0, 0), CVector(0, 0, 0)},
        {"force not a number", CVector(0, 0, 0), CVector(0, 0, 0), CVector(NAN, 0, 0), CVector(0, 0, 0)},
        {"infinite torque", CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, -INFINITY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBox b = made(CVector(0, 3, 0), CVector(0.1f, 0.2f, 0.3f), CVector(1, 1, 1), 10.0f, 2);
        CVector v = c.velocity, w = c.angularVelocity;
        b.setVelocity(&v, &w);
        b.force = c.force;
        b.torque = c.torque;
        for (int i = 0; i < 3; ++i) {
            step(b);
            ASSERT_TRUE(std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z));
            ASSERT_TRUE(std::isfinite(b.orient.x) && std::isfinite(b.orient.y) && std::isfinite(b.orient.z));
        }
        EXPECT_EQ(b.mode, 0);
    }
}

std::string saved(CBox& b, const char* indentation) {
    COutStreamMemory out;
    b.saveState(out, indentation);
    return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
}
CBox loaded(const std::string& text) {
    CBox b;
    CInStreamMemory in(text.data(), int(text.size()));
    b.loadState(in);
    return b;
}

// The state lines: labels, version, position, orientation, size, weight,
// body velocity, angular velocity and mode, each after the indentation; read
// back they give the same box, set up from them.
TEST(BoxState, LinesRoundTrip) {
    CBox b;
    CVector p(1.5f, 2, -3), o(0.25f, -1, 0.5f), s(1, 2, 0.5f);
    b.setup(&p, &o, &s, 48.0f);
    b.bodyVelocity = CVector(0.5f, -1.25f, 2);
    b.angularVelocity = CVector(0.125f, 0, -3);
    b.mode = 2;
    const std::string text = saved(b, "\t\t");
    EXPECT_EQ(text,
              "\t\tboxVersion\n"
              "\t\t1\n"
              "\t\tboxStateInfo\n"
              "\t\t1.500000,2.000000,-3.000000\n"
              "\t\t0.250000,-1.000000,0.500000\n"
              "\t\t1.000000,2.000000,0.500000\n"
              "\t\t48.000000\n"
              "\t\t0.500000,-1.250000,2.000000\n"
              "\t\t0.125000,0.000000,-3.000000\n"
              "\t\t2\n");
    for (int mode : {0, 1, 2, -1}) {
        SCOPED_TRACE(mode);
        b.mode = mode;
        const CBox r = loaded(saved(b, "  "));
        EXPECT_EQ(r.position, b.position);
        EXPECT_EQ(r.orient, b.orient);
        EXPECT_EQ(r.size, b.size);
        EXPECT_EQ(r.mass, b.mass);
        EXPECT_EQ(r.inertia, b.inertia);
        EXPECT_EQ(r.bodyVelocity, b.bodyVelocity);
        EXPECT_EQ(r.angularVelocity, b.angularVelocity);
        EXPECT_EQ(r.mode, mode);
        EXPECT_EQ(memcmp(&r.matrix, &b.matrix, sizeof r.matrix), 0);
        EXPECT_EQ(r.velocity, b.matrix * b.bodyVelocity);
        EXPECT_EQ(r.force, CVector(0, 0, 0));
    }
    // Values between the written digits come back to within them.
    b.position = CVector(0.1234567f, -98.7654321f, 1e-7f);
    const CBox fine = loaded(saved(b, ""));
    EXPECT_NEAR(fine.position.x, b.position.x, 5e-7f);
    EXPECT_NEAR(fine.position.y, b.position.y, 5e-6f);
    EXPECT_NEAR(fine.position.z, 0.0f, 5e-7f);
}

// Text that gives no weight, no inertia or no number refuses the box, whatever
// mode it names; fields that do not read keep their value.
TEST(BoxState, LinesThatCannotSimulateRefuseTheBox) {
    const auto lines = [](const char* position, const char* size, const char* weight, const char* velocity,
                          const char* mode) {
        return std::string("boxVersion\n1\nboxStateInfo\n") + position + "\n0,0,0\n" + size + "\n" + weight + "\n" +
               velocity + "\n0,0,0\n" + mode + "\n";
    };
    struct Case {
        const char* what;
        std::string text;
        int mode;
    } cases[] = {
        {"good", lines("1,2,3", "1,1,1", "32", "0,0,0", "2"), 2},
        {"no weight", lines("1,2,3", "1,1,1", "0", "0,0,0", "2"), 0},
        {"negative weight", lines("1,2,3", "1,1,1", "-4", "0,0,0", "1"), 0},
        {"weight does not read", lines("1,2,3", "1,1,1", "heavy", "0,0,0", "2"), 0},
        {"a line", lines("1,2,3", "0,0,2", "32", "0,0,0", "2"), 0},
        {"infinite position", lines("1e39,2,3", "1,1,1", "32", "0,0,0", "2"), 0},
        {"infinite velocity", lines("1,2,3", "1,1,1", "32", "0,-1e39,0", "2"), 0},
        {"position does not read", lines("here", "1,1,1", "32", "0,0,0", "1"), 1},
        {"cut short", "boxVersion\n1\nboxStateInfo\n1,2,3\n0,0,0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CBox b = loaded(c.text);
        EXPECT_EQ(b.mode, c.mode);
        EXPECT_TRUE(std::isfinite(b.mass));
    }
}

// A prop whose box travels in the actor archive.
class TestCrate : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CBox simBox;
    void archive() override {
        CVorakActor::archive();
        archiveSimBox(&simBox, "simBox");
    }
};
ACTOR_TYPE_DEFINE(TestCrate, CVorakActor, 1);

// The box's lines are a nested block of its owner's actor block, read back
// through the archive.
TEST(BoxState, LinesTravelInTheActorArchive) {
    TestCrate crate;
    snprintf(crate.name, sizeof crate.name, "crate");
    CVector p(4, 0.5f, -2), o(0, 1.5f, 0), s(1, 1, 1);
    crate.simBox.setup(&p, &o, &s, 25.0f);
    crate.simBox.bodyVelocity = CVector(0, -2, 0);
    crate.simBox.mode = 2;
    COutStreamMemory out;
    crate.save(out);
    const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    EXPECT_NE(text.find("{ // simBox\n\tboxVersion\n\t1\n\tboxStateInfo\n\t4.000000,0.500000,-2.000000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t2\n}\n"), std::string::npos) << text;

    TestCrate back;
    CInStreamMemory in(text.data(), int(text.size()));
    back.load(in);
    EXPECT_STREQ(back.name, "crate");
    EXPECT_EQ(back.simBox.position, crate.simBox.position);
    EXPECT_EQ(back.simBox.mass, crate.simBox.mass);
    EXPECT_EQ(back.simBox.bodyVelocity, crate.simBox.bodyVelocity);
    EXPECT_EQ(back.simBox.mode, 2);
}

}  // namespace
