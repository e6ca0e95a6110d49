// The box actor: its rigid body made, kept and destroyed by the weight, the
// fall it simulates, collision by the flag and purpose, and the archive of
// the current and the legacy versions.
#include "objects/boxactor/boxactor.h"

#include <gtest/gtest.h>

#include <string>

#include "anim/rigid/rigidbody.h"
#include "tests/objects/machines/machines_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

using machinestest::MachinesTest;

// Works with a crate 2 units on each side, its base at y 0. The rigid bodies' collision info is
// shared by all bodies, so TearDown resets it before the base class takes its world down.
class BoxActorTest : public MachinesTest {
protected:
    void SetUp() override {
        MachinesTest::SetUp();
        provideBox("crate.smf", -1, 0, -1, 1, 2, 1);
    }
    void TearDown() override {
        CRigidBody::resetCollisionInfo();
        MachinesTest::TearDown();
    }
    // Must run before setUpActor, which decides from the weight whether there is a body.
    static void make(CBoxActor& b, float weight) {
        snprintf(b.name, sizeof b.name, "box");
        b.model.setModelName("crate.smf");
        b.weightInPounds = weight;
    }
};

TEST_F(BoxActorTest, TheWeightMakesKeepsAndDestroysTheBodyAndABodyFalls) {
    CBoxActor still;
    make(still, 0);
    setUpActor(still);
    EXPECT_EQ(still.rigidBody, nullptr);
    still.process(1.0f / 30);
    EXPECT_FLOAT_EQ(still.location.pos().y, 0.0f);

    CBoxActor crate;
    make(crate, 64.348f);
    crate.location.setPos(CVector(0, 50, 0));
    setUpActor(crate);
    ASSERT_NE(crate.rigidBody, nullptr);
    EXPECT_FLOAT_EQ(crate.rigidBody->state.mass, 2.0f);  // 64.348 / 32.174
    // The crate spans y 0 to 2 in its model, so its centre lies 1 above the actor's position.
    EXPECT_FLOAT_EQ(crate.rigidBody->boxCentre.y, 1.0f);
    const CRigidBody* body = crate.rigidBody;
    // Half a second of simulation; the start at y 50 leaves the crate room to fall.
    for (int i = 0; i < 15; ++i) crate.process(1.0f / 30);
    EXPECT_LT(crate.location.pos().y, 50.0f);
    // A teleport keeps the body; a weight of 0 set up again destroys it.
    crate.warpTo(CVector(0, 20, 0), CVector(0, 0, 0));
    EXPECT_EQ(crate.rigidBody, body);
    // Changing the weight does nothing to the body by itself; it is the next setUpActor that
    // destroys it.
    crate.weightInPounds = 0;
    setUpActor(crate);
    EXPECT_EQ(crate.rigidBody, nullptr);
}

TEST_F(BoxActorTest, WithoutCollisionOnlyPurposeSevenHitsAndAHitTakesTheGroundType) {
    CBoxActor b;
    make(b, 0);
    b.groundType = 5;
    setUpActor(b);
    // Sends a ray through the middle of the crate and gives the ground type it reports, or -1 for
    // a miss, so one number checks both the hit and the type.
    const auto hits = [&](int purpose) {
        CCollisionInfo q;
        q.setupRay(CVector(0, 1, -5), CVector(0, 1, 5));
        q.purpose = purpose;
        const bool hit = b.collideWithMe(q);
        return hit ? q.hitGroundType : -1;
    };
    EXPECT_EQ(hits(0), 5);
    EXPECT_EQ(hits(5), 5);
    // Switched off without a new set-up, so the flag must be read at each query. Purpose 7 hits
    // regardless of it.
    b.collisionFlag = 0;
    EXPECT_EQ(hits(0), -1);
    EXPECT_EQ(hits(5), -1);
    EXPECT_EQ(hits(7), 5);
}

TEST_F(BoxActorTest, TheArchiveKeepsFromLegacyRecordsOnlyModelWeightGroundTypeAndCollision) {
    CBoxActor b;
    make(b, 12);
    b.groundType = 8;
    b.collisionFlag = 0;
    // This version 40 text is the yardstick for the whole test: a plain round trip must reproduce
    // it, and so must each legacy record once it is read and saved again.
    const std::string text = save(b, &CBoxActor::fileVersion, 40);
    CBoxActor back;
    load(back, text, &CBoxActor::fileVersion, 40);
    EXPECT_STREQ(back.model.modelName, "crate.smf");
    EXPECT_FLOAT_EQ(back.weightInPounds, 12);
    EXPECT_EQ(back.groundType, 8);
    EXPECT_EQ(back.collisionFlag, 0);
    EXPECT_EQ(save(back, &CBoxActor::fileVersion, 40), text);

    for (int version : {37, 38, 39}) {
        SCOPED_TRACE(version);
        std::string old = save(b, &CBoxActor::fileVersion, version);
        // The record's light, event and breakable keys carry values that
        // have no effect.
        old = withValue(old, "hitPoints", "77");
        old = withValue(old, "brokeEvent", "\"BOOM\"");
        old = withValue(old, "lightTexture", "\"spot.tif\"");
        old = withValue(old, "setVelocity", "1,2,3");
        CBoxActor read;
        load(read, old, &CBoxActor::fileVersion, version);
        EXPECT_STREQ(read.model.modelName, "crate.smf");
        EXPECT_FLOAT_EQ(read.weightInPounds, 12);
        EXPECT_EQ(read.groundType, 8);
        EXPECT_EQ(read.collisionFlag, 0);
        // Comparing the whole record shows that none of the values planted above reached a field
        // that is saved, beyond what the four checks before it can tell.
        EXPECT_EQ(save(read, &CBoxActor::fileVersion, 40), text);
    }
}

TEST_F(BoxActorTest, ARecordOlderThanThirtySevenIsFatalWithItsVersionAsText) {
    CBoxActor b;
    make(b, 1);
    const std::string text = save(b, &CBoxActor::fileVersion, 40);
    CBoxActor old;
    // The text itself is a version 40 record; only the number 36 passed with it is too old, and
    // that must be enough to stop the load. The death test runs the load in a child process, so
    // the test program goes on.
    EXPECT_DEATH(load(old, text, &CBoxActor::fileVersion, 36),
                 "CBoxActor legacy version 36 not supported(.|\n)*File: boxactor line");
}

}  // namespace
