// What the game layer asks of the layers above it (the characters and the
// hero's guns, the combat effects, the placed level objects, the front end
// with its HUD, loading screen, level map, menus, score and saves). The game
// never includes their headers: it calls through this one record, which the
// composition root (system/wiring/game_wiring.cpp) fills once at start-up.
// Until then, and for every entry it leaves alone, the record's own defaults
// apply: each does nothing and answers "none" (no hero, nothing found, alive,
// false, 0), so no call site tests an entry for null.
//
// The entries take the lower layers' types: an actor is a CVorakActor* (the
// game names the upper classes only through the actor type registry,
// game/imports/gameclasses.h), everything else a plain value. An entry given
// an actor of the wrong class has the same contract as the class's own call
// given a null pointer: the game passes only actors that passed its class
// check.
//
// The last group are test seams: calls into the game itself or down into the
// sound, the world and the console's clock that tests record or fake, whose
// default is the real call (the functions of namespace gamecalls below), so
// the default-constructed record is the no-op record for every upward entry
// and behaves as the program does for these. A test that must see or fake
// such a call installs a record of its own through a fixture that puts the
// previous one back (tests/support/imports_fixture.h); the composition root
// leaves them as they are.
#pragma once
#include "game/imports/gametypes.h"

class CBodyPart;  // a severed body part of the effects: a handle the game only passes back
class CCameraPathActor;
class CCollisionInfo;
class CDeformableModelInstance;
class CGameView;
class CInStream;
class CLipSyncData;
class CMotionController;
class CVector;
class CVorakActor;
class CXForm;
struct SControls;
struct SSaveGameState;

// What the hero camera and the reticle read of the hero.
struct SHeroCameraState {
    float facing;       // +1 facing +x, -1 facing -x
    float idleTime;     // seconds since the hero last did anything
    int fixedSideView;  // set in boss or fall mode
    int heroMode;       // EHeroMode
};

// The real calls the test seams default to, each the call it names.
namespace gamecalls {
float getWavTime(const char* sound);                     // CSound::getWavTime
int startSfx(void* owner, const char* sfx);              // CSound::startSfx, without a position
bool isSfxChannelEnabled(int channel);                   // isSfxChannelEnabled
void pushSfxOptions();                                   // pushSfxOptions
void setNextSfxChannel(int channel);                     // setNextSfxChannel
void popSfxOptions();                                    // popSfxOptions
void killSfx(int handle);                                // CSound::killSfx
void fadeSfx(int handle, float volume, float seconds, int killWhenDone);  // fadeSfx
void setSfxVol(int handle, float volume);                // setSfxVol
void fadeAmbientSound(float goal, float seconds);        // CSound::fadeAmbientSound
void setMusic(const char* name);                         // CSound::setMusic
float sfxPlaybackPosition(int handle);                   // getSfxPlaybackPos in seconds
bool sfxSampleName(int handle, char* name, int size);    // getSfxSampleInfo's name
bool sfxVolume(int handle, float* volume);               // getSfxOptions' volume
bool isSfxActive(int handle);                            // isSfxActive
int restartSfx(const char* sample, float position, float volume);  // startSfxNonSpatialized at a position
bool collisionDetection(CCollisionInfo& q);              // CVorakSet::collisionDetection
float getWaterHeight(const CVector& p);                  // CVorakSet::getWaterHeight
void setCameraJump();                                    // setPortalSetCameraJump
int getVisibleRooms(int* rooms, int max);                // the portal set's rooms seen, at most max
void readDrawingCounters(int* counters);                 // readDrawingCounters
void setCinematCamOrbit(CGameView* view, CVorakActor* target, float radius, float orbitSpeed, float heightFraction,
                        float offsetHeight, float maxTransitionDistance, float transitionTime, float initialAngle,
                        float orbitTime, float timeFactor);  // CGameView::setCinematCamOrbit
void setCinematCamLockOn(CGameView* view, CVorakActor* target, float radius, float heightFraction,
                         float offsetHeight, float angleOffset, float activeTime, float timeFactorTransition,
                         float timeFactor);  // CGameView::setCinematCamLockOn
void setCinematCamFollow(CGameView* view, CVorakActor* target, float maxTransitionDistance, float transitionTime,
                         float angleOffset, float distanceOffset);  // CGameView::setCinematCamFollow
void setCinematCamNone(CGameView* view, float maxTransitionDistance, float transitionTime);  // CGameView
void displayBitmap(const char* file, float seconds);     // CGame::displayBitmap
unsigned int frameTimeClock();                           // getTime
void vibrationEvent(int event, int motor, float amount, float length);  // vibrationEvent
}  // namespace gamecalls

struct SGameImports {
    // --- characters: the hero list -------------------------------------------------
    // The hero of a slot (0 the hero, 1 the second); null when none.
    CVorakActor* (*hero)(int slot) = [](int) -> CVorakActor* { return nullptr; };
    // How many heroes there are; 0 by default.
    int (*heroCount)() = [] { return 0; };
    // Makes the character the hero of the slot (setHero); false (nothing
    // changed) for an actor that is no character or another slot.
    bool (*setHero)(CVorakActor* character, int slot) = [](CVorakActor*, int) { return false; };
    // Sets the hero count. Cannot fail.
    void (*setHeroCount)(int count) = [](int) {};
    // Empties both slots and sets the count to 0 (every actor is gone).
    void (*forgetHeroes)() = [] {};

    // --- characters: state, control and health -------------------------------------
    // getDeadState: 0 alive, 1 dying, 2 dead; 0 by default.
    int (*deadState)(CVorakActor* character) = [](CVorakActor*) { return 0; };
    // doIHaveAnyWeapons, isTalking, reachedScriptWalkDest; false by default.
    bool (*hasAnyWeapons)(CVorakActor* character) = [](CVorakActor*) { return false; };
    bool (*isTalking)(CVorakActor* character) = [](CVorakActor*) { return false; };
    bool (*reachedScriptWalkDest)(CVorakActor* character) = [](CVorakActor*) { return false; };
    // The character's current victim (a character, null for none).
    CVorakActor* (*victim)(CVorakActor* character) = [](CVorakActor*) -> CVorakActor* { return nullptr; };
    // The character's invulnerability word (the actor variable
    // "invulnerableFlag"); by default a scratch word of its own.
    int* (*invulnerableFlag)(CVorakActor* character) = [](CVorakActor*) {
        static int scratch;
        return &scratch;
    };
    // The pad index that drives the character, -1 when none; and its change.
    int (*controllerPort)(CVorakActor* character) = [](CVorakActor*) { return -1; };
    void (*setControllerPort)(CVorakActor* character, int port) = [](CVorakActor*, int) {};
    // The character's control record (game/controls/controlrecord.h); null
    // by default.
    SControls* (*controls)(CVorakActor* character) = [](CVorakActor*) -> SControls* { return nullptr; };
    // The current and maximum health fields, and the current's change.
    float (*health)(CVorakActor* character) = [](CVorakActor*) { return 0.0f; };
    float (*maxHealth)(CVorakActor* character) = [](CVorakActor*) { return 0.0f; };
    void (*setHealth)(CVorakActor* character, float health) = [](CVorakActor*, float) {};
    // getHealth: the hit points the character reports.
    float (*getHealth)(CVorakActor* character) = [](CVorakActor*) { return 0.0f; };
    // hurtMe (EDamageType) and killMe (a death type, pushed along push, null
    // for none, at angle radians, -1 for none). Cannot fail.
    void (*hurtMe)(CVorakActor* character, int damageType, float amount) = [](CVorakActor*, int, float) {};
    void (*killMe)(CVorakActor* character, int deathType, const CVector* push, float angle) =
        [](CVorakActor*, int, const CVector*, float) {};
    // The game view that follows the character (null: none). Cannot fail.
    void (*setGameView)(CVorakActor* character, CGameView* view) = [](CVorakActor*, CGameView*) {};

    // --- characters: carrying, model, speech ---------------------------------------
    // findHandByName (-1 none), the number of carry hands, what a hand carries
    // (null), whether it has a bone; picking up and dropping at once.
    int (*findHandByName)(CVorakActor* character, const char* hand) = [](CVorakActor*, const char*) { return -1; };
    int (*carryHandCount)(CVorakActor* character) = [](CVorakActor*) { return 0; };
    CVorakActor* (*carriedObject)(CVorakActor* character, int hand) = [](CVorakActor*, int) -> CVorakActor* {
        return nullptr;
    };
    bool (*handHasBone)(CVorakActor* character, int hand) = [](CVorakActor*, int) { return false; };
    void (*pickupObjectNow)(CVorakActor* character, int hand, CVorakActor* item, int flags, const CXForm& xform) =
        [](CVorakActor*, int, CVorakActor*, int, const CXForm&) {};
    void (*dropObjectNow)(CVorakActor* character, int hand, int flags) = [](CVorakActor*, int, int) {};
    // The motion controller and the skinned model instance; null without a
    // model.
    CMotionController* (*motionController)(CVorakActor* character) = [](CVorakActor*) -> CMotionController* {
        return nullptr;
    };
    CDeformableModelInstance* (*modelInstance)(CVorakActor* character) =
        [](CVorakActor*) -> CDeformableModelInstance* { return nullptr; };
    // The blood type of the character's wounds (EBloodType).
    int (*bloodType)(CVorakActor* character) = [](CVorakActor*) { return 0; };
    // Cuts a part of the character's model into a body part. Cannot fail.
    void (*dismemberIntoPart)(CVorakActor* character, CBodyPart* bodyPart, int part, int flags, bool hide) =
        [](CVorakActor*, CBodyPart*, int, int, bool) {};
    // Seconds left of the line the character speaks; 0 by default.
    float (*talkTime)(CVorakActor* character) = [](CVorakActor*) { return 0.0f; };
    // startTalking (stops the line in progress, reporting it to the script,
    // then speaks) and shutUp. Cannot fail.
    void (*startTalking)(CVorakActor* character, const char* sound, float seconds, CLipSyncData* lipSync,
                         bool positional) = [](CVorakActor*, const char*, float, CLipSyncData*, bool) {};
    void (*shutUp)(CVorakActor* character) = [](CVorakActor*) {};

    // --- characters: the script's orders -------------------------------------------
    // A walk (a null destination cancels it), a turn, a walk time-out, a door
    // to open (scriptDoorOpened true once it is open), a look (null: at
    // nothing), a victim (null: none), no victim at all ("disable"), mouth,
    // eye, gesture (false when the character has no such gesture) and its
    // loop count. None can fail.
    void (*setScriptWalkDest)(CVorakActor* character, CVorakActor* destination, float a, float b) =
        [](CVorakActor*, CVorakActor*, float, float) {};
    void (*setScriptTurnToFace)(CVorakActor* character, CVorakActor* target) = [](CVorakActor*, CVorakActor*) {};
    void (*setScriptWalkTimer)(CVorakActor* character, float seconds) = [](CVorakActor*, float) {};
    void (*setScriptOpenDoor)(CVorakActor* character, CVorakActor* door) = [](CVorakActor*, CVorakActor*) {};
    bool (*scriptDoorOpened)(CVorakActor* character) = [](CVorakActor*) { return false; };
    void (*scriptLookAtSomething)(CVorakActor* character, CVorakActor* target) = [](CVorakActor*, CVorakActor*) {};
    void (*scriptSetVictim)(CVorakActor* character, CVorakActor* victim) = [](CVorakActor*, CVorakActor*) {};
    void (*scriptDisableVictim)(CVorakActor* character) = [](CVorakActor*) {};
    void (*setMouth)(CVorakActor* character, int shape, float weight) = [](CVorakActor*, int, float) {};
    void (*setEye)(CVorakActor* character, int eye, int state, float weight) = [](CVorakActor*, int, int, float) {};
    bool (*startGesture)(CVorakActor* character, const char* gesture) = [](CVorakActor*, const char*) {
        return false;
    };
    void (*setGestureLoopCount)(CVorakActor* character, int loops) = [](CVorakActor*, int) {};

    // --- characters: the hero's class and the guns ---------------------------------
    // What the camera reads of the hero; false (out untouched) for an actor
    // that is not of the hero's class.
    bool (*heroCameraState)(CVorakActor* actor, SHeroCameraState* out) = [](CVorakActor*, SHeroCameraState*) {
        return false;
    };
    // Draws the hero's aiming reticle for the view being rendered.
    void (*renderReticle)(CVorakActor* hero) = [](CVorakActor*) {};
    // The hero's in-sunlight word; false for an actor that is not of the
    // hero's class.
    bool (*inSunlight)(CVorakActor* actor) = [](CVorakActor*) { return false; };
    // Boss mode and fall mode on or off. Cannot fail.
    void (*setBossMode)(CVorakActor* hero, bool on) = [](CVorakActor*, bool) {};
    void (*setFallMode)(CVorakActor* hero, bool on) = [](CVorakActor*, bool) {};
    // The hero's gun of a type (null when absent), whether it is owned, and
    // its ownership's change.
    CVorakActor* (*heroGun)(CVorakActor* hero, int type) = [](CVorakActor*, int) -> CVorakActor* { return nullptr; };
    bool (*heroGunOwned)(CVorakActor* hero, int type) = [](CVorakActor*, int) { return false; };
    void (*setHeroGunOwned)(CVorakActor* hero, int type, bool owned) = [](CVorakActor*, int, bool) {};
    // A weapon's shot, level, ammunition (kUnlimitedAmmo: never runs dry) and
    // its change. None can fail.
    void (*fireWeapon)(CVorakActor* weapon) = [](CVorakActor*) {};
    void (*setWeaponLevel)(CVorakActor* weapon, float level) = [](CVorakActor*, float) {};
    float (*weaponAmmoCount)(CVorakActor* weapon) = [](CVorakActor*) { return 0.0f; };
    void (*setWeaponAmmoCount)(CVorakActor* weapon, int count) = [](CVorakActor*, int) {};

    // --- effects ------------------------------------------------------------------
    // The fire: every effect removed, one frame, an explosion (kind 1 is
    // harmless), the level's room parts changed. None can fail.
    void (*resetFire)() = [] {};
    void (*processFire)() = [] {};
    void (*createExplosion)(CVector* at, float radius, float strength, float reach, int kind,
                            const CVector& direction) = [](CVector*, float, float, float, int, const CVector&) {};
    void (*fireRoomPartsChanged)() = [] {};
    // The fire's models, samples, effects and textures (a game starts).
    void (*cacheFireTextures)() = [] {};
    // The gore's textures (a game starts).
    void (*cacheGoreTextures)() = [] {};
    // The gore: all removed, one frame, its part of a mission file (nothing),
    // the room parts changed. None can fail.
    void (*resetGore)() = [] {};
    void (*processGore)() = [] {};
    void (*loadGore)(CInStream& s) = [](CInStream&) {};
    void (*goreRoomPartsChanged)() = [] {};
    // The particle effects: the effect cache emptied, one frame.
    void (*resetEffectCache)() = [] {};
    void (*processEffects)() = [] {};
    // A new severed body part at a position and orientation, moving at
    // velocity (null: none), of the owner's blood type; null when none could
    // be made. finalizeBodyPart completes it after the parts were cut into it.
    CBodyPart* (*createBodyPart)(const CVector& position, const CVector& orientation, const CVector* velocity,
                                 const CVorakActor* owner, int bloodType) =
        [](const CVector&, const CVector&, const CVector*, const CVorakActor*, int) -> CBodyPart* { return nullptr; };
    void (*finalizeBodyPart)(CBodyPart* bodyPart) = [](CBodyPart*) {};

    // --- placed level objects -------------------------------------------------------
    // An alarm on and off, a door put into a state (eDoorState), a lever
    // set to pct (silent: without its sound), a spawn point's next enemy, a platform moved to
    // position (0 start, 1 end) at rate. None can fail.
    void (*activateAlarm)(CVorakActor* alarm) = [](CVorakActor*) {};
    void (*deActivateAlarm)(CVorakActor* alarm) = [](CVorakActor*) {};
    void (*setDoorState)(CVorakActor* door, int state) = [](CVorakActor*, int) {};
    void (*setLeverOnPct)(CVorakActor* lever, float pct, int silent) = [](CVorakActor*, float, int) {};
    void (*spawnNewEnemy)(CVorakActor* spawn) = [](CVorakActor*) {};
    void (*startPlatformMoving)(CVorakActor* platform, float position, float rate) = [](CVorakActor*, float, float) {};
    // The actor that last set a trigger off; null before the first time.
    CVorakActor* (*triggeredBy)(CVorakActor* trigger) = [](CVorakActor*) -> CVorakActor* { return nullptr; };
    // True once a pane of glass has shattered.
    bool (*glassShattered)(CVorakActor* glass) = [](CVorakActor*) { return false; };

    // --- front end: the HUD, the loading screen, the level map ----------------------
    // A character's health bar added (the integer is not used) and removed,
    // the bars emptied; the HUD's start, frame, drawing and count-down.
    void (*addHealthBar)(CVorakActor* character, int unused) = [](CVorakActor*, int) {};
    void (*removeHealthBar)(CVorakActor* character) = [](CVorakActor*) {};
    void (*resetOverlayObjectives)() = [] {};
    void (*overlayInit)() = [] {};
    void (*overlayProcess)(float dt) = [](float) {};
    void (*overlayPaint)(int mode) = [](int) {};
    void (*overlayCountDown)(float seconds) = [](float) {};
    // The HUD's textures, models and material cached for a level. Cannot fail.
    void (*overlayCacheTextures)() = [] {};
    // A character going away: its bar entry dropped without the boss music,
    // timer and bonus of a removal. A hit on a character (its damage), for
    // the bar's hurt level. Neither can fail.
    void (*forgetHealthBar)(CVorakActor* character) = [](CVorakActor*) {};
    void (*characterHurtEvent)(CVorakActor* character, float damage) = [](CVorakActor*, float) {};
    // The loading screen for a mission of that many stages, one finished
    // stage (its text; the integer is not used), and its end.
    void (*levelIndicatorStart)(int stages, const char* mission) = [](int, const char*) {};
    void (*levelIndicatorUpdate)(const char* stage, int unused) = [](const char*, int) {};
    void (*levelIndicatorDone)() = [] {};
    // The level map: its texture, the objectives on it, the fog cleared, its
    // sounds stopped.
    void (*buildMapTexture)() = [] {};
    void (*updateMapObjectives)() = [] {};
    void (*clearMapDarkFog)() = [] {};
    void (*killMapSounds)() = [] {};
    // The HUD's message display: a message of a kind (EMsgDispType; kind 1
    // a powerup pickup, actor the powerup), the text already looked up in
    // the message table. Cannot fail.
    void (*addHudMessage)(int kind, const char* text, CVorakActor* actor) = [](int, const char*, CVorakActor*) {};

    // --- front end: menus, credits, score, saves ------------------------------------
    // A page opened (0 closes it), one frame of its input (0 nothing, 2
    // resume, 3 skip the cinematic, 4 restart from the auto-save, 5 load the
    // chosen game, 6 quit; 0 by default), its drawing, the in-game pages'
    // textures, the menu background released.
    void (*setMenu)(int page) = [](int) {};
    int (*processMenu)() = [] { return 0; };
    void (*renderMenu)() = [] {};
    void (*cacheInGameMenuTextures)() = [] {};
    void (*freeMenuBackground)() = [] {};
    // The menu items' highlight flash: one frame of it, and its colour now
    // between two colours (the first by default).
    void (*processMenuItemFlash)() = [] {};
    unsigned int (*flashMenuColor)(unsigned int a, unsigned int b) = [](unsigned int a, unsigned int) { return a; };
    // A mission reached; the credits played; the end-game credits over the
    // game: their start, one frame, their end.
    void (*processLevelUnlock)(const char* mission) = [](const char*) {};
    void (*rollCredits)() = [] {};
    void (*startRollCreditsSpecial)() = [] {};
    void (*rollCreditsSpecial)() = [] {};
    void (*endRollCreditsSpecial)() = [] {};
    // The score: its start, frame, timers paused and resumed, the level timer
    // started and ended, a bonus of a type (5 the level-time bonus).
    void (*scoreInit)() = [] {};
    void (*scoreProcess)() = [] {};
    void (*scorePauseTimers)() = [] {};
    void (*scoreUnpauseTimers)() = [] {};
    void (*scoreStartLevelTimer)() = [] {};
    void (*scoreEndLevelTimer)() = [] {};
    void (*scoreAddEventBonus)(int type) = [](int) {};
    // The quick save taken, returned to, forgotten; the preferences copied
    // into a saved-game state.
    void (*doQuickSave)() = [] {};
    void (*doQuickLoad)() = [] {};
    void (*resetQuickSave)() = [] {};
    void (*fillInPreferences)(SSaveGameState& state) = [](SSaveGameState&) {};

    // --- test seams: the real calls by default (namespace gamecalls) ----------------
    // The sound manager and engine: a spoken line's length (negative: no such
    // sound), a sound without a position (its handle, 0 for none), the
    // channel switch, the option stack of the next sound, a kill, a fade, a
    // volume, the ambient sound's fade, the music.
    float (*getWavTime)(const char* sound) = gamecalls::getWavTime;
    int (*startSfx)(void* owner, const char* sfx) = gamecalls::startSfx;
    bool (*isSfxChannelEnabled)(int channel) = gamecalls::isSfxChannelEnabled;
    void (*pushSfxOptions)() = gamecalls::pushSfxOptions;
    void (*setNextSfxChannel)(int channel) = gamecalls::setNextSfxChannel;
    void (*popSfxOptions)() = gamecalls::popSfxOptions;
    void (*killSfx)(int handle) = gamecalls::killSfx;
    void (*fadeSfx)(int handle, float volume, float seconds, int killWhenDone) = gamecalls::fadeSfx;
    void (*setSfxVol)(int handle, float volume) = gamecalls::setSfxVol;
    void (*fadeAmbientSound)(float goal, float seconds) = gamecalls::fadeAmbientSound;
    void (*setMusic)(const char* name) = gamecalls::setMusic;
    // What keeps an event list's named sound alive: the handle's position in
    // seconds (negative when it does not play), its sample's name and its
    // volume (false when it does not play), whether it plays; and the restart
    // of a sample at a position with a volume (the new handle, 0 for none).
    float (*sfxPlaybackPosition)(int handle) = gamecalls::sfxPlaybackPosition;
    bool (*sfxSampleName)(int handle, char* name, int size) = gamecalls::sfxSampleName;
    bool (*sfxVolume)(int handle, float* volume) = gamecalls::sfxVolume;
    bool (*isSfxActive)(int handle) = gamecalls::isSfxActive;
    int (*restartSfx)(const char* sample, float position, float volume) = gamecalls::restartSfx;
    // The views' world: a query against the level and the actors it does not
    // ignore (true on a hit, which it then holds), the water height at a
    // point (-999.9 where there is none), the camera-jump flag, the rooms
    // the last render saw (copies at most max indices; the count), the 18
    // running drawing counters.
    bool (*collisionDetection)(CCollisionInfo& q) = gamecalls::collisionDetection;
    float (*getWaterHeight)(const CVector& p) = gamecalls::getWaterHeight;
    void (*setCameraJump)() = gamecalls::setCameraJump;
    int (*getVisibleRooms)(int* rooms, int max) = gamecalls::getVisibleRooms;
    void (*readDrawingCounters)(int* counters) = gamecalls::readDrawingCounters;
    // What the event commands ask of the game itself: the views' cinematic
    // cameras, a full-screen bitmap.
    void (*setCinematCamOrbit)(CGameView* view, CVorakActor* target, float radius, float orbitSpeed,
                               float heightFraction, float offsetHeight, float maxTransitionDistance,
                               float transitionTime, float initialAngle, float orbitTime,
                               float timeFactor) = gamecalls::setCinematCamOrbit;
    void (*setCinematCamLockOn)(CGameView* view, CVorakActor* target, float radius, float heightFraction,
                                float offsetHeight, float angleOffset, float activeTime, float timeFactorTransition,
                                float timeFactor) = gamecalls::setCinematCamLockOn;
    void (*setCinematCamFollow)(CGameView* view, CVorakActor* target, float maxTransitionDistance,
                                float transitionTime, float angleOffset,
                                float distanceOffset) = gamecalls::setCinematCamFollow;
    void (*setCinematCamNone)(CGameView* view, float maxTransitionDistance,
                              float transitionTime) = gamecalls::setCinematCamNone;
    void (*displayBitmap)(const char* file, float seconds) = gamecalls::displayBitmap;
    // The console's tick count that the frame time measures each frame
    // against (a signed free-running word: differences wrap).
    unsigned int (*frameTimeClock)() = gamecalls::frameTimeClock;
    // The views' rumble: a game event (EVibrationEvent) on a motor
    // (EVibrationMotor) with its amount and length.
    void (*vibrationEvent)(int event, int motor, float amount, float length) = gamecalls::vibrationEvent;
    // The ambient rubbish: one frame, and its scatter with its texture (a
    // game starts or resumes).
    void (*processRubbish)(float dt) = [](float) {};
    void (*cacheRubbish)() = [] {};
};

// The record in force.
const SGameImports& gameImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setGameImports(const SGameImports& imports);
