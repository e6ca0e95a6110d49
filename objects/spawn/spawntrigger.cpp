// The spawn trigger: its archive, set-up, containment test, sequences,
// proximity sound and debug box.
#include "objects/spawn/spawntrigger.h"

#include <algorithm>
#include <cmath>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "objects/imports/objectsimports.h"
#include "objects/spawn/spawn.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Watches for a hero inside a box and runs through up to four spawn points when its trigger type's
// condition is met. process() counts down the delay, updates the sound, tests the heroes and calls
// spawnStep(), which places at most one creature per call. spawnIndex carries the sequence between
// calls: -1 means idle, other values name the next slot. Starting a sequence also delays the
// linked triggers.
ACTOR_TYPE_DEFINE(CSpawnTrigger, CVorakActor, 3);

namespace {

constexpr float kProximityVolume = 4.0f;

bool debugViewOn() { return gGame->debugDisplayMode != 0 || gGame->showTriggers != 0; }

template <class T>
T* castTo(CVorakActor* a) {
    return static_cast<T*>(actorCast(a, T::registryEntry.nameHash));
}

}  // namespace

CSpawnTrigger::CSpawnTrigger() { processPriority = 150; }

CSpawnTrigger::~CSpawnTrigger() {
    // The trigger holds the handle of its sound and stops it here, or it could play on without its
    // source.
    if (wavHandle) worldImports().killSfx(wavHandle);
}

void CSpawnTrigger::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    static const char* const kEmitterKeys[kSpawnPoints] = {"spawnEmitter1", "spawnEmitter2", "spawnEmitter3",
                                                           "spawnEmitter4"};
    static const char* const kTriggerKeys[kLinkedTriggers] = {"spawnTrigger1", "spawnTrigger2", "spawnTrigger3",
                                                              "spawnTrigger4"};
    archiveInt(&triggerState, "triggerState");
    archiveVector(&triggerSize, "triggerSize");
    archiveInt(&triggerType, "triggerType");
    archiveFloat(&testRadius, "testRadius");
    archiveFloat(&mustFaceAngle, "mustFaceAngle");
    archiveInt(&mustFace, "mustFace");
    archiveFloat(&delayTimer, "delayTimer");
    archiveFloat(&maxDelayTimer, "maxDelayTimer");
    for (int i = 0; i < kSpawnPoints; ++i) archiveActorPtr(&spawnEmitter[i], kEmitterKeys[i]);
    if (v >= 2)
        for (int i = 0; i < kLinkedTriggers; ++i) archiveActorPtr(&spawnTrigger[i], kTriggerKeys[i]);
    if (v >= 3) archiveString(wavName, "wavName");
}

bool CSpawnTrigger::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // A reference read from a level names an actor that may be of another
    // class; it is asked through that class's calls, so only the right one
    // stays.
    for (CSpawn*& s : spawnEmitter)
        if (s && !castTo<CSpawn>(s)) s = nullptr;
    for (CSpawnTrigger*& t : spawnTrigger)
        if (t && !castTo<CSpawnTrigger>(t)) t = nullptr;
    simDistance = testRadius;
    renderOpaque = 0;
    renderTransparentFlag = gGame->debugDisplayMode != 0;
    CBoundingBox3D box;
    box.min = CVector(-triggerSize.x / 2, 0, -triggerSize.z / 2);
    box.max = CVector(triggerSize.x / 2, triggerSize.y, triggerSize.z / 2);
    setBoundingBox(box);
    return true;
}

// Clears references to an actor that is going away, so spawnStep() cannot call through a dead
// pointer. An emptied spawn slot then ends the sequence at that place.
void CSpawnTrigger::aboutToRemoveActor(CVorakActor* actor) {
    for (CSpawn*& s : spawnEmitter)
        if (s == actor) s = nullptr;
    for (CSpawnTrigger*& t : spawnTrigger)
        if (t == actor) t = nullptr;
}

// Tests the middle of the actor's box, not its position. The radius check comes first, on squared
// lengths, and the offset is then turned into the trigger's frame so that a rotated box works too.
bool CSpawnTrigger::containsActor(CVorakActor* actor) {
    if (!actor || actor->enableWord != kActorEnabled) return false;
    if (actor->location.index != location.index) return false;
    const CVector middle = (actor->boundingBox.min + actor->boundingBox.max) * 0.5f;
    const CVector offset = actor->location.pos() + actor->dirMat.xformB2I(middle) - location.pos();
    if (offset * offset > testRadius * testRadius) return false;
    const CVector local = dirMat.xformI2B(offset);
    const CBoundingBox3D& b = boundingBox;
    if (local.x < b.min.x || local.x > b.max.x || local.z < b.min.z || local.z > b.max.z) return false;
    // Height has a slack of 0.01 that the sides lack: in a box 2 high, 2.005 still counts as
    // inside.
    return local.y >= b.min.y - 0.01f && local.y <= b.max.y + 0.01f;
}

void CSpawnTrigger::proximitySound() {
    CCharacter* hero = gHeroList[0];
    if (!wavName[0] || !hero) return;
    const CVector offset = hero->location.pos() - location.pos();
    // Distance is taken in x and y; z plays no part.
    const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    const SWorldImports& w = worldImports();
    if (d > kSoundReach) {
        if (wavHandle) w.killSfx(wavHandle);
        // Cleared so that the stopped sound is not killed again on the next step.
        wavHandle = 0;
        return;
    }
    if (!w.isSfxActive(wavHandle)) wavHandle = objectsImports().startSfxOnChannel(this, 0, wavName);
    // The root cannot go negative, as larger distances left above. At half the reach the result is
    // 0.85; at a quarter it would be 1.04 and is capped at 1.
    const float a = std::min(1.2f * std::sqrt(1.0f - d / kSoundReach), 1.0f);
    gSound->attenuateAmbient(a);
    // Asked again because the start above may not have given an active sound.
    if (w.isSfxActive(wavHandle)) objectsImports().setSfxVolume(wavHandle, kProximityVolume * a);
}

void CSpawnTrigger::spawnStep() {
    if (spawnIndex == -1) {
        // The linked triggers receive this trigger's delay, not their own, which holds back those
        // that are idle.
        for (CSpawnTrigger* t : spawnTrigger)
            if (t) t->delayTimer = maxDelayTimer;
        spawnIndex = 0;
    }
    // The first empty slot ends the sequence, so slots must be filled without gaps. With two
    // filled, the third call returns to idle.
    if (spawnIndex >= kSpawnPoints || !spawnEmitter[spawnIndex]) {
        spawnIndex = -1;
        return;
    }
    // The result is not used: a point that could place nothing is passed over, not retried.
    spawnEmitter[spawnIndex]->spawnNewEnemy();
    ++spawnIndex;
    delayTimer = maxDelayTimer;
}

void CSpawnTrigger::process(float seconds) {
    renderTransparentFlag = debugViewOn();
    delayTimer -= seconds;
    if (delayTimer <= 0.0f) delayTimer = 0.0f;
    proximitySound();
    // The delay holds back an idle trigger only. A running sequence goes on from step to step, and
    // the delay renewed at its last spawn then spaces it from the next one.
    if (delayTimer > 0.0f && spawnIndex == -1) return;
    // Kept before the new test, since types 2 and 3 compare the two to detect entering and
    // leaving.
    heroWasInside = heroInside;
    triggeringHero = nullptr;
    for (CCharacter* hero : gHeroList) {
        if (!hero) continue;
        heroInside = containsActor(hero);
        if (heroInside) {
            triggeringHero = hero;
            // Stops at the first hero inside, or a later one outside would overwrite the result.
            break;
        }
    }
    // Type 3 starts when the hero has just left the box.
    if (triggerType == 3) {
        if ((!heroInside && heroWasInside) || spawnIndex != -1) spawnStep();
        else return;
    }
    const bool running = spawnIndex != -1;
    if (!heroInside && !running) return;
    // Types 0 and 1 start whenever a hero is inside, type 2 on entering. A running sequence
    // continues even after the hero has left.
    const bool fire = running || triggerType == 0 || triggerType == 1 || (triggerType == 2 && !heroWasInside);
    if (fire) spawnStep();
}

bool CSpawnTrigger::collideWithMe(CCollisionInfo& q) { return q.purpose == 7 && collideWithMyBoundingBox(q); }

bool CSpawnTrigger::renderTransparent() {
    if (gSet->shadowRenderMode || !debugViewOn()) return false;
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    instanceRestore();
    if (!visible) return false;
    drawBoxSolid(255, 255, 0, triggerState == 1 ? 128 : 64);
    return true;
}
