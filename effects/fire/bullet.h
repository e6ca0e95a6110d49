// CBullet: a shot in flight in the fire's pool of 100: an ordinary bullet,
// a fast projectile (ammunition type 16) or a rocket (10). At launch it finds
// the wall its straight line meets (once); each frame it covers its step,
// hurts the actors along that step through their getHurt (at most five deep,
// each with the one attack id and its own hit point) and ends at the first
// actor whose hit flag is set after getHurt, or at the wall, where it throws
// impact debris and a ricochet, or explodes when it is a rocket. It draws a
// coloured tracer, or the rocket model.
#pragma once
#include "render/model/modelinstance.h"
#include "runtime/math/vector.h"
#include "world/actor/damage.h"

class CVorakActor;

constexpr int kAmmoRocket = 10;
constexpr int kAmmoFast = 16;
constexpr float kBulletRange = 1000.0f;

class CBullet {
public:
    int soundHandle = 0;   // fly-by sound, 0 none
    int trailEffect = -1;  // rocket trail effect handle, -1 none
    CVector position;
    float speed = 0.0f;
    float speedGain = 0.0f;
    CVector start;
    CVector direction;
    CVector end;        // the wall, or start + 1000 x direction
    CVector endNormal;  // its normal, or -direction
    CVector tracerHead;
    CVector tracerTail;
    CVorakActor* owner = nullptr;
    int active = 0;
    float rocketTimer = 0.0f;
    SDamageInfo damage;
    int hitBreaker = -1;
    unsigned char marksSurface = 0;
    unsigned colourHead = 0, colourTail = 0;
    float width = 0.0f;

    static CModelInstance bulletModel;  // "bullet.smf"
    static CModelInstance bulletTime;   // "bullettrail.smf"
    static CModelInstance rocketModel;  // "pansc_missle.smf", the one drawn

    CBullet();
    // Launch from damage->origin along the unit direction; the tracer starts
    // at *start (the muzzle). Replaces a shot still flying in the slot.
    void create(CVector* start, CVector* direction, SDamageInfo* damage, unsigned colourHead, unsigned colourTail,
                float width);
    // One frame of flight (runtime/base/frametime.h). Cannot fail.
    void process();
    // The tracer or the rocket. Cannot fail.
    void render();
    // Idle, no sound, trail killed: the fire's reset.
    void reset();
};

// The impact of a shot on a surface of a ground type: a bullet hole when
// marks is set, debris by the ground type (types above 17 print
// "groundType: %d Unknown"), and in 3 of 10 a ricochet sound.
void throwDebris(CVector& point, CVector& normal, int groundType, int marks);

// The fly-by and ricochet handles (three each) and the next ricochet slot:
// emptied by the fire's reset.
void resetBulletSounds();
