// The game views: one camera and the screen window it draws into each. Three
// exist for the program's whole life, reset and never destroyed: the
// player's camera (theMainView), a second player's camera (theSecondView)
// and the camera of the picture-in-picture inset window (theInsetView).
// Each frame the frame loop lets every listed view advance its camera path
// (processView), compute its camera (computeView) and draw the scene into
// its window (render).
//
// The camera has two layers. The hero camera follows the first hero from
// the side: levels are played along the world's x axis and the camera looks
// along +z, keeping a lead in the hero's facing direction, a height over the
// floor and a depth chosen by the ceiling over the hero. Cinematic modes set
// by the event commands replace it: a camera path, an orbit around an actor
// (with a lock-on variant that turns with the actor) and a follow mode. A
// shake layer adds explosion shakes, script shakes and a jitter that grows
// with the camera's speed. The orbit cameras are kept in front of walls.
//
// Orientations are (pitch, heading, bank) in radians: heading 0 looks along
// +z, a positive pitch looks down. The views reach the world (collision,
// water, the portal set's camera-jump flag, drawing counters) through the
// test seams of the game's import record (game/imports/gameimports.h), read
// the rooms seen from the portal set, ask the characters through the same
// record, and draw through the scene (CVorakSet::setWindow, setView,
// render). The sound manager measures distances from the main view's
// position.
#pragma once
#include "runtime/math/vector.h"

class CVorakActor;
class CCameraPathActor;

constexpr int kGameViewMaxVisibleRooms = 75;
constexpr int kGameViewRenderCounters = 18;
constexpr int kMaxGameViews = 2;

// CGameView::cinematicMode.
enum ECinematicMode : int {
    kCinematicNone = 0,
    kCinematicPath = 1,
    kCinematicFollow = 3,
    kCinematicOrbit = 4,
};

// CGameView::transitionKind.
enum ETransitionKind : int {
    kTransitionNone = 0,
    kTransitionCut = 1,
    kTransitionNear = 2,
    kTransitionTimed = 3,
};

// CGameView::visionMode: the scene draws each mode its own way; any other
// value draws the plain scene.
enum EVisionMode : int {
    kVisionNormal = 0,
    kVisionAura = 2,       // creatures glow by their health, objectives are marked
    kVisionZoom = 3,
    kVisionSlowMo = 4,
    kVisionBloodRage = 6,
};

// The lens every cut and transition starts with.
constexpr float kDefaultFocalLength = 24.0f;

class CGameView {
public:
    // The character the view belongs to; computeView sets it to the first
    // hero every frame.
    CVorakActor* character;
    int visionMode;  // EVisionMode; 0 normal
    int viewMode;    // 0
    int previousViewMode, requestedViewMode;
    int cinematicMode;   // ECinematicMode
    float window[4];     // left, top, right, bottom in screen pixels
    // The actor followed or orbited, or the camera path actor in path mode.
    CVorakActor* cinematicTarget;
    CVector followAngleOffset;  // (0, angle in radians, 0) of the follow setter
    int lockOn;                 // 1 for the lock-on variant of orbit
    float orbitAngle;           // radians
    float orbitRadius;          // horizontal distance from the focus
    float orbitOffsetHeight;    // height added above the focus
    float orbitHeight;          // height fraction times the target's box top
    float orbitSpeed;           // revolutions per second
    CVector position;           // the camera
    CVector orient;             // (pitch, heading, bank)
    float focalLength;          // 24 by default
    // The point from which the world computes visibility through doorways.
    CVector visPosition;
    // Random jitter, added to the eye and the angles when rendering.
    CVector shake;
    float transitionTime;  // time given with the last camera command
    float explosionShakeAmount, explosionShakeTime;
    float scriptShake, scriptShakeTarget, scriptShakeTime;
    int visibleRoomCount;  // rooms seen in the last render, at most 75
    int visibleRooms[kGameViewMaxVisibleRooms];
    // What the last render of this view drew: twelve counters of the scene,
    // two of the portal set, two of the fire and two of gore.
    int renderCounts[kGameViewRenderCounters];
    float pathRate;  // camera path time per second of frame time
    float pathTime;  // time on the camera path
    float followDistanceOffset;
    CVector previousPosition;  // position at the start of computeView
    unsigned char avoidWalls;  // set by the orbit camera: the wall test runs
    CVector orientOffset;      // lagged orientation offset (camera mode 1)
    CVector cameraOffset;      // lagged offset of the camera from the hero
    int transitionKind;        // ETransitionKind

    // Every member zero (the orbit members, lockOn and followDistanceOffset
    // included), then reset(nullptr).
    CGameView();

    // Back to the hero camera of c (null: nobody) with a cut: modes 0, no
    // target, zero vectors, focal length 24, no shakes, no path, no rooms or
    // counters; the orbit members, lockOn and followDistanceOffset keep
    // their values. Sets c's view pointer to this view, the portal set's
    // camera-jump flag and cameraHeight = 6. Cannot fail.
    void reset(CVorakActor* c);
    // Stores the window (left, top, right, bottom in pixels).
    void setWindow(float left, float top, float right, float bottom);
    // True when cameraOffset equals kCamIdlePosOffset exactly.
    bool isIdle() const;
    // Advances the camera path time by dt x pathRate in path mode, clamped
    // to the path; runs the view-mode switch (held at 0 in cinematic modes).
    // Outside cinematic modes a press of "Elevator up" on the followed
    // character's controls that nothing took this frame (a lift takes it
    // while the character rides one) switches aura vision on, or off again
    // when it is on; the press is used up.
    void processView(float dt);
    // This frame's position, orient, focalLength and visPosition (dt is the
    // scaled frame time). Without a target or hero the camera stays as it
    // was. A dt of 0 or less gives no speed jitter and no decay.
    void computeView(float dt);
    // Draws the scene into the window, then the reticle and a one-pixel
    // black frame; gRenderView is this view meanwhile.
    void render();

    // The cinematic setters. A null target changes nothing. A transition
    // time > 0 with the view's character set and the camera nearer to the
    // target than maxTransitionDistance records a near transition,
    // otherwise a cut.
    void setCinematCamFollow(CVorakActor* target, float maxTransitionDistance, float transitionTime,
                             float angleOffset, float distanceOffset);
    // Orbits the target's focus at radius, orbitSpeed revolutions a second,
    // at heightFraction of its box top plus offsetHeight, from initialAngle
    // degrees in the target's frame. orbitTime and timeFactor are unused.
    void setCinematCamOrbit(CVorakActor* target, float radius, float orbitSpeed, float heightFraction,
                            float offsetHeight, float maxTransitionDistance, float transitionTime,
                            float initialAngle, float orbitTime, float timeFactor);
    // An orbit that does not rotate and keeps its angle in the target's
    // frame; always near enough for its transition.
    void setCinematCamLockOn(CVorakActor* target, float radius, float heightFraction, float offsetHeight,
                             float angleOffset, float activeTime, float timeFactorTransition, float timeFactor);
    // Back to the hero camera; nothing when no cinematic mode is on. A timed
    // transition when transitionTime > 0 and the camera is nearer to the
    // character than maxTransitionDistance, a cut otherwise.
    void setCinematCamNone(float maxTransitionDistance, float transitionTime);
    // Plays a camera path from startTime at rate 1, setting the time factor
    // at once. The path is not checked here: computeView leaves path mode
    // when the target is not a camera path actor.
    void setCinematCamPathActor(CCameraPathActor* path, float transitionTime, float startTime,
                                float timeFactor);
    // The script shake moves to level over seconds.
    void shakeDueToScript(float level, float seconds);
    // A one-second shake of an explosion within 3 x radius of the first hero
    // (the camera without one), growing with strength and nearness, at most
    // 5500, with a rumble; it replaces the current one. Farther: nothing.
    void shakeDueToExplosion(const CVector& centre, float radius, float strength);

    // Steps of computeView.
    void computeCinematCamOrbitView(float dt, const CVector& focus);
    void shakeView(float dt);

private:
    void computeHeroCamera(float dt, CVorakActor* target);
    void avoidWallsTest(const CVector& beforeWater, const CVector& focus, CVorakActor* target);
    void leavePathMode();
};

extern CGameView theMainView, theSecondView, theInsetView;
extern CGameView* gMainView;     // &theMainView
extern CGameView* gPlayer2View;  // &theSecondView
extern CGameView* gInsetView;    // &theInsetView
// The view being rendered; the main view outside render.
extern CGameView* gRenderView;

// The views processed and rendered this frame, rebuilt by the frame loop.
extern CGameView* gGameViewList[kMaxGameViews];
extern int gGameViewCount;

// The camera offset taken while the hero idles: (0, -4, -10).
extern CVector kCamIdlePosOffset;
// The hero camera's height over the hero; 6 after any reset.
extern float cameraHeight;
// Whether this frame's orbit wall ray runs.
extern bool forceRayTest;
