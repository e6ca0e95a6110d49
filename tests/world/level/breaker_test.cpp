// Breakable level pieces: the damage stages and the parts (and the room's
// render parts) they show, the collision of the parts by stage, the break
// effects that run once (explosion, notice to nearby actors, event, sound,
// through recording fakes in the world's import record), reset, the damage
// restored by name, the string fields raised whole, and the demo level's
// crate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/actor/damage.h"
#include "world/level/breaker.h"
#include "world/level/room.h"

using namespace leveltest;

namespace {

CPortalSet& set() { return *gPortalSet; }

// What a breaking piece asked of the layers above.
struct BreakRecord {
    struct Sound {
        void* owner;
        std::string sfx;
        CVector at;
    };
    struct Explosion {
        CVector at;
        float radius, strength;
        int kind;
    };
    std::vector<std::string> events;
    std::vector<Sound> sounds;
    std::vector<Explosion> explosions;
    int partChanges = 0;
};
BreakRecord* recording;

class BreakerTest : public LevelTest {
protected:
    BreakRecord record;
    ScopedWorldImports imports;

    void SetUp() override {
        LevelTest::SetUp();
        recording = &record;
        SWorldImports fakes = worldImports();
        fakes.raiseEvent = [](const char* e) { recording->events.push_back(e); };
        fakes.startSfxAt = [](void* owner, const char* sfx, const CVector& at) {
            recording->sounds.push_back({owner, sfx, at});
            return 1;
        };
        fakes.createExplosion = [](CVector* at, float radius, float strength, float, int kind, CVector) {
            recording->explosions.push_back({*at, radius, strength, kind});
        };
        fakes.roomPartsChanged = [] { ++recording->partChanges; };
        setWorldImports(fakes);
    }
    void TearDown() override {
        recording = nullptr;
        LevelTest::TearDown();
    }
};

// Render parts of West (relative to its origin (-10, 0, 0)), in order:
// whole, crack1, crack2, crack3, remains.
const char* const kLooks[] = {"whole", "crack1", "crack2", "crack3", "remains"};

// West holds a vase at world (-5, 0..4, 0): whole (type 1, colliding over
// y 0..4), three crack stages (type 2), the remains (type 3, colliding over
// y 0..1), and a plinth (type 6, no render part, colliding at y -1).
bst::Level vaseLevel() {
    bst::Level level = twoRooms();
    bst::Room& west = level.rooms[0];
    for (const char* look : kLooks) west.renderParts.push_back(bst::boxPart(look, {4, 0, -1}, {6, 4, 1}));
    bst::Breaker vase;
    vase.name = "Vase";
    vase.room = 0;
    vase.strength = 90;
    vase.breakEvent = "VASEBROKEN;counter(vases,1)";
    vase.breakSound = "glass?.wav @ 5.0";
    vase.boxMin = {-6, -1, -1};
    vase.boxMax = {-4, 4, 1};
    vase.origin = {-5, 0, 0};
    auto part = [](int type, int renderPart, int stage = -1) {
        bst::BreakerPart p;
        p.type = type;
        p.renderPart = renderPart;
        p.stage = stage;
        return p;
    };
    bst::BreakerPart whole = part(1, 1);
    whole.hasCollision = true;
    whole.collision = bst::collisionPart("whole", bst::wallAtX(-6, 1), vase.origin);
    // The wall at x = -6 spans y -1..1: shift it up to 1..3 so that only the
    // whole vase stops a ray at y 2.
    for (size_t i = 1; i < whole.collision.vertices.size(); i += 3) whole.collision.vertices[i] += 32;
    whole.collision.boxMin[1] += 2;
    whole.collision.boxMax[1] += 2;
    bst::BreakerPart remains = part(3, 5);
    remains.hasCollision = true;
    remains.collision = bst::collisionPart("remains", bst::wallAtX(-6, 0.5f), vase.origin);
    bst::BreakerPart plinth = part(6, -1);
    plinth.hasCollision = true;
    plinth.collision = bst::collisionPart("plinth", bst::floorAtY(-1, 1, -5, 0), vase.origin);
    vase.parts = {whole, part(2, 2, 1), part(2, 3, 2), part(2, 4, 3), remains, plinth};
    level.breakers = {vase};
    return level;
}

// The render parts of West that are shown, as a bit set over kLooks.
int shownLooks() {
    int bits = 0;
    for (int i = 0; i < 5; ++i)
        if (!(set().rooms[0]->renderParts[i + 1].flags & kRoomPartFlagDisabled)) bits |= 1 << i;
    return bits;
}

// The breaker part a ray along +x at (y, z = 0) stops on, -1 none.
int partHitAt(float y) {
    CCollisionInfo q;
    q.setupRay(CVector(-9, y, 0), CVector(-5, y, 0));
    if (!set().collisionDetection(q) || q.hitBreaker != 0) return -1;
    return q.hitPart;
}

}  // namespace

TEST_F(BreakerTest, DamageStagesShowTheirRenderParts) {
    loadLevel(vaseLevel());
    CBreaker& vase = set().breakers[0];
    EXPECT_EQ(vase.stageCount, 3);
    struct Case {
        float damage;  // total
        int stage;
        int shown;  // bits over kLooks
    };
    const Case cases[] = {
        {0, 0, 1 << 0},    {0.01f, 1, 1 << 1}, {30, 1, 1 << 1},  {30.5f, 2, 1 << 2}, {60, 2, 1 << 2},
        {60.5f, 3, 1 << 3}, {89.9f, 3, 1 << 3}, {90, 4, 1 << 4}, {500, 4, 1 << 4},   {-5, 0, 1 << 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        vase.setCurrentDamage(c.damage);
        EXPECT_EQ(vase.stage, c.stage);
        EXPECT_EQ(shownLooks(), c.shown);
    }
    EXPECT_FLOAT_EQ(vase.currentDamage, 0.0f);  // -5 clamps to none
    vase.setCurrentDamage(500);
    EXPECT_FLOAT_EQ(vase.currentDamage, 90.0f);  // capped at the strength
}

TEST_F(BreakerTest, HurtAddsUpAndBreaksOnceWithItsEffects) {
    bst::Level level = vaseLevel();
    loadLevel(level);
    LevelProbe near, far;
    place(near, CVector(-5, 0, 5), 1, "near");
    place(far, CVector(-5, 0, 100), 1, "far");  // past the notice walk's reach
    CBreaker& vase = set().breakers[0];
    SDamageInfo hit;
    hit.amount = 40;
    vase.getHurt(hit);
    vase.getHurt(hit);
    EXPECT_EQ(vase.stage, 3);
    EXPECT_FALSE(vase.broken);
    EXPECT_TRUE(record.events.empty());
    EXPECT_TRUE(near.notices.empty());

    vase.getHurt(hit);
    EXPECT_TRUE(vase.broken);
    EXPECT_EQ(vase.stage, 4);
    const CVector centre(-5, 1.5f, 0);
    ASSERT_EQ(record.explosions.size(), 1u);
    EXPECT_EQ(record.explosions[0].at, centre);
    EXPECT_FLOAT_EQ(record.explosions[0].radius, 10);
    EXPECT_FLOAT_EQ(record.explosions[0].strength, 500);
    EXPECT_EQ(record.explosions[0].kind, 1);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0], "VASEBROKEN;counter(vases,1)");
    ASSERT_EQ(record.sounds.size(), 1u);
    EXPECT_EQ(record.sounds[0].sfx, "glass?.wav @ 5.0");
    EXPECT_EQ(record.sounds[0].owner, &vase);
    EXPECT_EQ(record.sounds[0].at, centre);
    ASSERT_EQ(near.notices.size(), 1u);
    EXPECT_EQ(near.notices[0].centre, centre);
    EXPECT_FLOAT_EQ(near.notices[0].radius, 20);
    EXPECT_TRUE(far.notices.empty());
    EXPECT_GT(record.partChanges, 0);

    // More damage, or healing below the strength and breaking again, runs no
    // effect a second time; the stage follows the damage.
    vase.getHurt(hit);
    hit.amount = -50;
    vase.getHurt(hit);
    EXPECT_EQ(vase.stage, 2);
    EXPECT_TRUE(vase.broken);
    EXPECT_EQ(shownLooks(), 1 << 2);
    hit.amount = 100;
    vase.getHurt(hit);
    EXPECT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.sounds.size(), 1u);
    EXPECT_EQ(record.explosions.size(), 1u);
    EXPECT_EQ(near.notices.size(), 1u);
    near.removeFromBsp();
    far.removeFromBsp();
}

TEST_F(BreakerTest, PartsCollideByStage) {
    loadLevel(vaseLevel());
    CBreaker& vase = set().breakers[0];
    // Intact: the whole vase stops a ray at y 2, the remains are hidden.
    EXPECT_EQ(partHitAt(2), 0);
    EXPECT_EQ(partHitAt(0), -1);
    // The plinth has no render part and is always there.
    CCollisionInfo down;
    down.setupRay(CVector(-5.3f, 6, 0.4f), CVector(-5.3f, -3, 0.4f));
    ASSERT_TRUE(set().collisionDetection(down));
    EXPECT_EQ(down.hitBreaker, 0);
    EXPECT_EQ(down.hitPart, 5);

    vase.setCurrentDamage(1000);
    EXPECT_EQ(partHitAt(2), -1);
    EXPECT_EQ(partHitAt(0), 4);
    CCollisionInfo again;
    again.setupRay(CVector(-5.3f, 6, 0.4f), CVector(-5.3f, -3, 0.4f));
    ASSERT_TRUE(set().collisionDetection(again));
    EXPECT_EQ(again.hitPart, 5);
}

TEST_F(BreakerTest, ResetShowsTheIntactPieceAndArmsTheBreakAgain) {
    loadLevel(vaseLevel());
    CBreaker& vase = set().breakers[0];
    vase.setCurrentDamage(90);
    ASSERT_TRUE(vase.broken);
    set().resetState();
    EXPECT_FALSE(vase.broken);
    EXPECT_EQ(vase.stage, 0);
    EXPECT_FLOAT_EQ(vase.currentDamage, 0);
    EXPECT_EQ(shownLooks(), 1 << 0);
    EXPECT_TRUE(vase.parts[0].visible);
    EXPECT_FALSE(vase.parts[4].visible);
    vase.setCurrentDamage(90);
    EXPECT_EQ(record.events.size(), 2u);
}

TEST_F(BreakerTest, DamageIsRestoredByName) {
    bst::Level level = vaseLevel();
    bst::Breaker jar = level.breakers[0];
    jar.name = "Jar";
    jar.breakEvent = "JARBROKEN";
    level.breakers.push_back(jar);
    loadLevel(level);
    // What a quick load does with the damage it kept of each breaker.
    const struct {
        const char* name;
        float damage;
    } kept[] = {{"Jar", 45}, {"Vase", 90}};
    for (const auto& k : kept) {
        const int b = set().findBreakerByName(k.name);
        ASSERT_GE(b, 0);
        set().breakers[b].setCurrentDamage(k.damage);
    }
    const CBreaker& restoredJar = set().breakers[set().findBreakerByName("jar")];
    const CBreaker& restoredVase = set().breakers[set().findBreakerByName("VASE")];
    EXPECT_EQ(restoredJar.stage, 2);
    EXPECT_FALSE(restoredJar.broken);
    EXPECT_EQ(restoredVase.stage, 4);
    EXPECT_TRUE(restoredVase.broken);
    EXPECT_EQ(record.events, std::vector<std::string>{"VASEBROKEN;counter(vases,1)"});
}

TEST_F(BreakerTest, FullStringFieldsAreRaisedCutToTheirField) {
    bst::Level level = vaseLevel();
    level.breakers[0].breakEvent = std::string(150, 'E');
    level.breakers[0].breakSound = std::string(150, 'S');
    loadLevel(level);
    CBreaker& vase = set().breakers[0];
    vase.setCurrentDamage(90);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0], std::string(99, 'E'));
    ASSERT_EQ(record.sounds.size(), 1u);
    EXPECT_EQ(record.sounds[0].sfx, std::string(99, 'S'));

    // Fields filled to their end after the load are still raised whole and
    // no further.
    set().resetState();
    memset(vase.breakEvent, 'e', sizeof vase.breakEvent);
    memset(vase.breakSound, 's', sizeof vase.breakSound);
    vase.setCurrentDamage(90);
    ASSERT_EQ(record.events.size(), 2u);
    EXPECT_EQ(record.events[1], std::string(99, 'e'));
    EXPECT_EQ(record.sounds[1].sfx, std::string(99, 's'));
}

TEST_F(BreakerTest, EmptyStringsRaiseNothing) {
    bst::Level level = vaseLevel();
    level.breakers[0].breakEvent = "";
    level.breakers[0].breakSound = "";
    loadLevel(level);
    set().breakers[0].setCurrentDamage(90);
    EXPECT_TRUE(set().breakers[0].broken);
    EXPECT_TRUE(record.events.empty());
    EXPECT_TRUE(record.sounds.empty());
    EXPECT_EQ(record.explosions.size(), 1u);
}

// The part table, on a breaker of no room.
TEST(BreakerParts, VisibilityByTypeAndStage) {
    struct Case {
        const char* what;
        std::vector<int> types;
        int stage;
        std::vector<int> before, after;  // visible
    };
    // Two type-2 stages: N = 2, broken at 3.
    const Case cases[] = {
        {"intact", {1, 2, 3, 6, 0, 7}, 0, {1, 1, 1, 1, 1, 1}, {1, 0, 0, 1, 0, 0}},
        {"stage 1", {1, 2, 3, 6, 0, -1}, 1, {1, 1, 1, 1, 1, 1}, {0, 1, 0, 1, 0, 0}},
        {"broken", {1, 2, 3, 6}, 3, {1, 1, 1, 0}, {0, 0, 1, 1}},
        {"type 4 intact with an intact part", {4, 1, 2}, 0, {0, 0, 0}, {0, 1, 0}},
        {"type 4 intact without one", {4, 2}, 0, {0, 0}, {1, 0}},
        {"type 4 damaged keeps its state", {4, 4, 2}, 1, {1, 0, 0}, {1, 0, 1}},
        {"type 4 broken", {4, 2}, 3, {1, 1}, {0, 0}},
        {"type 5 intact", {5, 2}, 0, {1, 0}, {0, 0}},
        {"type 5 damaged or broken keeps its state", {5, 5, 2}, 3, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBreaker b;
        b.partCount = int(c.types.size());
        b.parts = new CBreaker::SPart[c.types.size()];
        for (size_t i = 0; i < c.types.size(); ++i) {
            b.parts[i].type = c.types[i];
            b.parts[i].stage = c.types[i] == 2 ? 1 : -1;
            b.parts[i].visible = c.before[i] != 0;
        }
        b.stageCount = 2;
        b.stage = c.stage;
        b.setPartStatus();
        for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(b.parts[i].visible, c.after[i] != 0) << "part " << i;
    }
}

TEST(BreakerParts, WithoutStagesTheStageJumpsFromIntactToBroken) {
    CBreaker b;
    b.strength = 50;
    for (float damage : {10.0f, 49.0f}) {
        b.setCurrentDamage(damage);
        EXPECT_EQ(b.stage, 0);
    }
    {
        // Nothing above the world answers: the piece still breaks.
        ScopedWorldImports saved;
        const SWorldImports none;
        SWorldImports imports = worldImports();
        imports.bodyPartBoneOrigin = none.bodyPartBoneOrigin;
        imports.raiseEvent = none.raiseEvent;
        imports.startSfxAt = none.startSfxAt;
        imports.createExplosion = none.createExplosion;
        imports.roomPartsChanged = none.roomPartsChanged;
        imports.renderViewVisionMode = none.renderViewVisionMode;
        imports.setRubbishCount = none.setRubbishCount;
        setWorldImports(imports);
        b.setCurrentDamage(50);
    }
    EXPECT_EQ(b.stage, 1);
    EXPECT_TRUE(b.broken);
}

TEST_F(BreakerTest, DemoCrateBreaks) {
    std::ifstream file(std::string(QUILLOR_BINARY_DIR) + "/disc/models/demo.bst", std::ios::binary);
    ASSERT_TRUE(file.good());
    const bst::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    loadBytes(bytes);
    const int b = set().findBreakerByName("crate");
    ASSERT_GE(b, 0);
    CBreaker& crate = set().breakers[b];
    ASSERT_GE(crate.room, 0);
    const CRoom& store = *set().rooms[crate.room];
    EXPECT_STREQ(store.name, "store");
    auto shown = [&](const char* part) {
        for (int p = 0; p < store.renderPartCount; ++p)
            if (!strcmp(store.renderParts[p].name, part)) return !(store.renderParts[p].flags & kRoomPartFlagDisabled);
        ADD_FAILURE() << "no part " << part;
        return false;
    };
    EXPECT_TRUE(shown("crate_whole"));
    EXPECT_FALSE(shown("crate_cracked"));
    EXPECT_FALSE(shown("crate_debris"));

    // 20 of its 60 cracks it; then a blast at it breaks it.
    const CVector centre = (crate.box.min + crate.box.max) * 0.5f;
    LevelProbe watcher;
    place(watcher, centre + CVector(0, 0, 3), 0.5f, "watcher");
    SDamageInfo blast;
    blast.amount = 20;
    crate.getHurt(blast);
    EXPECT_EQ(crate.stage, 1);
    EXPECT_TRUE(shown("crate_cracked"));
    EXPECT_FALSE(shown("crate_whole"));
    EXPECT_TRUE(record.events.empty());
    blast.amount = 40;
    CCollisionInfo shape;
    shape.setupSphere(centre, 2);
    EXPECT_GE(set().damageWorld(shape, blast, nullptr, nullptr), 1);
    EXPECT_TRUE(crate.broken);
    EXPECT_TRUE(shown("crate_debris"));
    EXPECT_FALSE(shown("crate_cracked"));
    EXPECT_EQ(record.events, std::vector<std::string>{"CRATEBROKEN"});
    ASSERT_EQ(record.sounds.size(), 1u);
    EXPECT_EQ(record.sounds[0].sfx, "door_thud");
    EXPECT_EQ(watcher.notices.size(), 1u);
    // The debris has no collision: a ray through the crate passes.
    CCollisionInfo ray;
    ray.setupRay(centre - CVector(0, 0, 2), centre + CVector(0, 0, 2));
    set().collisionDetection(ray);
    EXPECT_NE(ray.hitBreaker, b);
    watcher.removeFromBsp();
}
