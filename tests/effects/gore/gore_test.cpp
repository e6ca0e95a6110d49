// The gore: the splat ring, crowding and surface tests, footprints, pools
// and their growth, droplets and mist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/gore/gore.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"
#include "tests/support/debug_text.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/random_draws.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"

namespace {

// A bounded plane of the fake level: points p with n . (p - o) = 0 and
// |p.x - o.x|, |p.z - o.z| within the extents.
struct SPlane {
    CVector o, n;
    float ex = 100, ez = 100;
    int room = 1, breaker = -1, part = 2;
    float reportedY = 0;  // non-zero: the normal the rays report has this y
};
// planeRays receives only the query, so it reaches the running test's level through this pointer,
// which SetUp sets and TearDown clears.
std::vector<SPlane>* planes = nullptr;

// Keeps the nearest hit over the planes, unless the query asks to stop at the first. Signed
// distances along n decide: a ray from 3 in front to 1 behind has da = 3 and db = -1, and meets
// the plane at t = 0.75.
bool planeRays(CCollisionInfo& q) {
    if (q.kind != kCollisionRay) return false;
    bool hit = false;
    for (const SPlane& s : *planes) {
        const float da = s.n * (q.rayStart - s.o), db = s.n * (q.rayEnd - s.o);
        // Rays that start behind the plane or end before it miss, so planes are one-sided. Here da
        // can equal db only when both are 0, a ray within the plane, and the division below would
        // then be by 0.
        if (da < 0 || db > 0 || da == db) continue;
        const float t = da / (da - db);
        const CVector p = q.rayStart + (q.rayEnd - q.rayStart) * t;
        // Only x and z are bounded, so an upright wall has no top or bottom.
        if (std::fabs(p.x - s.o.x) > s.ex || std::fabs(p.z - s.o.z) > s.ez) continue;
        if (t > q.intersectT) continue;
        q.updateIntersectT(t);
        q.hitPoint = p;
        q.hitNormal = s.n;
        // Only the reported normal tilts, the plane itself stays where it was. x is chosen to keep
        // the length 1: y = 0.95 gives x = 0.312.
        if (s.reportedY != 0) q.hitNormal = CVector(std::sqrt(1 - s.reportedY * s.reportedY), s.reportedY, 0);
        q.hitRoom = s.room;
        // Written even when it is -1, so that a nearer plane of the room replaces a breaker's hit
        // found earlier in the loop.
        q.hitBreaker = s.breaker;
        if (s.breaker >= 0) q.hitPart = s.part;
        else q.hitRoomPart = s.part;
        hit = true;
        if (q.stopAtFirstHit) break;  // as the level does: the first plane met, not the nearest
    }
    return hit;
}

unsigned seed = 1;
// A fixed sequence of draws from 0 to 32767, the same for each test because SetUp puts seed back
// to 1. Unsigned arithmetic makes the overflow of the product well defined.
int seededDraw() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
}

class GoreTest : public testing::Test {
protected:
    ScopedFrameClock clock;
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    ScopedRuntimeImports runtime;
    std::vector<SPlane> level;
    // The one shared gore, not a copy, which is why it is reset both before and after a test.
    CGore& gore = ourGore;

    void SetUp() override {
        if (!gScratchMemory) initScratchMemory();
        planes = &level;
        seed = 1;
        useRandomDraws(seededDraw);
        SWorldImports w = worldImports();
        w.levelCollision = planeRays;
        w.sceneCollision = planeRays;
        setWorldImports(w);
        // Its default room 1, breaker -1 and part 2 are what the tests read back from marks laid
        // on it.
        level.push_back({CVector(0, 0, 0), CVector(0, 1, 0)});  // the floor
        gore.init();
        gore.reset();
    }
    void TearDown() override {
        gore.reset();
        // planeRays dereferences this pointer, so no ray may be cast from here until the next
        // SetUp.
        planes = nullptr;
    }
    int liveDroplets() const {
        int n = 0;
        for (const CBloodParticle& p : gore.bloodParticleList) n += p.life > 0.0f;
        return n;
    }
    void splat(float x, float z, ESplatType kind = kSplatSpray, EBloodType blood = kBloodRed) {
        CVector p(x, 0, z), n(0, 1, 0);
        gore.createBloodSplat(&p, &n, kind, blood);
    }
    // Measured flat, in x and z, from the pool's centre to the first of its 4 vertices; height is
    // left out because the vertices float 0.1 above the centre.
    float cornerDistance(int pool) const {
        const SD3DLVertex& v = gore.poolVertexList[pool * 4];
        return std::hypot(v.x - gore.poolPos[pool].x, v.z - gore.poolPos[pool].z);
    }
};

TEST_F(GoreTest, TheRingKeepsTheNewest1024Splats) {
    // A grid with steps of 3 keeps the splats from crowding each other and inside the floor's
    // extent of 100.
    for (int i = 0; i < kMaxSplats + 1; ++i) splat(float(i % 32) * 3.0f - 48.0f, float(i / 32) * 3.0f - 48.0f);
    EXPECT_EQ(gore.splatCount, kMaxSplats);
    EXPECT_EQ(gore.nextSplat, 1);
    // Slot 0 now holds the 1025th splat, at column 0 of row 32.
    EXPECT_FLOAT_EQ(gore.splatPos[0].x, -48.0f);
    EXPECT_FLOAT_EQ(gore.splatPos[0].z, 48.0f);
}

TEST_F(GoreTest, PlacementIsRefusedByCrowdingEdgesAndSlopes) {
    // Bullet holes have half size 0.125: a second one nearer than 0.0625 to
    // the first is crowded out.
    CVector wallAt(5, 2, 0), wallN(-1, 0, 0);
    level.push_back({CVector(5, 0, 0), CVector(-1, 0, 0), 100, 1.0f});  // a wall, z within -1..1
    gore.createBulletHole(&wallAt, &wallN);
    EXPECT_EQ(gore.splatCount, 1);
    CVector near(5, 2.05f, 0), far(5, 2.07f, 0);
    gore.createBulletHole(&near, &wallN);
    EXPECT_EQ(gore.splatCount, 1);
    gore.createBulletHole(&far, &wallN);
    EXPECT_EQ(gore.splatCount, 2);
    EXPECT_EQ(gore.splatList[0].type, kSplatBulletHole);
    EXPECT_EQ(gore.splatList[0].color, 0x3FFFFFFFu);

    // A wall splat over the wall's edge at z = 1: a corner ray finds nothing.
    CVector edge(5, 2, 0.95f);
    gore.createBloodSplat(&edge, &wallN, kSplatDrip, kBloodRed);
    EXPECT_EQ(gore.splatCount, 2);

    // Footprints need a floor with normal y of at least 0.95 under them (the
    // floor reports the slope; its corners stay on it).
    struct Case {
        float normalY;
        bool placed;
    } const cases[] = {{1.0f, true}, {0.95f, true}, {0.94f, false}};
    for (const Case& c : cases) {
        level.clear();
        SPlane floor{CVector(0, 0, 0), CVector(0, 1, 0)};
        floor.reportedY = c.normalY;
        level.push_back(floor);
        const int before = gore.splatCount;
        // Each placed print moves the next point 5 along x, so a refusal can come only from the
        // slope and not from crowding.
        CVector at(float(before) * 5.0f, 0.2f, 0), heading(0, 1.0f, 0);
        gore.createBloodSplat(&at, &heading, kSplatFootprint, kBloodRed);
        EXPECT_EQ(gore.splatCount - before, c.placed ? 1 : 0) << c.normalY;
    }
}

TEST_F(GoreTest, SplatsTakeTheirAtlasCellAndColourByType) {
    struct Case {
        ESplatType kind;
        EBloodType blood;
        int row;
        unsigned colour;
    } const cases[] = {
        {kSplatSpray, kBloodRed, 0, 0xFF820A14u},       {kSplatSpray, kBloodGreen, 0, 0xFF145005u},
        {kSplatFootprint, kBloodRed, 2, 0xFF460505u},   {kSplatFootprint, kBloodBlack, 2, 0xFF040506u},
        {kSplatPale, kBloodRed, 3, 0x3FFFFFFFu},        {kSplatSpray, EBloodType(3), 0, 0xFF000000u},
    };
    int i = 0;
    for (const Case& c : cases) {
        splat(float(i) * 4.0f, 0, c.kind, c.blood);
        ASSERT_EQ(gore.splatCount, i + 1) << i;
        const SSplat& s = gore.splatList[i];
        EXPECT_EQ(s.color, c.colour) << i;
        // An atlas row is 0.25 high, and a cell keeps a margin of 1/128 at both ends: row 2 runs
        // from 0.5078125 to 0.7421875, a height of 30/128.
        const float vLow = 1.0f / 128.0f + 0.25f * float(c.row);
        EXPECT_FLOAT_EQ(s.v[0], vLow) << i;
        EXPECT_FLOAT_EQ(s.v[2], vLow + 0.234375f) << i;
        EXPECT_EQ(s.room, 1);
        EXPECT_EQ(s.breaker, -1);
        EXPECT_EQ(s.part, 2);
        ++i;
    }
    // A mirrored pale mark runs toward smaller u.
    splat(40, 0, kSplatPaleMirrored);
    const SSplat& m = gore.splatList[i];
    EXPECT_GT(m.u[1], m.u[0]);
}

TEST_F(GoreTest, PoolsGrowToFullSizeAndReadBackTheirBlood) {
    CVector at(0, 3, 0);
    gore.createBloodPool(&at, kBloodNone);
    EXPECT_EQ(gore.poolVertexCount, 0);
    // A value past the named bloods is still laid, in opaque black, though stepping in it reads
    // back as no blood.
    gore.createBloodPool(&at, EBloodType(3));
    ASSERT_EQ(gore.poolVertexCount, 4);
    EXPECT_EQ(gore.poolVertexList[0].color, 0xFF000000u);
    EXPECT_FLOAT_EQ(gore.poolVertexList[0].y, 0.1f);
    EXPECT_FLOAT_EQ(cornerDistance(0), std::sqrt(0.5f));
    CVector feet(0.5f, 0, 0.5f);
    EBloodType type = kBloodRed;
    EXPECT_TRUE(gore.steppedInBlood(feet, &type));
    EXPECT_EQ(type, kBloodNone);

    CVector other(10, 3, 0);
    gore.createBloodPool(&other, kBloodGreen);
    // 1.5 from the centre counts as stepped in, although a young pool's corners are only 0.707
    // out.
    CVector there(10, 0, 1.5f);
    // The type goes in as well as out: a non-zero value is overwritten with the pool's blood, so
    // it is set to another colour first.
    type = kBloodRed;
    EXPECT_TRUE(gore.steppedInBlood(there, &type));
    EXPECT_EQ(type, kBloodGreen);
    type = kBloodNone;
    EXPECT_TRUE(gore.steppedInBlood(there, &type));
    EXPECT_EQ(type, kBloodNone);  // a 0 stays 0

    // Eight half-second frames bring the timer to 16: corner distance 3.
    frameSeconds = 0.5f;
    // The timer gains 4 a second, here 2 a frame. The distances checked agree with 1.5 times the
    // timer's fourth root: 16 gives 3, and 16.1 gives 3.0047.
    for (int f = 0; f < 8; ++f) gore.process();
    EXPECT_NEAR(cornerDistance(0), 3.0f, 1e-4f);
    gore.process();
    EXPECT_NEAR(cornerDistance(0), 3.0f, 1e-4f);  // full: no more growth

    // Steps of 1.2 overshoot 16 and stop at the cap of 16.1.
    gore.reset();
    gore.createBloodPool(&at, kBloodRed);
    frameSeconds = 0.3f;
    // Thirteen steps reach 15.6, the fourteenth would make 16.8 and is cut to 16.1, and the six
    // left change nothing.
    for (int f = 0; f < 20; ++f) gore.process();
    EXPECT_NEAR(cornerDistance(0), 3.0047f, 1e-3f);
    EXPECT_FLOAT_EQ(gore.poolTimer[0], 16.1f);
}

TEST_F(GoreTest, APoolLiesOnTheNearestFloorUnderItsPoint) {
    // A platform 2 above the floor, met after the floor in the level's
    // order: the pool of a creature dying on it lies on its top.
    level.push_back({CVector(0, 2, 0), CVector(0, 1, 0), 5, 5, 1, -1, 7});
    // Both points are at height 2.4, but x = 20 is past the platform's extent of 5. A query that
    // stopped at the first plane met would give the floor for both.
    CVector onPlatform(1, 2.4f, 0), beside(20, 2.4f, 0);
    gore.createBloodPool(&onPlatform, kBloodGreen);
    gore.createBloodPool(&beside, kBloodGreen);
    ASSERT_EQ(gore.poolVertexCount, 8);
    EXPECT_FLOAT_EQ(gore.poolPos[0].y, 2.0f);
    EXPECT_FLOAT_EQ(gore.poolVertexList[0].y, 2.1f);
    EXPECT_EQ(gore.poolHit[0].part, 7);
    EXPECT_FLOAT_EQ(gore.poolPos[1].y, 0.0f);  // off the platform: the floor
    EXPECT_EQ(gore.poolHit[1].part, 2);
}

TEST_F(GoreTest, DeletedAndResetPoolsAreDead) {
    CVector at(0, 3, 0), origin(0, 0, 0);
    gore.createBloodPool(&at, kBloodRed);
    gore.deleteBloodPool(&at);  // 3 above the centre: too far
    EXPECT_TRUE(gore.poolLive[0]);
    CVector onFloor(0.5f, 0, 0);
    gore.deleteBloodPool(&onFloor);
    EXPECT_FALSE(gore.poolLive[0]);
    EBloodType type = kBloodRed;
    EXPECT_FALSE(gore.steppedInBlood(origin, &type));
    frameSeconds = 0.1f;
    // Growth goes on running over the dead slot, and its corners must stay collapsed at the
    // origin.
    for (int f = 0; f < 5; ++f) gore.process();
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(std::isnan(gore.poolVertexList[k].x));
        EXPECT_FLOAT_EQ(gore.poolVertexList[k].x, 0.0f);
    }

    CVector away(20, 3, 20), whereItLay(20, 0, 20);
    gore.createBloodPool(&away, kBloodRed);
    EXPECT_TRUE(gore.steppedInBlood(whereItLay, &type));
    gore.reset();
    EXPECT_FALSE(gore.steppedInBlood(whereItLay, &type));
}

TEST_F(GoreTest, GlobsAreCutToTwentyAndFollowTheirVelocity) {
    CVector at(0, 5, 0), v(0, 0, 10);
    gore.createBloodGlobs(&at, &v, 50, kBloodRed);
    EXPECT_EQ(liveDroplets(), 20);
    for (const CBloodParticle& p : gore.bloodParticleList) {
        if (p.life <= 0.0f) continue;
        EXPECT_NEAR(p.velocity.length(), 10.0f, 1e-3f);
        // Two turns of at most 45 degrees away from the z axis leave at least 10 x cos 45 x cos 45
        // = 5 of the speed along z.
        EXPECT_GT(p.velocity.z, 10.0f * std::cos(3.14159265f / 4.0f) * std::cos(3.14159265f / 4.0f) - 1e-3f);
        EXPECT_EQ(p.colour, 0xFF460505u);
    }
    gore.createBloodGlobs(&at, nullptr, 5, kBloodNone);
    EXPECT_EQ(liveDroplets(), 20);
    gore.createBloodMist(&at, kBloodNone);
    EXPECT_EQ(gore.nextBloodMist, 0);
}

TEST_F(GoreTest, ADropletLeavesAFloorOrAWallSplatWhereItLands) {
    struct Case {
        CVector normal;
        int type;
    } const cases[] = {{CVector(0.3122499f, 0.95f, 0), kSplatSpray}, {CVector(0.7071068f, 0.7071068f, 0), kSplatDrip}};
    int i = 0;
    for (const Case& c : cases) {
        level.clear();
        // The plane has the same slope as the normal handed to hit(), so that the splat's own rays
        // find a surface to lie on. A normal y of 0.95 still makes a floor's spray, 0.707 a wall's
        // drip.
        level.push_back({CVector(0, 0, 0), c.normal});
        CBloodParticle d;
        d.bloodType = kBloodRed;
        d.position = CVector(0, 0, 0);
        CVector n = c.normal;
        EXPECT_EQ(d.hit(&n), 1);
        ASSERT_EQ(gore.splatCount, i + 1) << i;
        EXPECT_EQ(gore.splatList[i].type, c.type) << i;
        ++i;
        gore.reset();
        i = 0;
    }
}

TEST_F(GoreTest, DropletFramesWrapAndMistSwellsAsItFades) {
    CBloodParticle d;
    d.collisionMode = 2;
    CVector at(0, 50, 0), still(0, 0, 0);
    d.create(&at, &still, 5.0f);
    d.frame = 15.9f;
    // The animation runs at 30 frames a second: this step adds 0.1, and 15.9 + 0.1 = 16 wraps to
    // 0.
    frameSeconds = 0.1f / 30.0f;
    d.process();
    EXPECT_NEAR(d.frame, 0.0f, 1e-3f);
    frameSeconds = 1.0f / 30.0f;
    for (int f = 0; f < 16; ++f) d.process();
    EXPECT_NEAR(d.frame, 0.0f, 1e-3f);

    CMatrix face;
    face.identity();
    SD3DLVertex v[4];
    unsigned short faces[6];
    SGoreQuadList list{v, faces, 4, 0, 0};
    CBloodMist m;
    m.position = CVector(0, 0, 0);  // a particle's position is set by its launch
    m.colour = 0xFF460505u;
    m.age = 0.5f;
    m.addToPolyList(list, face);
    for (const SD3DLVertex& x : v) EXPECT_FLOAT_EQ(x.x, 0.0f);
    struct Case {
        float age;
        unsigned alpha;
    } const ends[] = {{15.0f, 15}, {15.999f, 0}};
    // The numbers agree with a half size of a quarter of the age's whole part, so 0.5 gave 0 and
    // both ages here give 15 / 4 = 3.75. The alpha follows the full age: 255 x (1 - 15 / 16) is 15
    // in whole numbers, and it fades to 0 just before 16.
    for (const Case& c : ends) {
        // Emptied for each age, or the list, which has room for one quad, would refuse the next.
        list.vertexCount = list.faceCount = 0;
        m.age = c.age;
        m.addToPolyList(list, face);
        EXPECT_FLOAT_EQ(v[0].x, 3.75f) << c.age;
        EXPECT_EQ(v[0].color >> 24, c.alpha) << c.age;
    }
    // A full list drops the quad.
    EXPECT_FALSE(list.addQuad(CVector(0, 0, 0), 1, face, 0, 0));
}

TEST_F(GoreTest, WithoutTheSplatBufferTheFrameDrawsNoSplats) {
    splat(0, 0);
    auto saved = gore.allocTemp;
    // The gore outlives the test, so the real allocator is put back before the text is checked.
    gore.allocTemp = [](int) -> void* { return nullptr; };
    const std::string text = debugTextOf([&] { gore.render(); });
    gore.allocTemp = saved;
    EXPECT_NE(text.find("Warning! Out of memory for temp splat vb\n"), std::string::npos);
}

TEST_F(GoreTest, ABrokenPieceBlanksOnlyTheMarksOnItsOwnPart) {
    // A breakable piece (breaker 0) with two parts lies on the floor beside
    // the room's own floor; marks lie on its part 1, its part 0 and the room.
    CBreaker pieces[1];
    pieces[0].partCount = 2;
    pieces[0].parts = new CBreaker::SPart[2];
    pieces[0].parts[0].visible = pieces[0].parts[1].visible = true;
    CPortalSet& set = *gPortalSet;
    // The set is global and pieces is local, so the set's own breakers must be back before pieces
    // goes out of scope.
    CBreaker* savedBreakers = set.breakers;
    const int savedCount = set.breakerCount;
    set.breakers = pieces;
    set.breakerCount = 1;
    level.clear();
    level.push_back({CVector(-10, 0, 0), CVector(0, 1, 0), 4, 4, 1, 0, 1});   // piece part 1
    level.push_back({CVector(10, 0, 0), CVector(0, 1, 0), 4, 4, 1, 0, 0});    // piece part 0
    // Its part number 0 is also one of the piece's, so only breaker -1 tells the room's marks
    // apart.
    level.push_back({CVector(0, 0, 20), CVector(0, 1, 0), 4, 4, 1, -1, 0});   // the room
    splat(-10, 0);
    splat(10, 0);
    splat(0, 20);
    CVector onPiece(-10, 3, 0);
    gore.createBloodPool(&onPiece, kBloodRed);
    ASSERT_EQ(gore.splatCount, 3);
    pieces[0].parts[1].visible = false;
    // Hiding the part only changes a flag; this call is what blanks the marks lying on it.
    gore.roomPartsChanged();
    set.breakers = savedBreakers;
    set.breakerCount = savedCount;
    EXPECT_EQ(gore.splatList[0].color, 0u);
    EXPECT_EQ(gore.splatList[0].x[0], 0.0f);
    EXPECT_NE(gore.splatList[1].color, 0u);
    EXPECT_NE(gore.splatList[2].color, 0u);
    EXPECT_FLOAT_EQ(gore.poolVertexList[0].x, 0.0f);
    EBloodType type = kBloodRed;
    CVector inPool(-10, 0, 0);
    EXPECT_FALSE(gore.steppedInBlood(inPool, &type));
    // A new splat may lie where the blanked one was.
    splat(-10, 0);
    // A blanked splat keeps its slot and its place in the count, so the new one makes a fourth.
    // The plane is still in level, which gives it a surface to lie on.
    EXPECT_EQ(gore.splatCount, 4);
}

}  // namespace
