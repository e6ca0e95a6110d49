// CGun: the firearm, the one concrete weapon. Its gun type
// (characters/weapon/weapinit.h) selects its model, muzzle, sounds,
// ammunition, damage and projectile path. A gun fires through the fire
// manager (bullets with tracers, pellets, grenades, straight bolts), ejects
// shells, plays start, loop and tail sounds, and the machine gun overheats
// after five seconds of fire and stays locked until it has cooled to 4.9.
// The flamethrower's fuel and the sonic cannon's charge are its special
// modes (gun_stub.cpp until they are built).
//
// Gun sounds share two rings: four slots for the hero's guns and five for
// everybody else's; a new sound in a full ring cuts the oldest.
#pragma once
#include "characters/weapon/weapinit.h"
#include "characters/weapon/weapon.h"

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
    void processFlameThrower(float dt);
    void processSonicCannon(float dt);
    void startFlame();
    void stopFlame();
    // True when the sonic cannon keeps its trigger (a dead or missing carrier).
    bool sonicReleaseTrigger();
    void renderSonicBeam();
    void killSonicChargeSounds();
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
