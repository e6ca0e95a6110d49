// CCharacter: the shared base of the hero and of every creature. It adds to
// the actor a skinned model with its motion controller, the vertical capsule
// that moves through the level (characters/character/movement.cpp), a path
// query, AI values, a victim, count-down timers, patrol and search points,
// voice and lip-sync state, gestures and look-at, carry hands, soft-body
// states, fire on bones and gore, and scripted walk, turn and door orders.
// It is abstract: each class writes its own process, which calls the
// housekeeping here in one fixed order (shouldWeBeActive first, then gore
// parts, the dead check, the turn rate, the body state, the timers, its own
// regular simulation, and moveDelta cleared last).
//
// Also here: the hero list (entry 0 the player's hero), setHero and
// heroIsWithinDistance.
//
// Base fields that the hero's set-up fills by role, mapped once:
//   per-frame turn step          turnRate
//   push-priority word           CVorakActor::processPriority (75, 150 in boss mode)
//   the actor float 300          CVorakActor::simDistance
//   the two mode words           arrivalMode, timerRestoreMode (2 each)
//   attack timer                 aiTimers[kAttackTimer] (7)
//   idle-variation timer         aiTimers[kStandAmbientTimer] (5)
//   hurt timer                   hurtTimer
//   the base timer               stateTimer
//   the base set-up word         setupWord (2)
//   the word opening the section characterWord (1)
//   the further size value       sizeValue (0.6)
//   the distance copies          victimHeightCopy, guardDistanceCopy
//   the three move floats        moveFloats[3]
//   the head bone and head part  talkBone, talkPart
//   the previous-victim record   previousVictimInfo
//   the armed flag               armed
//   the per-frame move vectors   moveDelta and the model's displacement
#pragma once
#include "anim/model/instance.h"
#include "effects/gore/gore.h"
#include "game/controls/controlrecord.h"
#include "game/imports/gametypes.h"
#include "platform/os/types.h"
#include "runtime/math/xform.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/actor/damage.h"
#include "world/level/pathfind.h"

class CCharacter;
class CLipSyncData;
class CGameView;
class CDoor;
class CBodyPart;
class CSoftBsimList;
struct SSoftBsimValuesList;
// An offer to infest a character; no caller makes one yet, and a character
// that cannot be infested refuses it by clearing the accepted flag.
struct SInfestInfo {
    bool accepted = false;
};
struct SCombatInfo;
class CLevitable;
enum EAttackDirection : int;

// A position whose x is this or more is unset (a destination, a last-seen
// point, a search origin).
constexpr float kUnsetPosition = 99999.9f;
// The floor-height cache's invalid value.
constexpr float kInvalidFloorHeight = 9999.0f;
// The global lift of the capsule's bottom point over the feet.
extern float capsuleHeightAdjust;

// A character's rag-doll states (soft-body states); -1 none.
enum ESoftBodyState : int {
    kSoftBodyNone = -1,
    kSoftBodyInitial = 0,  // animated, no rag doll
    kSoftBodyHarpoon = 1,
    kSoftBodyHurt = 2,
    kSoftBodyDead = 3,
    kSoftBodyGrabbed = 4,
    kSoftBodyGetUp = 5,
    kSoftBodyDeadAtRest = 6,
};

// A character's AI goal (characters/ai/goals.cpp gives each its label).
enum EGoal : int {
    kGoalNone = 0,
    kGoalSearch = 1,
    kGoalRetreat = 2,
    kGoalRelaxed = 3,
    kGoalPatrol = 4,
    kGoalSearchArea = 5,
    kGoalChase = 6,
    kGoalFallBack = 7,
    kGoalAttack = 8,
    kGoalEvading = 9,
    kGoalFlee = 10,
    kGoalPanic = 11,
    kGoalAttackExplosive = 12,
    kGoalAttackFlamable = 13,
    kGoalUnEvading = 14,
    kGoalPickupWeapon = 15,
    kGoalFindWeapon = 16,
    kGoalComeToAssistance = 17,
    kGoalReturnToPost = 18,
    kGoalTakeCover = 19,
    kGoalAmbushing = 20,
    kGoalDrawingKnife = 21,
    kGoalSheathingKnife = 22,
    kGoalActivateAlarm = 24,
    kGoalReloading = 27,
    kGoalBetterVantage = 28,
    kGoalCount = 29,
};
// The label of a goal ("Goal: Attack"); null for a goal without one.
const char* goalLabel(int goal);

// The state of a follow (followActor) and of a scripted order.
enum EFollowState : int {
    kFollowArrived = 0,  // arrived, or facing
    kFollowWalking = 1,  // walking, or turning
    kFollowRunning = 2,
    kFollowFailed = 3,
};

// The category of a voice line (characters/voice/voice.cpp gives the words).
enum EVoice : int {
    kVoiceAmbient = 1,
    kVoiceHurt = 9,
    kVoiceDie = 11,
    kVoiceCount = 31,
};

// The AI timers with a fixed role.
enum {
    kVictimTimer = 0,
    kSearchAreaTimer = 1,
    kAlertTimer = 2,
    kSpeakTimer = 3,
    kStandAmbientTimer = 5,
    kStandRegularTimer = 6,
    kAttackTimer = 7,
    kEvadeTimer = 9,
    kUnresetTimer = 12,  // the thirteenth: set-up leaves it alone
    kAllyAlertTimer = 20,
    kAiTimerCount = 24,
};

// What a character knows of its victim.
struct SVictimInfo {
    CCharacter* victim = nullptr;                            // null when none
    float victimDistance = 1e20f;                            // 1e20 when none
    CVector victimLastSeen = CVector(kUnsetPosition, 0, 0);  // unset when none
    int victimStatus = 0;                                    // 0 none, 1 found, 2 just lost

    // No victim.
    void clear();
};

// A hand constraint of the rag doll: the bone code, -1 when free.
struct SSoftBodyConstraint {
    int boneCode;
};

// One carry slot of a character: its name (looked up without case), the
// bone and the model part (-1 none) it holds with, the offset of a held
// object in the bone's frame, what it holds, the held object's transform
// relative to the bone as it was picked up (xform), how far it has slid from
// there to its carry pose (blendWeight 0..1, blendRate per second), and a
// fixed transform relative to the bone given at pick-up.
struct SCarryHand {
    static constexpr int kNameSize = 32;
    char name[kNameSize] = {};
    int bone = -1;
    int part = -1;
    CVector offsetPos = CVector(0, 0, 0);
    CVector offsetOrient = CVector(0, 0, 0);
    CXForm xform = xformIdentity;
    float blendWeight = 1.0f;
    CVorakActor* actor = nullptr;
    float blendRate = 0.0f;
    int useFixedXForm = 0;
    CXForm fixedXForm = xformIdentity;
};

// One per-part record (parent part, health, timers, fire effect).
struct SPartInfo {
    int parentPart;
    float health;
    float bleedTimer;
    float igniteTimer;
    int value;
    int bleedKind;
    uint32_t fireFx;
};
constexpr int kMaxPartInfo = 100;
constexpr int kTempIgnoreMax = 8;
constexpr int kMaxContacts = 5;
constexpr int kMaxBurningBones = 6;
constexpr int kMaxPatrolPoints = 10;
constexpr int kMaxSearchPoints = 5;
constexpr int kPatrolNameSize = 100;

class CCharacter : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // --- model, movement and collision ---------------------------------------------
    CDeformableModelInstance model;
    int characterWord = 0;
    int groundType = 0;
    float deltaHeading = 0;
    CVector moveDelta = CVector(0, 0, 0);
    CVector bodyVelocity = CVector(0, 0, 0);
    int bumping = 0;
    u8 collisionOff = 0;
    int tempIgnoreCount = 0;
    CCharacter* tempIgnoreList[kTempIgnoreMax] = {};
    // The contacts of the last collision step.
    u8 contactFlag = 0;
    int contactCount = 0;
    int contactFaceIds[kMaxContacts] = {};
    CVector contactNormals[kMaxContacts] = {};
    CVector contactTriangles[kMaxContacts * 3] = {};
    CVector contactMoves[kMaxContacts] = {};
    CVorakActor* contactActor = nullptr;
    int contactGroundType = 1;
    CSoftBsimList* softBody = nullptr;
    SSoftBodyConstraint softBodyConstraints[2] = {{-1}, {-1}};
    ESoftBodyState requestedSoftBodyState = kSoftBodyNone;
    ESoftBodyState softBodyState = kSoftBodyNone;
    CVorakActor* grabbedBy = nullptr;
    CCharacter* heldCharacter = nullptr;
    CVector softBodyPinPos = CVector(0, 0, 0);
    int currentAttackId = -1;
    float turnRate = 3.14159265f;
    CVector pathTarget = CVector(0, 0, 0);
    CVector pathTargetFar = CVector(0, 0, 0);
    CPathfindingQuery pathQuery;
    SPartInfo partInfo[kMaxPartInfo];
    int burningBones[kMaxBurningBones][2];
    int boneFireCount = 0;

    // --- scripted orders, carrying, talking, gestures, look-at ------------------------
    CVorakActor* scriptWalkDest = nullptr;
    float scriptWalkDist = 3.0f;
    float scriptRunDist = 1e30f;
    float scriptWalkTimer = -1.0f;
    int scriptWalkState = 0;
    CVorakActor* scriptDoorToOpen = nullptr;
    CVector scriptDoorOffset = CVector(0, 0, 2);
    CVorakActor* scriptLookAt = nullptr;
    int numCarryHands = 0;
    SCarryHand* carryHands = nullptr;
    int talkHandle = 0;
    int talkBone = -1;
    int talkPart = -1;
    u8 talkPositional = 0;
    float talkTimeout = 0;
    float talkState = -1;
    float waterHeight = -999.9f;
    float leftFootHeight = -999.9f, rightFootHeight = -999.9f;
    CLipSyncData* lipSyncData = nullptr;
    float lipTime = -1;
    int phonemeMotion = -1;
    int lowLipBone = -1, upLipBone = -1, lipCornerBone = -1, jawBone = -1;
    int lastMouthShape = 0;
    u8 lipSyncRestShape = 0;
    int gestureBranchRoot = -1;
    int gesture = -1;
    float gestureTime = 0;
    int gestureLoop = 0;  // 1: the gesture loops; 0: it ends at its last frame
    CVorakActor* lookAtTarget = nullptr;
    float lookAtYaw = 0, lookAtPitch = 0, lookAtWeight = 0;
    int lookAtHeadBone = -1;
    float lookAtTime = 0;
    int lookAtAxes = 7;
    int auraOff = 0;

    // --- health, state, controls and AI ------------------------------------------------
    float hitPoints = 100;
    float maxHitPoints = 100;
    CGameView* view = nullptr;
    EBloodType bloodType = kBloodRed;
    int etheralFlag = 0;
    int invulnerableFlag = 0;
    u8 burning = 0;
    u8 onFire = 0;
    int canInfest = 1;
    float sizeScale = 1.0f;
    float burnTime = 0;
    int bodyState = 0;
    int controllerPort = -1;
    SControls controls = {};
    SVictimInfo victimInfo;
    SVictimInfo aiVictimInfo;
    SVictimInfo previousVictimInfo;
    int poolMe = 0;
    int randomizeMe = 1;
    u8 spawnFlag = 0;
    int postModeFlag = 0;
    int holdPosFlag = 0;
    u8 holdPosActive = 1;
    bool canFeedOnMe = true;
    u8 dying = 0;
    u8 armed = 0;
    float aiTimers[kAiTimerCount] = {};
    float hurtTimer = 0;
    float stateTimer = 0;
    int setupWord = 0;
    char voiceLetter = 'a';
    int lastVoiceHandle = 0;
    int attackVoiceHandle = 0;
    int ambientVoiceHandle = 0;
    int impactSound = 0;
    EGoal goal = kGoalRelaxed;
    int aiThinking = 0;
    CCharacter* lastAttacker = nullptr;
    float courageMeter = 0;
    float searchAreaTime = 0;
    CCharacter* scriptVictim = nullptr;
    CVector attackVector = CVector(0, 0, 0);
    CVector searchOrigin = CVector(kUnsetPosition, 0, 0);
    CVector desiredDestination = CVector(kUnsetPosition, 0, 0);
    CVorakActor* ourPost = nullptr;
    CVector lastDestination = CVector(0, 0, 0);
    u8 bumpedFlag = 0;
    int currentPatrolPointIndex = -1;
    CVector evadeTarget = CVector(0, 0, 0);
    CVector searchPoints[kMaxSearchPoints] = {};
    char patrolNamePattern[kPatrolNameSize] = {};
    CVector patrolPoints[kMaxPatrolPoints] = {};
    float victimHeight = 150;
    float victimHeightCopy = 0;
    float guardDistanceCopy = 0;
    CVector pathPointTarget = CVector(0, 0, 0);
    float evasiveness = 0.5f, courage = 0.5f, marksmanship = 0.5f, intelligence = 0.5f, aggression = 0.5f,
          awareness = 0.5f, perception = 0.5f;
    float speed = 1.0f;
    float guardDistance = 100;
    int spawnType = 1;
    int arrivalMode = 2;
    int timerRestoreMode = 2;
    float radius = 1.0f;
    float height = -999.0f;
    float sizeValue = 0;
    float moveFloats[3] = {};
    int eyeShape[2] = {}, mouthShape = 0, faceWord = 0;
    float faceWeight = 6.0f, mouthWeight = 0;
    int burnSound = 0;
    float floorHeightCache = kInvalidFloorHeight;

    // speed is drawn in 0.9 .. 1.1; everything else takes the defaults above.
    CCharacter();
    // Leaves the hero list, lets go of its view and the debug reference,
    // stops its voice and burning sounds, frees the carry hands.
    ~CCharacter() override;

    // --- the actor's operations ----------------------------------------------------------
    // False when the actor's set-up fails; then the floor cache, bones, height,
    // box and AI state as the base's set-up order gives them.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys after the actor's, by the class's file version;
    // the hero stops after "canInfest".
    void archive() override;
    void warpTo(const CVector& pos, const CVector& orient) override;
    void setPos(const CVector* pos, const CVector* orient) override;
    float getFloorHeight() override;
    void notifySetGeometryChanged(const CVector& point, float radius) override;
    void restingOnActorNotify(SRestingOnActorNotify& notice) override;
    // The model (and, in the motion debug view outside the shadow pass, the
    // rag doll's spheres, the motion's debug text and the aim points) when
    // its box is in view; true when it was.
    bool render() override;
    // The model's transparent pass; the destination marker of the game's
    // debug character. Whether the character was drawn this frame.
    bool renderTransparent() override;
    bool renderPostHDR() override { return true; }
    bool shouldWeGoTransparent() override { return false; }
    void getFootstepWavName(char*) override {}
    bool collideWithMe(CCollisionInfo& q) override;
    int getAimPoint(CVector* out) override;
    bool isMoving() override;
    void getHurt(SDamageInfo& info) override;
    bool canSpawn() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    CVector getFocusPoint() override;
    CVector getLookAtPoint() override;

    // --- the added operations, in slot order -------------------------------------------
    virtual bool shouldTurnoffCollision(int motionState);
    virtual void handleCollisionDetection(int motionState, float dt);
    virtual CVorakActor* getLockOnTarget() { return nullptr; }
    virtual bool possessVictim(CCharacter*) { return false; }
    virtual void unPossessMe() {}
    virtual void unPossessVictim() {}
    virtual void blowOffMyHead() {}
    virtual bool drainLifeFromVictim(float) { return false; }
    virtual void releaseVictimFromDrainLife() {}
    virtual void activateNearbyScanner() {}
    virtual void setOnFireByBone(float amount);
    virtual void setOnFire(float amount);
    virtual const char* getSoftBodySimFileName() { return "NULL"; }
    virtual void setupSoftBodyHurt(ESoftBodyState state, SDamageInfo& info);
    virtual SSoftBsimValuesList* getSoftBodyValuesList(ESoftBodyState state);
    virtual void setAnimationForSoftBodySimStart(ESoftBodyState) {}
    virtual void setAnimationForSoftBodySimEnd(ESoftBodyState) {}
    // Whether the position follows the rag doll's lowest point (the hero:
    // it lies on the floor, not a pelvis height below it) rather than the
    // simulated root's drift alone.
    virtual bool positionFollowsSoftBodyBottom() const { return false; }
    virtual CVector getWorldSpaceForSoftBodyHand(int hand);
    virtual CVector getWorldSpaceForHarpoonEndPos() { return CVector(0, 0, 0); }
    virtual void setHandOfGodWorldPos(const CVector&) {}
    virtual void extinguishFire() { burning = 0; }
    // The footstep of a foot bone at a volume by the floor's ground type.
    virtual void playFootstep(int bone, float volume, char* name);
    using CVorakActor::playFootstep;
    // Damage and death ordered by a script (event commands).
    virtual void hurtMe(int damageType, float amount);
    virtual void killMe(int deathType, const CVector* vector, float angle);
    // 2 while the actor is disabled, else 0.
    virtual int getDeadState();
    virtual bool dontShootMe() { return false; }
    virtual CVector getEyePos();
    virtual bool canSeeActor(CVorakActor* actor, float a, float b, float c);
    virtual bool canSeePoint(const CVector& p);
    virtual int getCharacterType() { return 0; }
    virtual int getAlliance(CCharacter*) { return 0; }
    virtual int getAimPriority() { return 0; }
    virtual bool amISurprised(CCharacter* other);
    virtual void blockMyAttack(EAttackDirection) {}
    virtual void handleMyAttack(SCombatInfo&) {}
    virtual int buildCombatAttackKey() { return 0; }
    virtual int buildCombatDefendKey() { return 0; }
    virtual void noticeLevitatingObject(CLevitable*) {}
    virtual bool hasARangedWeapon() { return false; }
    virtual bool amIAttacking() { return goal == kGoalAttack || goal == kGoalChase; }
    virtual bool dontAllowTurnInAir() { return false; }
    virtual int boneForPart(int part);
    virtual void dropObjectNow(int hand, CVector* velocity);
    virtual CXForm getCarryObjToBodyXForm(int hand);
    virtual void setScriptWalkDest(CVorakActor* destination, float walkDist, float runDist);
    virtual void setScriptTurnToFace(CVorakActor* target);
    virtual void setScriptWalkTimer(float seconds) { scriptWalkTimer = seconds; }
    virtual bool reachedScriptWalkDest();
    virtual void setScriptOpenDoor(CDoor* door) { scriptDoorToOpen = reinterpret_cast<CVorakActor*>(door); }
    virtual void scriptOpenDoorNow();
    virtual bool scriptDoorOpened();
    // The posture: 2 standing; 3 airborne (nothing rests on it then).
    virtual int getHowImPositioned() { return 2; }
    virtual bool beingFedOn() { return false; }
    virtual void infestMe(SInfestInfo& info) { info.accepted = false; }
    virtual int howShouldIBeTaunted();
    virtual void chooseVictim(float dt);
    virtual void say(int voice);
    virtual float getAttackRange();
    virtual void processNewSoftBody(float dt);
    virtual void processSoftBody(float dt);

    // --- housekeeping (character.cpp) -------------------------------------------------
    // The per-frame housekeeping: gesture, talk state, lip time, talk
    // time-out, the frame's heading and move cleared, the temporary ignore
    // list. Always true.
    bool shouldWeBeActive(float dt);
    // The other's overlap test of the temporary ignore list: neither dead
    // above 1, feet within the other's height plus 1 either way, horizontal
    // distance within the radii plus 1.
    bool overlapsForIgnore(CCharacter* other);
    // The temporary ignore list refilled with the characters overlapping this
    // one, as when collision is turned back on.
    void refillTempIgnoreList();

    // --- movement and collision (movement.cpp) ----------------------------------------
    void getCapsule(CVector* bottom, CVector* top, float* r) const;
    bool isOnGround();
    void invalidateFloorHeight() { floorHeightCache = kInvalidFloorHeight; }
    void addGravity(float dt, float factor);
    void collisionDetection(CVector& move);
    void bumpAround(CVector move);
    bool shouldCollideWithCharacter(CCharacter* other);
    void rotateToFace(const CVector& point);
    void applyDeltaHeading();
    // Turns the character to its orientation (the direction matrix rebuilt).
    void setOrient(const CVector& orient);
    void setDesiredDestination(const CVector& point) { desiredDestination = point; }
    bool determinePathFindValidity(const CVector& point);
    static bool isDisplacementSignificant(const CVector& d);
    CVector getPathFindStart() const { return location.pos(); }
    int pathFind(bool direct, float arriveRadius);

    // --- goals, timers, victims, allies, patrol (characters/ai) ------------------------
    void setDesiredGoal(EGoal g) { goal = g; }
    // Every AI timer lowered by dt, held at 0; burnTime grows (to 10) while on fire.
    void updateTimers(float dt);
    static void decrementTimer(float& timer, float dt);
    // No victim, distance 1e20, last seen unset, status 0.
    void resetVictimInfo() { victimInfo.clear(); }
    // The arrival distance of the current goal.
    float calculateAtDestDist();
    // False for an unset point; else within horizontal in x and z, vertical in y.
    bool atDest(const CVector& point, float horizontal, float vertical);
    // True when the target's yaw in body axes is within degrees either way.
    bool isFacingVictim(CVector target, float degrees);
    // Allies within radius learn this character's victim (just lost) and
    // search; nothing while the alert pause (timer 20) runs or without a victim.
    void alertAllies(float radius);
    // The allies in the near-character list counted for a purpose (0..7); 0 otherwise.
    int getAllyCountForPurpose(int purpose);
    // Whether an ally stands in the way of an attack (checks 0..3); true without a victim.
    bool anyAllyMessupMyAttack(int check);
    bool getPatrolStatus() const { return patrolNamePattern[0] != 0; }
    void resetPatrolPoints() { currentPatrolPointIndex = -1; }
    void resetSearchPoints();
    // All ten points unset, then the scene's path points named by the pattern.
    void buildPatrolList(int flag);
    // out: the nearest set point on the first call, then the next one, wrapping; unset when none.
    void getNextPatrolPointPosition(CVector& out);
    // out: a path point of the type for the goal (search, cover, unseen); unset when none.
    void getPathPoint(CVector& out, int type, float minDistance, float maxDistance, int flag);
    // Walks (or with a negative walk distance turns) toward the target; state
    // takes an EFollowState. A null target prints a line and fails.
    void followActor(CVorakActor* target, float walkDistance, float runDistance, int* state);
    // The actor (body axes, height kept) yaw from this character's facing.
    float yawTo(const CVector& worldPoint) const;

    // --- senses and aiming (characters/senses) -------------------------------------------
    // Casts a sight ray from a to b ignoring the two actors; true when nothing is hit.
    bool sightRayClear(const CVector& a, const CVector& b, CVorakActor* ignoreA, CVorakActor* ignoreB);
    bool canActorSeeMe(CVorakActor* actor, float fovDegrees, float, float);
    // Chooses what the head looks at (point: a world point, kLookAtNothing for
    // none at all; actor: the fallback) and moves the look-at angles and weight.
    void findSomethingToLookAt(float dt, const CVector* point, CVorakActor* actor);
    // Turns the head bone toward the look-at angles by the weight (after posing).
    void applyLookAt();
    // The orientation, relative to its parent, that turns the bone so that a
    // shot from muzzle along direction (world) goes toward target (world).
    CQuat calculateBoneAimRotation(int bone, const CVector& muzzle, const CVector& direction, const CVector& target);
    // Registers and removes the fourteen tunables (not for the heroes).
    void insertDebugInfo() override;
    void removeDebugInfo() override;
    // The developer overlay: name, health, victim, distances, the motion's
    // lines, positions, the goal and the running timers.
    void debug2d() override;

    // --- voice and talking (characters/voice) --------------------------------------------
    virtual bool isTalking() const;
    void startTalking(const char* sound, float seconds, CLipSyncData* lipSync, bool positional);
    void shutUp();
    void saySomething(int voice, const char* speaker);
    void applyLipSync();
    // Where the voice line sounds: the talk bone in the world, or the bounding sphere's centre.
    CVector talkPosition();

    // --- damage, gore and dismemberment (characters/damage) -------------------------------
    // Blood globs and a mist at the hit point, (int)(amount x spray) + 1
    // globs, when the spray amount is above 0.
    void sprayBlood(SDamageInfo& info);
    // Severs one shown part into a new flying body part; false for a model
    // without a name, a negative part or one already gone. The last two
    // arguments change nothing.
    bool dismember(int part, const CVector* velocity, int flags, bool hide);
    // dismemberIntoPart with its answer: false for a model without a name, a
    // negative part or one already gone.
    bool dismemberIntoPartChecked(CBodyPart* bodyPart, int part, int flags, bool hide);
    // Every part severed, flying along velocity turned by up to spread
    // radians (negative: 20), with the mangle sound and 100 globs.
    void fallApart(CVector* velocity, float spread, int unused);
    // An explosion at the box's centre, then fallApart.
    void explode(CVector* velocity, float spread);
    int getPartCount() const;
    // The bone's origin in the world; (0, 0, 0) for a bone of 0 or less or
    // past the skeleton.
    CVector getBoneWorldPos(int bone);
    // Appends a bone to the bone fires; a seventh is refused with a warning.
    void addBoneToBoneFireList(int bone);
    void catchOnFire(const CVector&, int, int, float, int) {}
    // The per-frame gore step: the bone fires follow their bones, the
    // burning sound, burning cleared. Returns 0.
    int processGoreParts(float dt);
    // The model, the collision debug view while the game's switch is on,
    // then the aura in aura vision while alive.
    void renderModelInstance(CMaterial* material);
    // Every collision sphere of the rag doll as a blue (0xFF0000FF) debug
    // sphere of its radius at its world position; nothing without a rag doll.
    void renderRagDollSpheres() const;
    // The capsule's end spheres (green, blue while collision is off) and the
    // last collision step's contact triangles and their normals; nothing in
    // the shadow pass.
    void debugCollision();
    // The solid marker at desiredDestination, coloured by the goal.
    void renderDestinationMarker() const;
    // One aura puff when the shared timer runs out (it runs down once per call).
    void createAura();
    void initializePartInfo();
    virtual float getHealth() { return hitPoints; }

    // --- soft-body states (characters/softbody) ---------------------------------------------
    // Enters a state (setup: from a reset rag doll); false, both states -1,
    // when the class has no values list for it.
    bool setupSoftBodyState(ESoftBodyState state, bool setup);
    // Starts the rag doll from the animation's last two frames moving at velocity.
    void setupSoftBodyPose(float dt, ESoftBodyState state, CVector& velocity);
    // The pose for a hurt that entered state from `before` (setup: from a
    // reset rag doll): from the animation, unless the body lay dead at rest;
    // otherwise, for a velocity that is not zero, started again from the
    // root's default origin, the position taking up how far the root stood
    // from it so that the body stays where it lay.
    void startSoftBodyHurtPose(ESoftBodyState before, bool setup, ESoftBodyState state, CVector& velocity);
    // False for a grabber that is no character, a character already held or
    // one in a rag-doll state; otherwise held and in the grabbed state.
    bool setPersonGrabbingMe(CVorakActor* grabber) override;
    // Let go into state (dead when more than 20 above the floor).
    void setPersonReleasingMe(CVorakActor* releaser, ESoftBodyState state) override;

    // --- carrying, gestures and scripted orders (characters/carry) -----------------------
    // Who drives the character this frame: 0 its AI, 1 recorded or pad input, 2 a scripted order.
    int processScript(float dt);
    void posingFinished(float dt);
    // The weight the gesture is blended in with now: 1 looping; else up to
    // 0.85, faded in over its first 0.3 s and out over its last; 0 without one.
    float gestureWeight();
    void handleStandardSignal(int signal);
    // Frees the hands and allocates count fresh ones; none for count <= 0.
    void allocCarryHandList(int count);
    void initializeCarryHandInformation(int count);
    // True with the index of the first hand of that name (no case); false when none.
    bool findHandByName(const char* name, int* index);
    int getCarryHandCount() const { return numCarryHands; }
    CVorakActor* getCarriedObject(int hand);
    bool handHasBone(int hand);
    // Puts the actor in the hand, where it is now relative to the bone, to
    // slide to its carry pose over blendTime; fatal for a hand out of range
    // or without a bone; nothing for a hand whose part is severed.
    void pickupObjectNow(int hand, CVorakActor* item, float blendTime, const CXForm* fixedXForm);
    void pickupObjectNow(int hand, CVorakActor* item, int flags, const CXForm& xform);
    void pickupObjectNow(int hand, CVorakActor* item);
    void positionOneObjectIAmCarrying(int hand, float dt);
    void positionObjectsIAmCarrying(float dt);
    // Drops all, but an item that refuses.
    void dropEverything();
    void stopCarryingItem(CVorakActor* item, CVector* velocity) override;
    virtual bool doIHaveAnyWeapons();
    CXForm getCarryObjToBodyXFormFromData(int hand);
    virtual CMotionController* getMotionController() { return &model; }
    virtual CDeformableModelInstance* getModelInstance() { return &model; }
    virtual void scriptLookAtSomething(CVorakActor* target);
    virtual void scriptSetVictim(CCharacter* victim);
    virtual void setMouth(int shape, float weight);
    virtual void setEye(int eye, int state, float weight);
    virtual bool startGesture(const char* name);
    virtual void dismemberIntoPart(CBodyPart* bodyPart, int partIndex, int flags, bool hide);
};

// The look-at point that means: look at nothing.
extern const CVector* const kLookAtNothing;

// The script's "disable" victim: distinct from null and from every character,
// never dereferenced.
extern CCharacter* const kScriptNoVictim;

// Entry 0 is the hero; null when there is none (kMaxHeroes: game/imports/gametypes.h).
extern CCharacter* gHeroList[kMaxHeroes];
extern int gHeroCount;

// Makes the character the hero of slot index (0 or 1): the slot's previous
// character gives up port 0 and its view, the new one is followed by the
// main view and takes port 0, the count becomes 1. False (nothing changed)
// for a null character or a slot outside 0..1.
bool setHero(CCharacter* character, int index);
// True when a hero among the first gHeroCount is strictly nearer than
// distance to point.
bool heroIsWithinDistance(const CVector& point, float distance);
