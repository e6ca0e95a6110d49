// Stand-in bodies of the characters, until they are built: the classes are
// registered (the character as abstract), there is no hero until a mission
// names one, and the hero carries no gun.
#include "characters/character/character.h"

#include "characters/mainchar/mainchar.h"
#include "game/script/script.h"
#include "game/views/gameview.h"

ACTOR_TYPE_DEFINE_ABSTRACT(CCharacter, CVorakActor, 1);
// TODO: placeholder (the hero's class can be created, so that a mission
// makes its hero; its archive is the base actor's)
ACTOR_TYPE_DEFINE(CMainCharacter, CCharacter, 1);

CCharacter* gHeroList[kMaxHeroes];
int gHeroCount;

bool setHero(CCharacter* character, int index) {
    // TODO: placeholder
    if (!character || index < 0 || index >= kMaxHeroes) return false;
    gHeroList[index] = character;
    gHeroCount = 1;
    return true;
}

CCharacter::~CCharacter() {
    // TODO: placeholder (the rest of the character's teardown)
    if (gameView && gameView->character == this) gameView->reset(nullptr);
    gameView = nullptr;
}

int CCharacter::getDeadState() {
    // TODO: placeholder
    return enableWord == kActorEnabled ? 0 : 2;
}

bool CCharacter::doIHaveAnyWeapons() {
    // TODO: placeholder
    return false;
}

bool CCharacter::isTalking() const {
    // TODO: placeholder
    return false;
}

void CCharacter::startTalking(const char* sound, float seconds, CLipSyncData* lipSync, bool positional) {
    // TODO: placeholder (no voice plays until the characters are built)
    (void)sound;
    (void)lipSync;
    (void)positional;
    if (talkTime > 0) gScript->finishedMyDialog(this);
    talkTime = seconds;
}

void CCharacter::shutUp() {
    // TODO: placeholder
    talkTime = 0;
    gScript->finishedMyDialog(this);
}

bool CCharacter::reachedScriptWalkDest() {
    // TODO: placeholder
    return true;
}

int CMainCharacter::getCurrentWeaponType() {
    // TODO: placeholder
    return 0;
}

int CMainCharacter::getWeaponAmmoRemaining(int) {
    // TODO: placeholder
    return 0;
}

void CMainCharacter::renderReticle() {
    // TODO: placeholder
}

void CCharacter::hurtMe(int, float) {
    // TODO: placeholder
}

void CCharacter::killMe(int, const CVector*, float) {
    // TODO: placeholder
}

float CCharacter::getHealth() {
    // TODO: placeholder
    return 0.0f;
}

int CCharacter::findHandByName(const char*) {
    // TODO: placeholder
    return -1;
}

int CCharacter::getCarryHandCount() {
    // TODO: placeholder
    return 0;
}

CVorakActor* CCharacter::getCarriedObject(int) {
    // TODO: placeholder
    return nullptr;
}

bool CCharacter::handHasBone(int) {
    // TODO: placeholder
    return false;
}

void CCharacter::pickupObjectNow(int, CVorakActor*, int, const CXForm&) {
    // TODO: placeholder
}

void CCharacter::dropObjectNow(int, int) {
    // TODO: placeholder
}

CMotionController* CCharacter::getMotionController() {
    // TODO: placeholder
    return nullptr;
}

void CMainCharacter::setBossMode(bool on) {
    // TODO: placeholder
    heroMode = on ? kHeroModeBoss : kHeroModeNormal;
}

void CMainCharacter::setFallMode(bool on) {
    // TODO: placeholder
    heroMode = on ? kHeroModeFall : kHeroModeNormal;
}

namespace {
char noVictimTag;
}  // namespace
CCharacter* const kScriptNoVictim = reinterpret_cast<CCharacter*>(&noVictimTag);

CDeformableModelInstance* CCharacter::getModelInstance() {
    // TODO: placeholder
    return nullptr;
}

void CCharacter::setScriptWalkDest(CVorakActor*, float, float) {
    // TODO: placeholder
}

void CCharacter::setScriptTurnToFace(CVorakActor*) {
    // TODO: placeholder
}

void CCharacter::setScriptWalkTimer(float) {
    // TODO: placeholder
}

void CCharacter::setScriptOpenDoor(CDoor*) {
    // TODO: placeholder
}

bool CCharacter::scriptDoorOpened() {
    // TODO: placeholder
    return true;
}

void CCharacter::scriptLookAtSomething(CVorakActor*) {
    // TODO: placeholder
}

void CCharacter::scriptSetVictim(CCharacter*) {
    // TODO: placeholder
}

void CCharacter::setMouth(int, float) {
    // TODO: placeholder
}

void CCharacter::setEye(int, int, float) {
    // TODO: placeholder
}

bool CCharacter::startGesture(const char*) {
    // TODO: placeholder
    return false;
}

void CCharacter::dismemberIntoPart(CBodyPart*, int, int, bool) {
    // TODO: placeholder
}
