// Carrying, gestures and scripted orders on the demo hero and test
// characters: the pick-up's slide to the carry pose, a gun dropped with its
// trigger down, what dropEverything keeps, the hand lookup, the scripted
// walk's timer, the gesture's weight over time, footsteps of motion signals
// on the floor only, footsteps in water, a door faced only within 36 degrees either way, and a
// recording driving a character.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vcr/vcr.h"
#include "objects/door/door.h"
#include "objects/item/item.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/support/imports_fixture.h"
#include "world/imports/worldimports.h"

namespace {

// An item that its carrier may not let go of, or may.
class CTestItem : public CItem {
public:
    bool droppable = true;
    int carriedBy = 0;
    bool canDropItem() override { return droppable; }
    void startBeingCarried(CVorakActor*) override { ++carriedBy; }
    void stopBeingCarried(CVector*) override { --carriedBy; }
};

// A door that counts its openings.
class CTestDoor : public CDoor {
public:
    int opened = 0;
    void open() override { ++opened; }
};

// The sounds started at a place while it lives, every one within hearing.
struct HeardSounds {
    std::vector<std::string> played;
    ScopedImports<SWorldImports, worldImports, setWorldImports> saved;
    static std::vector<std::string>* sink;
    HeardSounds() {
        sink = &played;
        SWorldImports w = worldImports();
        w.soundIsWithinDistance = [](float, float, float, float) { return true; };
        w.startSfxAt = [](void*, const char* sfx, const CVector&) {
            sink->push_back(sfx);
            return 1;
        };
        setWorldImports(w);
    }
};
std::vector<std::string>* HeardSounds::sink;

class Carry : public CharacterWorld {
protected:
    int right() const { return CMainCharacter::handRight; }
    // The held object's world position after one positioning step.
    CVector positioned(CVorakActor* a, float dt) {
        hero->positionOneObjectIAmCarrying(right(), dt);
        return a->location.pos();
    }
};

TEST_F(Carry, APickedUpObjectSlidesToItsCarryPoseOverTheBlendTime) {
    CVorakActor* held = hero->getCarriedObject(right());
    if (held) hero->dropObjectNow(right(), nullptr);
    CTestItem* item = new CTestItem;
    owned.emplace_back(item);
    const CVector start = at(3, 1, 2);
    item->warpTo(start, CVector(0, 0, 0));

    hero->pickupObjectNow(right(), item, 0.0f, nullptr);
    EXPECT_EQ(item->carriedBy, 1);
    const CVector pose = positioned(item, kFrame);
    EXPECT_GT((pose - start).length(), 0.5f) << "blend 0: at the carry pose at once";

    item->warpTo(start, CVector(0, 0, 0));
    hero->pickupObjectNow(right(), item, 0.5f, nullptr);
    EXPECT_EQ(item->carriedBy, 1) << "picking up again first let go";
    EXPECT_LT((positioned(item, 0.0f) - start).length(), 1e-3f) << "it starts where it was";
    for (int f = 0; f < 7; ++f) positioned(item, kFrame);
    const CVector half = item->location.pos();
    EXPECT_GT((half - start).length(), 0.1f);
    EXPECT_GT((half - pose).length(), 0.1f) << "under way after a quarter second";
    for (int f = 0; f < 8; ++f) positioned(item, kFrame);
    EXPECT_LT((item->location.pos() - pose).length(), 1e-3f) << "there after half a second";

    // A hand whose part is cut off picks nothing up.
    hero->dropObjectNow(right(), nullptr);
    EXPECT_EQ(item->carriedBy, 0);
    const int part = hero->carryHands[right()].part;
    ASSERT_GE(part, 0);
    hero->model.setPartStatus(part, false);
    hero->pickupObjectNow(right(), item, 0.0f, nullptr);
    EXPECT_EQ(hero->getCarriedObject(right()), nullptr);
    hero->model.setPartStatus(part, true);
}

TEST_F(Carry, DroppingAGunReleasesItsTriggerAndDropEverythingKeepsWhatRefuses) {
    CGun* gun = hero->getCurrentWeaponPtr();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(hero->getCarriedObject(right()), gun);
    gun->triggerDown = 1;
    gun->weaponState = 3;
    CVector throwForward(0, 0, 5);
    hero->dropObjectNow(right(), &throwForward);
    EXPECT_EQ(gun->triggerDown, 0);
    EXPECT_EQ(gun->weaponState, 0);
    EXPECT_EQ(hero->getCarriedObject(right()), nullptr);
    EXPECT_FALSE(hero->doIHaveAnyWeapons());

    CTestItem* keep = new CTestItem;
    CTestItem* go = new CTestItem;
    owned.emplace_back(keep);
    owned.emplace_back(go);
    keep->droppable = false;
    hero->pickupObjectNow(CMainCharacter::handLeft, keep, 0.0f, nullptr);
    hero->pickupObjectNow(right(), go, 0.0f, nullptr);
    hero->dropEverything();
    EXPECT_EQ(hero->getCarriedObject(CMainCharacter::handLeft), keep);
    EXPECT_EQ(hero->getCarriedObject(right()), nullptr);
    EXPECT_EQ(go->carriedBy, 0);
    hero->stopCarryingItem(keep, nullptr);
    EXPECT_EQ(hero->getCarriedObject(CMainCharacter::handLeft), nullptr);
    EXPECT_EQ(keep->carriedBy, 0);

    int index = -1;
    EXPECT_TRUE(hero->findHandByName("hand_right", &index));
    EXPECT_EQ(index, right());
    EXPECT_FALSE(hero->findHandByName("HAND_THIRD", &index));
    EXPECT_FALSE(hero->findHandByName(nullptr, &index));
}

TEST_F(Carry, TheScriptedWalksTimer) {
    CTestCharacter* c = character(at(-30));
    struct Case {
        float distance;
        float timer;
    } const cases[] = {{30, 15}, {4, 5}, {200, 60}};
    for (const Case& k : cases) {
        CTestProp* target = prop(c->location.pos() + CVector(k.distance, 0, 0));
        c->setScriptWalkDest(target, 3.0f, -1.0f);
        EXPECT_FLOAT_EQ(c->scriptWalkTimer, k.timer) << k.distance;
        EXPECT_EQ(c->scriptWalkState, kFollowWalking);
        EXPECT_FALSE(c->reachedScriptWalkDest());
    }
    c->setScriptWalkDest(hero, 3.0f, -1.0f);
    EXPECT_EQ(c->scriptWalkTimer, -1.0f) << "toward a character";
    c->setScriptWalkDest(nullptr, 0, 0);
    EXPECT_EQ(c->scriptWalkState, kFollowArrived);
    EXPECT_TRUE(c->reachedScriptWalkDest());

    // Walked by the frame order until it arrives within its walk distance.
    CTestProp* goal = prop(c->location.pos() + CVector(6, 0, 0));
    c->setScriptWalkDest(goal, 2.0f, -1.0f);
    c->setScriptTurnToFace(goal);
    EXPECT_EQ(c->scriptWalkDist, -1.0f);
    EXPECT_EQ(c->scriptWalkTimer, -1.0f);
    for (int f = 0; f < 30 && c->scriptWalkDest; ++f) c->process(kFrame);
    EXPECT_EQ(c->scriptWalkDest, nullptr) << "turned to face it";
    EXPECT_LT(std::fabs(c->yawTo(goal->location.pos())), 0.035f);
}

TEST_F(Carry, TheGesturesWeightFadesInAndOut) {
    ASSERT_TRUE(hero->startGesture("gesture_wave"));
    EXPECT_FALSE(hero->startGesture("no_such_motion"));
    ASSERT_TRUE(hero->startGesture("gesture_wave"));  // 30 frames at 30 a second
    hero->gestureLoop = 0;
    struct Case {
        float seconds;
        float weight;
    } const cases[] = {{0.0f, 0.0f}, {0.15f, 0.5f}, {0.255f, 0.85f}, {0.5f, 0.85f}, {0.745f, 0.85f}, {1.0f, 0.0f}};
    for (const Case& k : cases) {
        hero->gestureTime = k.seconds * 30.0f;
        EXPECT_NEAR(hero->gestureWeight(), k.weight, 1e-4f) << k.seconds;
    }
    hero->gestureLoop = 1;
    hero->gestureTime = 0.0f;
    EXPECT_EQ(hero->gestureWeight(), 1.0f);
    hero->gestureLoop = 0;

    // Advanced by the housekeeping, it ends at its last frame.
    hero->gestureTime = 0.0f;
    for (int f = 0; f < 31; ++f) hero->shouldWeBeActive(kFrame);
    EXPECT_EQ(hero->gesture, -1);
    EXPECT_EQ(hero->gestureWeight(), 0.0f);
}

TEST_F(Carry, MotionSignalsPlayFootstepsOnTheFloorOnly) {
    HeardSounds heard;
    std::vector<std::string>& played = heard.played;

    hero->getFloorHeight();
    for (int signal : {1, 7, 31, 37, 5}) hero->handleStandardSignal(signal);
    ASSERT_EQ(played.size(), 4u);
    EXPECT_NE(played[0].find("@ 0.7"), std::string::npos) << played[0];
    EXPECT_NE(played[2].find("@ 1.0"), std::string::npos) << played[2];

    played.clear();
    place(53, 2);  // in the air over the walkway
    hero->handleStandardSignal(1);
    EXPECT_TRUE(played.empty());
}

// A footstep in water plays the water ground's sample (the demo disc's
// splash, "footstep-boot-WT-?"), and the feet's depths are kept so that a
// foot coming out of the water into it again splashes: every step while
// wading shallower than 1.25, only the first two in deeper water.
TEST_F(Carry, FootstepsInWaterPlayTheWaterSampleAndTrackEachFootsDepth) {
    HeardSounds heard;
    std::vector<std::string>& played = heard.played;
    const CSkeleton* skeleton = hero->model.getSkeletonPtr();
    const int left = skeleton->findBoneByName("Bip01 L Foot", 0), right = skeleton->findBoneByName("Bip01 R Foot", 0);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    char boot[] = "FOOTSTEP-BOOT";
    hero->getFloorHeight();

    // Dry: the ground's own sample, and the depths stay as they were.
    hero->waterHeight = hero->location.y - 20.0f;
    hero->leftFootHeight = hero->rightFootHeight = -1.0f;
    hero->playFootstep(left, 1.0f, boot);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].find("FOOTSTEP-BOOT-wt-"), std::string::npos) << played[0];
    EXPECT_FLOAT_EQ(hero->leftFootHeight, -1.0f);

    struct Step {
        int bone;
        float leftAfter, rightAfter;
    };
    const struct {
        float depth;
        std::vector<Step> steps;
    } cases[] = {
        // Half a unit deep: each step leaves the other foot above the water.
        {0.5f, {{left, 0.5f, -2.25f}, {right, -0.75f, 0.5f}, {left, 0.5f, -0.75f}}},
        // Two units deep: after the first two steps both feet stay under.
        {2.0f, {{left, 2.0f, -2.25f}, {right, 0.75f, 2.0f}, {left, 2.0f, 0.75f}}},
    };
    for (const auto& c : cases) {
        hero->waterHeight = hero->location.y + c.depth;
        hero->leftFootHeight = hero->rightFootHeight = -1.0f;
        for (const Step& step : c.steps) {
            played.clear();
            hero->playFootstep(step.bone, 1.0f, boot);
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0].rfind("FOOTSTEP-BOOT-wt-?.wav @ 1", 0), 0u) << played[0];
            EXPECT_FLOAT_EQ(hero->leftFootHeight, step.leftAfter) << "depth " << c.depth;
            EXPECT_FLOAT_EQ(hero->rightFootHeight, step.rightAfter) << "depth " << c.depth;
        }
    }
}

TEST_F(Carry, ADoorIsFacedOnlyWithinThirtySixDegreesEitherWay) {
    CTestCharacter* c = character(at(-20), 1.5707963f);
    auto doorAt = [&](float yawDeg) {
        auto* d = new CTestDoor;
        owned.emplace_back(d);
        const float a = yawDeg * 3.14159265f / 180.0f;
        d->warpTo(c->location.pos() + c->dirMat.xformB2I(CVector(std::sin(a), 0, std::cos(a)) * 2.0f),
                  CVector(0, 0, 0));
        d->handlePos = d->location.pos();  // the handle at the door's feet
        return d;
    };
    struct Case {
        float yaw;
        bool opens;
    } const cases[] = {{20, true}, {-20, true}, {50, false}, {-170, false}, {170, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yaw);
        CTestDoor* door = doorAt(k.yaw);
        c->scriptDoorOffset = CVector(0, 0, 0);
        c->setScriptOpenDoor(door);
        c->turnRate = 0.1f;
        EXPECT_EQ(c->processScript(kFrame), 2);
        EXPECT_EQ(door->opened, k.opens ? 1 : 0);
        EXPECT_EQ(c->scriptDoorOpened(), k.opens);
        EXPECT_EQ(c->scriptWalkState, k.opens ? kFollowArrived : kFollowWalking);
        EXPECT_LE(std::fabs(c->deltaHeading), 0.1f) << "turned at most by the turn rate";
        c->setScriptOpenDoor(nullptr);
    }
}

TEST_F(Carry, ARecordingDrivesTheCharacterItPlaysFor) {
    CTestCharacter* c = character(at(-20));
    EXPECT_EQ(c->processScript(kFrame), 0) << "no port, no order: its AI";
    const SVcrFrame frames[] = {{1.0f, 0.75f, 0.0f, 0.0f, 0.0f, 1u}, {0.0f, 0, 0, 0, 0, 0}};
    CVcr saved = *gVcr;
    gVcr->character = c;
    gVcr->state = 1;
    gVcr->frames = frames;
    gVcr->frameCount = 2;
    gVcr->currentFrame = 0;
    gVcr->frameTime = 0.0f;
    EXPECT_EQ(c->processScript(kFrame), 1);
    EXPECT_FLOAT_EQ(c->controls.move, 0.75f);
    for (int f = 0; f < 40 && gVcr->state == 1; ++f) c->processScript(kFrame);
    EXPECT_EQ(c->controls.move, 0.0f) << "reset when the recording runs out";
    gVcr->character = saved.character;
    gVcr->state = saved.state;
    gVcr->frames = saved.frames;
    gVcr->frameCount = saved.frameCount;
    gVcr->currentFrame = saved.currentFrame;
    gVcr->frameTime = saved.frameTime;
}

}  // namespace
