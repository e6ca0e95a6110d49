// A test-only character and the world the characters' AI tests share: the
// demo mission (its hero on the terrace's walkway) with characters of this
// class placed beside him and listed in the scene's near-character list, as
// the process list builds it each frame. The class answers the creature
// questions (alliance, dead state, feeding, posture) from plain fields and
// runs the base's frame order in its process: the housekeeping, the gore
// step, the dead check, the turn rate, the timers, who drives it (script,
// recording, pad or its AI), the victim choice and look-at, the capsule
// step, the turn, the after-pose step, and the frame's move cleared.
#pragma once
#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "tests/characters/hero_fixture.h"
#include "world/scene/vorakset.h"

class CTestCharacter : public CCharacter {
public:
    int alliance = 100;  // toward other test characters; the hero is no ally
    int deadState = 0;
    bool fedOn = false;
    bool ranged = false;
    int posture = 2;
    int sightTests = 0;  // canSeeActor calls
    bool solid = true;   // false: queries (sight rays among them) pass through it

    CTestCharacter() {
        radius = 1.0f;
        height = 6.0f;
    }
    int getAlliance(CCharacter* other) override {
        if (other == gHeroList[0]) return 0;
        const auto* peer = dynamic_cast<CTestCharacter*>(other);
        return peer && peer->alliance < alliance ? peer->alliance : alliance;
    }
    int getDeadState() override { return deadState; }
    bool beingFedOn() override { return fedOn; }
    bool hasARangedWeapon() override { return ranged; }
    int getHowImPositioned() override { return posture; }
    bool canSeeActor(CVorakActor* a, float fov, float b, float c) override {
        ++sightTests;
        return CCharacter::canSeeActor(a, fov, b, c);
    }
    bool collideWithMe(CCollisionInfo& q) override { return solid && CCharacter::collideWithMe(q); }
    void process(float dt) override {
        if (!shouldWeBeActive(dt)) return;
        processGoreParts(dt);
        if (getDeadState() > 1) return;
        turnRate = 3.14159265f * dt;
        updateTimers(dt);
        switch (processScript(dt)) {
            case 0: chooseVictim(dt); break;
            case 2:
                if (scriptWalkState == kFollowArrived || scriptWalkState == 4) scriptWalkDest = nullptr;
                break;
            default: break;
        }
        findSomethingToLookAt(dt, nullptr, nullptr);
        handleCollisionDetection(0, dt);
        applyDeltaHeading();
        posingFinished(dt);
        moveDelta = CVector(0, 0, 0);
    }
};

// A plain placed actor (a target to look at, walk to or face).
class CTestProp : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

class CharacterWorld : public HeroWorld {
protected:
    std::vector<std::unique_ptr<CVorakActor>> owned;

    void SetUp() override {
        HeroWorld::SetUp();
        if (HasFatalFailure()) return;
        place(53, 0);
        relist();
    }
    void TearDown() override {
        owned.clear();
        gSet->nearCharacterList[0] = {nullptr, 0};
        gSet->nearCharacterCount = 0;
        HeroWorld::TearDown();
    }
    // A test character at a world point, facing along heading (radians).
    CTestCharacter* character(const CVector& at, float heading = 0.0f) {
        auto* c = new CTestCharacter;
        snprintf(c->name, sizeof c->name, "tc%d", int(owned.size()));
        owned.emplace_back(c);
        c->warpTo(at, CVector(0, heading, 0));
        c->removeFromBsp();
        c->insertIntoBsp();
        relist();
        return c;
    }
    CTestProp* prop(const CVector& at) {
        auto* p = new CTestProp;
        snprintf(p->name, sizeof p->name, "prop%d", int(owned.size()));
        owned.emplace_back(p);
        p->warpTo(at, CVector(0, 0, 0));
        p->removeFromBsp();
        p->insertIntoBsp();
        return p;
    }
    // The near-character list: the hero, then the test characters in order.
    void relist() {
        int n = 0;
        gSet->nearCharacterList[n++] = {hero, 0.0f};
        for (auto& a : owned)
            if (auto* c = dynamic_cast<CTestCharacter*>(a.get())) {
                const CVector d = c->location.pos() - hero->location.pos();
                gSet->nearCharacterList[n++] = {c, d * d};
            }
        if (n < kMaxNearCharacters) gSet->nearCharacterList[n] = {nullptr, 0.0f};
        gSet->nearCharacterCount = n;
    }
    // Where the hero stands on the walkway, raised to a height.
    CVector at(float dx, float dy = 0.0f, float dz = 0.0f) const {
        return hero->location.pos() + CVector(dx, dy, dz);
    }
};
