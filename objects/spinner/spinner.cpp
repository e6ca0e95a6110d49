// The spinner: archive (with the old vector "rpm" converted), set-up, the
// turn with its rebasing, the loop sound and the spot light.
#include "objects/spinner/spinner.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "objects/platform/modelshape.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/xform.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Turns a model about an axis and runs a looping sound and a spot light along with it. setup()
// makes the loaded pose the base; process() then adds to turnedAngle and builds the pose afresh
// from baseOrient and that angle, moving the base on once the angle has grown large. worldAxis()
// reads the frames as they stand, so it has to be asked before the spinner is detached from its
// parent. loopHandle is shared by process() and the destructor, which both end a running loop.
ACTOR_TYPE_DEFINE(CSpinner, CVorakActor, 4);

namespace {

constexpr float kRadiansPerRevolutionPerSecond = 0.10471976f;  // 2 pi / 60
constexpr float kRebaseAngle = 0.78539816f;                    // pi / 4

// A record before version 3 holds one speed vector: its component of
// largest magnitude gives the axis and the speed.
void convertOldRpm(const CVector& v, CSpinner& s) {
    // Both tests are strict, so ties fall to the later branches: (4, 0, 4) takes z, (4, 4, 0)
    // takes y, and a zero vector takes y with speed 0. The sign stays in rpm and not in the axis:
    // (3, -5, 2) becomes axis (0, 1, 0) at -5.
    if (std::fabs(v.x) > std::fabs(v.y) && std::fabs(v.x) > std::fabs(v.z)) {
        s.axisOfRotation = CVector(1, 0, 0);
        s.rpm = v.x;
        s.axisOfRotationType = kSpinnerAxisOwn;
    } else if (std::fabs(v.z) > std::fabs(v.y)) {
        s.axisOfRotation = CVector(0, 0, 1);
        s.rpm = v.z;
        s.axisOfRotationType = kSpinnerAxisOwn;
    } else {
        s.axisOfRotation = CVector(0, 1, 0);
        s.rpm = v.y;
        s.axisOfRotationType = kSpinnerAxisWorld;
    }
}

}  // namespace

CSpinner::CSpinner()
    : loopHandle(0),
      axisOfRotationType(kSpinnerAxisWorld),
      axisOfRotation(0, 1, 0),
      rpm(0.0f),
      groundType(0),
      plotInShadowFlag(1),
      collisionFlag(1),
      emitLight(0),
      spotTex{},
      spotDir(1, 0, 0),
      spotFOV(28.0f),
      blendMode(1),
      turnedAngle(0.0f),
      baseOrient(0, 0, 0) {
    model.setModelName("question.smf");
    loopWavName[0] = '\0';
    rotateItCondition[0] = '\0';
    snprintf(spotTex.name, sizeof spotTex.name, "%s", "default_light.tif");
}

CSpinner::~CSpinner() {
    // No later process() call can end the loop once the spinner is gone.
    if (loopHandle) worldImports().killSfx(loopHandle);
}

void CSpinner::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    if (v < 3) {
        CVector old(0, 0, 0);
        archiveVector(&old, "rpm");
        // The old vector lives only in this local, so on reading it must become axis, type and
        // speed here; the members never hold it.
        if (archiveMode == 1) convertOldRpm(old, *this);
    } else {
        archiveVector(&axisOfRotation, "axisOfRotation");
        archiveInt(&axisOfRotationType, "axisOfRotationType");
        archiveFloat(&rpm, "rpm");
    }
    archiveString(loopWavName, "loopWavName");
    archiveInt(&groundType, "groundType");
    archiveInt(&plotInShadowFlag, "plotInShadowFlag");
    archiveInt(&collisionFlag, "collisionFlag");
    archiveInt(&renderTransparentFlag, "isTransparent");
    archiveString(rotateItCondition, "rotateItCondition");
    if (v >= 2) {
        archiveInt(&emitLight, "emitLight");
        archiveString(spotTex.name, kTextureNameSize, "spotTex");
        archiveVector(&spotDir, "spotDir");
        archiveFloat(&spotFOV, "spotFOV");
    }
    if (v >= 4) archiveInt(&blendMode, "blendMode");
}

bool CSpinner::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    const float length = axisOfRotation.length();
    // Keeps a zero axis out of the division; (0, 0, 2) becomes (0, 0, 1).
    if (length > 0.0f)
        axisOfRotation = axisOfRotation * (1.0f / length);
    else
        axisOfRotation = CVector(0, 1, 0);
    if (emitLight && spotTex.name[0]) cacheList.add(spotTex.name);
    // Angle and base must change together, because the pose is always the base turned by the
    // angle.
    turnedAngle = 0.0f;
    baseOrient = orient;
    return true;
}

CVector CSpinner::worldAxis() const {
    switch (axisOfRotationType) {
        case kSpinnerAxisWorld: return axisOfRotation;
        case kSpinnerAxisOwn: return dirMat.xformB2I(axisOfRotation);
        case kSpinnerAxisParent:
            return attachParent ? attachParent->dirMat.xformB2I(axisOfRotation) : axisOfRotation;
        default: GTFO("Bogus axis of rotation type");
    }
}

void CSpinner::process(float dt) {
    if (rpm != 0.0f && worldImports().conditionActive(rotateItCondition)) {
        // Detached while it turns, so that the parent's frame is read as it
        // stands and the turn does not move the spinner back onto it.
        CVorakActor* parent = attachParent;
        // Taken while still attached: the parent axis type looks at attachParent and would fall
        // back to the world axis after the detach.
        const CVector axis = worldAxis();
        if (parent) detachMe();
        // 60 rpm is 6.283 radians a second, so a frame of 1/60 s adds about 0.105. A negative rpm
        // turns the other way.
        turnedAngle += kRadiansPerRevolutionPerSecond * rpm * dt;
        // The whole angle since the base is applied, not just this frame's step, so the trip
        // through Euler angles feeds back into the base only when it is moved.
        const CQuat q = euler2quat_L2P(baseOrient) * quatRotAxis(turnedAngle, axis);
        const CVector turned = quat2euler_L2P(q);
        warpTo(location.pos(), turned);
        // At 60 rpm and 60 frames a second the angle is 0.733 after seven frames and 0.838 after
        // the eighth, which moves the base. Both signs are tested for the sake of negative speeds.
        if (turnedAngle > kRebaseAngle || turnedAngle < -kRebaseAngle) {
            baseOrient = orient;
            turnedAngle = 0.0f;
        }
        if (parent) parent->attachActor(this);
        // Also starts the sample again if it has ended while the spinner is still turning.
        if (loopWavName[0] && !worldImports().isSfxActive(loopHandle)) {
            pushSfxOptions();
            setNextSfxPlaybackPos(fRand0To1(), kSamplePosRelative);
            loopHandle = startSfxTracked(loopWavName);
            popSfxOptions();
        }
    } else if (loopHandle) {
        worldImports().killSfx(loopHandle);
        loopHandle = 0;
    }
    CVorakActor::process(dt);
    if (emitLight) {
        CVector pos = location.pos();
        gSet->addSpotNextFrame(&pos, &orient, spotFOV, &spotTex, blendMode == 0 ? 5 : 1, this);
    }
}

bool CSpinner::render() {
    const bool shadowPass = gSet->getShadowRenderMode() != 0;
    if (shadowPass) {
        if (!plotInShadowFlag) return false;
    } else if (renderTransparentFlag) {
        return false;
    }
    return drawActorModel(*this, model);
}

bool CSpinner::renderTransparent() {
    CMini3D::setOpacity(1.0f);
    return drawActorModel(*this, model);
}

bool CSpinner::collideWithMe(CCollisionInfo& q) {
    if (!collisionFlag) return false;
    // The ground type is written only after the box has been hit, so a miss does not report this
    // spinner's surface.
    if (!collideWithMyBoundingBox(q)) return false;
    q.hitGroundType = groundType;
    return true;
}
