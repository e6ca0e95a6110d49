// What the game asks of the layers above it: the characters, the combat
// effects, the placed level objects and the front end. Each adapter casts
// the actor the game hands over to the class it stands for and makes the
// call; the test seams of the record keep their real defaults.
#include "system/wiring/wiring.h"

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "characters/weapon/weapon.h"
#include "effects/bodypart/bodypart.h"
#include "effects/fire/fire.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "effects/rubbish/rubbish.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/loading/levelindicator.h"
#include "frontend/menu/menu.h"
#include "frontend/overlay/msgdisplay.h"
#include "frontend/overlay/overlay.h"
#include "frontend/save/savegame.h"
#include "frontend/score/score.h"
#include "game/imports/gameimports.h"
#include "objects/alarm/alarm.h"
#include "objects/door/door.h"
#include "objects/glass/glass.h"
#include "objects/lever/lever.h"
#include "objects/platform/platform.h"
#include "objects/spawn/spawn.h"
#include "objects/trigger/trigger.h"
#include "world/actor/actortype.h"

namespace {

// Gives the game plain functions over actors and global managers, so that it needs none of the
// classes behind them. An adapter narrows the actor through as, makes one call or touches one
// field, and passes the result back; wireGame gathers the adapters into one record and hands it to
// setGameImports. The managers are reached through their globals when an adapter runs, not when it
// is wired, so wiring can come before they are created. The cast goes by the name hash in T's
// registry entry, so T must be a class that has one.
template <class T>
T* as(CVorakActor* actor) {
    return static_cast<T*>(actorCast(actor, T::registryEntry.nameHash));
}
// The three casts most adapters start from. Nearly all of them use the result without a test, so
// the game must pass an actor of the right class; heroCameraState and inSunlight are the ones that
// accept others.
CCharacter* character(CVorakActor* actor) { return as<CCharacter>(actor); }
CMainCharacter* mainCharacter(CVorakActor* actor) { return as<CMainCharacter>(actor); }
CWeapon* weapon(CVorakActor* actor) { return as<CWeapon>(actor); }

// The hero list.
CVorakActor* hero(int slot) { return gHeroList[slot]; }
int heroCount() { return gHeroCount; }
// Goes through setHero instead of writing gHeroList directly, and passes its answer back to the
// game.
bool makeHero(CVorakActor* actor, int slot) { return setHero(character(actor), slot); }
// Changes the count alone; the slots of gHeroList stay as they are, so the caller keeps the two in
// step.
void setHeroCount(int count) { gHeroCount = count; }
// Clears both slots and the count together, so that no slot outlives the count. The actors
// themselves are not deleted here.
void forgetHeroes() {
    gHeroList[0] = gHeroList[1] = nullptr;
    gHeroCount = 0;
}

// A character's state, control and health.
int deadState(CVorakActor* a) { return character(a)->getDeadState(); }
bool hasAnyWeapons(CVorakActor* a) { return character(a)->doIHaveAnyWeapons(); }
bool isTalking(CVorakActor* a) { return character(a)->isTalking(); }
bool reachedScriptWalkDest(CVorakActor* a) { return character(a)->reachedScriptWalkDest(); }
// Reads the victim from the character's own record; scriptSetVictim and scriptDisableVictim below
// are the script's way to change it.
CVorakActor* victim(CVorakActor* a) { return character(a)->victimInfo.victim; }
// Hands out the address of the field, so the game can both read and change it. The pointer is good
// only as long as the character exists and should not be kept beyond that.
int* invulnerableFlag(CVorakActor* a) { return &character(a)->invulnerableFlag; }
int controllerPort(CVorakActor* a) { return character(a)->controllerPort; }
void setControllerPort(CVorakActor* a, int port) { character(a)->controllerPort = port; }
// Also a pointer into the character, with the same lifetime; what the game writes through it lands
// directly in the character's controls.
SControls* controls(CVorakActor* a) { return &character(a)->controls; }
// Reads the hitPoints field as it stands, whereas getHealth below asks the character's method.
// They are separate entries in the record, so do not swap one for the other without checking that
// method.
float health(CVorakActor* a) { return character(a)->hitPoints; }
float maxHealth(CVorakActor* a) { return character(a)->maxHitPoints; }
// A plain store: it neither limits the value to maxHitPoints nor goes through hurtMe or killMe, so
// a caller that wants damage or death handled uses those entries instead.
void setHealth(CVorakActor* a, float health) { character(a)->hitPoints = health; }
float getHealth(CVorakActor* a) { return character(a)->getHealth(); }
void hurtMe(CVorakActor* a, int type, float amount) { character(a)->hurtMe(type, amount); }
void killMe(CVorakActor* a, int type, const CVector* push, float angle) { character(a)->killMe(type, push, angle); }
void setGameView(CVorakActor* a, CGameView* view) { character(a)->view = view; }

// Carrying, model, speech.
int findHandByName(CVorakActor* a, const char* hand) {
    // The character reports success as a bool and the hand through a pointer; the adapter folds
    // both into one number. A hand found at index 1 gives 1, and an unknown name gives -1,
    // whatever the search left in index.
    int index = -1;
    return character(a)->findHandByName(hand, &index) ? index : -1;
}
int carryHandCount(CVorakActor* a) { return character(a)->getCarryHandCount(); }
CVorakActor* carriedObject(CVorakActor* a, int hand) { return character(a)->getCarriedObject(hand); }
bool handHasBone(CVorakActor* a, int hand) { return character(a)->handHasBone(hand); }
void pickupObjectNow(CVorakActor* a, int hand, CVorakActor* item, int flags, const CXForm& xform) {
    character(a)->pickupObjectNow(hand, item, flags, xform);
}
// The last parameter has no name because it is not used: the record's signature carries it, but
// the drop is made with a null second argument whatever the game passes.
void dropObjectNow(CVorakActor* a, int hand, int) { character(a)->dropObjectNow(hand, nullptr); }
CMotionController* motionController(CVorakActor* a) { return character(a)->getMotionController(); }
CDeformableModelInstance* modelInstance(CVorakActor* a) { return character(a)->getModelInstance(); }
int bloodType(CVorakActor* a) { return character(a)->bloodType; }
void dismemberIntoPart(CVorakActor* a, CBodyPart* part, int index, int flags, bool hide) {
    character(a)->dismemberIntoPart(part, index, flags, hide);
}
// Reads the character's talkTimeout, a different source from the isTalking query above, which
// calls a method.
float talkTime(CVorakActor* a) { return character(a)->talkTimeout; }
void startTalking(CVorakActor* a, const char* sound, float seconds, CLipSyncData* lipSync, bool positional) {
    character(a)->startTalking(sound, seconds, lipSync, positional);
}
void shutUp(CVorakActor* a) { character(a)->shutUp(); }

// The script's orders.
void setScriptWalkDest(CVorakActor* a, CVorakActor* to, float x, float y) { character(a)->setScriptWalkDest(to, x, y); }
void setScriptTurnToFace(CVorakActor* a, CVorakActor* target) { character(a)->setScriptTurnToFace(target); }
void setScriptWalkTimer(CVorakActor* a, float seconds) { character(a)->setScriptWalkTimer(seconds); }
// Both actors are narrowed here, the first to a character and the second to a door, so the script
// must name a door as the target.
void setScriptOpenDoor(CVorakActor* a, CVorakActor* door) { character(a)->setScriptOpenDoor(as<CDoor>(door)); }
bool scriptDoorOpened(CVorakActor* a) { return character(a)->scriptDoorOpened(); }
void scriptLookAtSomething(CVorakActor* a, CVorakActor* target) { character(a)->scriptLookAtSomething(target); }
// The victim is narrowed to a character too. To make a character have no victim, the script uses
// the next entry, which passes the marker kScriptNoVictim instead of an actor.
void scriptSetVictim(CVorakActor* a, CVorakActor* v) { character(a)->scriptSetVictim(character(v)); }
void scriptDisableVictim(CVorakActor* a) { character(a)->scriptSetVictim(kScriptNoVictim); }
void setMouth(CVorakActor* a, int shape, float weight) { character(a)->setMouth(shape, weight); }
void setEye(CVorakActor* a, int eye, int state, float weight) { character(a)->setEye(eye, state, weight); }
bool startGesture(CVorakActor* a, const char* gesture) { return character(a)->startGesture(gesture); }
// The script's loop count: any count loops the gesture (a 0/1 flag on the character).
void setGestureLoopCount(CVorakActor* a, int loops) { character(a)->gestureLoop = loops != 0 ? 1 : 0; }

// The hero's class and the guns.
bool heroCameraState(CVorakActor* a, SHeroCameraState* out) {
    // An actor that is not a main character gives false and leaves out untouched, so the caller
    // must test the result before it reads the state. The braced list fills SHeroCameraState in
    // the order its members are declared; reordering that struct means reordering the list as
    // well.
    CMainCharacter* hero = mainCharacter(a);
    if (!hero) return false;
    *out = {hero->facing, hero->idleTime, hero->controls.cameraLock, hero->heroMode};
    return true;
}
// Unlike the queries on either side, this needs a main character; there is no answer for other
// actors.
void renderReticle(CVorakActor* a) { mainCharacter(a)->renderReticle(); }
bool inSunlight(CVorakActor* a) {
    // Any actor that does not narrow to a main character simply counts as not in sunlight, so the
    // game may ask this of any character.
    CMainCharacter* hero = mainCharacter(a);
    return hero && hero->inSunlight != 0;
}
void setBossMode(CVorakActor* a, bool on) { mainCharacter(a)->setBossMode(on); }
void setFallMode(CVorakActor* a, bool on) { mainCharacter(a)->setFallMode(on); }
// The three gun entries take the hero and a gun type, while the weapon entries below take the gun
// actor itself, such as the one this returns.
CVorakActor* heroGun(CVorakActor* a, int type) { return mainCharacter(a)->heroGun(type); }
bool heroGunOwned(CVorakActor* a, int type) { return mainCharacter(a)->gunOwned(type); }
void setHeroGunOwned(CVorakActor* a, int type, bool owned) { mainCharacter(a)->setGunOwned(type, owned); }
// Here the actor is the weapon, not the character that holds it; a character would not narrow to
// CWeapon.
void fireWeapon(CVorakActor* a) { weapon(a)->fire(); }
void setWeaponLevel(CVorakActor* a, float level) { weapon(a)->setLevel(level); }
float weaponAmmoCount(CVorakActor* a) { return weapon(a)->getAmmoCount(); }
// Takes a whole number although the count is read as a float, so a count that is read and written
// back loses its fraction: 7.5 becomes 7.
void setWeaponAmmoCount(CVorakActor* a, int count) { weapon(a)->setAmmoCount(count); }

// The effects.
void resetFire() { gFire->reset(); }
// The effects belong to one manager each, so these entries take no actor. The global must be set
// by the time the game calls them, not when wireGame runs.
void processFire() { gFire->process(); }
void createExplosion(CVector* at, float radius, float strength, float reach, int kind, const CVector& direction) {
    gFire->createExplosion(at, radius, strength, reach, kind, direction);
}
void fireRoomPartsChanged() { gFire->roomPartsChanged(); }
void resetGore() { gGore->reset(); }
void processGore() { gGore->process(); }
void loadGore(CInStream& s) { gGore->load(s); }
void goreRoomPartsChanged() { gGore->roomPartsChanged(); }
// Body parts come as their own type, so no cast is needed, and the part is used directly.
void finalizeBodyPart(CBodyPart* part) { part->finalize(); }

// The placed level objects.
void activateAlarm(CVorakActor* a) { as<CAlarm>(a)->activateAlarm(); }
void deActivateAlarm(CVorakActor* a) { as<CAlarm>(a)->deActivateAlarm(); }
void setDoorState(CVorakActor* a, int state) { as<CDoor>(a)->setState(state); }
void setLeverOnPct(CVorakActor* a, float pct, int silent) { as<CLever>(a)->setOnPct(pct, silent); }
void spawnNewEnemy(CVorakActor* a) { as<CSpawn>(a)->spawnNewEnemy(); }
void startPlatformMoving(CVorakActor* a, float position, float rate) { as<CPlatform>(a)->startMoving(position, rate); }
// Reads the field the trigger keeps and does not run any test of its own.
CVorakActor* triggeredBy(CVorakActor* a) { return as<CTrigger>(a)->triggeringActor; }
// The object's flag is a number; any value but 0 counts as shattered.
bool glassShattered(CVorakActor* a) { return as<CGlass>(a)->shattered != 0; }

// The front end.
void addHealthBar(CVorakActor* a, int unused) { gOverlay->addHealthBar(character(a), unused); }
void removeHealthBar(CVorakActor* a) { gOverlay->removeHealthBar(character(a)); }
void resetOverlayObjectives() { gOverlay->resetObjectives(); }
void overlayInit() { gOverlay->init(); }
void overlayProcess(float dt) { gOverlay->process(dt); }
void overlayPaint(int mode) { gOverlay->paint(mode); }
void overlayCountDown(float seconds) { gOverlay->cueCountDownTimer(seconds); }
// Calls a free function instead of a method of gOverlay, so it is the one overlay entry here that
// does not read that pointer.
void overlayCacheTextures() { cacheHudTextures(); }
void forgetHealthBar(CVorakActor* a) { gOverlay->forgetCharacter(character(a)); }
void characterHurtEvent(CVorakActor* a, float damage) { gOverlay->characterHurtEvent(character(a), damage); }
void levelIndicatorStart(int stages, const char* mission) { gLevelIndicator->start(stages, mission); }
void levelIndicatorUpdate(const char* stage, int unused) { gLevelIndicator->update(stage, unused); }
void levelIndicatorDone() { gLevelIndicator->done(); }
void buildMapTexture() { gLevelMap->buildMapTexture(); }
void updateMapObjectives() { gLevelMap->updateObjectives(); }
void clearMapDarkFog() { gLevelMap->clearDarkFog(); }
void killMapSounds() { gLevelMap->killSounds(); }
void addHudMessage(int kind, const char* text, CVorakActor* actor) {
    // The game passes the kind as a plain int so that it need not see the enum. The cast checks
    // nothing, so the number must be one of EMsgDispType's values.
    gMsgDisplay->addMessage(EMsgDispType(kind), text, actor);
}
void scoreInit() { gScore->init(); }
void scoreProcess() { gScore->process(); }
void scorePauseTimers() { gScore->pauseTimers(); }
void scoreUnpauseTimers() { gScore->unpauseTimers(); }
void scoreStartLevelTimer() { gScore->startLevelTimer(); }
void scoreEndLevelTimer() { gScore->endLevelTimer(); }
void scoreAddEventBonus(int type) { gScore->addEventBonus(type); }
// gQuickSave is an object, not a pointer as gScore is, so the three quick-save entries do not
// depend on anything being allocated first.
void doQuickSave() { gQuickSave.doQuickSave(); }
void doQuickLoad() { gQuickSave.doQuickLoad(); }
void resetQuickSave() { gQuickSave.reset(); }
// The state comes by reference, so the preferences are written into the game's own copy.
void fillInPreferences(SSaveGameState& state) { state.fillInPreferences(); }

}  // namespace

// Fills a local record and installs it in one call. The assignments do not depend on each other,
// so their order is free, and a second call installs the same targets. A new entry needs a field
// in SGameImports, an adapter above when types must be converted, and a line here; a field not
// named here keeps what the record's own definition gives it.
void wireGame() {
    SGameImports r;
    r.hero = hero;
    r.heroCount = heroCount;
    // The adapter is called makeHero, since it wraps the characters' own setHero; the record's
    // field keeps the shorter name.
    r.setHero = makeHero;
    r.setHeroCount = setHeroCount;
    r.forgetHeroes = forgetHeroes;

    r.deadState = deadState;
    r.hasAnyWeapons = hasAnyWeapons;
    r.isTalking = isTalking;
    r.reachedScriptWalkDest = reachedScriptWalkDest;
    r.victim = victim;
    r.invulnerableFlag = invulnerableFlag;
    r.controllerPort = controllerPort;
    r.setControllerPort = setControllerPort;
    r.controls = controls;
    // These two fields are easy to cross: health is the raw field and getHealth, three lines on,
    // the character's method.
    r.health = health;
    r.maxHealth = maxHealth;
    r.setHealth = setHealth;
    r.getHealth = getHealth;
    r.hurtMe = hurtMe;
    r.killMe = killMe;
    r.setGameView = setGameView;

    r.findHandByName = findHandByName;
    r.carryHandCount = carryHandCount;
    r.carriedObject = carriedObject;
    r.handHasBone = handHasBone;
    r.pickupObjectNow = pickupObjectNow;
    r.dropObjectNow = dropObjectNow;
    r.motionController = motionController;
    r.modelInstance = modelInstance;
    r.bloodType = bloodType;
    r.dismemberIntoPart = dismemberIntoPart;
    r.talkTime = talkTime;
    r.startTalking = startTalking;
    r.shutUp = shutUp;

    r.setScriptWalkDest = setScriptWalkDest;
    r.setScriptTurnToFace = setScriptTurnToFace;
    r.setScriptWalkTimer = setScriptWalkTimer;
    r.setScriptOpenDoor = setScriptOpenDoor;
    r.scriptDoorOpened = scriptDoorOpened;
    r.scriptLookAtSomething = scriptLookAtSomething;
    r.scriptSetVictim = scriptSetVictim;
    r.scriptDisableVictim = scriptDisableVictim;
    r.setMouth = setMouth;
    r.setEye = setEye;
    r.startGesture = startGesture;
    r.setGestureLoopCount = setGestureLoopCount;

    r.heroCameraState = heroCameraState;
    r.renderReticle = renderReticle;
    r.inSunlight = inSunlight;
    r.setBossMode = setBossMode;
    r.setFallMode = setFallMode;
    r.heroGun = heroGun;
    r.heroGunOwned = heroGunOwned;
    r.setHeroGunOwned = setHeroGunOwned;
    r.fireWeapon = fireWeapon;
    r.setWeaponLevel = setWeaponLevel;
    r.weaponAmmoCount = weaponAmmoCount;
    r.setWeaponAmmoCount = setWeaponAmmoCount;

    r.resetFire = resetFire;
    r.processFire = processFire;
    r.createExplosion = createExplosion;
    r.fireRoomPartsChanged = fireRoomPartsChanged;
    // The lambda captures nothing, so gFire is looked up at each call, just as in the named
    // adapters; the gore line works the same way.
    r.cacheFireTextures = [] { gFire->cacheTextures(); };
    r.cacheGoreTextures = [] { gGore->cacheTextures(); };
    r.resetGore = resetGore;
    r.processGore = processGore;
    r.loadGore = loadGore;
    r.goreRoomPartsChanged = goreRoomPartsChanged;
    // The leading colons name the global function itself. Its signature already suits the record,
    // so it goes in without an adapter; the same holds for the other entries written this way.
    r.resetEffectCache = ::resetEffectCache;
    r.processEffects = ::processEffects;
    r.createBodyPart = ::createBodyPart;
    r.finalizeBodyPart = finalizeBodyPart;

    r.activateAlarm = activateAlarm;
    r.deActivateAlarm = deActivateAlarm;
    r.setDoorState = setDoorState;
    r.setLeverOnPct = setLeverOnPct;
    r.spawnNewEnemy = spawnNewEnemy;
    r.startPlatformMoving = startPlatformMoving;
    r.triggeredBy = triggeredBy;
    r.glassShattered = glassShattered;

    r.addHealthBar = addHealthBar;
    r.removeHealthBar = removeHealthBar;
    r.resetOverlayObjectives = resetOverlayObjectives;
    r.overlayInit = overlayInit;
    r.overlayProcess = overlayProcess;
    r.overlayPaint = overlayPaint;
    r.overlayCountDown = overlayCountDown;
    r.overlayCacheTextures = overlayCacheTextures;
    r.forgetHealthBar = forgetHealthBar;
    r.characterHurtEvent = characterHurtEvent;
    r.levelIndicatorStart = levelIndicatorStart;
    r.levelIndicatorUpdate = levelIndicatorUpdate;
    r.levelIndicatorDone = levelIndicatorDone;
    r.buildMapTexture = buildMapTexture;
    r.updateMapObjectives = updateMapObjectives;
    r.clearMapDarkFog = clearMapDarkFog;
    r.killMapSounds = killMapSounds;
    r.addHudMessage = addHudMessage;

    // The menu and credits functions are free functions and take no actor to narrow, so they are
    // wired directly.
    r.setMenu = ::setMenu;
    r.processMenu = ::processMenu;
    r.renderMenu = ::renderMenu;
    r.cacheInGameMenuTextures = ::cacheInGameMenuTextures;
    r.freeMenuBackground = ::freeMenuBackground;
    r.processMenuItemFlash = ::processMenuItemFlash;
    r.flashMenuColor = ::flashMenuColor;
    r.processLevelUnlock = ::processLevelUnlock;
    r.rollCredits = ::rollCredits;
    r.startRollCreditsSpecial = ::startRollCreditsSpecial;
    r.rollCreditsSpecial = ::rollCreditsSpecial;
    r.endRollCreditsSpecial = ::endRollCreditsSpecial;
    r.scoreInit = scoreInit;
    r.scoreProcess = scoreProcess;
    r.scorePauseTimers = scorePauseTimers;
    r.scoreUnpauseTimers = scoreUnpauseTimers;
    r.scoreStartLevelTimer = scoreStartLevelTimer;
    r.scoreEndLevelTimer = scoreEndLevelTimer;
    r.scoreAddEventBonus = scoreAddEventBonus;
    r.doQuickSave = doQuickSave;
    r.doQuickLoad = doQuickLoad;
    r.resetQuickSave = resetQuickSave;
    r.fillInPreferences = fillInPreferences;
    // Passes the frame's time step on to the rubbish manager, which is looked up at the call.
    r.processRubbish = [](float dt) { gRubbish->process(dt); };
    // One entry makes two calls, and the order is part of it: cache runs before init, so the game
    // cannot do one without the other.
    r.cacheRubbish = [] {
        gRubbish->cache();
        gRubbish->init();
    };
    // Comes last, when every field above has its target, so that the game is never handed a
    // half-filled record.
    setGameImports(r);
}
