// Fixtures of the armed hazards' tests (turrets, built-in turrets, drones,
// mines): the machinery tests' recorder of sounds and random draws, and the
// placed objects' effect, fire and scene calls replaced by a log: effects
// started and killed, bullets, shells, glows, thrown pieces, explosions,
// the damage records sent, touched samples, and a scene whose collision
// answer and nearby actors the test sets. A hero that can stand anywhere.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "objects/imports/objectsimports.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"

namespace hazardtest {

// The entry stays after the effect is killed. Its position follows later moves, while direction
// and lifetime keep their starting values.
struct Effect {
    std::string name;
    CVector at, direction;
    float lifetime;
    uint32_t handle;
};
// Hit and query are copied when the call arrives, so a test sees them as sent, even if the caller
// reuses its records.
struct Damage {
    SDamageInfo hit;
    CCollisionInfo query;
    bool world;  // damageWorld (else damageActors)
};
// The hook receives pointers; copies are stored here so that a test can read them after the
// shooter's locals are gone.
struct Bullet {
    CVector start, direction;
    SDamageInfo hit;
    unsigned head, tail;
    float width;
};
struct Glow {
    CVector at;
    float size;
    unsigned colour;
};

// The default values are the clean state: assigning a fresh Log clears the records and also resets
// the scene answers. A test that does so halfway must set collide and nearby again, and effect
// handles restart at 1.
struct Log {
    std::vector<Effect> effects;
    // Handles started and not yet killed. Lifetime is recorded but not acted on, so an effect
    // stays active here until killEffect is called.
    std::set<uint32_t> running;
    std::vector<uint32_t> killed;
    std::vector<std::string> cached;
    std::vector<Bullet> bullets;
    int shells = 0;
    int explosions = 0;
    std::vector<int> thrownParts;
    std::vector<Glow> glows;
    std::vector<Damage> damage;
    std::vector<std::string> touched;
    // The scene: the collision answer (none: nothing is hit) and the actors
    // near any point.
    std::function<bool(CCollisionInfo&)> collide;
    // Borrowed pointers: the test keeps these actors alive for as long as the code under test may
    // search.
    std::vector<CVorakActor*> nearby;
    int damagedCount = 1;  // what the damage queries answer
    // Starts at 1, so 0 is never the first handle given out.
    uint32_t nextEffect = 1;

    // Counts starts under that name, including effects killed since.
    int effectCount(const std::string& name) const {
        int n = 0;
        for (const Effect& e : effects) n += e.name == name;
        return n;
    }
};
// The hooks capture nothing and reach their records through this function. Being inline with a
// local static, it gives the same log to all test sources of the program.
inline Log& log() {
    static Log l;
    return l;
}

// A character that stands where it is put, with a dead state of its own.
class Figure : public CCharacter {
public:
    int dead = 0;
    bool hidden = false;
    // Answers from the plain field, so a test can make the figure dead or hidden without running
    // any damage code.
    int getDeadState() override { return dead; }
    bool amIHidden() override { return hidden; }
    // The box is one unit wide and two tall with its base at the given point. The bounds centre is
    // computed last because it depends on the position and box set before it.
    void put(const CVector& at) {
        location.setPos(at);
        computeDirMat();
        CBoundingBox3D box;
        box.min = CVector(-0.5f, 0, -0.5f);
        box.max = CVector(0.5f, 2, 0.5f);
        setBoundingBox(box);
        computeBoundsCenter();
    }
};

class HazardsTest : public machinestest::MachinesTest {
protected:
    // The tests' time step. SetUp writes it into the global clock values too, so code reading
    // those agrees with the step passed to process.
    static constexpr float kFrame = 1.0f / 30.0f;
    ScopedImports<SObjectsImports, objectsImports, setObjectsImports> objectsRecord;
    ScopedFrameClock clock;
    CCharacter* savedHeroes[kMaxHeroes] = {};
    int savedHeroCount = 0;
    int savedFrozen = 0, savedAttack = 1, savedLetterbox = 0, savedAi = 0;
    // Lives inside the fixture while the global hero list points to it, so TearDown must put the
    // old list back before the fixture goes.
    Figure hero;

    void SetUp() override {
        machinestest::MachinesTest::SetUp();
        log() = Log();
        frameSeconds = videoDeltaT = kFrame;
        // Old values are saved before anything is overwritten; moving an assignment above its save
        // would make TearDown restore the test's own value.
        for (int i = 0; i < kMaxHeroes; ++i) savedHeroes[i] = gHeroList[i];
        savedHeroCount = gHeroCount;
        savedFrozen = gGame->enemiesFrozen;
        savedAttack = gGame->allowEnemyAttackFlag;
        savedLetterbox = gGame->letterboxMode;
        savedAi = gGame->aiDisabled;
        gGame->enemiesFrozen = 0;
        gGame->allowEnemyAttackFlag = 1;
        gGame->letterboxMode = 0;
        gGame->aiDisabled = 0;
        for (CCharacter*& h : gHeroList) h = nullptr;
        snprintf(hero.name, sizeof hero.name, "hero");
        // Far off by default, so a hazard near the origin has no hero at hand until a test moves
        // him.
        hero.put(CVector(1000, 0, 0));
        gHeroList[0] = &hero;
        gHeroCount = 1;

        // Starts from the table in force and replaces selected entries, so calls not listed below
        // keep their present behaviour. Nothing takes effect until setObjectsImports at the end.
        SObjectsImports r = objectsImports();
        r.cacheEffect = [](const char* name) {
            log().cached.push_back(name);
            return 1;
        };
        r.startEffect = [](const char* name, const CVector& at, const CVector& direction, float lifetime) {
            Log& l = log();
            const uint32_t h = l.nextEffect++;
            l.effects.push_back({name, at, direction, lifetime, h});
            l.running.insert(h);
            return h;
        };
        r.killEffect = [](uint32_t h) {
            // The kill is logged even for a handle that is not running; erasing an absent handle
            // does nothing.
            log().killed.push_back(h);
            log().running.erase(h);
        };
        r.isEffectActive = [](uint32_t h) { return log().running.count(h) != 0; };
        r.setEffectPosition = [](uint32_t h, const CVector& at) {
            // Moves the logged entry itself, so a test reads an effect's latest position, not
            // where it started.
            for (Effect& e : log().effects)
                if (e.handle == h) e.at = at;
        };
        r.setEffectDirection = [](uint32_t, const CVector&) {};
        r.createBullet = [](CVector* start, CVector* direction, SDamageInfo* hit, unsigned head, unsigned tail,
                            float width) { log().bullets.push_back({*start, *direction, *hit, head, tail, width}); };
        r.createShell = [](CVector*, CVector*, CVector*, const CModel*) { ++log().shells; };
        r.createExplosion = [](CVector*, float, float, float, int, const CVector&) { ++log().explosions; };
        r.throwModelPart = [](CDeformableModelInstance&, int part, const CVector&, const CVector&, const CVector&,
                              const CVorakActor*) { log().thrownParts.push_back(part); };
        r.touchSample = [](const char* name) { log().touched.push_back(name); };
        r.addGlow = [](CVector* at, float size, unsigned colour) { log().glows.push_back({*at, size, colour}); };
        // The check is needed because calling an empty std::function throws. Without an answer
        // set, nothing is hit.
        r.collisionDetection = [](CCollisionInfo& q) { return log().collide ? log().collide(q) : false; };
        // This hook and the next log alike, told apart by the last flag. Both answer damagedCount,
        // 1 by default; a test sets 0 to play a miss.
        r.damageWorld = [](CCollisionInfo& q, const SDamageInfo& hit) {
            log().damage.push_back({hit, q, true});
            return log().damagedCount;
        };
        r.damageActors = [](CCollisionInfo& q, SDamageInfo& hit) {
            log().damage.push_back({hit, q, false});
            return log().damagedCount;
        };
        r.findActorsInVicinity = [](const CVector&, float, CVorakActor** out, int max, const char*) {
            // Point, radius and name filter are ignored: the test's list is the answer. The
            // caller's limit is respected, so with three actors and a limit of two, two are
            // written and 2 is returned.
            int n = 0;
            for (CVorakActor* a : log().nearby)
                if (n < max) out[n++] = a;
            return n;
        };
        setObjectsImports(r);
    }
    // Undoes SetUp in reverse: this fixture's globals and log first, the base fixture last.
    void TearDown() override {
        for (int i = 0; i < kMaxHeroes; ++i) gHeroList[i] = savedHeroes[i];
        gHeroCount = savedHeroCount;
        gGame->enemiesFrozen = savedFrozen;
        gGame->allowEnemyAttackFlag = savedAttack;
        gGame->letterboxMode = savedLetterbox;
        gGame->aiDisabled = savedAi;
        log() = Log();
        machinestest::MachinesTest::TearDown();
    }
    // Puts an actor at a position, turned by heading.
    static void place(CVorakActor& a, const CVector& at, float heading = 0.0f) {
        a.location.setPos(at);
        // Orientation must be set before computeDirMat, which would otherwise build the matrix
        // from the old heading.
        a.orient = CVector(0, heading, 0);
        a.computeDirMat();
        a.computeBoundsCenter();
    }
    // Runs n frames of the actor.
    static void frames(CVorakActor& a, int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) a.process(dt);
    }
    // A model of unit boxes, one part a name, under a name.
    static void provideParts(const char* name, const std::vector<std::string>& parts) {
        smb::Model m;
        m.materials.resize(1);
        float x = 0;
        for (const std::string& n : parts) {
            smb::Part p;
            p.name = n;
            // Boxes are shifted by 0.1 a part, so they overlap but are not identical: the first
            // spans -0.5 to 0.5 in x, the second -0.4 to 0.6.
            smb::addBox(p, x - 0.5f, -0.5f, -0.5f, x + 0.5f, 0.5f, 0.5f);
            m.parts.push_back(p);
            x += 0.1f;
        }
        for (smb::Material& material : m.materials) material.diffuse.clear();
        // The model is written to bytes and handed to the package handler, so its parts pass
        // through the loading code. The stream reads from this buffer, which must outlive the
        // call.
        const std::vector<uint8_t> bytes = smb::writeModel(m);
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__smf(0x5F736D66, name, in);
    }
    static SDamageInfo hitOf(int type, float amount, CVorakActor* attacker = nullptr, int weapon = 0) {
        // Fields not set here keep the defaults of SDamageInfo. Without an attacker or weapon
        // given, the hit carries null and 0.
        SDamageInfo h;
        h.damageType = type;
        h.amount = amount;
        h.attacker = attacker;
        h.weaponType = weapon;
        return h;
    }
};

}  // namespace hazardtest
