// Characters: CCharacter, the shared base of the hero and of every creature
// (the hero's class is in characters/mainchar/mainchar.h), and the hero list. Until the characters are
// built this holds what the game layer asks of them: the dead state, weapons,
// talking, the scripted walk, the victim, the invulnerability word, the
// controlling player and the control record, the game view that follows the
// character, and what the hero camera reads of the hero.
#pragma once
#include "game/controls/controlrecord.h"
#include "game/imports/gametypes.h"
#include "platform/os/types.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"

class CCharacter;
class CLipSyncData;
class CGameView;
class CMotionController;
class CXForm;
class CDoor;
class CBodyPart;
class CDeformableModelInstance;

// What a character knows of its victim.
struct SVictimInfo {
    CCharacter* victim;  // null when none
};

class CCharacter : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    float health = 100.0f, maxHealth = 100.0f;
    int invulnerableFlag = 0;  // damage is ignored while set
    SVictimInfo victimInfo = {};
    // The player whose pad drives the character (0 for the hero under pad
    // control), -1 when the AI or a script drives it.
    int controllerPort = -1;
    // This frame's control inputs.
    SControls controls = {};
    // The game view that follows the character (set by CGameView::reset);
    // null when none.
    CGameView* gameView = nullptr;

    // A character whose view still names it resets that view to nobody.
    ~CCharacter() override;

    // 0 alive, 1 dying, 2 dead; a disabled character reports 2.
    virtual int getDeadState();
    // True when a hand holds a weapon.
    virtual bool doIHaveAnyWeapons();
    // True while a spoken line runs.
    virtual bool isTalking() const;
    // True when no scripted walk is pending.
    virtual bool reachedScriptWalkDest();

    // Seconds left of the line being spoken.
    float talkTime = 0;
    // Stops the line in progress (reporting it to the script), then starts
    // the sound, positional at the head or plain, with its lip sync, for
    // seconds. Cannot fail.
    void startTalking(const char* sound, float seconds, CLipSyncData* lipSync, bool positional);
    // Stops the current line and reports its end to the script.
    void shutUp();

    // What the event commands ask of a character.
    // Takes damage of a type (EDamageType). Cannot fail.
    virtual void hurtMe(int damageType, float amount);
    // Dies of a death type, pushed along vector (null: none) at angle
    // radians (-1: none). Cannot fail.
    virtual void killMe(int deathType, const CVector* vector, float angle);
    // Hit points left.
    virtual float getHealth();
    // The index of the hand of that name (without case); -1 when none.
    virtual int findHandByName(const char* name);
    // The number of carry hands.
    virtual int getCarryHandCount();
    // What the hand carries; null for nothing or a hand outside.
    virtual CVorakActor* getCarriedObject(int hand);
    // True when the hand has a bone to carry with.
    virtual bool handHasBone(int hand);
    // The hand takes the item at once, placed by xform in the hand's frame.
    virtual void pickupObjectNow(int hand, CVorakActor* item, int flags, const CXForm& xform);
    // The hand lets go of what it carries at once.
    virtual void dropObjectNow(int hand, int flags);
    // The motion controller of the character's skinned model; null without
    // a model.
    virtual CMotionController* getMotionController();

    // What the script orders a character to do.
    // The blood type of its wounds and severed parts (EBloodType).
    int bloodType = 0;
    // The loop count of the gesture last started.
    int gestureLoopCount = 0;
    // The skinned model instance; null without a model.
    virtual CDeformableModelInstance* getModelInstance();
    // Walks to destination with the two values of the order; a null
    // destination cancels the walk. Cannot fail.
    virtual void setScriptWalkDest(CVorakActor* destination, float a, float b);
    // Turns to face the target. Cannot fail.
    virtual void setScriptTurnToFace(CVorakActor* target);
    // Gives up the scripted walk after seconds. Cannot fail.
    virtual void setScriptWalkTimer(float seconds);
    // Goes and opens the door; scriptDoorOpened is true once it is open.
    virtual void setScriptOpenDoor(CDoor* door);
    virtual bool scriptDoorOpened();
    // Looks at the actor; null: at nothing. Cannot fail.
    virtual void scriptLookAtSomething(CVorakActor* target);
    // The victim the script chooses: a character, null for none, or
    // kScriptNoVictim. Cannot fail.
    virtual void scriptSetVictim(CCharacter* victim);
    // The mouth shape and an eye's state, each with a weight. Cannot fail.
    virtual void setMouth(int shape, float weight);
    virtual void setEye(int eye, int state, float weight);
    // Starts a gesture; false when the character has no such gesture.
    virtual bool startGesture(const char* name);
    // Cuts a part of its model (0..99) into the body part. Cannot fail.
    virtual void dismemberIntoPart(CBodyPart* bodyPart, int partIndex, int flags, bool hide);
};

// The script's "disable" victim: distinct from null and from every character,
// never dereferenced.
extern CCharacter* const kScriptNoVictim;

// Entry 0 is the hero; null when there is none (kMaxHeroes: game/imports/gametypes.h).
extern CCharacter* gHeroList[kMaxHeroes];
extern int gHeroCount;

// Makes the character the hero of slot index (0 or 1) and the hero count 1;
// false (nothing changed) for a null character or another slot.
bool setHero(CCharacter* character, int index);
