// CGun: the firearm, the one concrete weapon. Its gun type
// (characters/weapon/weapinit.h) selects its model, muzzle, sounds,
// ammunition, damage and projectile path. A gun fires through the fire
// manager (bullets with tracers, pellets, grenades, straight bolts), ejects
// shells, plays start, loop and tail sounds, and the machine gun overheats
// after five seconds of fire and stays locked until it has cooled to 4.9.
// The flamethrower's fuel, flame and sweep, the sonic cannon's charge, blast
// and beam, and the chainsaw's spin are its special modes (gunmodes.cpp).
//
// Gun sounds share two rings: four slots for the hero's guns and five for
// everybody else's; a new sound in a full ring cuts the oldest.
#pragma once
#include "characters/weapon/weapinit.h"
#include "characters/weapon/weapon.h"
#include "render/texture/texture.h"
#include "runtime/math/hudtimer.h"

struct SD3DLVertex;

constexpr float kMaxGunHeat = 5.0f;
constexpr float kGunCooledHeat = 4.9f;
constexpr int kHeroGunSoundSlots = 4;
constexpr int kOtherGunSoundSlots = 5;
constexpr int kGunSoundNameSize = 64;

// The kinds of gun sound.
enum EGunSound : int {
    kGunSoundStart = 0,
    kGunSoundLoop = 1,
    kGunSoundTail = 2,
    kGunSoundReload = 3,
};

class CGun : public CWeapon {
    ACTOR_TYPE_DECLARE()
public:
    int gunType = 0;
    CWeapInit* tuning = nullptr;
    int isCustomGun = 0;
    // The hero may select this gun (the owned flag of the hero's guns).
    u8 isAvailable = 1;
    int startSndHnd = 0, loopSndHnd = 0, tailSndHnd = 0, loadSndHnd = 0;
    int firing = 0;
    uint32_t flameFx = 0, flameTipFx = 0;
    float fuelTimer = 0;
    float flameIdTimer = 0;
    float flameLevel = 0;
    float flameLevelRate = -1;
    int flameAttackId = 0;
    u8 thresholdReached = 0;
    float heat = 0;
    // The names of the start, loop and tail sounds (initializeGun).
    char soundName[3][kGunSoundNameSize] = {};

    CGun() = default;
    // Stops the gun's four sounds: none may outlive it.
    ~CGun() override;

    // --- the actor's operations ---------------------------------------------------------
    void process(float dt) override;
    bool render() override;
    bool renderPostHDR() override { return true; }
    void insertDebugInfo() override;
    void removeDebugInfo() override;
    void startBeingCarried(CVorakActor* who) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

    // --- the weapon's operations ---------------------------------------------------------
    void ejectShell() override;
    void reload() override;
    void loadWeapon() override;
    void releaseTrigger() override;
    const char* getDescriptiveName() override;
    CVector gunTip() override;
    // True when something went off (or the sonic trigger was taken).
    bool fire() override;
    bool readyToFire() override;

    // --- the gun's own -------------------------------------------------------------------
    // The table's row, the sound names, and (for a type with a row of its
    // own) the ammunition, cap, damage and projectile of the type.
    void initializeGun();
    // 1 cold .. 0 overheated.
    float getHeatSoakPct() const { return 1.0f - heat / kMaxGunHeat; }
    void playFireSound(int kind);
    // Plays a gun sound in its carrier's ring; the new handle.
    int startTheRightSfx(const char* sfx);
    // Whether the type loops its firing sound (0, 2, 5).
    bool loopsSound() const;
    // True when the hero (gHeroList[0]) carries the gun.
    bool carriedByHero() const;

    // --- special modes (the flamethrower and the sonic cannon) ----------------------------
    // The flame's clock, reach, tip, sweep, glow and fuel: one unit of
    // ammunition is five seconds of flame, after which the trigger is let
    // go (a carrier that keeps firing takes it again the next frame). No
    // fuel is spent at the unlimited count or for the hero under the
    // unlimited-ammunition cheat. Cannot fail.
    void processFlameThrower(float dt);
    // Burns what the flame's sphere sweeps from the muzzle along its reach
    // (never a "CMainCharacter"). Cannot fail.
    void checkFlameCollisions();
    // The charge while the trigger is held, the beam, the glow and the
    // screen warp after a blast, the wind-down otherwise. Cannot fail.
    void processSonicCannon(float dt);
    // fire's flamethrower step: the fuel unit, the flame (re)started from
    // the second frame held, the attack id, the reach rising.
    void startFlame();
    // releaseTrigger's flamethrower step: the flame off, the glow shrinking.
    void stopFlame();
    // releaseTrigger's sonic step: the blast at full charge. True when the
    // cannon keeps its trigger (a dead carrier, or one that is no character).
    bool sonicReleaseTrigger();
    // The beam's pieces in two additive passes while a blast is under way.
    void renderSonicCannon();
    void killSonicChargeSounds();
    // A cannon nobody carries: effects, warp and blast state cleared.
    void resetSonicCannon();
    bool sonicBlastUnderWay() const;

private:
    void processHeat(float dt);
    void animateModel(float dt);
};

// The module's shared state, for tests: the two sound rings (handles and
// the next index), the letterbox release and the minigun glow flag.
struct SGunModuleState {
    int heroRing[kHeroGunSoundSlots];
    int heroIndex;
    int otherRing[kOtherGunSoundSlots];
    int otherIndex;
    bool letterboxReleaseArmed;
    bool minigunGlow;
};
extern SGunModuleState gunModule;

// One piece of the sonic beam: where it is (world and the gun's model
// space), its texture frame (0..3) with its clock, and the frame's quarter
// of the texture.
struct SSonicPiece {
    CVector worldPos = CVector(0, 0, 0);
    CVector modelPos = CVector(0, 0, 0);
    float frameTimer = 0, frame = 0, u0 = 0, u1 = 0;
};
constexpr int kSonicPieces = 12;

// The sonic cannons' one blast (shared by every cannon; gSonicBlast of
// mainchar.h is set while it is under way) and the glow the flamethrower
// and the cannon share.
struct SSonicCannonState {
    bool sonicFinish = false;  // the beam is being eaten from its tail
    CVector bSonicTail = CVector(0, 0, 0), bSonicHead = CVector(0, 0, 0), bSonicVel = CVector(0, 0, 0);
    SSonicPiece sonicList[kSonicPieces];
    int nextSonic = 0, currSonic = 0, nextSonicFrame = 0;
    float sonicTimer = 0, sonicOffset = 0, sonicOffset2 = 0;
    uint32_t sonicFx = 0, blastFx = 0;
    int sonicLoSndHnd = 0, sonicHiSndHnd = 0, ballBlaster = 0;
    CHUDTimer sonicBuildUpTimer = CHUDTimer(0.0f, 1.0f, 2.0f, kTimerHold);
    textureStruct sonicTex = {0, 0, "master.tif", 0};
};
extern SSonicCannonState sonicCannon;
extern float kFlameGlowSize;      // the glow of the flame or the blast
extern float kFlameGlowGrowRate;  // its change per second

// Four vertices of a quad of half width halfWidth along the segment a..b,
// turned to face the renderer's view position; u runs u0 at a to u1 at b, v
// is 0 on the first side and 1 on the second (exchanged when flipV).
void createBillboard(const CVector& a, const CVector& b, float u0, float u1, float halfWidth, unsigned int colour,
                     SD3DLVertex* out, bool flipV);
