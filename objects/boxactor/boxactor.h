// CBoxActor: a static model with a weight, simulated as a rigid body: crates
// and the like that tumble, slide and settle under gravity and collisions.
// It has no damage, sound or event logic of its own and blocks movement by
// its bounding box. Its archive still reads the records of versions 37 to 39,
// whose many keys are read and dropped.
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CRigidBody;

class CBoxActor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kOldestVersion = 37;

    CModelInstance model;
    float weightInPounds = 0.0f;  // 0 or less: no body and no motion
    int groundType = 0;           // reported to the queries that hit the box
    int collisionFlag = 1;        // 0: only queries of purpose 7 hit it
    CRigidBody* rigidBody = nullptr;  // owned

    CBoxActor();
    ~CBoxActor() override;

    // Seeds the body from the actor, advances it and moves the actor with
    // it; nothing without a body (the base step never runs).
    void process(float dt) override;
    // The model in the actor's frame when the box is visible; that answer.
    bool render() override;
    bool collideWithMe(CCollisionInfo& q) override;
    // The base teleport, then the body's mass properties set again (a weight
    // of 0 or less destroys the body); no body is created here.
    void warpTo(const CVector& pos, const CVector& orient) override;
    // Records older than version 37 are fatal "CBoxActor legacy version %s
    // not supported" with the version as text.
    void archive() override;
    // Caches the model and takes its box; a weight above 0 makes (or keeps)
    // the body and sets its mass, inertia, self-ignore and centre; a weight
    // of 0 or less destroys it. False only when the base setup fails.
    bool setup(char* errorText, CStrList& cacheList) override;

private:
    void setMassProperties();
};
