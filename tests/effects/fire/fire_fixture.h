// The fire's tests' world: a fake level seen through the world record's
// collision seam (a wall across +x, a floor, and round targets that record
// the hits they take), the fire's calls recorded (sounds, effects, shakes,
// glows, debris), a known random sequence, a 0.1 s frame and the fire's
// pools emptied before and after.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/fire/fire.h"
#include "effects/fire/firecalls.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/random_draws.h"
#include "world/actor/actor.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace firetest {

// A round actor that takes every hit and sets the hit flag when told to.
class CTarget : public CVorakActor {
public:
    float r = 0.5f;
    bool stops = false;
    std::vector<SDamageInfo> hits;
    void getHurt(SDamageInfo& d) override {
        if (stops) d.stopped = true;
        hits.push_back(d);
    }
};

struct SCall {
    std::string what;  // "sfx", "kill", "effect", "shake", "glow", "debris"
    std::string name;
    CVector at;
    float a = 0, b = 0;
    int type = 0;
};

struct SFakeLevel {
    bool wall = false;
    float wallX = 0;       // a wall across x = wallX facing -x
    int wallGround = 2;
    int wallFlags = 0;
    bool floor = false;
    float floorY = 0;
    float impactT = -1;    // a particle query's answer: hit at this time
    CVector impactNormal{0, 1, 0};
    int particleQueries = 0;
    float lastSpan = 0;
    std::vector<CTarget*> targets;
    std::vector<SCall> calls;
    std::vector<int> liveSounds;
    int nextHandle = 1;
    bool listenerNear = false;

    int count(const std::string& what, const std::string& name = "") const {
        int n = 0;
        for (const SCall& c : calls) n += c.what == what && (name.empty() || c.name == name);
        return n;
    }
};
extern SFakeLevel* fake;

bool fakeCollision(CCollisionInfo& q);
SFireCalls recordingCalls();
int seededDraw();  // the game's 15-bit generator, seeded 1 by each test

class FireTest : public testing::Test {
protected:
    ScopedFrameClock clock;
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    ScopedImports<SFireCalls, fireCalls, setFireCalls> calls;
    ScopedRuntimeImports runtime;
    SFakeLevel level;

    void SetUp() override;
    void TearDown() override;
    // A target of radius r at a point.
    CTarget* target(const CVector& at, float r = 0.5f);
    std::vector<std::unique_ptr<CTarget>> owned;
};

}  // namespace firetest
