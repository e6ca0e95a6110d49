// The fire's particle kinds beside its bullets: thrown grenades that bounce,
// trail and explode; spent shells that tumble and bounce; mesh chunks of
// broken objects that spin, bounce and fade; typed debris, the animated
// billboard every impact, explosion and emitter throws (dust, sparks, smoke,
// flames, splashes, strips); and steam jets. Each kind lives in a fixed pool
// of the fire (see SDebrisPools): grenades and shells are rings that
// overwrite their oldest slot, chunks and debris are packed lists whose live
// elements are the first `count`, overwriting a random live one when full.
// CFire's create operations launch them through the launch functions here.
#pragma once
#include "effects/fire/particle.h"
#include "render/model/modelinstance.h"
#include "render/texture/texture.h"
#include "runtime/math/vector.h"

class CMaterial;
class CMesh;
class CModel;

// The kinds of debris particle, 0 to 28.
enum EDebrisType : int {
    kDebrisFlak = 0,
    kDebrisWood = 1,
    kDebrisRock = 2,
    kDebrisFeather = 3,
    kDebrisMetal = 4,
    kDebrisGlass = 5,
    kDebrisBrick = 6,
    kDebrisGuts = 7,
    kDebrisFlame = 8,
    kDebrisFlameBall = 9,
    kDebrisExplosion = 10,
    kDebrisDust = 11,
    kDebrisDustPuff = 12,
    kDebrisSpark = 13,
    kDebrisFlameTrail = 14,
    kDebrisDustStill = 15,
    kDebrisDustFall = 16,
    kDebrisDroplet = 17,
    kDebrisEye = 18,
    kDebrisObjective = 19,
    kDebrisFlameStrip = 20,
    kDebrisStomp = 21,
    kDebrisSmoke = 22,
    kDebrisSmokePuff = 23,
    kDebrisFireball = 24,
    kDebrisSplash = 25,
    kDebrisFlameJet = 26,
    kDebrisFlameStill = 27,
    kDebrisNone = 28,
};
constexpr int kDebrisTypeCount = 29;

constexpr int kGrenadeSlots = 10;
constexpr int kShellSlots = 50;
constexpr int kSteamJetSlots = 64;
constexpr int kChunkSlots = 256;
constexpr int kDebrisSlots = 600;
constexpr int kMaxFadeTime = 2;             // seconds a chunk fades over
constexpr float kShellMaxDistance = 30.0f;  // from the last view position

class CGrenade : public CVorakParticle {
public:
    float trailTimer = 0.0f;
    float fuse = 0.0f;  // seconds; below 0 it explodes (-1 at once)
    int bounceSound = 0;
    int fuseSound = 0;
    int style = 0;  // 0 smoke trail, 1 lit fuse
    CVector orientation;
    CVector spin;  // radians per second

    static CModelInstance grenadeModel;  // "grenade.smf"

    // The fuse, the contact test, the explosion and the trail, then the
    // base frame. Cannot fail.
    void process() override;
    // Turns and slows the grenade; smoke and a bounce sound when fast.
    // Always bounces.
    int hit(CVector* normal) override;
    void render() override;
};

class CShell : public CVorakParticle {
public:
    CVector orientation;
    CVector spin;  // the third component stays 0
    int bounces = 0;
    const CModel* model = nullptr;

    void process() override;
    // Spin scaled by max(0, (4 - bounces) / 4) with fresh draws; bounces.
    int hit(CVector* normal) override;
    void render() override;
};

class CChunk : public CVorakParticle {
public:
    CVector orientation;
    CVector spin;
    CMesh* mesh = nullptr;
    CMaterial* material = nullptr;
    float size = 0.0f;
    CVector centre;  // of the mesh's box, in mesh space
    CVector boxMin, boxMax;  // the box about its centre
    int debrisType = 0;
    float restTime = 0.0f;
    int burning = 0;
    unsigned colour = 0;
    int room = -1;
    CVector restPoint;
    int lightCounter = 0;
    float fadeTime = 0.0f;
    unsigned char alive = 0;

    void process() override;
    // Settles the chunk when it bounces in place; halves its speed.
    int hit(CVector* normal) override;
    void render() override;
};

class CDebris : public CVorakParticle {
public:
    int debrisType = 0;
    float frame = 0.0f;  // in the 16-cell strip
    float frameRate = 0.0f;
    float rotation = 0.0f;
    int playForward = 1;
    float fadeTime = 0.0f;
    float size = 0.0f;  // half size
    float trailTimer = 0.0f;
    int loop = 1;
    int emitTrail = 0;
    unsigned colour = 0;
    int sortGroup = 0;
    int spinSign = 1;

    void process() override;
    int hit(CVector* normal) override;
    // Queues the debris's billboards in the fire's batch. Cannot fail.
    void render() override;
};

class CSteamJet : public CVorakParticle {
public:
    float frame = 0.0f;
    float frameRate = 0.0f;
    float size = 0.0f;

    void process() override;
    void render() override;
};

// The kinds' pools; built on first use, their storage never moves.
struct SDebrisPools {
    CGrenade grenadeList[kGrenadeSlots];
    CShell shellList[kShellSlots];
    CSteamJet steamJetList[kSteamJetSlots];
    CChunk chunkList[kChunkSlots];
    CDebris debrisList[kDebrisSlots];
    CDebris* activeDebrisList[kDebrisSlots];
    int grenadeCount = 0;  // the next grenade slot
    int nextShell = 0;
    int nextSteamJet = 0;
    int chunkCount = 0;
    int debrisCount = 0;
    CVector lastViewPos;  // the camera of the last opaque pass
};
SDebrisPools& debrisPools();

// The textures by debris type (mode 13; type 28 none) and the steam jets'.
extern textureStruct debrisTexture[kDebrisTypeCount];
extern textureStruct steamJetTexture;

// The launches behind CFire's create operations (same arguments, see
// effects/fire/fire.h). None can fail.
void launchGrenade(CVector* position, CVector* velocity, float fuse, int style);
void launchShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model);
void launchChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                 float size, int type, int burning, unsigned colour);
void launchDebris(CVector* position, const CVector& velocity, int type, float size, int emitTrail, float life,
                  unsigned colour, int variant);
void launchSplash(CVector* position, float size);

// The pools' frame, drawing and emptying, in the fire's order.
void resetDebrisPools();
// Debris, steam jets and chunks (before the fire's muzzle flashes).
void processDebrisPools();
// Shells (after the explosions).
void processShells();
// Grenades (after the bullets): rebuilds gGrenadePos and gGrenadeCount.
void processGrenades();
// The opaque chunks and the shells; records the view position.
void renderOpaqueKinds();
// The fading chunks and the grenades (after the bullets).
void renderFadingKinds();
// The steam jets' billboards (after the lightning).
void renderSteamJets();
// The live debris sorted by their sort group (stable), then flushed.
void renderDebris();
// Loads the 29 debris texture entries in type order, each through the fire's
// calls (cacheTexture); type 28's, with no name, loads nothing. Cannot fail.
void cacheDebrisTextures();
// Chunks lying on a room part that was hidden fly off again.
void relaunchHiddenChunks();
