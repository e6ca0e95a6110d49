// Fixtures of the level tests: levels written by the test-side level writer
// (tests/support/bst_builder.h) and loaded into the portal set from memory,
// a fresh renderer facade with a view to look through, and a few actor
// classes that record what the world asks of them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character/character.h"
#include "objects/glass/glass.h"
#include "runtime/files/stream.h"
#include "tests/support/bst_builder.h"
#include "tests/support/mini3d_fixture.h"
#include "world/actor/actor.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/water/wateractor.h"

// An actor that answers every query with its bounding box and records the
// queries, notices and damage it gets.
class LevelProbe : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    struct Notice {
        CVector centre;
        float radius;
    };
    int queries = 0;
    std::vector<int> queryPurposes;
    std::vector<Notice> notices;
    std::vector<SDamageInfo> hurts;
    float takes = 0;  // written as the applied amount of each hit; 0 writes nothing
    bool answers = true;

    bool collideWithMe(CCollisionInfo& q) override;
    void notifySetGeometryChanged(const CVector& centre, float radius) override { notices.push_back({centre, radius}); }
    void getHurt(SDamageInfo& d) override;
};

class LevelWater : public CWaterActor {
    ACTOR_TYPE_DECLARE()
};
class LevelGlass : public CGlass {
    ACTOR_TYPE_DECLARE()
};
// A character that every query hits, on body part 3 one unit above its
// position.
class LevelCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    std::vector<SDamageInfo> hurts;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& d) override {
        d.appliedAmount = d.amount;
        hurts.push_back(d);
    }
};

namespace leveltest {

// Writes the level and loads it into the portal set.
void loadLevel(const bst::Level& level);
// The same from bytes.
void loadBytes(const bst::Bytes& bytes);

// Places an actor with a box of half-size h around pos and files it.
template <class A>
void place(A& actor, const CVector& pos, float h, const char* name = "probe") {
    snprintf(actor.name, sizeof actor.name, "%s", name);
    CBoundingBox3D box;
    box.min = CVector(-h, -h, -h);
    box.max = CVector(h, h, h);
    actor.createStatus = kCreateStatusSetUp;
    actor.setPos(&pos, nullptr);
    actor.setBoundingBox(box);
    gPortalSet->putActorIntoBsp(&actor);
}

// The two rooms of bst::twoRooms(): West (x < 0) and East, walls at x = -10
// and 10, a doorway at x = 0.
bst::Level twoRooms();

// A fresh facade (Mini3DTest) looking from `eye` along +x, the window 640 x
// 480, and the scratch stack for temporary queries; the level unloads after.
class LevelTest : public Mini3DTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The view at eye with (pitch, heading, bank).
    static void look(const CVector& eye, const CVector& orient);
};

}  // namespace leveltest
