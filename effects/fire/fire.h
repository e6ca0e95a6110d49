// Fire: bullets, grenades, shells, explosions, debris and muzzle flashes,
// each kind in a fixed pool, emptied when a mission starts or ends.
#pragma once

#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CMaterial;
class CMesh;
class CModel;
class CWeapon;
struct SDamageInfo;

// The kinds of debris particle, 0 to 28.
enum EDebrisType : int;

class CFire {
public:
    // Removes every fire effect from every pool. Cannot fail.
    void reset();
    // One frame of every fire effect. Cannot fail.
    void process();
    // An explosion at the position with its strength and radius; kind 1 (a
    // breaking level piece) is harmless: its effects, sound and a shake of
    // the views, silent while a quick load restores the pieces' damage. The
    // fourth argument and the vector are not used by kind 1. Cannot fail.
    void createExplosion(CVector* position, float strength, float radius, float, int kind, CVector);
    // One debris particle of the type at the position with its launch
    // velocity, size, trail switch, life in seconds and colour (alpha in the
    // top byte); the float is not used, variant is the type's own switch.
    // Types 1, 2, 4, 5 and 6 create nothing. Cannot fail.
    void createDebris(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                      float life, unsigned colour, float, int variant);
    // The level's room parts were shown or hidden. Cannot fail.
    void roomPartsChanged();

    // Polygons and vertices drawn by the fire's passes, added from the
    // renderer's running counters; the game clears them each drawn frame.
    int drawnPolyCount = 0;
    int drawnVertexCount = 0;
    // A bullet from start along the unit direction with its damage (copied),
    // its tracer's head and tail colours (alpha in the top byte) and half
    // width. Cannot fail.
    void createBullet(CVector* start, CVector* direction, SDamageInfo* damage, unsigned colourHead,
                      unsigned colourTail, float width);
    // A grenade at position launched at velocity, exploding after fuse
    // seconds; style 0 trails smoke, 1 burns a fuse. Cannot fail.
    void createGrenade(CVector* position, CVector* velocity, SDamageInfo* damage, float fuse, int style);
    // A spent casing of the model thrown from position at velocity, turned
    // by orientation (pitch, heading, bank). Cannot fail.
    void createShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model);
    // A muzzle flash at position along the direction matrix, attached to
    // the weapon. Cannot fail.
    void createMuzzleFlash(CVector* position, CMatrix* direction, CWeapon* weapon);
    // A splash of the size at a water entry point. Cannot fail.
    void createSplash(CVector* position, float size);
    // A flying mesh chunk (a prop's part) from position, turned by
    // orientation, at velocity, of the size and debris type; flag set: it
    // burns. From a pool of 256, a random one reused when full. Cannot fail.
    void createChunk(CVector* position, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                     float size, EDebrisType type, int flag, unsigned colour);
};

// The debris type of a ground type: 0 and 1 give 28, 2 gives 2, 3 and 4
// give 1, 5 gives 4, 6 gives 17, 7 gives 1, 8 gives 2, 9 gives 1, 10 gives
// 28, 11 gives 7, 12 gives 5, 13 gives 2, 14 gives 1, 15 gives 2, 16 gives 7,
// any other 28.
EDebrisType getDebrisType(int groundType);

// The grenades in flight: their positions and how many there are.
constexpr int kMaxGrenades = 32;
extern CVector gGrenadePos[kMaxGrenades];
extern int gGrenadeCount;

extern CFire ourFire;
extern CFire* gFire;  // &ourFire
