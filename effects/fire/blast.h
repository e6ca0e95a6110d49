// The fire's three short-lived kinds that are not particle objects:
// CExplosion (effect, sound, shake, a fading glow and one damage pass over
// the actors and severed body parts in its radius), CLightning (a flickering
// textured ribbon between two points, 0.5 to 1 s) and CMuzzleFlash (a gun
// type's muzzle model at a weapon's gun tip for 0.01 or 0.02 s).
#pragma once
#include "render/model/modelinstance.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CWeapon;
struct textureStruct;

constexpr int kExplosionMaxActors = 250;
constexpr unsigned kExplosionGlowColour = 0x00FF8040u;

class CExplosion {
public:
    CVector position;
    float radius = 0.0f;
    float strength = 0.0f;
    unsigned char active = 0;  // the damage pass is still to run
    int kind = -1;             // 0 damaging, 1 harmless, 2 sparing the hero
    float glowTime = 4.0f;
    int breaker = -1;

    // Back to the constructed values. Cannot fail.
    void reset() { *this = CExplosion(); }
    // The glow of the next frame, and on the first frame the damage pass.
    void process();
};

class CLightning {
public:
    CVector midpoint, from, to, side;
    float startHalfWidth = 0.0f, endHalfWidth = 0.0f, life = 0.0f;
    unsigned char active = 0;

    void reset() { *this = CLightning(); }
    // The ribbon's side vector facing the view, and ageing. Equal ends give
    // a zero side (a degenerate quad), never a failure.
    void process();
    void render();
};

class CMuzzleFlash {
public:
    float life = 0.0f;
    CVector position;
    CVector orientation;  // pitch, heading, bank
    CWeapon* weapon = nullptr;

    // Shows the flash at position along the direction matrix, following the
    // weapon: 0.02 s for gun types 0, 1 and 5, 0.01 s for 3; no flash (life
    // 0) for the other guns and for a weapon that is no gun.
    void start(const CVector& position, const CMatrix& direction, CWeapon* weapon);
    // Position and orientation from the weapon's gun tip, when it has one.
    void follow();
    void render();
};

extern CModelInstance machineGunMuzz;  // "muzzleflashdbl.smf"
extern CModelInstance chainGunMuzz;    // "muzzleflashchain.smf"
extern CModelInstance shotGunMuzz;     // "muzzleflash_sg.smf"
extern CModelInstance nailGunMuzz;     // "muzzleflash_nailgun.smf"
extern textureStruct lightningTex;     // "LBOLT2.TIF"
extern textureStruct craterTexture[2];  // "BLAST1.TIF", "BLASTCRACK.TIF"
extern const char* const kExplosionFxFilename;      // "explosion.fx"
extern const char* const kFlamingDebrisFxFilename;  // "debris.fx"
