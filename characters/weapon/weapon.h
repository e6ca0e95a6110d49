// CWeapon: the abstract base of every weapon a character carries. It adds to
// the actor the weapon's static model, its carrier, its ammunition with a
// cap that grows with the powerup level, its damage strength, a fire delay,
// and a physics box that lets a dropped weapon tumble for a few seconds.
// The one concrete weapon is the gun (characters/weapon/gun.h).
//
// The level (0 to 4) scales both the damage (strength) and the ammunition
// cap by 1 + 0.5 x level. An ammunition count of kUnlimitedAmmo never runs
// dry; only the hero's weapons ever run dry at all.
#pragma once
#include "anim/rigid/box.h"
#include "game/imports/gametypes.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CPortalLight;

// The unlimited ammunition count as the integer the weapon keeps.
constexpr int kUnlimitedAmmoCount = -999999;
// The highest powerup level.
constexpr float kMaxWeaponLevel = 4.0f;

enum EWeaponState : int {
    kWeaponFree = 0,  // lying free in the world; other values come from the level file
    kWeaponPickable = 3,
};

// The ambient light under which a free weapon with ammunition is drawn at a
// console clock time: a triangle wave over 2^20 ticks (about 0.88 s) adds
// 0.8 x t - 0.3 to the ambient, clamped to 0..1 (at 0x80000 the brightest,
// at 0 the dimmest).
float pulsedAmbient(float ambient, u32 time);

class CWeapon : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CModelInstance model;
    int weaponState = kWeaponFree;
    u8 triggerDown = 0;
    int canAttachLight = 0;
    float fireDelay = 0;
    CVorakActor* carriedByActor = nullptr;
    CBox simBox;
    float weight = 5.0f;
    float simTimer = 0;
    int ammoCount = 20;
    int maxAmmoCount = 20;
    int ammoType = 0;
    float range = 200;
    float fireRate = 1.0f;
    float damageStrength = 10;
    float dismemberProb = 0;
    int damageType = 100;
    float level = 0;

    // The model "MAC10.smf" and the defaults above.
    CWeapon();
    ~CWeapon() override;

    // --- the actor's operations ---------------------------------------------------------
    // The fire delay runs down; a free weapon tumbles in its box while its
    // time lasts; the direction matrix is rebuilt.
    void process(float dt) override;
    // The model, pulsing while it lies free with ammunition; false when not
    // seen (or held by the character the zoom view looks through).
    bool render() override;
    void setPos(const CVector* pos, const CVector* orient) override;
    // 0 not now, 2 a weapon for the hero, 3 can be carried.
    int getPickupType(CVorakActor* who) override;
    void startBeingCarried(CVorakActor* who) override { carriedByActor = who; }
    void stopBeingCarried(CVector* velocity) override;
    CVorakActor* whoIsCarryingMe() override { return carriedByActor; }
    void archive() override;
    // Caches the model and takes its box; false when the actor's set-up fails.
    bool setup(char* errorText, CStrList& cacheList) override;

    // --- the weapon's operations, in slot order ------------------------------------------
    virtual void ejectShell() {}
    virtual bool isAMountedWeapon() { return false; }
    virtual bool isLowCaliberWeapon() { return false; }
    virtual bool isMidCaliberWeapon() { return false; }
    virtual bool isHighCaliberWeapon() { return false; }
    virtual bool isBuckShotCaliberWeapon() { return false; }
    virtual bool isFlamableWeapon() { return false; }
    virtual bool isGrenade() { return false; }
    virtual bool isExplosiveWeapon() { return false; }
    virtual bool isFiredFromHand() { return false; }
    virtual bool isFiredFromSide() { return false; }
    virtual bool isFiredFromShoulder() { return false; }
    virtual bool allowedToPickUp() { return false; }
    virtual float getWeaponDesirabilityForAI() { return 0.0f; }
    virtual void reload() {}
    virtual void loadWeapon() {}
    virtual void emptyWeapon() { ammoCount = 0; }
    virtual void releaseTrigger() {}
    // The text of "BaseClass Weapon".
    virtual const char* getDescriptiveName();
    virtual void setWeaponState(EWeaponState state) { weaponState = state; }
    // The muzzle in model space: (0, the box's top, its front).
    virtual CVector gunTip();
    // The shot vector in the world: the direction matrix on (0, 0, range).
    virtual CVector projectileDelta();
    // gunTip with z less the front of the actor's box.
    virtual CVector bulletExitPos();
    // Fires nothing.
    virtual bool fire() { return false; }
    // Ammunition left, unlimited, not the hero's, or the unlimited cheat.
    virtual bool haveAmmoLoaded();
    virtual bool readyToFire() { return fireDelay <= 0.0f; }
    // damageStrength x (1 + 0.5 x level).
    virtual float strength();
    virtual void positionFlashlight(CPortalLight*) {}

    // --- level and ammunition ------------------------------------------------------------
    // Builds the box from the model's box at the actor (when the model is
    // cached and the actor enabled).
    void setupSimBox();
    // False (nothing changed) above 4; otherwise the level clamped to 0..4.
    bool setLevel(float newLevel);
    // maxAmmoCount x (1 + 0.5 x level).
    float ammoCap() const;
    // Adds n up to the cap; true with no change when unlimited, false (the
    // pickup refused) when already at the cap.
    bool addAmmo(int n);
    // n clamped to 0..cap, truncated; the unlimited marker cannot be set so.
    void setAmmoCount(int n);
    // The count as a float (-999999 when unlimited).
    float getAmmoCount() const { return float(ammoCount); }
};
