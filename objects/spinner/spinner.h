// The spinner: a model that turns about an axis at so many revolutions a
// minute while its condition holds (fans, rotors, turning beacons). The axis
// is fixed in the world, in the spinner's own frame or in the frame of the
// actor it is attached to, so a fan riding a platform turns with it. While it
// turns it can loop a sound, started at a random point of the sample so that
// two fans side by side do not beat in step, and it can cast a spot light
// along its orientation every frame.
//
// The turn is applied to the orientation the spinner had when it last
// rebased: past a quarter of a half turn the base moves on to the pose just
// set, so the angle stays small and the pose never drifts.
#pragma once
#include "render/model/modelinstance.h"
#include "render/texture/texture.h"
#include "world/actor/actor.h"

constexpr int kSpinnerLoopNameSize = 20;
constexpr int kSpinnerConditionSize = 64;

enum ESpinnerAxisType : int {
    kSpinnerAxisWorld = 0,   // the axis as it stands, in the world
    kSpinnerAxisOwn = 1,     // in the spinner's own frame
    kSpinnerAxisParent = 2,  // in the frame of the actor it is attached to (the world without one)
};

class CSpinner : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CModelInstance model;  // "question.smf" until the archive names one
    char loopWavName[kSpinnerLoopNameSize];
    int loopHandle;  // the running loop; 0 none
    int axisOfRotationType;
    CVector axisOfRotation;  // unit after setup
    float rpm;               // 0 never turns
    int groundType;
    int plotInShadowFlag;
    int collisionFlag;
    int emitLight;
    textureStruct spotTex;
    CVector spotDir;  // archived only
    float spotFOV;
    int blendMode;  // 0: spot mode 5, else mode 1
    char rotateItCondition[kSpinnerConditionSize];
    float turnedAngle;  // radians since the base orientation
    CVector baseOrient;

    CSpinner();
    ~CSpinner() override;

    // Turns while rpm is not 0 and the condition holds (starting the loop),
    // else stops the loop; then the base step and the spot. An axis type
    // outside 0..2 is fatal "Bogus axis of rotation type".
    void process(float dt) override;
    // A transparent spinner draws only in the transparent pass (and in the
    // shadow pass with plotInShadowFlag); whether the box was seen.
    bool render() override;
    bool renderTransparent() override;
    // No contact with collisionFlag 0; else the box, reporting groundType.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    // Caches the model (false with its message when it cannot), takes its
    // box, normalises the axis (zero becomes (0, 1, 0)), names the spot
    // texture for the cache and makes the current pose the base.
    bool setup(char* errorText, CStrList& cacheList) override;

    // The axis in the world for this frame, by axisOfRotationType.
    CVector worldAxis() const;
};
