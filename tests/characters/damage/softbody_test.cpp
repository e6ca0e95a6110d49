// A character's soft-body states with the demo disc's figure and its rag
// doll ("figure.sbs": the dead and hurt lists): which states it can enter,
// grabbing and releasing, the hit's impulse held in the damage record, and
// a dead body coming to rest with or without a blood pool. The bodies lie
// on the terrace's open ground, clear of the walkway's blocks, and the
// skeletal system's angle tables are filled as at boot, whichever test ran
// before.
#include <gtest/gtest.h>

#include <vector>

#include "anim/skeletal/skeletal.h"
#include "anim/softbody/sbvalues.h"
#include "anim/softbody/softbody.h"
#include "characters/damage/damage.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/support/imports_fixture.h"

namespace {

int pools = 0;

class CRagDoll : public CTestCharacter {
public:
    const char* simFile = "figure.sbs";
    CRagDoll() {
        model.setModelName("figure.dfm");
        model.preCache();
        softBody = new CSoftBsimList;
    }
    ~CRagDoll() override { delete softBody; }
    const char* getSoftBodySimFileName() override { return simFile; }
};

class SoftBodyStates : public CharacterWorld {
protected:
    ScopedImports<SCharacterEffectCalls, characterEffectCalls, setCharacterEffectCalls> effectCalls;

    static void SetUpTestSuite() {
        CharacterWorld::SetUpTestSuite();
        initSkeletalSystem();
    }
    void SetUp() override {
        CharacterWorld::SetUp();
        resetSoftBSimManager();  // the lists come from the demo disc, not an earlier test's
        pools = 0;
        SCharacterEffectCalls c = characterEffectCalls();
        c.bloodPool = [](CVector*, EBloodType) { ++pools; };
        setCharacterEffectCalls(c);
    }
    void TearDown() override {
        CharacterWorld::TearDown();
        resetSoftBSimManager();
    }
    CRagDoll* doll(float dy = 0.0f) {
        auto* d = new CRagDoll;
        owned.emplace_back(d);
        d->warpTo(at(6.0f, dy, -10.0f), CVector(0, 1.5707963f, 0));
        d->invalidateFloorHeight();
        EXPECT_TRUE(d->setupSoftBodyState(kSoftBodyInitial, true));
        return d;
    }
};

TEST_F(SoftBodyStates, AStateNeedsItsValuesList) {
    CRagDoll* d = doll();
    EXPECT_EQ(d->softBodyState, kSoftBodyInitial) << "the file's first list";
    EXPECT_TRUE(d->setupSoftBodyState(kSoftBodyHurt, false));
    EXPECT_EQ(d->softBodyState, kSoftBodyHurt);
    EXPECT_FALSE(d->setupSoftBodyState(kSoftBodyGrabbed, false)) << "the figure has no grabbed list";
    EXPECT_EQ(d->softBodyState, kSoftBodyNone);
    EXPECT_EQ(d->requestedSoftBodyState, kSoftBodyNone);
    d->simFile = "null";
    EXPECT_FALSE(d->setupSoftBodyState(kSoftBodyDead, true));
    EXPECT_EQ(d->softBodyState, kSoftBodyNone);
    EXPECT_EQ(d->getSoftBodyValuesList(ESoftBodyState(9)), nullptr);
}

TEST_F(SoftBodyStates, GrabbingAHeldOrLimpCharacterFailsAndChangesNothing) {
    struct Case {
        const char* what;
        void (*prepare)(CRagDoll& d, CCharacter* other);
        bool propGrabs;
    };
    const Case cases[] = {
        {"held already", [](CRagDoll& d, CCharacter* other) { d.grabbedBy = other; }, false},
        {"a rag doll", [](CRagDoll& d, CCharacter*) { d.requestedSoftBodyState = kSoftBodyHurt; }, false},
        {"a grabber that is no character", [](CRagDoll&, CCharacter*) {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CRagDoll* d = doll();
        CTestCharacter* first = character(at(10.0f));
        CTestCharacter* grabber = character(at(12.0f));
        k.prepare(*d, first);
        CVorakActor* const heldBy = d->grabbedBy;
        const ESoftBodyState state = d->softBodyState, requested = d->requestedSoftBodyState;
        CVorakActor* who = k.propGrabs ? static_cast<CVorakActor*>(prop(at(12.0f))) : grabber;
        EXPECT_FALSE(d->setPersonGrabbingMe(who));
        EXPECT_EQ(d->grabbedBy, heldBy);
        EXPECT_EQ(grabber->heldCharacter, nullptr);
        EXPECT_EQ(d->softBodyState, state);
        EXPECT_EQ(d->requestedSoftBodyState, requested);
    }
}

TEST_F(SoftBodyStates, ReleasedHighAboveTheFloorItFallsDead) {
    struct Case {
        float height;
        ESoftBodyState asked, entered;
    };
    const Case cases[] = {{30.0f, kSoftBodyHurt, kSoftBodyDead}, {0.0f, kSoftBodyHurt, kSoftBodyHurt}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << k.height);
        CRagDoll* d = doll(k.height);
        CTestCharacter* holder = character(at(10.0f));
        d->grabbedBy = holder;
        holder->heldCharacter = d;
        d->setPersonReleasingMe(holder, k.asked);
        EXPECT_EQ(d->grabbedBy, nullptr);
        EXPECT_EQ(holder->heldCharacter, nullptr);
        EXPECT_EQ(d->softBodyState, k.entered);
    }
}

TEST_F(SoftBodyStates, ABulletImpulseIsShortenedInTheDamageRecord) {
    struct Case {
        CVector impulse;
        int ammo;
        float after;
    };
    const Case cases[] = {{CVector(2, 0, 0), 0, 0.45f}, {CVector(0.3f, 0, 0), 0, 0.3f}, {CVector(2, 0, 0), 14, 2.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "ammo " << k.ammo << " impulse " << k.impulse.x);
        CRagDoll* d = doll();
        SDamageInfo hit;
        hit.damageType = kDamageBullet;
        hit.weaponType = k.ammo;
        hit.attackVectorA = k.impulse;
        hit.hitPoint = CVector(0, 3, 0);
        d->setupSoftBodyHurt(kSoftBodyDead, hit);
        EXPECT_EQ(d->softBodyState, kSoftBodyDead);
        EXPECT_NEAR(hit.attackVectorA.length(), k.after, 1e-5f);
    }
    // No impulse: the spray direction stands in.
    CRagDoll* d = doll();
    SDamageInfo sprayed;
    sprayed.damageType = kDamageBullet;
    sprayed.push = CVector(0, 0, 0.2f);
    d->setupSoftBodyHurt(kSoftBodyHurt, sprayed);
    EXPECT_EQ(sprayed.attackVectorA, CVector(0, 0, 0.2f));
}

// Every point's velocity, the ends and the simulated joints in bone order.
std::vector<CVector> pointVelocities(const CSoftBsimList& b) {
    std::vector<CVector> v;
    for (int i = 0; i < b.boneCount; ++i) {
        v.push_back(b.bones[i].end.vel);
        if (b.bones[i].jointKind == 1) v.push_back(b.bones[i].joint.vel);
    }
    return v;
}

// The bullet that kills pushes the body along the shot (one point, the
// nearest, gains speed along it); the next bullet on the dead body pushes it
// outward from the hit (every point, away from the hit point).
TEST_F(SoftBodyStates, TheKillingBulletPushesAlongTheShotTheNextOutward) {
    auto shot = [](const CVector& impulse) {
        SDamageInfo d;
        d.damageType = kDamageBullet;
        d.hitPoint = CVector(0, 3, 0);
        d.attackVectorA = impulse;
        return d;
    };
    // The killing shot on a reeling body: the dead state is set up afresh
    // (the body still), then pushed.
    CRagDoll* pushed = doll();
    SDamageInfo reel = shot(CVector(0, 0, 0));
    pushed->setupSoftBodyHurt(kSoftBodyHurt, reel);
    ASSERT_EQ(pushed->softBodyState, kSoftBodyHurt);
    const std::vector<CVector> reeling = pointVelocities(*pushed->softBody);
    SDamageInfo kill = shot(CVector(0.4f, 0, 0));
    pushed->setupSoftBodyHurt(kSoftBodyDead, kill);
    ASSERT_EQ(pushed->softBodyState, kSoftBodyDead);
    const std::vector<CVector> killed = pointVelocities(*pushed->softBody);
    ASSERT_EQ(killed.size(), reeling.size());
    int changed = 0;
    for (size_t i = 0; i < killed.size(); ++i) {
        const CVector v = killed[i] - reeling[i];
        if (v.length() < 1e-4f) continue;
        ++changed;
        EXPECT_GT(v.x, 0.05f);
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    }
    EXPECT_EQ(changed, 1) << "one point takes the shot";

    // The next shot on the dead body: outward from the hit point.
    const CSoftBsimList& body = *pushed->softBody;
    const CVector hitWorld = pushed->dirMat.xformB2I(CVector(0, 3, 0));
    const std::vector<CVector> before = pointVelocities(body);
    SDamageInfo next = shot(CVector(0.4f, 0, 0));
    pushed->setupSoftBodyHurt(kSoftBodyDead, next);
    const std::vector<CVector> after = pointVelocities(body);
    changed = 0;
    size_t k = 0;
    for (int i = 0; i < body.boneCount; ++i) {
        const SSoftBsim& bone = body.bones[i];
        const SLoc* points[2] = {&bone.end, bone.jointKind == 1 ? &bone.joint : nullptr};
        for (const SLoc* l : points) {
            if (!l) continue;
            const CVector dv = after[k] - before[k];
            ++k;
            if (dv.length() < 0.01f) continue;
            ++changed;
            EXPECT_GT(dv * (l->pos - hitWorld), 0.0f) << "bone " << i << " pushed away from the hit";
        }
    }
    EXPECT_GT(changed, 3) << "the whole body takes the blast";
}

TEST_F(SoftBodyStates, ADeadBodyAtRestPoolsOnlyWhenItWasNotDying) {
    for (int dying = 0; dying < 2; ++dying) {
        SCOPED_TRACE(dying ? "dying" : "not dying");
        pools = 0;
        CRagDoll* d = doll();
        d->dying = u8(dying);
        SDamageInfo hit;
        hit.damageType = kDamageGeneric;
        d->setupSoftBodyHurt(kSoftBodyDead, hit);
        ASSERT_EQ(d->requestedSoftBodyState, kSoftBodyDead);
        // Stepped at the video rate.
        for (int frame = 0; frame < 900 && d->softBodyState != kSoftBodyDeadAtRest; ++frame)
            d->processSoftBody(1.0f / 60.0f);
        ASSERT_EQ(d->softBodyState, kSoftBodyDeadAtRest);
        EXPECT_EQ(d->poolMe, 1);
        EXPECT_EQ(d->hitPoints, 0.0f);
        EXPECT_EQ(pools, dying ? 0 : 1);
        d->processSoftBody(1.0f / 60.0f);
        EXPECT_EQ(pools, dying ? 0 : 1) << "one pool";
        // From rest only the rag-doll states 1 to 3 are entered again.
        EXPECT_TRUE(d->setupSoftBodyState(kSoftBodyGrabbed, false));
        EXPECT_EQ(d->softBodyState, kSoftBodyGrabbed);
    }
}

}  // namespace
