// Fire: what weapons and destruction throw into the world that is not an
// actor, each kind in a fixed pool: bullets and rockets (100), lightning
// bolts (20), explosions (10), muzzle flashes (20); grenades, shells, chunks,
// debris, steam jets and splashes in the pools of effects/debris. One object,
// ourFire, reached through gFire: the game steps it once a frame after the
// gore, the scene draws its opaque and blended passes, and mission loads,
// resets and ends empty it. The pools are rings that overwrite their oldest
// slot: a create operation never fails. They are built on first use and
// their storage never moves, so a sound may follow a slot's position.
#pragma once

#include "effects/fire/blast.h"
#include "effects/fire/bullet.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CMaterial;
class CMesh;
class CModel;
class CWeapon;
struct SDamageInfo;
struct textureStruct;

// The kinds of debris particle, 0 to 28 (effects/debris/debris.h).
enum EDebrisType : int;

constexpr int kMaxBullets = 100;
constexpr int kMaxLightning = 20;
constexpr int kMaxExplosions = 10;
constexpr int kMaxMuzzleFlashes = 20;

// The fire's pools and their rotation indices.
struct SFirePools {
    CBullet bulletList[kMaxBullets];
    CLightning lightningList[kMaxLightning];
    CExplosion explosionList[kMaxExplosions];
    CMuzzleFlash muzzleFlashList[kMaxMuzzleFlashes];
    int nextBullet = 0;
    int nextBolt = 0;
    int nextExplosion = 0;
    int nextMuzzleFlash = 0;
};
// The pools, built on the first call.
SFirePools& firePools();

// 1 while a quick load puts the level's breakers back: harmless explosions
// are not made meanwhile.
extern int gResettingBreakers;

class CFire {
public:
    int hackGravity = 0;  // 1 while the event "HACKGRAVITY" is active
    // Polygons and vertices drawn by the fire's passes, added from the
    // renderer's running counters; the game clears them each drawn frame.
    int drawnPolyCount = 0;
    int drawnVertexCount = 0;

    // Empties every pool. Cannot fail.
    void reset();
    // One frame of every pool, in the fixed order: muzzle flashes,
    // explosions, bullets, lightning. Cannot fail.
    void process();
    // The opaque pass (records the view position). Cannot fail.
    void render();
    // The blended pass: bullets, lightning, muzzle flashes. Cannot fail.
    void renderTransparent();
    // Caches the models, samples, effects and textures the kinds draw and
    // play. Fatal when one of the models or effects is missing.
    void cacheTextures();
    // The level's room parts were shown or hidden. Cannot fail.
    void roomPartsChanged();

    // An explosion at the position: damage radius (0 means 1), damage at the
    // centre, kind 0 damaging, 1 harmless (effects, sound and shake only;
    // nothing at all while gResettingBreakers is 1), 2 damaging but sparing
    // the hero. The float and the vector are not used. Cannot fail.
    void createExplosion(CVector* position, float radius, float strength, float, int kind, CVector);
    // The explosion start shared by createExplosion and the rockets and
    // grenades (no breaker test, radius taken as given).
    void startExplosion(const CVector& position, float radius, float strength, int kind);
    // One debris particle of the type at the position with its launch
    // velocity, size, trail switch, life in seconds and colour (alpha in the
    // top byte); the float is not used, variant is the type's own switch.
    // Types 1, 2, 4, 5 and 6 create nothing. Cannot fail.
    void createDebris(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                      float life, unsigned colour, float, int variant);
    // A bullet from start along the unit direction with its damage (copied),
    // its tracer's head and tail colours (alpha in the top byte) and half
    // width; takes the slot after the last one used. Cannot fail.
    void createBullet(CVector* start, CVector* direction, SDamageInfo* damage, unsigned colourHead,
                      unsigned colourTail, float width);
    // A grenade at position launched at velocity, exploding after fuse
    // seconds; style 0 trails smoke, 1 burns a fuse. Cannot fail.
    void createGrenade(CVector* position, CVector* velocity, SDamageInfo* damage, float fuse, int style);
    // A spent casing of the model thrown from position at velocity, turned
    // by orientation (pitch, heading, bank). Cannot fail.
    void createShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model);
    // A bolt between the points for 0.5 to 1 s with a half width at each
    // end; the int is not used. Cannot fail.
    void createLightningBolt2(CVector* from, CVector* to, int, float startHalfWidth, float endHalfWidth);
    // An old form that does nothing.
    void createLightningBolt(CVector*, float, int, float) {}
    // An old form: fatal "CFire::createFlamesFromGun called.  This is a
    // legacy function".
    [[noreturn]] void createFlamesFromGun(CVector*, CVector*, int, int);
    // A muzzle flash at position along the direction matrix, following the
    // weapon's gun tip: 0.02 s for gun types 0, 1 and 5, 0.01 s for 3, none
    // for the others. Cannot fail.
    void createMuzzleFlash(CVector* position, CMatrix* direction, CWeapon* weapon);
    // A splash of the size at a water entry point. Cannot fail.
    void createSplash(CVector* position, float size);
    // A flying chunk of the mesh with its material, thrown from where the
    // mesh's own origin is, turned by orientation, at velocity; the size,
    // the burning flag and the colour stay with it. Cannot fail (a full pool
    // reuses a chunk).
    void createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                     float size, EDebrisType type, int burning, unsigned colour);
    // Queues one camera-facing quad of a texture cell in the billboard batch
    // (flushed first when it would reach 2048 vertices or the texture or
    // blend mode changes); its alpha fades with the fog at the position.
    void renderBillboardStrip(CVector* position, textureStruct* texture, int frame, float halfSize, float angle,
                              int rows, int columns, unsigned colour, int blendMode, int flipU, int flipV);
    // Draws what the billboard batch holds and empties it. Cannot fail.
    void flushBillboards();
    // The batch's polygon type (64 until changed) and whether the quads
    // queued next fade with the fog (1 until changed); a new polygon type
    // flushes what is queued. Cannot fail.
    void setBillboardStyle(int polyType, int fog);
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
