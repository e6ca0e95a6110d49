// The three game views, their resets, windows, view-mode switch, path time,
// the cinematic setters and the shakes they are told about. The camera
// itself is computed in camera.cpp and drawn in viewrender.cpp.
#include "game/views/gameview.h"

#include <cmath>
#include <cstring>

#include "game/controls/controlrecord.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/views/camerapath.h"
#include "runtime/input/rumble.h"
#include "world/actor/actor.h"

namespace {
// Holds the state that decides which camera a view shows. The cinematic setters record a mode, its
// target and a transition, and processView then advances the path time and settles viewMode for
// the frame. A cinematic mode outranks the view modes, whose request waits in requestedViewMode
// until it is over. A later camera command overwrites the transition of an earlier one.
constexpr float kPi = 3.14159265358979f;
constexpr float kResetCameraHeight = 6.0f;
constexpr float kExplosionReachScale = 3.0f;
constexpr float kMaxExplosionShake = 5500.0f;
constexpr float kExplosionShakeSeconds = 1.0f;
constexpr float kLockOnAlwaysNear = 99999.0f;

float distance(const CVector& a, const CVector& b) { return (a - b).length(); }
}  // namespace

// Defined before the views, whose construction resets cameraHeight.
CVector kCamIdlePosOffset(0.0f, -4.0f, -10.0f);
// The 4 lasts only until the views below are constructed, since each constructor runs reset, which
// writes 6.
float cameraHeight = 4.0f;
bool forceRayTest = false;

// These constructors call gameImports() through reset, so the import record must already work
// during static initialisation.
CGameView theMainView, theSecondView, theInsetView;
CGameView* gMainView = &theMainView;
CGameView* gPlayer2View = &theSecondView;
CGameView* gInsetView = &theInsetView;
CGameView* gRenderView = &theMainView;
CGameView* gGameViewList[kMaxGameViews];
int gGameViewCount = 0;

CGameView::CGameView() {
    // Clears the members reset leaves alone, such as window, lockOn and the orbit values. It also
    // means the class must stay free of virtual functions and of members that own memory.
    memset(static_cast<void*>(this), 0, sizeof *this);
    reset(nullptr);
}

void CGameView::reset(CVorakActor* c) {
    character = c;
    // The request is cleared too, or the next processView would switch straight back to the mode
    // asked for before the reset.
    visionMode = viewMode = previousViewMode = requestedViewMode = 0;
    cinematicMode = kCinematicNone;
    cinematicTarget = nullptr;
    followAngleOffset = position = orient = visPosition = shake = previousPosition = orientOffset =
        cameraOffset = CVector(0.0f, 0.0f, 0.0f);
    focalLength = kDefaultFocalLength;
    transitionTime = 0.0f;
    explosionShakeAmount = explosionShakeTime = 0.0f;
    scriptShake = scriptShakeTarget = scriptShakeTime = 0.0f;
    pathRate = pathTime = 0.0f;
    visibleRoomCount = 0;
    memset(renderCounts, 0, sizeof renderCounts);
    avoidWalls = 0;
    transitionKind = kTransitionCut;
    if (c) gameImports().setGameView(c, this);
    gameImports().setCameraJump();
    cameraHeight = kResetCameraHeight;
}

void CGameView::setWindow(float left, float top, float right, float bottom) {
    window[0] = left;
    window[1] = top;
    window[2] = right;
    window[3] = bottom;
}

bool CGameView::isIdle() const { return cameraOffset == kCamIdlePosOffset; }

namespace {
// The transition a switch into (or, back to 0, out of) a view mode takes.
int viewModeTransition(int mode) {
    switch (mode) {
        case 1:
        case 10:
        case 12: return kTransitionCut;
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 11: return kTransitionNear;
        // processView stores previousViewMode before it calls this, so when gRenderView is the
        // view being switched, this is the mode being left: 4 to 6 is near, 2 to 6 is none.
        case 6: return gRenderView->previousViewMode == 4 ? kTransitionNear : kTransitionNone;
        default: return kTransitionNone;
    }
}
}  // namespace

void CGameView::processView(float dt) {
    if (cinematicMode == kCinematicPath && cinematicTarget &&
        actorCast(cinematicTarget, CCameraPathActor::registryEntry.nameHash)) {
        const CCameraPath& path = static_cast<CCameraPathActor*>(cinematicTarget)->path;
        // startTimes holds one entry more than the path has segments to start, and that last entry
        // is the end time. An empty path has a total of 0, which pins pathTime to 0.
        const float total = path.count > 0 ? path.startTimes[path.count] : 0.0f;
        pathTime += dt * pathRate;
        if (!(pathTime >= 0.0f)) pathTime = 0.0f;  // below 0, or not a number
        if (pathTime > total) pathTime = total;
    }
    if (cinematicMode != kCinematicNone) {
        // Only viewMode is held at 0. If mode 3 is requested meanwhile, the first call after the
        // cinematic mode ends sees 0 against 3 and switches then, replacing the transition
        // recorded at the end of that mode.
        viewMode = 0;
        return;
    }
    if (viewMode != requestedViewMode) {
        previousViewMode = viewMode;
        // Going back to 0 uses the transition of the mode being left: 10 to 0 cuts, 3 to 0 is
        // near.
        transitionKind = viewModeTransition(requestedViewMode != 0 ? requestedViewMode : viewMode);
        viewMode = requestedViewMode;
    }
    SControls* controls = character ? gameImports().controls(character) : nullptr;
    if (!controls) return;
    SGameButton& toggle = controls->buttons[kLogicalElevatorUp];
    if (toggle.state != SGameButton::kHeld) return;
    toggle.state = SGameButton::kUp;
    toggle.heldTime = 0.0f;
    // Vision modes other than aura all go to aura, so a press during zoom does not return to
    // normal.
    visionMode = visionMode == kVisionAura ? kVisionNormal : kVisionAura;
}

void CGameView::setCinematCamFollow(CVorakActor* target, float maxTransitionDistance, float time,
                                    float angleOffset, float distanceOffset) {
    if (!target) return;
    cinematicMode = kCinematicFollow;
    cinematicTarget = target;
    followAngleOffset.y = angleOffset * kPi / 180.0f;
    transitionKind = kTransitionCut;
    transitionTime = 0.0f;
    followDistanceOffset = distanceOffset;
    // A cut is already recorded above, so a failed test needs no branch of its own. The position
    // compared is the camera's last computed one.
    if (time > 0.0f && character && distance(position, target->getPos()) < maxTransitionDistance) {
        transitionTime = time;
        transitionKind = kTransitionNear;
    }
}

void CGameView::setCinematCamOrbit(CVorakActor* target, float radius, float speed, float heightFraction,
                                   float offsetHeight, float maxTransitionDistance, float time,
                                   float initialAngle, float orbitTime, float timeFactor) {
    (void)orbitTime;
    (void)timeFactor;
    if (!target) return;
    lockOn = 0;
    orbitRadius = radius;
    orbitSpeed = speed;
    // The height is fixed when the command is given: a fraction of 0.5 on a box top of 8 gives 4,
    // whatever the box does later.
    orbitHeight = heightFraction * target->boundingBox.max.y;
    orbitOffsetHeight = offsetHeight;
    orbitAngle = target->dirMat.xformB2I(CVector(0.0f, initialAngle * kPi / 180.0f, 0.0f)).y;
    cinematicMode = kCinematicOrbit;
    cinematicTarget = target;
    transitionKind = kTransitionCut;
    transitionTime = 0.0f;
    if (time > 0.0f && character && distance(position, target->getPos()) < maxTransitionDistance) {
        transitionTime = time;
        transitionKind = kTransitionNear;
    }
}

void CGameView::setCinematCamLockOn(CVorakActor* target, float radius, float heightFraction, float offsetHeight,
                                    float angleOffset, float activeTime, float timeFactorTransition,
                                    float timeFactor) {
    // Checked here as well as in the orbit setter, because otherwise lockOn would be set below
    // without an orbit having started.
    if (!target) return;
    setCinematCamOrbit(target, radius, 0.0f, heightFraction, offsetHeight, kLockOnAlwaysNear, timeFactorTransition,
                       angleOffset, activeTime, timeFactor);
    // This must follow the orbit setter, which clears lockOn.
    lockOn = 1;
}

void CGameView::setCinematCamNone(float maxTransitionDistance, float time) {
    // Without this return, a repeated call would turn a timed transition still recorded from the
    // first one into a cut.
    if (cinematicMode == kCinematicNone) return;
    cinematicMode = kCinematicNone;
    transitionKind = kTransitionCut;
    transitionTime = 0.0f;
    cinematicTarget = nullptr;
    followAngleOffset = CVector(0.0f, 0.0f, 0.0f);
    if (time > 0.0f && character && distance(position, character->getPos()) < maxTransitionDistance) {
        transitionTime = time;
        transitionKind = kTransitionTimed;
    }
}

void CGameView::setCinematCamPathActor(CCameraPathActor* path, float time, float startTime, float timeFactor) {
    gGame->setTimeFactor(timeFactor, 0.0f);
    cinematicMode = kCinematicPath;
    cinematicTarget = path;
    // The start time is stored unclamped; the next processView brings it into the path's range.
    pathTime = startTime;
    pathRate = 1.0f;
    // Unlike the other setters, this one makes no distance test, so the time alone decides between
    // a timed transition and a cut.
    if (time > 0.0f) {
        transitionTime = time;
        transitionKind = kTransitionTimed;
    } else {
        transitionKind = kTransitionCut;
        transitionTime = 0.0f;
    }
}

void CGameView::leavePathMode() {
    cinematicMode = kCinematicNone;
    transitionKind = kTransitionCut;
    transitionTime = 0.0f;
    cinematicTarget = nullptr;
    followAngleOffset = CVector(0.0f, 0.0f, 0.0f);
}

void CGameView::shakeDueToScript(float level, float seconds) {
    scriptShakeTarget = level;
    scriptShakeTime = seconds;
}

void CGameView::shakeDueToExplosion(const CVector& centre, float radius, float strength) {
    const float reach = kExplosionReachScale * radius;
    CVorakActor* hero = gameImports().hero(0);
    const CVector listener = hero ? hero->getPos() : position;
    const float d = distance(listener, centre);
    // Written as a negated comparison so that a distance that is not a number is also turned away.
    if (!(d <= reach)) return;
    // At the edge of the reach (and for a reach of 0) the shake is 0.
    const float a = reach > 0.0f ? strength * (reach - d) / reach : 0.0f;
    // Squaring makes the shake fall off quickly: with radius 10, strength 100 and distance 15 the
    // reach is 30, a is 50 and the amount 625, a quarter of the 2500 at the centre. The cap below
    // takes over once a exceeds about 148.
    explosionShakeAmount = a * a / 4.0f;
    if (explosionShakeAmount > kMaxExplosionShake) explosionShakeAmount = kMaxExplosionShake;
    explosionShakeTime = kExplosionShakeSeconds;
    gameImports().vibrationEvent(kVibrationExplosionShake, kVibrationMotorBoth, explosionShakeAmount, 1.0f);
}
