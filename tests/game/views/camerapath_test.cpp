// Camera paths sampled against values worked out by hand: the cardinal
// spline through the keys with its blended tension, the ease warp of a
// segment's time, the short way round for angles, focal lengths blended in
// logarithmic space, the ends of time and the velocity; then the path actor:
// its fresh path, its archive with the 40-key capacity, its set-up at the
// centre of its keys and its registration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/views/camerapath.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tests/game/mission/mission_fixture.h"
#include "world/actor/actortype.h"
#include "world/collision/collisioninfo.h"

namespace {

using Key = CCameraPath::SKey;

Key key(float duration, const CVector& position, float tension = 0, float focal = 28) {
    Key k;
    k.setDefault();
    k.duration = duration;
    k.position = position;
    k.tension = tension;
    k.focalLength = focal;
    return k;
}

CCameraPath pathOf(std::initializer_list<Key> keys) {
    CCameraPath p;
    for (const Key& k : keys) p.keys[p.count++] = k;
    p.rebuildTables();
    return p;
}

Key at(const CCameraPath& p, float t) {
    Key out;
    out.setDefault();
    p.eval(t, &out);
    return out;
}

// Four keys along x, one second each: 0, 10, 30, 60.
CCameraPath fourKeys(float tension0, float tension1, float tension2, float tension3) {
    return pathOf({key(1, CVector(0, 0, 0), tension0), key(1, CVector(10, 0, 0), tension1),
                   key(1, CVector(30, 0, 0), tension2), key(1, CVector(60, 0, 0), tension3)});
}

TEST(CameraPath, TheSplineRunsThroughTheKeys) {
    // At the middle of a segment the Catmull-Rom weights (tension 0) are
    // -1/16, 9/16, 9/16, -1/16; with tension 1 they are 0, 1/2, 1/2, 0; at
    // the ends the key itself stands in for the missing neighbour.
    struct Case {
        float t, tensions[4], x, tension;
    };
    const Case cases[] = {
        {1.5f, {0, 0, 0, 0}, 18.75f, 0},    // (-0 + 90 + 270 - 60) / 16
        {1.5f, {1, 1, 1, 1}, 20, 1},
        {0.5f, {0, 0, 0, 0}, 3.75f, 0},     // (0 + 0 + 90 - 30) / 16
        {2.5f, {0, 0, 0, 0}, 46.25f, 0},    // (-10 + 270 + 540 - 60) / 16
        {1.0f, {0, 0, 0, 0}, 10, 0},        // a key's start is the key
        {2.0f, {0, 0, 0, 0}, 30, 0},
        // Tension 0 to 1 across the segment: 0.5 at its middle, s = 0.25,
        // weights -1/32, 17/32, 17/32, -1/32.
        {1.5f, {0, 0, 1, 1}, 19.375f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " tension " << c.tensions[1] << "->" << c.tensions[2]);
        const Key k = at(fourKeys(c.tensions[0], c.tensions[1], c.tensions[2], c.tensions[3]), c.t);
        EXPECT_NEAR(k.position.x, c.x, 1e-4f);
        EXPECT_FLOAT_EQ(k.position.y, 0);
        EXPECT_FLOAT_EQ(k.tension, c.tension);
    }
}

TEST(CameraPath, EaseWarpsTheSegmentsTime) {
    // Tension -1 makes a two-key segment a straight blend, x = 10 u'. An ease
    // of ln 2 sets the end's slope to 1/2: u' = (4e - 4)u^3 + (4 - 4e)u^2 + e u
    // = 0.21875 at u = 0.25, and symmetrically 0.78125 at 0.75.
    struct Case {
        float easeOut0, easeIn1;
        float t, x;
    };
    const float ln2 = std::log(2.0f);
    const Case cases[] = {
        {0, 0, 0.25f, 2.5f},        {0, 0, 0.75f, 7.5f},       {ln2, 0, 0.25f, 2.1875f}, {ln2, 0, 0.75f, 7.5f},
        {0, ln2, 0.25f, 2.5f},      {0, ln2, 0.75f, 7.8125f},  {ln2, ln2, 0.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.easeOut0 << " " << c.easeIn1 << " t " << c.t);
        Key k0 = key(1, CVector(0, 0, 0), -1), k1 = key(1, CVector(10, 0, 0), -1);
        k0.easeOut = c.easeOut0;
        k1.easeIn = c.easeIn1;
        k0.easeIn = 3;  // the ease of the other ends does not count
        k1.easeOut = 3;
        EXPECT_NEAR(at(pathOf({k0, k1}), c.t).position.x, c.x, 1e-4f);
    }
}

TEST(CameraPath, AnglesTakeTheShortWayRound) {
    // Heading 3.0 to -3.0: through pi, arriving near -3 + 2 pi.
    Key k0 = key(1, CVector(0, 0, 0)), k1 = key(1, CVector(0, 0, 0));
    k0.orient = CVector(0.5f, 3.0f, -3.0f);
    k1.orient = CVector(0.5f, -3.0f, 3.0f);
    const CCameraPath p = pathOf({k0, k1});
    const float pi = 3.14159265f;
    const Key mid = at(p, 0.5f);
    EXPECT_NEAR(mid.orient.y, pi, 1e-4f);
    EXPECT_NEAR(mid.orient.z, -pi, 1e-4f);
    EXPECT_NEAR(mid.orient.x, 0.5f, 1e-6f);
    const Key quarter = at(p, 0.25f);
    EXPECT_GT(quarter.orient.y, 3.0f);
    EXPECT_LT(quarter.orient.y, pi);
    EXPECT_NEAR(at(p, 0.9999f).orient.y, 2 * pi - 3.0f, 1e-3f);
}

TEST(CameraPath, FocalLengthsBlendInLogarithmicSpace) {
    // 24 and 96 meet at 48, not 60, whatever the tension.
    for (float tension : {0.0f, 1.0f, -1.0f})
        EXPECT_NEAR(at(pathOf({key(1, CVector(0, 0, 0), tension, 24), key(1, CVector(0, 0, 0), tension, 96)}), 0.5f)
                        .focalLength,
                    48, 1e-3f);
    // 10, 100, 1000 at tension -1 (s = 1): weights -1/8, 5/8, 5/8, -1/8 of
    // ln 10, ln 10, ln 100, ln 1000 give 10^1.375.
    const CCameraPath p = pathOf({key(1, CVector(0, 0, 0), -1, 10), key(1, CVector(0, 0, 0), -1, 100),
                                  key(1, CVector(0, 0, 0), -1, 1000)});
    EXPECT_NEAR(at(p, 0.5f).focalLength, std::pow(10.0f, 1.375f), 1e-3f);
    EXPECT_NEAR(at(p, 1.0f).focalLength, 100, 1e-3f);
}

TEST(CameraPath, TheEndsOfTime) {
    Key first = key(1, CVector(1, 2, 3), 0, 35);
    first.orient = CVector(0.1f, 0.2f, 0.3f);
    Key last = key(0, CVector(7, 8, 9), 0.25f, 50);
    last.easeIn = 7;
    last.orient = CVector(-0.1f, -0.2f, -0.3f);
    const CCameraPath p = pathOf({first, key(1, CVector(4, 4, 4)), last});
    EXPECT_FLOAT_EQ(p.getTotalTime(), 2);

    // Before the start: key 0.
    const Key before = at(p, -5);
    EXPECT_FLOAT_EQ(before.position.x, 1);
    EXPECT_FLOAT_EQ(before.position.z, 3);
    EXPECT_FLOAT_EQ(before.orient.y, 0.2f);
    EXPECT_NEAR(before.focalLength, 35, 1e-4f);
    // At and past the end, the last key has no duration: the whole key.
    for (float t : {2.0f, 100.0f}) {
        const Key end = at(p, t);
        EXPECT_FLOAT_EQ(end.position.y, 8);
        EXPECT_FLOAT_EQ(end.orient.z, -0.3f);
        EXPECT_FLOAT_EQ(end.focalLength, 50);
        EXPECT_FLOAT_EQ(end.easeIn, 7);
        EXPECT_FLOAT_EQ(end.duration, 0);
    }
    EXPECT_FLOAT_EQ(at(p, 1).position.x, 4);

    // No keys: the default key; one key or no length: key 0 whole.
    CCameraPath empty;
    const Key none = at(empty, 0.5f);
    EXPECT_FLOAT_EQ(none.duration, 1);
    EXPECT_FLOAT_EQ(none.focalLength, 28);
    EXPECT_FLOAT_EQ(none.position.x, 0);
    const Key one = at(pathOf({last}), 3);
    EXPECT_FLOAT_EQ(one.easeIn, 7);
    EXPECT_FLOAT_EQ(at(pathOf({key(0, CVector(5, 0, 0)), key(0, CVector(9, 0, 0))}), 0.5f).position.x, 5);
}

TEST(CameraPath, VelocityIsTheChangeOverOneTwentiethOfASecond) {
    const CCameraPath p = pathOf({key(1, CVector(0, 0, 0), -1), key(0, CVector(10, 0, 0), -1)});
    EXPECT_NEAR(p.getVelocity(0.2f).x, 10, 1e-2f);
    // Near the end the later sample is held at the end: (10 - 9.8) / 0.05.
    EXPECT_NEAR(p.getVelocity(0.98f).x, 4, 1e-2f);
    EXPECT_NEAR(p.getVelocity(3).x, 0, 1e-6f);
}

TEST(CameraPath, HoldsFortyKeys) {
    CCameraPath p;
    for (int i = 0; i < kCameraPathMaxKeys; ++i) EXPECT_TRUE(p.addDefaultKey());
    EXPECT_FALSE(p.addDefaultKey());
    EXPECT_EQ(p.count, kCameraPathMaxKeys);
    EXPECT_FLOAT_EQ(p.getTotalTime(), 40);
}

// --- the actor ------------------------------------------------------------------------------

class CameraPathActor : public testing::Test {
protected:
    void SetUp() override {
        savedBase = CVorakActor::fileVersion;
        CVorakActor::fileVersion = 14;
    }
    void TearDown() override { CVorakActor::fileVersion = savedBase; }
    static std::string save(CVorakActor& a) {
        COutStreamMemory out;
        a.save(out);
        return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    }
    static void load(CVorakActor& a, const std::string& text) {
        CInStreamMemory in(text.data(), int(text.size()));
        a.load(in);
    }
    // A block of the path actor "p" with the key lines given.
    static std::string block(const std::string& keys) {
        return "{ CCameraPathActor \"p\"\n0,0,0,0\n0,0,0\n1\n\"\"\n0\n0\n" + keys + "} CCameraPathActor \"p\"\n";
    }
    static std::string keyLines(int count, float focal = 28) {
        std::string s = std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i)
            s += "1\n" + std::to_string(i) + ",0,0\n0,0,0\n" + std::to_string(focal) + "\n0\n0\n0\n";
        return s;
    }
    int savedBase = 14;
};

TEST_F(CameraPathActor, AFreshPathRisesTwoUnitsInOneSecond) {
    CCameraPathActor a;
    EXPECT_EQ(a.path.count, 2);
    EXPECT_FLOAT_EQ(a.path.getTotalTime(), 1);
    CVector position, orient;
    float focal = 0;
    a.evalCamera(0, &position, &orient, &focal);
    EXPECT_FLOAT_EQ(position.y, 0);
    EXPECT_FLOAT_EQ(focal, 28);
    a.evalCamera(0.5f, &position, &orient, &focal);
    EXPECT_NEAR(position.y, 1, 1e-5f);  // tension and ease 0: the midpoint
    for (float t : {1.0f, 3.0f}) {
        a.evalCamera(t, &position, &orient, &focal);
        EXPECT_FLOAT_EQ(position.y, 2);
        EXPECT_FLOAT_EQ(position.x, 0);
    }
    EXPECT_EQ(a.neverProcess, 1);
    CCollisionInfo ray;
    ray.setDefaults();
    ray.setupRay(CVector(0, 1, -5), CVector(0, 1, 5));
    EXPECT_FALSE(a.collideWithMe(ray));
}

TEST_F(CameraPathActor, TheArchiveRoundTripsItsKeys) {
    CCameraPathActor a;
    snprintf(a.name, sizeof a.name, "p");
    a.path.addDefaultKey();
    CCameraPath::SKey& k = a.path.keys[2];
    k.duration = 2.5f;
    k.position = CVector(1, -2, 3.5f);
    k.orient = CVector(0.25f, -1, 0.5f);
    k.focalLength = 35;
    k.tension = 0.5f;
    k.easeIn = 1.5f;
    k.easeOut = -0.75f;
    a.path.rebuildTables();
    const std::string text = save(a);
    EXPECT_NE(text.find("3    // keyCount\n"), std::string::npos) << text;

    CCameraPathActor b;
    load(b, text);
    ASSERT_EQ(b.path.count, 3);
    const CCameraPath::SKey& r = b.path.keys[2];
    EXPECT_FLOAT_EQ(r.duration, 2.5f);
    EXPECT_FLOAT_EQ(r.position.z, 3.5f);
    EXPECT_FLOAT_EQ(r.orient.x, 0.25f);
    EXPECT_FLOAT_EQ(r.orient.y, -1);
    EXPECT_FLOAT_EQ(r.orient.z, 0.5f);
    EXPECT_FLOAT_EQ(r.focalLength, 35);
    EXPECT_FLOAT_EQ(r.tension, 0.5f);
    EXPECT_FLOAT_EQ(r.easeIn, 1.5f);
    EXPECT_FLOAT_EQ(r.easeOut, -0.75f);
    EXPECT_FLOAT_EQ(b.path.getTotalTime(), 3.5f);  // tables rebuilt
    EXPECT_NEAR(b.path.logFocal[2], std::log(35.0f), 1e-6f);
    EXPECT_EQ(save(b), text);

    // Fewer keys than the fresh path, none, and the most a path holds.
    for (int count : {1, 0, kCameraPathMaxKeys}) {
        CCameraPathActor c;
        load(c, block(keyLines(count)));
        EXPECT_EQ(c.path.count, count);
        EXPECT_FLOAT_EQ(c.path.getTotalTime(), float(count));
    }
}

TEST_F(CameraPathActor, KeyCountsPastFortyAndFocalLengthsNotAboveZeroAreFatal) {
    struct Case {
        std::string keys, message;
    };
    const Case cases[] = {
        {keyLines(41), "CCameraPathActor::archive - Camera path p has 41 keys; a path holds 0 to 40"},
        {"-1\n", "CCameraPathActor::archive - Camera path p has -1 keys; a path holds 0 to 40"},
        {keyLines(2, 0), "CCameraPathActor::archive - Key 0 of camera path p has focal length 0; it must be above 0"},
        {keyLines(1, -24), "Key 0 of camera path p has focal length -24; it must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                CCameraPathActor a;
                load(a, block(c.keys));
            },
            testing::ExitedWithCode(10), c.message);
    }
}

TEST_F(CameraPathActor, SetUpPlacesItAtTheCentreOfItsKeys) {
    CStrList files;
    char error[256] = "";
    {
        CCameraPathActor a;
        a.path.count = 0;
        a.path.keys[a.path.count++] = key(1, CVector(0, 0, 0));
        a.path.keys[a.path.count++] = key(1, CVector(10, 0, 0));
        a.path.keys[a.path.count++] = key(0, CVector(10, 4, 6));
        a.path.rebuildTables();
        a.location.setPos(CVector(100, 0, 0));
        ASSERT_TRUE(a.setup(error, files));
        EXPECT_FLOAT_EQ(a.location.x, 5);
        EXPECT_FLOAT_EQ(a.location.y, 2);
        EXPECT_FLOAT_EQ(a.location.z, 3);
        EXPECT_FLOAT_EQ(a.boundingBox.min.x, -5);
        EXPECT_FLOAT_EQ(a.boundingBox.max.y, 2);
        EXPECT_FLOAT_EQ(a.boundingBox.max.z, 3);
        EXPECT_FLOAT_EQ(a.path.keys[1].position.x, 10) << "the keys stay in the world";
        EXPECT_FALSE(a.amIVisible());
    }
    {
        // Turned a quarter round: the box is taken in the actor's frame.
        CCameraPathActor a;
        a.path.keys[1].duration = 0;
        a.path.keys[1].position = CVector(10, 0, 0);
        a.path.rebuildTables();
        a.orient = CVector(0, 1.57079633f, 0);
        ASSERT_TRUE(a.setup(error, files));
        EXPECT_NEAR(a.location.x, 5, 1e-5f);
        EXPECT_NEAR(a.location.z, 0, 1e-5f);
        EXPECT_NEAR(a.boundingBox.min.z, -5, 1e-5f);
        EXPECT_NEAR(a.boundingBox.max.z, 5, 1e-5f);
        EXPECT_NEAR(a.boundingBox.max.x, 0, 1e-5f);
    }
    {
        CCameraPathActor a;
        a.path.count = 0;
        a.path.rebuildTables();
        a.location.setPos(CVector(3, 3, 3));
        ASSERT_TRUE(a.setup(error, files));
        EXPECT_FLOAT_EQ(a.location.x, 3);
        EXPECT_FLOAT_EQ(a.boundingBox.min.y, -1);
        EXPECT_FLOAT_EQ(a.boundingBox.max.y, 1);
    }
}

class CameraPathInAMission : public missiontest::MissionTest {};

TEST_F(CameraPathInAMission, IsRegisteredAndReadFromAMission) {
    const CActorType* type = findActorTypeByClassName("CCameraPathActor");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->className, "CCameraPathActor");
    EXPECT_NE(type->createFunc, nullptr);
    EXPECT_EQ(type->parent, &CVorakActor::registryEntry);
    EXPECT_EQ(type->currentFileVersion, 1);

    missiontest::Text t;
    missiontest::Actor path;
    path.className = "CCameraPathActor";
    path.name = "flyby";
    path.extra = {"2    // keyCount",
                  "2    // duration", "0,0,0    // position", "0,0,0    // orient", "24    // focalLength",
                  "0    // tension", "0    // easeIn", "0    // easeOut",
                  "0    // duration", "0,8,0    // position", "0,0,0    // orient", "96    // focalLength",
                  "0    // tension", "0    // easeIn", "0    // easeOut"};
    t.types = {"CCameraPathActor 1"};
    t.actors = {path};
    loadText(missiontest::missionText(t));
    auto* a = static_cast<CCameraPathActor*>(actorCast(gSit->findActorByName("FLYBY"),
                                                       CCameraPathActor::registryEntry.nameHash));
    ASSERT_NE(a, nullptr);
    CVector position, orient;
    float focal = 0;
    a->evalCamera(1, &position, &orient, &focal);
    EXPECT_NEAR(position.y, 4, 1e-5f);
    EXPECT_NEAR(focal, 48, 1e-3f);
}

}  // namespace
