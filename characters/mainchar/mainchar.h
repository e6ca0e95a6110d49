// CMainCharacter: the hero, the one player character. A character that
// takes its frame inputs from the player's control record, owns the eight
// guns (slot i holds gun type i), the jet pack with its two nozzles, the
// drones, the powerup timers, the aiming reticle and its idle flourishes.
//
// The hero lives on a play plane: after every simulation step its depth (z)
// is 4, it faces one of the two directions along x (facing +1 or -1) and
// aims within that plane, except in boss mode, where it aims into the
// scene.
//
// Where it lives: mainchar.cpp (construction, set-up, archive, the frame and
// the regular simulation), herocontrols.cpp (controls, running, jet pack,
// motion events, the aim poses), heroaim.cpp (aim, reticle), heroweapons.cpp
// (guns and powerups), herohurt.cpp (hurt, dying, modes, the rag doll),
// herodraw.cpp (drawing), herocigar.cpp (the cigar and its smoke ring).
#pragma once
#include "characters/character/character.h"
#include "characters/character/layeraction.h"
#include "characters/drone/drone.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

class CGun;
class CWeapon;
class CSwitch;
struct SD3DLVertex;

// kHeroGunCount and the modes of heroMode (EHeroMode) are in
// game/imports/gametypes.h, which character.h includes.

// The hero's depth on the play plane.
constexpr float kPlayPlaneZ = 4.0f;
// The part names number 28 (eleven, six arm lights, four jet lights, seven
// head lights): the list holds them all.
constexpr int kHeroPartCount = 28;
constexpr int kHeroBoneCount = 22;

// The bones of heroBones, in order (index 1 is left unset).
enum EHeroBone : int {
    kHeroBoneHead = 0,
    kHeroBonePelvis = 2,
    kHeroBoneLHand,
    kHeroBoneRHand,
    kHeroBoneLForeArm,
    kHeroBoneRForeArm,
    kHeroBoneLUpperArm,
    kHeroBoneRUpperArm,
    kHeroBoneLClavicle,
    kHeroBoneRClavicle,
    kHeroBoneLFoot,
    kHeroBoneRFoot,
    kHeroBoneSpine,
    kHeroBoneSpine1,
    kHeroBoneChest,
    kHeroBoneLThigh,
    kHeroBoneRThigh,
    kHeroBoneLCalf,
    kHeroBoneRCalf,
    kHeroBoneLToe,
    kHeroBoneRToe,
};

// The parts of heroParts, in order (the first eleven by name).
enum EHeroPart : int {
    kHeroPartRHand = 0,
    kHeroPartRShin,
    kHeroPartLHand,
    kHeroPartTorsoBottom,
    kHeroPartLArm,
    kHeroPartRArm,
    kHeroPartHead,
    kHeroPartLShin,
    kHeroPartTorsoTop,
    kHeroPartMesh03,
    kHeroPartLForeArm,
};

// Motion states of the hero's motion set that the controls choose or test.
enum EHeroMotionState : int {
    kHeroStand = 0,
    kHeroLookAhead = 7,
    kHeroNoControl1 = 10,
    kHeroNoControl2 = 11,
    kHeroSwitchRight = 12,
    kHeroSwitchLeft = 13,
    kHeroRunForward = 18,
    kHeroRunBackward = 19,
    kHeroAirborneHigh = 22,
    kHeroJetStart = 23,
    kHeroJetUp = 24,
    kHeroLanding = 25,
    kHeroMotionStateCount = 26,
};

// Motion events the hero reacts to.
enum {
    kHeroEventLeftFoot = 1,
    kHeroEventRightFoot = 7,
    kHeroEventSwitch = 10000,
    kHeroEventSmokeRing = 10020,
};

// The powerup kinds performPowerupAdjustment takes (0 to 29).
enum EPowerupKind : int {
    kPowerupWeaponLevel = 0,
    kPowerupFullHealth = 3,
    kPowerupMaxHealth = 4,
    kPowerupAbsorb = 5,
    kPowerupBounce = 6,
    kPowerupCounter = 7,
    kPowerupStealth = 8,
    kPowerupAdrenaline = 9,
};

// The death cry's handle before it is started.
constexpr int kDeathCryNotStarted = -2;

// The hero's glows, made at set-up: burnt ("inferno.tif"), hurt ("red.tif",
// additive, unlit), absorb ("blue.tif", additive, unlit) and weapon switch
// ("weapon_switch.tif").
extern CMaterial burntMaterial, hurtMaterial, absorbMaterial, weaponSwitchMaterial;

class CMainCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    struct SNozzleInfo {
        int bone;  // -1: not in use
        CXForm offset;
        CVector direction;
        CVector position;
    };

    int heroParts[kHeroPartCount];
    int heroBones[kHeroBoneCount];
    CSwitch* pendingSwitch = nullptr;
    int currentWeapon = -1;
    CGun* gunList = nullptr;  // owned, kHeroGunCount of them
    CDroneManager drones;
    int heroMode = kHeroModeNormal;
    float initialHeading = 0;
    float runBlend = 0;
    u8 layeredEnable = 0;
    float idleTime = 0;
    float deathCryTimer = 3;
    float hurtFlashTimer = 0;
    float weaponSwitchFlashTimer = 0;
    float speedTimer = 0;
    float absorbTimer = 0;
    float bounceTimer = 0;
    float bounceAngle = 0;
    uint32_t bounceFx[4] = {};
    float bloodyFeetTimer = 0;
    EBloodType bloodyFeetType = kBloodGreen;
    CQuat spineRotation, rightArmRotation, leftArmRotation;
    float rightArmWeight = 1, spineWeight = 1;
    SLayerActionControl layerActions[2];
    int layerModes[2] = {1, 2};
    int layerWords[4] = {};
    float facing = 1;
    CVector lastPos = CVector(0, 0, 0);
    CVector frameDelta = CVector(0, 0, 0);
    u8 directionLock = 0;
    u8 controlLatch = 0;
    float aimPitch = 0;
    float aimSpeed = 144;
    float aimStickVertical = 0, aimStickHorizontal = 1;
    CVector aimTarget = CVector(0, 0, 0);
    float reticleSize = 0;
    CVector aimPoint = CVector(0, 0, 0);
    float jetBaseHeight = 999999;
    SNozzleInfo nozzles[2];
    float jetGlow = 0;
    float jetGlowRate = 0;
    uint32_t jetFx[2] = {};
    int ambientState = 0;
    // The stand-in answer of the sunlight condition (never set here).
    int inSunlight = 0;

    CMainCharacter();
    // Destroys the eight guns and the rag doll with the hero.
    ~CMainCharacter() override;

    // --- the actor's operations (mainchar.cpp unless noted) -------------------------------
    void process(float dt) override;
    bool render() override;                 // herodraw.cpp
    bool renderTransparent() override;      // herodraw.cpp
    bool renderPostHDR() override;          // herodraw.cpp
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;  // herohurt.cpp
    int getAimPoint(CVector* out) override;          // heroaim.cpp
    void warpTo(const CVector& pos, const CVector& orient) override { CCharacter::warpTo(pos, orient); }
    void setPos(const CVector* pos, const CVector* orient) override { CCharacter::setPos(pos, orient); }
    void getHurt(SDamageInfo& info) override;        // herohurt.cpp
    void spawn(const CLocation& at, const CVector& orient, int flags) override;  // herohurt.cpp
    void archive() override;
    // False when the character's set-up fails; the guns' result is ignored.
    bool setup(char* errorText, CStrList& cacheList) override;
    bool shouldTurnoffCollision(int motionState) override;  // herohurt.cpp
    const char* getSoftBodySimFileName() override;          // herohurt.cpp
    void setupSoftBodyHurt(ESoftBodyState state, SDamageInfo& info) override;
    void setAnimationForSoftBodySimStart(ESoftBodyState state) override;
    void setAnimationForSoftBodySimEnd(ESoftBodyState state) override;
    bool positionFollowsSoftBodyBottom() const override { return true; }
    void extinguishFire() override;
    // 0 alive, 1 dying, 2 dead (or disabled).
    int getDeadState() override;
    // -100 for a character that fights unrestrained and is armed; 100 otherwise.
    int getAlliance(CCharacter* other) override;  // heroaim.cpp
    CXForm getCarryObjToBodyXForm(int hand) override { return getCarryObjToBodyXFormFromData(hand); }
    // 3 airborne (motion states 22 to 25), else 2.
    int getHowImPositioned() override;
    void say(int voice) override;  // herohurt.cpp

    // --- the frame (mainchar.cpp) -----------------------------------------------------------
    void handleRegularSim(float dt, int motionState, CWeapon* gunInHand);
    int getBodyState(float) { return 0; }

    // --- controls and movement (herocontrols.cpp) ------------------------------------------
    void processControls(float dt, int motionState);
    void advanceAnimation(float dt, int motionState);
    void poseSpine(float dt);
    void poseRightArm(float dt);
    void processLayeredActions(float dt);
    int setAmbientState();
    // aimSpeed = 40 + 320 x f (f limited to 0..1); and back.
    void setNormalizeAimSpeed(float f);
    float getNormalizedAimSpeed() const { return (aimSpeed - 40.0f) / 320.0f; }

    // --- aim and reticle (heroaim.cpp) ------------------------------------------------------
    void aimWeapon();
    // Draws the reticle; false when nothing was drawn.
    bool renderReticle();
    // Caches the reticle's four textures (the set-up's); cannot fail.
    static void cacheReticleTextures();

    // --- guns and powerups (heroweapons.cpp) ------------------------------------------------
    bool setupGuns(char* errorText, CStrList& cacheList);
    void selectWeapon(int step);
    void setCurrentWeapon(int slot);
    // The selected gun; null before a selection or outside 0..7.
    CGun* getCurrentWeaponPtr();
    // currentWeapon when 0..7, else 0.
    int getCurrentWeaponType();
    // The slot's ammunition, truncated (-999999 unlimited); 0 outside 0..7.
    int getWeaponAmmoRemaining(int slot);
    void fireWeapon();
    bool performPowerupAdjustment(int kind);
    void checkDamageBreakables();
    // The gun of a slot (null outside 0..7) and whether it is owned.
    CGun* heroGun(int slot);
    bool gunOwned(int slot);
    void setGunOwned(int slot, bool owned);

    // --- hurt, dying and modes (herohurt.cpp) ------------------------------------------------
    // With no hit points left: the dead rag doll, the death cry once, a spin
    // when a bullet kills against a wall, the drones, jet effects and jet
    // sounds stopped.
    // alreadyDead: the hit points were gone before this hit.
    void setupDying(SDamageInfo& info, bool alreadyDead = false);
    // Spins the rag doll about its body axis (counted in spinCount, lastSpin).
    // A hero without a rag doll only counts the call.
    void softBodySpin(float spin);
    // Starts or moves the bounce shield's four glows around the hero.
    void placeBounceShield();
    int spinCount = 0;
    float lastSpin = 0;
    // Boss mode: push priority 150, the camera's side view locked, the aim
    // ahead; off: back to normal facing -x. Fall mode: only true acts.
    void setBossMode(bool on);
    void setFallMode(bool on);

    // --- drawing (herodraw.cpp, herocigar.cpp) ------------------------------------------------
    // The cigar's model and effects, at set-up.
    void setupCigar();
    // The cigar on the head bone (cigarOrient, cigarOffset in body space):
    // its world point, its tip's, and the tip's unit direction. False, with
    // nothing changed, without a model or a head bone.
    bool cigarFrame(CVector* cigar, CVector* tip, CVector* axis);
    // The drags and their smoke (alive heroes, each frame).
    void processCigar(float dt);
    // The idle motion's smoke ring, with a puff breathed out along the cigar.
    void blowSmokeRing();
    void renderCigar();
    void renderAbsorb();

    // The carry hands (HAND_LEFT and HAND_RIGHT) found at set-up.
    static int handLeft;
    static int handRight;
};

// Stops the jet pack's start, loop and tail sounds that still play.
void killJetPackSounds();
// Spins a rag doll about its body axis: the shoulders are pushed apart
// around the pelvis-to-head line, by spin (its sign the way round). A list
// without a pelvis, head or clavicles is left alone.
class CSoftBsimList;
void softBodySpin(CSoftBsimList& list, float spin);

// The aim-speed preference, 0..1 (0.325 at start).
extern float gAimSpeed;
// Set while a sonic blast holds the hero (the special modes').
extern int gSonicBlast;
// The reticle's rings' turn, radians, advanced by the hero's frame.
extern float reticleRotation;
// The cigar's module data: its model and cherry part, its place on the head,
// the drag's timer and state, its two effects and the smoke ring in flight.
constexpr int kSmokeRingTextures = 7;
extern CModelInstance cigarModel;
extern int cigarCherryPart;
extern const CVector cigarVertex;
extern CMatrix cigarOrient;
extern CVector cigarOffset;
extern CVector smokeRingPos, smokeRingVel, smokeRingAcc;
extern float smokeRingSize, smokeRingTimer;
extern bool smokeRingOutThere;
extern int currSmokeRingTex;
extern textureStruct smokeRingTex[kSmokeRingTextures];
extern float dragTimer;
extern bool tokinIt;
extern uint32_t cigarSmokeFX, cigarExhaleFX;
extern const char* const kSmokeFXFilename;
extern const char* const kExhaleFXFilename;
// The ring's flight (it grows, rises and ends after two seconds), and its
// camera-facing square.
void processSmokeRing(float dt);
void renderSmokeRing();

// Fills four vertices of a camera-facing square of half size s at centre,
// turned by roll, all of the colour.
void createBillboard(const CVector& centre, float halfSize, unsigned colour, SD3DLVertex* out, float roll);

// The hero (gHeroList[0]) as the main character: the current gun type, its
// ammunition and whether its trigger is held. False, the outs untouched,
// when there is no hero or it is not the main character.
bool heroGunState(int* type, int* ammo, bool* triggerHeld);
