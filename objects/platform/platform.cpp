// The platform: archive (with the older records' keys dropped or
// converted), set-up, the state machine of its events, its sounds, its pose
// on the path, its velocity and its collision with the wake.
#include "objects/platform/platform.h"

#include <cstdio>

#include "game/views/camerapath.h"
#include "objects/platform/modelshape.h"
#include "render/model/model.h"
#include "runtime/base/gtfo.h"
#include "world/actor/attach.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"
#include "world/water/water.h"

ACTOR_TYPE_DEFINE(CPlatform, CVorakActor, 22);

namespace {

constexpr int kCourseNameSize = 256;
constexpr float kWakeDepth = 5.0f;  // above the water by less than this
constexpr float kWakeSize = 0.25f;

// A value of an older record that nothing keeps.
void dropInt(const char* description) {
    int v = 0;
    CVorakActor::archiveInt(&v, description);
}

}  // namespace

CPlatform::CPlatform()
    : state(kPlatformAtStart),
      groundType(0),
      param(0.0f),
      goalParam(0.0f),
      currentMovementRate(0.0f),
      forwardMovementRate(1.0f),
      backwardMovementRate(1.0f),
      pathActor(nullptr),
      activeSoundHandle(0),
      oneShot(0),
      plotAsBoxInShadow(0),
      plotInShadowFlag(1),
      enableCollisionFlag(1),
      goTransparentFlag(0),
      stoppedDirection(0) {
    processPriority = 50;
    model.setModelName("question.smf");
    toStartEvent[0] = toEndEvent[0] = stopEvent[0] = startEvent[0] = '\0';
    startSound[0] = stopSound[0] = activeSound[0] = '\0';
    movingEvent[0] = '\0';
}

CPlatform::~CPlatform() {
    // The loop sound is tied to this platform by its handle alone, so it is stopped before the
    // handle is lost.
    if (activeSoundHandle) worldImports().killSfx(activeSoundHandle);
}

const CCameraPath* CPlatform::path() const {
    CVorakActor* a = actorCast(pathActor, CCameraPathActor::registryEntry.nameHash);
    return a ? &static_cast<CCameraPathActor*>(a)->path : nullptr;
}

float CPlatform::pathEnd() const {
    const CCameraPath* p = path();
    return p ? p->getTotalTime() : 0.0f;
}

void CPlatform::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    const bool loading = archiveMode == 1;
    archiveModelName(&model, "modelName");
    archiveString(toStartEvent, "toStartEvent");
    archiveString(toEndEvent, "toEndEvent");
    archiveString(stopEvent, "stopEvent");
    archiveString(startSound, "startSound");
    archiveString(stopSound, "stopSound");
    archiveString(activeSound, "activeSound");
    if (v < 22) {
        char course[kCourseNameSize] = "";
        archiveString(course, "courseFilename");
        // An old record without a course file holds two end poses instead. They are read into the
        // same two locals because nothing keeps them.
        if (!course[0]) {
            CVector pos(0, 0, 0);
            CQuat q(1, 0, 0, 0);
            archiveVector(&pos, "startPos");
            archiveQuat(&q, "origOrient");
            archiveVector(&pos, "endPos");
            archiveQuat(&q, "endOrient");
        }
    }
    archiveInt(&state, "state");
    archiveFloat(&param, "param");
    if (v < 22) {
        float toStart = 1.0f, toEnd = 1.0f;
        archiveFloat(&toStart, "travelTimeToStart");
        // Records before version 7 have one travel time for both ways, so it stands in for the
        // missing one and the backward rate comes out as 1.
        toEnd = toStart;
        if (v >= 7) archiveFloat(&toEnd, "travelTimeToEnd");
        if (loading) {
            forwardMovementRate = 1.0f;
            // A time of 0 would divide by zero; the backward rate then keeps the value it had.
            if (toEnd > 0.0f) backwardMovementRate = toStart / toEnd;
        }
    } else {
        archiveFloat(&forwardMovementRate, "forwardMovementRate");
        archiveFloat(&backwardMovementRate, "backwardMovementRate");
    }
    archiveInt(&groundType, "groundType");
    if (v >= 2) archiveInt(&oneShot, "oneShot");
    if (v >= 3 && v <= 14) dropInt("blockVirtualDirectorFlag");
    if (v >= 4 && v <= 19) dropInt("renderInBackgroundWhenNotMovingFlag");
    if (v >= 5 && v <= 19) archiveDroppedString("cameraWhileMoving");
    if (v >= 6) archiveInt(&plotAsBoxInShadow, "plotAsBoxInShadow");
    // Together with state and param these let a platform saved on its way carry on to the same
    // goal at the same rate.
    if (v >= 8) {
        archiveFloat(&goalParam, "goalParam");
        archiveFloat(&currentMovementRate, "currentMovementRate");
    }
    if (v >= 8 && v <= 13) {
        // Attachments of the old records; the mission attaches actors now.
        int count = 0;
        archiveInt(&count, "attachCount");
        for (int i = 0; loading && i < count; ++i) {
            CVorakActor* attached = nullptr;
            archiveActorPtr(&attached, "attach actor");
        }
    }
    if (v >= 9 && v <= 15) dropInt("pushFlag");
    if (v >= 10 && v <= 15) dropInt("recomputeFog");
    if (v >= 11) archiveInt(&plotInShadowFlag, "plotInShadowFlag");
    if (v >= 12) archiveString(movingEvent, "movingEvent");
    if (v >= 13 && v <= 21) {
        dropInt("hasLight");
        dropInt("hasLight");
        dropInt("lightHaloFlag");
        dropInt("lightNoShadowFlag");
        float zoom = 0.0f;
        archiveFloat(&zoom, "lightZoom");
        CVector offset(0, 0, 0);
        archiveVector(&offset, "lightPosOffset");
        archiveVector(&offset, "lightOrientOffset");
        archiveDroppedString("lightTexture");
    }
    if (v >= 17) archiveInt(&enableCollisionFlag, "enableCollisionFlag");
    if (v >= 18) archiveInt(&goTransparentFlag, "goTransparentFlag");
    if (v >= 19) archiveString(startEvent, "startEvent");
    if (v >= 21) archiveFloat(&simDistance, "processRadius");
    if (v >= 22) archiveActorPtr(&pathActor, "pathActor");
}

void CPlatform::moveToPath() {
    const CCameraPath* p = path();
    // Without a path the platform keeps the pose it has.
    if (!p) return;
    CCameraPath::SKey key;
    p->eval(param, &key);
    setPos(&key.position, &key.orient);
}

bool CPlatform::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // The box comes from the cached model, so caching has to succeed first.
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    moveToPath();
    return true;
}

void CPlatform::startMoving(float goal, float rate) {
    const float end = pathEnd();
    // On a path of 10 seconds a goal of 15 becomes 10 and one of -1 becomes 0. Without a path the
    // end is 0, so every goal becomes 0.
    goalParam = goal < 0.0f ? 0.0f : goal > end ? end : goal;
    currentMovementRate = rate;
    // Only the state is chosen here; param does not change until process() next runs with a moving
    // state. The rate is taken as a size, its sign coming from the state.
    if (goal > param)
        state = kPlatformToEnd;
    else if (goal < param)
        state = kPlatformToStart;
    if (startSound[0]) startSfxTracked(startSound);
}

void CPlatform::process(float dt) {
    // A frozen platform skips everything below, its events and its pose on the path included.
    if (oneShot >= 2) return;
    const SWorldImports& w = worldImports();
    const float end = pathEnd();
    bool moving = false;
    switch (state) {
        case kPlatformAtStart:
            if (w.conditionActive(toEndEvent)) startMoving(end, forwardMovementRate);
            // Holds param exactly on the start while the platform rests there. When the event has
            // just set it moving, the first advance comes in the next step, from 0.
            param = 0.0f;
            break;
        case kPlatformAtEnd:
            if (w.conditionActive(toStartEvent)) startMoving(0.0f, backwardMovementRate);
            param = end;
            break;
        case kPlatformStopped:
            if (w.conditionActive(startEvent)) {
                // Resuming heads for the end of the path on that side, at that direction's own
                // rate, and not for the goal the platform had when it was stopped.
                if (stoppedDirection == kPlatformToStart)
                    startMoving(0.0f, backwardMovementRate);
                else if (stoppedDirection == kPlatformToEnd)
                    startMoving(end, forwardMovementRate);
                else
                    debugPrintf("%s was told to start, but it hasn't stopped yet!\n", model.modelName);
            }
            // Tested after the start event and in the same step, so when both are active the call
            // made here sets the final goal. With both directions asked for, the end wins.
            if (w.conditionActive(toEndEvent))
                startMoving(end, forwardMovementRate);
            else if (w.conditionActive(toStartEvent))
                startMoving(0.0f, backwardMovementRate);
            break;
        case kPlatformToEnd:
        case kPlatformToStart: {
            // Tested before the advance, so param stays where the last step left it. Leaving the
            // switch with moving still false also ends the loop sound below.
            if (w.conditionActive(stopEvent)) {
                stoppedDirection = state;
                state = kPlatformStopped;
                if (stopSound[0]) startSfx(stopSound);
                break;
            }
            const bool toEnd = state == kPlatformToEnd;
            // Path time, not distance: at rate 2 a step of 0.05 seconds advances param by 0.1, and
            // how far that carries the platform depends on the path.
            param += toEnd ? dt * currentMovementRate : -dt * currentMovementRate;
            raiseEvent(movingEvent);
            if (toEnd ? param >= goalParam : param <= goalParam) {
                // Takes back any overshoot: with goal 5, a step from 4.95 to 5.05 ends on 5.
                param = goalParam;
                // A goal can lie between the ends. On a path of 10 seconds, goal 10 ends in
                // kPlatformAtEnd, while goal 5 ends in kPlatformStopped, where a one-shot platform
                // is not frozen.
                if (toEnd ? param >= end : param <= 0.0f) {
                    state = toEnd ? kPlatformAtEnd : kPlatformAtStart;
                    // The freeze takes hold from the next step. This one still runs to the end,
                    // which stops the loop sound and puts the platform on its final pose.
                    if (oneShot) oneShot = 2;
                } else {
                    state = kPlatformStopped;
                }
            } else {
                moving = true;
            }
            break;
        }
        default: break;
    }
    // A loop that has run out is started again while the platform moves. In any step without
    // movement, arrival included, it is killed and the handle cleared so that it is killed once.
    if (moving && activeSound[0]) {
        if (!w.isSfxActive(activeSoundHandle)) activeSoundHandle = startSfxTracked(activeSound);
    } else if (activeSoundHandle) {
        w.killSfx(activeSoundHandle);
        activeSoundHandle = 0;
    }
    // Comes last so that the pose matches the param of this step.
    moveToPath();
}

CVector CPlatform::getInertialVelocity() {
    const CCameraPath* p = path();
    if (!p || (state != kPlatformToEnd && state != kPlatformToStart)) return CVector(0, 0, 0);
    const float rate = state == kPlatformToEnd ? currentMovementRate : -currentMovementRate;
    // The path's velocity is per path second, so the rate turns it into units per real second: 3
    // units at rate 2 give 6, or -6 on the way back.
    return p->getVelocity(param) * rate;
}

void CPlatform::restingOnActorNotify(SRestingOnActorNotify& notice) {
    moveToPath();
    if (notice.kind == kRestingSupportMoved) return;
    CVorakActor::restingOnActorNotify(notice);
}

bool CPlatform::collideWithMe(CCollisionInfo& q) {
    if (!enableCollisionFlag || !collideWithActorModel(*this, model, q, groundType)) return false;
    // A platform resting at either end still makes a wake; only one stopped between them does not.
    if (gPortalSet && gPortalSet->waterEnabled && state != kPlatformStopped) {
        CVector at = location.pos();
        const float surface = gSet->getWaterHeight(at);
        // Points without water are ruled out before the height is compared. A platform 3 above the
        // surface makes a wake, one 6 above does not, and one below it does at any depth.
        if (surface != kNoWaterHeight && at.y - surface < kWakeDepth) gWater->createWake(&at, kWakeSize);
    }
    return true;
}

bool CPlatform::render() {
    const bool shadowPass = gSet->getShadowRenderMode() != 0;
    // The two passes have separate switches: plotInShadowFlag alone decides the shadow, so a
    // platform hidden by oneShot above 2 can still cast one. process() itself never sets more than
    // 2.
    if (shadowPass ? !plotInShadowFlag : oneShot > 2) return false;
    return drawActorModel(*this, model);
}
