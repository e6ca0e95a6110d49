// The box actor: its rigid body, its archive of four versions, collision and
// drawing.
#include "objects/boxactor/boxactor.h"

#include <cstdio>

#include "anim/rigid/box.h"
#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"
#include "runtime/base/gtfo.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Moves a weighted model as a rigid body and keeps actor and body in step. Setup loads the model,
// takes its box and makes the body; process then copies the actor's placement into the body,
// advances it and writes the result back. The actor's placement is therefore the master between
// steps. The mass properties depend on the box, so the box has to be set before them.
ACTOR_TYPE_DEFINE(CBoxActor, CVorakActor, 40);

namespace {
constexpr int kPurposeAny = 7;
}  // namespace

CBoxActor::CBoxActor() { model.setModelName("question.smf"); }

CBoxActor::~CBoxActor() {
    delete rigidBody;
    rigidBody = nullptr;
}

void CBoxActor::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    // Tested before the object's own keys are read, because the branches below know only the
    // layouts from kOldestVersion on.
    if (v < kOldestVersion) {
        char version[16];
        snprintf(version, sizeof version, "%d", v);
        GTFO("CBoxActor legacy version %s not supported", version);
    }
    archiveModelName(&model, "modelName");
    archiveFloat(&weightInPounds, "weightInPounds");
    // Records from version 40 on end here with two more keys; older ones go through the long list
    // below.
    if (v >= 40) {
        archiveInt(&groundType, "groundType");
        archiveInt(&collisionFlag, "collisionFlag");
        return;
    }
    // The old records' keys: read and dropped, but for the ground type and
    // the collision flag.
    int i = 0;
    // These locals are shared targets: each dropped key overwrites the value of the one before.
    float f = 0.0f;
    CVector vec(0, 0, 0);
    CVorakActor* actor = nullptr;
    CBox scratch;
    const auto dropInt = [&](const char* key) { archiveInt(&i, key); };
    const auto dropText = [&](const char* key) { archiveDroppedString(key); };
    const auto dropActor = [&](const char* key) {
        // Cleared before each key so that the pointer from the previous one is not handed in
        // again.
        actor = nullptr;
        archiveActorPtr(&actor, key);
    };
    archiveVector(&vec, "rpm");
    dropText("loopWavName");
    dropText("collisionWavName");
    dropInt("pickupType");
    dropActor("carriedByActor");
    dropInt("canBePushed");
    dropActor("pushedByActor");
    archiveInt(&groundType, "groundType");
    archiveSimBox(&scratch, "simBox");
    dropInt("plotInShadowFlag");
    archiveInt(&collisionFlag, "collisionFlag");
    dropInt("isTransparent");
    dropInt("dontUseNormals");
    dropActor("constrainExtentsActor");
    dropText("useEvent");
    dropText("pushSound");
    archiveOrient(&vec, "camOrient");
    dropText("hitSound");
    dropInt("litebulbFlag");
    dropInt("lightState");
    dropText("liteOnWavName");
    dropText("liteOffWavName");
    dropText("breakWavName");
    dropText("liteOnEvent");
    dropText("liteOffEvent");
    dropText("breakEvent");
    dropText("spotlightName");
    dropText("moveItEvent");
    dropText("moveItCondition");
    archiveVector(&vec, "setVelocity");
    archiveVector(&vec, "setAngVel");
    dropInt("canBreak");
    dropText("brokeEvent");
    archiveFloat(&f, "hitPoints");
    dropInt("anchored");
    dropText("rotateItCondition");
    archiveFloat(&f, "ignoreDamageThreshold");
    dropInt("lightHaloFlag");
    dropInt("lightNoShadowFlag");
    archiveFloat(&f, "lightFOVinDegrees");
    archiveVector(&vec, "lightPosOffset");
    archiveVector(&vec, "lightOrientOffset");
    dropText("lightTexture");
    dropInt("haloColorAlpha");
    dropInt("haloColorRed");
    dropInt("haloColorGreen");
    dropInt("haloColorBlue");
    dropInt("lightEmitLight");
    archiveFloat(&f, "explosiveForce");
    dropInt("darkMapType");
    dropText("darkmapTexture");
    archiveFloat(&f, "darkMapIntensity");
    dropInt("debrisColorAlpha");
    dropInt("debrisColorRed");
    dropInt("debrisColorGreen");
    dropInt("debrisColorBlue");
}

// With a weight above 0 the body must already exist, as it is used without a test; setup creates
// it first and warpTo checks for it.
void CBoxActor::setMassProperties() {
    if (weightInPounds <= 0.0f) {
        delete rigidBody;
        rigidBody = nullptr;
        return;
    }
    // Pounds are a weight, so gravity is divided out: 64 pounds under a gravity of 32 give a mass
    // of 2.
    const float mass = weightInPounds / getGravity();
    rigidBody->state.mass = mass;
    rigidBody->state.inertia = calculateMomentOfInertia(mass, boundingBox.max - boundingBox.min);
    CRigidBody::getCollisionInfo().ignoreActor(this);
    // The model's origin need not be the middle of its box, so the body is told the offset between
    // them.
    rigidBody->boxCentre = (boundingBox.min + boundingBox.max) * 0.5f;
}

bool CBoxActor::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.cache(errorText, cacheList);
    if (model.getModelPtr()) setBoundingBox(model.getModelPtr()->boundingBox);
    // A body left from an earlier setup is reused, so calling setup again does not leak one.
    if (weightInPounds > 0.0f && !rigidBody) rigidBody = new CRigidBody;
    if (rigidBody) setMassProperties();
    return true;
}

void CBoxActor::warpTo(const CVector& pos, const CVector& newOrient) {
    CVorakActor::warpTo(pos, newOrient);
    if (rigidBody) setMassProperties();
}

void CBoxActor::process(float dt) {
    if (!rigidBody) return;
    // Seeding on every step lets the body pick up any move, turn or new box the actor got since
    // the last one.
    rigidBody->setBoundingBox(boundingBox);
    rigidBody->state.position = location.pos();
    rigidBody->state.rotation = dirMat;
    rigidBody->timeSlice(dt);
    const CVector pos = rigidBody->state.position;
    const CVector angles = rigidBody->state.getAngles();
    setPos(&pos, &angles);
}

bool CBoxActor::render() {
    // The box is in the actor's own frame, so the visibility test has to come after instance, and
    // the restore runs whether or not anything was drawn.
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible && model.getModelPtr()) model.render(nullptr);
    instanceRestore();
    return visible;
}

bool CBoxActor::collideWithMe(CCollisionInfo& q) {
    if (collisionFlag == 0 && q.purpose != kPurposeAny) return false;
    if (!collideWithMyBoundingBox(q)) return false;
    // Written after a confirmed hit, so a miss leaves the ground type of an earlier hit in the
    // query.
    q.hitGroundType = groundType;
    return true;
}
