// Gore: everything blood leaves in the world. Splats lying on walls and
// floors (bullet holes use the same ring), pools growing under the dead, the
// hero's bloody footprints, and three pools of flying blood particles
// (droplets, mist puffs, life-force particles; bloodparticle.h). The game
// steps it once a frame (which also steps the severed body parts,
// effects/bodypart/bodypart.h); the scene draws the splats, pools and body
// parts in its opaque pass and the particles in its blended pass.
//
// All storage is fixed: a ring of 1024 splats (the oldest is overwritten), a
// ring of 32 pools, 200 droplets and 20 mist puffs taken in rotation, 200
// life-force particles. Splats and pools never fade: they live until the
// ring reuses their slot, their surface is broken or hidden, or a reset.
//
// The gore's rays (purpose 6, stopping at the first hit) see the level's
// rooms and breakable pieces and never actors.
#pragma once
#include "effects/gore/bloodparticle.h"
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CInStream;

// The kinds of blood a character bleeds (its bloodType). Any other value
// bleeds black.
enum EBloodType : int {
    kBloodNone = 0,
    kBloodRed = 1,
    kBloodGreen = 2,
    kBloodBlack = 4,
};
// The kinds of mark a splat leaves.
enum ESplatType : int {
    kSplatSpray = 0,      // on a floor, turned at random
    kSplatDrip = 1,       // on a wall
    kSplatFootprint = 2,  // on the floor under the point, turned by a heading
    kSplatBulletHole = 3,
    kSplatPale = 4,          // a pale mark of the fourth atlas row
    kSplatPaleMirrored = 5,  // the same, mirrored left to right
};

constexpr int kMaxSplats = 1024;
constexpr int kMaxBloodPools = 32;
constexpr int kBloodParticlePoolSize = 200;
constexpr int kBloodMistInUse = 20;
// The temporary splat vertex buffer taken from the game heap each drawn
// frame: four 32-byte vertices per splat of a full ring.
constexpr int kSplatBufferBytes = kMaxSplats * 4 * int(sizeof(SD3DLVertex));
// A pool counts as stepped in within this distance of its centre.
constexpr float kPoolStepRadius = 2.0f;

// One mark on a surface, 100 bytes.
struct SSplat {
    int room;     // the surface it lies on, as the ray reported it
    int breaker;  // -1: a room part, else the breakable piece
    int part;     // the breakable piece's part, else the room's part
    int type;     // ESplatType
    unsigned color;  // ARGB of all four corners
    float x[4], y[4], z[4], u[4], v[4];
};
static_assert(sizeof(SSplat) == 100, "a splat record is 100 bytes");

// What a pool lies on (as SSplat's first three words).
struct SGoreSurface {
    int room = -1;
    int breaker = -1;
    int part = -1;
};

class CGore {
public:
    CGore();

    // Takes the four particle and pool vertex lists (3200, 80, 800 and 128
    // vertices) from the renderer's 32-byte memory, only those not yet
    // taken; fatal when that memory runs out.
    void init();
    // Frees them; safe without init.
    void kill();
    // Removes all gore from the level: no splats, no pools (every one dead),
    // every particle reset, the body parts emptied. Cannot fail.
    void reset();
    // One frame: the particle pools stepped while their timers run, the live
    // pools grown, the body parts stepped. Cannot fail.
    void process();
    // Reads the gore's part of a mission file, which holds nothing. Cannot
    // fail.
    void load(CInStream& s);
    // Blanks the splats and pools whose surface is gone: a breakable
    // piece's part no longer shown, or a room part carrying the disabled
    // flag. Called when pieces break or room parts are switched. Cannot fail.
    void roomPartsChanged();
    // Opaque pass: splats (one polygon list), pools, body parts. The splats
    // and pools only while the game shows blood decals. When the heap cannot
    // give the temporary splat buffer, "Warning! Out of memory for temp
    // splat vb\n" and no splats that frame.
    void render();
    // Blended pass: the droplets, mist and life-force particles that the
    // frame stepped, as camera-facing quads. Cannot fail.
    void renderTransparent();
    // Loads "GUTSTRIP1.TIF", "DUSTSTRIP1.TIF", "BLOOD.TIF" and
    // "BLOOD_POOL.TIF" in that order, bracketed by its name on the debug
    // output. A texture that cannot be loaded is the texture cache's fatal.
    void cacheTextures();

    // Polygons and vertices drawn by the gore's passes, added from the
    // renderer's running counters; the game clears them each drawn frame.
    int drawnPolyCount = 0;
    int drawnVertexCount = 0;
    // True when point is closer than 2 to the centre of a live pool (the
    // first in slot order wins); a non-zero *type is then replaced by that
    // pool's blood type as its colour reads back (red, green, black; 0 for
    // anything else). False when there is none.
    bool steppedInBlood(CVector& point, EBloodType* type);
    // One splat at point on the surface of normal (for a footprint, normal.y
    // is its heading). Nothing is placed when a splat already lies nearer
    // than half the new one's half size, when a corner hangs over an edge
    // (its ray 0.5 back along the normal finds nothing), or for a footprint
    // without a flat floor (normal y at least 0.95) just under the point.
    void createBloodSplat(CVector* point, CVector* normal, ESplatType kind, EBloodType blood);
    // A bullet hole at point on the surface of normal. Cannot fail.
    void createBulletHole(CVector* point, CVector* normal);
    // A pool growing on the floor up to 10 below point; nothing for blood
    // type 0 or without a floor there.
    void createBloodPool(CVector* point, EBloodType blood);
    // Collapses every pool whose centre is closer than 1 to point: it is
    // dead, drawn as nothing, and its slot waits for the ring.
    void deleteBloodPool(CVector* point);
    // One droplet from point at velocity (null: a random upward throw),
    // taking the oldest slot; nothing for blood type 0.
    void createBloodGlob(CVector* point, CVector* velocity, EBloodType blood);
    // count droplets (at most 20) from point, spread within 45 degrees of
    // velocity (null: random upward throws); nothing for blood type 0.
    void createBloodGlobs(CVector* point, CVector* velocity, int count, EBloodType blood);
    // One mist puff at point; nothing for blood type 0.
    void createBloodMist(CVector* point, EBloodType blood);

    // The blood colour of a type (pools, footprints, droplets, mist) and the
    // colour of floor and wall splats.
    static unsigned bloodColor(int blood);
    static unsigned splatColor(int blood);

    // The temporary splat buffer's source: the game heap (a test seam).
    void* (*allocTemp)(int bytes);
    void (*freeTemp)(void* block);

    // --- the tables (read by tests and the drawing) --------------------------
    SSplat splatList[kMaxSplats];
    CVector splatPos[kMaxSplats];
    int nextSplat = 0;
    int splatCount = 0;

    SD3DLVertex* poolVertexList = nullptr;  // 4 per pool
    unsigned short poolFaceList[kMaxBloodPools * 6];
    CVector poolPos[kMaxBloodPools];
    SGoreSurface poolHit[kMaxBloodPools];
    float poolTimer[kMaxBloodPools];
    bool poolLive[kMaxBloodPools];
    int nextPool = 0;
    int poolVertexCount = 0;
    int poolFaceCount = 0;

    CBloodParticle bloodParticleList[kBloodParticlePoolSize];
    CBloodMist bloodMistList[kBloodParticlePoolSize];
    CLifeForceParticle lifeForceParticleList[kBloodParticlePoolSize];
    int nextBloodParticle = 0;
    int nextBloodMist = 0;
    int nextLifeForceParticle = 0;
    float maxBloodParticleTimer = 0.0f;
    float maxBloodMistParticleTimer = 0.0f;
    float maxLifeForceParticleTimer = 0.0f;
    bool drawBloodParticles = false;
    bool drawBloodMist = false;
    bool drawLifeForce = false;
    SGoreQuadList bloodParticleQuads;
    SGoreQuadList bloodMistQuads;
    SGoreQuadList lifeForceQuads;
    // The billboard basis of the frame (columns 0 and 1).
    CMatrix faceMatrix;

    textureStruct splatTexture;
    textureStruct bloodGlob;
    textureStruct lifeForce;
    textureStruct poolTexture;

private:
    void renderSplatList();
    void renderQuads(SGoreQuadList& list, textureStruct* texture, bool additive);
};

extern CGore ourGore;
extern CGore* gGore;  // &ourGore
