// The camera of a game view, once per frame: the camera path, the orbit and
// lock-on cameras aimed at their target, the hero camera (side view with a
// lagged lead in the facing direction, a height over the floor and a depth
// set by the ceiling), the water surface, the orbit cameras' wall test and
// the shakes.
#include <cmath>

#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/views/camerapath.h"
#include "game/views/gameview.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "world/actor/actor.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kCeilingRayLength = 50.0f;
constexpr int kPurposeDefault = 0;
constexpr int kPurposeCamera = 4;
constexpr float kWaterClearance = 0.5f;
constexpr float kWallSphereRadius = 0.1f;
constexpr float kWallStandOff = 1.45f;
constexpr float kWallMinDistance = 3.0f;
constexpr float kWallVisBack = 0.1f;
constexpr float kIdleSeconds = 5.0f;
constexpr float kIdleOffsetRate = 1.0f;
constexpr float kMaxJitterSpeed = 4.0f;

// The statics of the hero camera, each set on first use: the lag rates of
// the offsets (pk) and of the orientation offset (ok), the hero's facing as
// last taken and the hero's position at the last frame.
struct SHeroCameraStatics {
    bool started = false;
    float pk = 0.0f, ok = 0.0f, t = 0.0f;
    CVector lastMCPos = CVector(0.0f, 0.0f, 0.0f);
};
SHeroCameraStatics statics;

bool worldQuery(CCollisionInfo& q) { return gameImports().collisionDetection(q); }

float waterHeight(const CVector& p) { return gameImports().getWaterHeight(p); }
}  // namespace

void CGameView::computeView(float dt) {
    previousPosition = position;
    forceRayTest = false;
    avoidWalls = 0;
    character = gameImports().hero(0);

    CVorakActor* target =
        (cinematicMode == kCinematicFollow || cinematicMode == kCinematicOrbit) ? cinematicTarget : character;
    if (!target) return;
    const CVector focus = target->getFocusPoint();

    if (transitionKind == kTransitionCut) gameImports().setCameraJump();
    if (transitionKind >= kTransitionCut && transitionKind <= kTransitionTimed)
        focalLength = visionMode == 3 ? 50.0f : kDefaultFocalLength;

    switch (cinematicMode) {
        case kCinematicPath: {
            CVorakActor* path = cinematicTarget ? actorCast(cinematicTarget, CCameraPathActor::registryEntry.nameHash)
                                                : nullptr;
            if (!path) {
                leavePathMode();
                return;
            }
            static_cast<CCameraPathActor*>(path)->evalCamera(pathTime, &position, &orient, &focalLength);
            break;
        }
        case kCinematicOrbit:
            computeCinematCamOrbitView(dt, focus);
            orient = delta2Orient(focus - position);
            break;
        default:  // none and follow: the hero camera
            if (!character) return;
            if (visionMode == 3) {
                orient = delta2Orient(focus - position);
            } else {
                computeHeroCamera(dt, target);
            }
            break;
    }

    // The camera never dips under the water surface.
    const CVector beforeWater = position;
    const float water = waterHeight(position) + kWaterClearance;
    if (position.y < water) position.y = water;

    visPosition = position;
    if (avoidWalls) avoidWallsTest(beforeWater, focus, target);

    shakeView(dt);

    if (!((transitionKind == kTransitionNear || transitionKind == kTransitionTimed) && transitionTime > 0.0f))
        transitionKind = kTransitionNone;
}

void CGameView::computeHeroCamera(float dt, CVorakActor* target) {
    CVorakActor* h = character;
    const CVector hp = h->getPos();
    position = hp;
    position.y += cameraHeight;

    SHeroCameraState hero;
    if (!gameImports().heroCameraState(target, &hero)) {
        orient.z = 0.0f;
        return;
    }
    SHeroCameraStatics& s = statics;
    if (!s.started) {
        s.started = true;
        s.pk = 2.0f;
        s.ok = 2.0f;
        s.t = 1.0f;
        s.lastMCPos = hp;
    }

    orient = CVector(0.0f, 0.0f, 0.0f);
    const float f = hero.facing;
    const float floor = target->getFloorHeight();

    if (hero.fixedSideView) {
        const float rise = hero.heroMode == kHeroModeFall ? 22.0f : 10.0f;
        position = CVector(hp.x, floor + rise, hp.z - 25.0f);
        cameraOffset.y = lag(limit(-4.0f, hp.y - floor, 4.0f), s.pk, cameraOffset.y, dt);
        position.y += cameraOffset.y;
        orient.y = delta2Orient(target->getFocusPoint() - position).y;
    } else if (gGame->cameraMode != kCameraModeAlternate) {
        if (hp != s.lastMCPos) s.t = f;
        const float d = limit(-8.0f, hp.y - floor, 8.0f);

        // The ceiling over the hero sets how far back the camera stands.
        CCollisionInfo q;
        q.setupRay(hp, hp + CVector(0.0f, kCeilingRayLength, 0.0f));
        q.purpose = kPurposeDefault;
        q.ignoreAllActors();
        float depth = -25.0f;
        if (worldQuery(q)) {
            const float c = hp.y + kCeilingRayLength * q.intersectT - floor;
            depth = c < 10.0f ? -15.0f : (c < 19.0f ? -20.0f : -25.0f);
        }

        if (hero.idleTime > kIdleSeconds) {
            cameraOffset.x = rateLimit(kCamIdlePosOffset.x, kIdleOffsetRate, cameraOffset.x, dt);
            cameraOffset.y = rateLimit(kCamIdlePosOffset.y, kIdleOffsetRate, cameraOffset.y, dt);
            cameraOffset.z = rateLimit(kCamIdlePosOffset.z, kIdleOffsetRate, cameraOffset.z, dt);
        } else {
            const bool onElevator =
                target->restingOn && actorCast(target->restingOn, elevatorClass().nameHash) != nullptr;
            // The lead uses the depth of the previous frame.
            cameraOffset.x = onElevator ? lag(0.0f, 1.0f, cameraOffset.x, dt)
                                        : lag(s.t * (-cameraOffset.z) / 2.5f, s.pk, cameraOffset.x, dt);
            cameraOffset.y = lag(-d, s.pk, cameraOffset.y, dt);
            cameraOffset.z = lag(depth, 1.0f, cameraOffset.z, dt);
        }
        position = CVector(hp.x, hp.y + cameraHeight, hp.z) + cameraOffset;
        s.lastMCPos = hp;
    } else {
        s.t = f;
        position.z -= 15.0f;
        const float d = limit(-8.0f, hp.y - floor, 8.0f);
        cameraOffset.x = lag(-8.0f * s.t, s.pk, cameraOffset.x, dt);
        cameraOffset.y = lag(-d, s.pk, cameraOffset.y, dt);
        position += cameraOffset;
        orientOffset.y = lag(0.2f * kPi * s.t, s.ok, orientOffset.y, dt);
        orientOffset.x = lag(0.0f, s.ok, orientOffset.x, dt);
        orient += orientOffset;
    }
    orient.z = 0.0f;
}

void CGameView::computeCinematCamOrbitView(float dt, const CVector& focus) {
    CVorakActor* target = cinematicTarget;
    if (cinematicMode != kCinematicOrbit || !target) return;
    if (transitionKind == kTransitionCut) {
        transitionTime = 0.0f;
        focalLength = kDefaultFocalLength;
    }
    avoidWalls = 1;
    orbitAngle += 2.0f * kPi * dt * orbitSpeed;
    if (std::fabs(orbitAngle) > kPi) orbitAngle = wrapPi(orbitAngle);
    if (lockOn) {
        const float a = target->dirMat.xformB2I(CVector(0.0f, orbitAngle, 0.0f)).y;
        position = focus + target->dirMat.xformB2I(
                               CVector(orbitRadius * std::sin(a), 0.0f, orbitRadius * std::cos(a)));
    } else {
        position = focus + CVector(orbitRadius * std::sin(orbitAngle), 0.0f, orbitRadius * std::cos(orbitAngle));
    }
    position.y += orbitHeight + orbitOffsetHeight;
}

void CGameView::avoidWallsTest(const CVector& beforeWater, const CVector& focus, CVorakActor* target) {
    // A small sphere swept along the water's push (at least 1.45 of it), or
    // standing at the camera when there was none.
    CVector push = position - beforeWater;
    const float pushLength = push.length();
    CCollisionInfo q;
    if (pushLength > 0.0f) {
        if (pushLength < kWallStandOff) push *= kWallStandOff / pushLength;
        q.setupMovingSphere(beforeWater, kWallSphereRadius, push);
    } else {
        q.setupSphere(beforeWater, kWallSphereRadius);
    }
    q.purpose = kPurposeCamera;
    q.ignoreActor(target);
    if (worldQuery(q)) forceRayTest = true;
    if (!forceRayTest) return;

    // The camera stays 1.45 in front of what stands between it and the
    // focus, never nearer than 1.55 to the focus; the visibility point stays
    // on the focus side of the obstacle.
    CVector u = position - focus;
    u.normalize();
    CCollisionInfo r;
    r.setupRay(focus, position + u * kWallStandOff);
    r.purpose = kPurposeCamera;
    r.ignoreActor(target);
    if (!worldQuery(r)) return;
    const float h = r.intersectT * r.rayLength;
    const float back = (h > kWallMinDistance ? h : kWallMinDistance) - kWallStandOff;
    position = focus + u * back;
    const float vis = h - kWallVisBack;
    visPosition = focus + u * (back < vis ? back : vis);
}

void CGameView::shakeView(float dt) {
    // The explosion shake, in camera space.
    explosionShakeTime -= dt;
    if (explosionShakeTime > 0.0f) {
        const float s = explosionShakeTime;
        const float a = explosionShakeAmount;
        CMatrix m;
        m.genMatrix(orient);
        position += m.xformB2I(CVector(s * a * std::sin(30.0f * s) / 2500.0f, s * a * std::cos(37.0f * s) / 3500.0f,
                                       0.0f));
    } else {
        explosionShakeTime = 0.0f;
    }

    // The script shake approaches its target.
    if (scriptShakeTime > dt) {
        scriptShake += (scriptShakeTarget - scriptShake) * dt / scriptShakeTime;
        scriptShakeTime -= dt;
    } else {
        scriptShake = scriptShakeTarget;
        scriptShakeTime = 0.0f;
    }

    // The speed jitter.
    float v = 0.0f;
    if (dt > 0.0f) {
        v = (position - previousPosition).length() / dt;
        if (!(v <= kMaxJitterSpeed)) v = kMaxJitterSpeed;  // also a speed that is not a number
    }
    float j;
    if (gGame->letterboxMode) {
        j = v / 100.0f;
        if (j < 0.01f) j = 0.01f;
    } else {
        j = v / 40.0f;
        if (j < 0.01f) j = 0.0f;
    }
    const float a = dt * (j + scriptShake);
    shake.x += fRand(-a, a);
    shake.y += fRand(-a, a);
    shake.z += fRand(-a, a);
    const float decay = 1.0f - dt;
    shake *= decay > 0.0f ? decay : 0.0f;
}
