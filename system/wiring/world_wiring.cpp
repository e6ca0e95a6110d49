// What the world asks of the layers above it.
#include "system/wiring/wiring.h"

#include "anim/motion/motionctrl.h"
#include "anim/rigid/box.h"
#include "anim/model/instance.h"
#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/weapon.h"
#include "effects/cone/targetfx.h"
#include "effects/fire/fire.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "effects/rubbish/rubbish.h"
#include "anim/softbody/sblevel.h"
#include "game/events/eventlist.h"
#include "game/events/rulelist.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "render/gx/gx_backend.h"
#include "render/model/modelinstance.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/console.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/discread.h"
#include "runtime/input/rumble.h"
#include "runtime/input/slew.h"
#include "runtime/memory/aram.h"
#include "runtime/movie/movie.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "system/screens/disc_status_screen.h"
#include "system/screens/fatal_screen.h"
#include "world/actor/actor.h"
#include "world/actor/archive.h"
#include "world/imports/worldimports.h"
#include "objects/glass/glass.h"
#include "frontend/loading/levelindicator.h"
#include "game/views/gameview.h"

namespace {

// The actors' calls into the event list, the mission and the sound manager.
CVorakActor* lookupActorVariable(const char* name) { return gEventList->lookupActorVariable(name); }
// The global is read inside the function body, on every call, so these forwarders follow whichever
// event list, mission or sound manager is current. That object must exist by the time a hook is
// called, since nothing here tests for null.
void setActorVariable(const char* name, CVorakActor* actor) { gEventList->setActorVariable(name, actor); }
void raiseEvent(const char* events) { gEventList->raiseEvent(events); }
void enableActor(CVorakActor* actor, bool enable) { gSit->enableActor(actor, enable); }
void killAllSfxFor(void* owner) { gSound->killAllFor(owner); }
// The type of the last argument picks the startSfx overload: a reference here, a pointer in
// startSfxFollowing. The two queueSfx forwarders split the same way, so changing a parameter's
// type changes which sound call is made.
int startSfxAt(void* owner, const char* sfx, const CVector& at) { return gSound->startSfx(owner, sfx, at); }
int startSfxFollowing(void* owner, const char* sfx, const CVector* at) { return gSound->startSfx(owner, sfx, at); }
int queueSfxAt(void* owner, const char* sfx, const CVector& at, float delay) {
    return gSound->queueSfx(owner, sfx, at, delay);
}
int queueSfxFollowing(void* owner, const char* sfx, const CVector* at, float delay) {
    return gSound->queueSfx(owner, sfx, at, delay);
}
// Goes to the free function killSfx, not through gSound as killAllSfxFor does.
void killSound(int handle) { killSfx(handle); }

// What the sound manager reads of the hero and the mission. The event list's
// looping sounds have no restart yet, so that hook stays empty.
bool heroPosition(CVector* out) {
    // Only the first slot of the hero list counts as the hero. When it is empty the caller gets
    // false and *out keeps its old value.
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    *out = hero->location.pos();
    return true;
}

// The archive's actor references, the rule lists' texts and the nested
// states of the layers above.
bool loadActorPtr(CInStream& s, const char* owner, const char* description, CVorakActor** out) {
    *out = gSit->loadActorPtr(s, owner, description);
    // True is returned whatever pointer came back, so a caller learns about the actor from *out
    // alone.
    return true;
}
void saveActorPtr(CVorakActor* actor, COutStream& s, const char* owner, const char* description) {
    gSit->saveActorPtr(actor, s, owner, description);
}
// sizeof does not evaluate its operand, so the null pointer merely names the member and is never
// followed. If the rule's text size and the world's constant drift apart, the build stops here.
static_assert(sizeof(((SRule*)nullptr)->condition) == kRuleTextSize, "rule texts hold 99 characters");
static_assert(sizeof(((SRule*)nullptr)->command) == kRuleTextSize, "rule texts hold 99 characters");
// Keeps the loop in ruleListTexts inside the rules array, because that loop runs to the world's
// constant and not to the array's own length.
static_assert(sizeof(((CRuleList*)nullptr)->rules) / sizeof(SRule) == kRuleListMaxRules, "five rules");
void ruleListTexts(CRuleList* rules, SRuleListTexts* out) {
    // The record receives addresses inside the rule list itself. Writing through them changes the
    // live rules, and they are valid only as long as the list is.
    out->count = &rules->count;
    // Every slot is handed out, whatever the current count, so the texts can be reached even when
    // the count is still to be filled in.
    for (int i = 0; i < kRuleListMaxRules; ++i) {
        out->condition[i] = rules->rules[i].condition;
        out->command[i] = rules->rules[i].command;
    }
}
void loadSimBox(CBox* box, CInStream& s) { box->loadState(s); }
void saveSimBox(CBox* box, COutStream& s, const char* indentation) { box->saveState(s, indentation); }
void loadMotionState(CMotionController* motion, CInStream& s) { motion->load(s); }
void saveMotionState(CMotionController* motion, COutStream& s, const char* indentation) {
    motion->save(s, indentation);
}
void setDeformableModelName(CDeformableModelInstance* model, const char* name) { model->setModelName(name); }
const char* getDeformableModelName(const CDeformableModelInstance* model) { return model->getModelName(); }

// The actors' skeletal-model collision asks the skinned instance. The
// instance's queries refresh its cached bone matrices and box, hence the
// const_cast; an instance without a bound model answers "no contact".
CDeformableModelInstance& posed(const CDeformableModelInstance& m) { return const_cast<CDeformableModelInstance&>(m); }
bool modelBox(const CDeformableModelInstance& m, CBoundingBox3D* box) {
    // Without a model the box is left untouched, so it may be read only after a true result.
    if (!m.model) return false;
    *box = posed(m).getGoodBoundingBox();
    return true;
}
float modelRayTrace(const CDeformableModelInstance& m, const CVector& start, const CVector& end) {
    // A hit is a fraction of the segment, with 1.0 for its very end, so 1.01 lies just past it and
    // reads as a miss.
    if (!m.model) return 1.01f;
    // The trace wants a start and an offset, not two end points. From (5, 0, -4.5) to (5, 0, 3.5)
    // the delta is (0, 0, 8), and a face at z = -0.5 is met at 4 / 8 = 0.5. The copy of start is
    // needed because the parameter is const and the trace is given a plain pointer.
    CVector from = start, delta = end - start;
    return posed(m).approxRayTrace(&from, &delta);
}
float modelDistance(const CDeformableModelInstance& m, const CVector& p, CVector* closest) {
    // A distance this large loses any nearest-model comparison. *closest is not written in this
    // case, so it means nothing unless the distance was accepted.
    if (!m.model) return 1e15f;
    return posed(m).approxFindDistanceToPoint(p, closest);
}
// These results are statics shared by all models, so read them straight after the trace they
// belong to, before another one replaces them. A modelRayTrace on an instance without a model
// returns early and leaves the values of an earlier trace in place.
void modelIntersection(int* part, int* lod, int* face) {
    *part = CDeformableModel::intersectedPart;
    *lod = CDeformableModel::intersectedLod;
    *face = CDeformableModel::intersectedFace;
}
// Zero parts for an instance without a model keeps a loop over the parts from reaching modelPart,
// which does not check for one.
int modelPartCount(const CDeformableModelInstance& m) { return m.model ? m.model->getPartCount() : 0; }
void modelPart(const CDeformableModelInstance& m, int part, CBoundingBox3D* box, int* bone) {
    // The part index must lie in 0 to modelPartCount - 1. The bone handed back can be -1 for a
    // part that is bound to none and stays in body space, so test it before asking
    // modelBoneMatrix.
    const CDeformableModel::SPart& p = m.getModelPtr()->part(part);
    *box = p.box;
    *bone = p.bone;
}
bool modelPartStatus(const CDeformableModelInstance& m, int part) { return m.getPartStatus(part); }
CXForm modelBoneMatrix(const CDeformableModelInstance& m, int bone) { return posed(m).getOneMatrix(bone); }


// What a breaking level piece asks of the fire and the gore.
void createExplosion(CVector* position, float radius, float strength, float unused, int kind, CVector velocity) {
    gFire->createExplosion(position, radius, strength, unused, kind, velocity);
}
void roomPartsChanged() { gGore->roomPartsChanged(); }
void effectDrawCounters(int* c) {
    // The caller's array must hold four ints, in this fixed order: fire polygons, fire vertices,
    // gore polygons, gore vertices.
    c[0] = gFire->drawnPolyCount;
    c[1] = gFire->drawnVertexCount;
    c[2] = gGore->drawnPolyCount;
    c[3] = gGore->drawnVertexCount;
}
void resetEffectDrawCounters() {
    // Clears the same four counters that effectDrawCounters reports; a counter added to one
    // function belongs in the other too.
    gFire->drawnPolyCount = gFire->drawnVertexCount = 0;
    gGore->drawnPolyCount = gGore->drawnVertexCount = 0;
}

// The weather's and the pools' conditions, the weather's sound loops and the
// mission's set name for its wind loop.
bool conditionActive(const char* condition) { return gEventList->isActive(condition) != 0; }
int startLoopSfx(void* owner, const char* sfx) { return gSound->startSfx(owner, sfx); }
bool sfxPlaying(int handle) { return gSound->isSfxActive(handle); }
void cacheSfxSample(const char* pattern) { gSound->cacheSample(pattern); }
const char* missionSetName() { return gSit->setName; }
void setRubbishCount(int count) { gRubbish->setCount(count); }

// What the scene reads of the game, its views and the characters.
void sceneLoadingProgress(const char* message, float) { gLevelIndicator->update(message, 0); }
// With no view being rendered the mode is 0, the same answer as a view whose visionMode is 0.
int renderViewVisionMode() { return gRenderView ? gRenderView->visionMode : 0; }
int sceneHeroes(CVorakActor** out, int max) {
    int n = 0;
    // Three limits apply: the heroes in play, the size of the hero list and the room in out. With
    // two heroes and max = 1, one pointer is written and 1 is returned. Slots are copied as they
    // are, without a null test.
    for (int i = 0; i < gHeroCount && i < kMaxHeroes && n < max; ++i) out[n++] = gHeroList[i];
    return n;
}
bool sceneViewRooms(int view, const int** rooms, int* count) {
    // The range tests must stay ahead of the list access, since || stops at the first true one and
    // so keeps a bad index from being used.
    if (view < 0 || view >= gGameViewCount || view >= kMaxGameViews || !gGameViewList[view]) return false;
    *rooms = gGameViewList[view]->visibleRooms;
    // The count is held to 0..kGameViewMaxVisibleRooms so that a reader never walks outside the
    // room array: -1 becomes 0, and a count above the limit becomes the limit.
    const int n = gGameViewList[view]->visibleRoomCount;
    *count = n < 0 ? 0 : (n > kGameViewMaxVisibleRooms ? kGameViewMaxVisibleRooms : n);
    return true;
}
int sceneDeadState(CVorakActor* actor) {
    // actorCast checks the actor against the class's registered name hash and gives null on a
    // mismatch, which static_cast passes on as null. The other casts below rely on the same
    // pattern.
    auto* c = static_cast<CCharacter*>(actorCast(actor, CCharacter::registryEntry.nameHash));
    return c ? c->getDeadState() : 0;
}
void sceneRenderSky() { gGame->renderSky(); }
void sceneCreateDebris(CVector* position, const CVector& velocity, int type, float size, int emitTrail, float life,
                       unsigned colour, float f, int variant) {
    // The type crosses the layers as a plain int and becomes the enum only here; its range is not
    // checked.
    gFire->createDebris(position, velocity, static_cast<EDebrisType>(type), size, emitTrail, life, colour, f,
                        variant);
}

// A pane is mirrored when it is a mirror (the mission's trigger display,
// which limits mirrors to those reflecting always, is never on here).
bool sceneMirrorToDraw(CVorakActor* actor) {
    auto* glass = static_cast<CGlass*>(actorCast(actor, CGlass::registryEntry.nameHash));
    return glass && glass->mirrorFlag;
}
// What the shadow maps ask of the characters and the game.
int mirrorCarriedActors(CVorakActor* actor, CVorakActor** out, int max) {
    auto* c = static_cast<CCharacter*>(actorCast(actor, CCharacter::registryEntry.nameHash));
    if (!c) return 0;
    int n = 0;
    const int hands = c->getCarryHandCount();
    // Empty hands are skipped, so out is packed and its index is not the hand's number. With the
    // first of two hands empty, the second hand's object lands in out[0] and the result is 1.
    for (int h = 0; h < hands && n < max; ++h)
        if (CVorakActor* held = c->getCarriedObject(h)) out[n++] = held;
    return n;
}
// What the scene's damage and drawing ask of characters and weapons.
CCharacter* asCharacter(CVorakActor* actor) {
    return static_cast<CCharacter*>(actorCast(actor, CCharacter::registryEntry.nameHash));
}
float sceneHealthFraction(CVorakActor* actor) {
    CCharacter* c = asCharacter(actor);
    // The test for a positive maximum also prevents a division by zero. 30 of 120 points gives
    // 0.25; an actor that is no character, or has no maximum, counts as unhurt at 1.0. The
    // quotient is not clamped.
    return c && c->maxHitPoints > 0.0f ? c->hitPoints / c->maxHitPoints : 1.0f;
}
int sceneCharacterWeapons(CVorakActor* actor, CVorakActor** out, int max) {
    CCharacter* c = asCharacter(actor);
    if (!c) return 0;
    int n = 0;
    // Works like mirrorCarriedActors, but the cast lets only weapons through, so another kind of
    // carried object appears in that list and not in this one.
    for (int h = 0; h < c->getCarryHandCount() && n < max; ++h)
        if (CVorakActor* held = actorCast(c->getCarriedObject(h), CWeapon::registryEntry.nameHash)) out[n++] = held;
    return n;
}
bool sceneWeaponHeld(CVorakActor* actor) {
    auto* w = static_cast<CWeapon*>(actorCast(actor, CWeapon::registryEntry.nameHash));
    // False covers both an actor that is no weapon and a weapon that nobody carries.
    return w && w->carriedByActor;
}
bool sceneBodyPartBoneOrigin(CVorakActor* actor, int part, CVector* origin) {
    CCharacter* c = asCharacter(actor);
    // A missing character is folded into the same negative value as a part without a bone, so the
    // single test below covers both and c is known to be set after it. On false, *origin is not
    // written.
    const int bone = c ? c->boneForPart(part) : -1;
    if (bone < 0) return false;
    *origin = c->model.getBoneOrgInBodySpace(bone);
    return true;
}
int mirrorDebugDisplay() { return gGame->debugDisplayMode; }
void sceneGenericSpecular(int stage) { gGame->selectGenericSpecularTexture(stage); }

}  // namespace

void wireWorld() {
    // Filling the record only stores function addresses and touches no game object, so the wiring
    // can run before the event list, mission or effects exist.
    SWorldImports imports;
    // The event list and the mission.
    imports.raiseEvent = raiseEvent;
    imports.conditionActive = conditionActive;
    imports.lookupActorVariable = lookupActorVariable;
    imports.setActorVariable = setActorVariable;
    imports.enableActor = enableActor;
    imports.loadActorPtr = loadActorPtr;
    imports.saveActorPtr = saveActorPtr;
    imports.missionSetName = missionSetName;
    imports.ruleListTexts = ruleListTexts;
    // The sound manager.
    imports.startSfxAt = startSfxAt;
    imports.startSfxFollowing = startSfxFollowing;
    // This is the start without a position, for loops such as the weather's; the two hooks above
    // take one.
    imports.startSfx = startLoopSfx;
    imports.queueSfxAt = queueSfxAt;
    imports.queueSfxFollowing = queueSfxFollowing;
    imports.killSfx = killSound;
    imports.killAllSfxFor = killAllSfxFor;
    imports.isSfxActive = sfxPlaying;
    imports.cacheSfxSample = cacheSfxSample;
    // A free function whose signature already fits the hook is stored directly, without a
    // forwarder, as are renderEffects and renderEffectsPostHDR.
    imports.soundIsWithinDistance = soundIsWithinDistance;
    // The skinned models, simulated boxes and motions.
    imports.modelBox = modelBox;
    imports.modelRayTrace = modelRayTrace;
    imports.modelDistanceToPoint = modelDistance;
    imports.modelIntersection = modelIntersection;
    imports.modelPartCount = modelPartCount;
    imports.modelPart = modelPart;
    imports.modelPartShown = modelPartStatus;
    imports.modelBoneMatrix = modelBoneMatrix;
    imports.setDeformableModelName = setDeformableModelName;
    imports.deformableModelName = getDeformableModelName;
    imports.loadSimBox = loadSimBox;
    imports.saveSimBox = saveSimBox;
    imports.loadMotionState = loadMotionState;
    imports.saveMotionState = saveMotionState;
    // The characters.
    imports.heroPosition = heroPosition;
    imports.heroes = sceneHeroes;
    imports.deadState = sceneDeadState;
    imports.carriedActors = mirrorCarriedActors;
    imports.healthFraction = sceneHealthFraction;
    imports.characterWeapons = sceneCharacterWeapons;
    imports.weaponHeld = sceneWeaponHeld;
    imports.bodyPartBoneOrigin = sceneBodyPartBoneOrigin;
    // The game, its views and the loading screen.
    imports.renderViewVisionMode = renderViewVisionMode;
    imports.viewRooms = sceneViewRooms;
    imports.mirrorToDraw = sceneMirrorToDraw;
    imports.debugDisplayMode = mirrorDebugDisplay;
    imports.selectGenericSpecularTexture = sceneGenericSpecular;
    imports.loadingProgress = sceneLoadingProgress;
    imports.renderSky = sceneRenderSky;
    // The combat effects.
    imports.createExplosion = createExplosion;
    imports.createDebris = sceneCreateDebris;
    imports.roomPartsChanged = roomPartsChanged;
    imports.effectDrawCounters = effectDrawCounters;
    imports.resetEffectDrawCounters = resetEffectDrawCounters;
    imports.setRubbishCount = setRubbishCount;
    imports.renderEffects = renderEffects;
    // A lambda without captures converts to a plain function pointer. It reads gFire when it is
    // called, so it does the same job as the named forwarders above; a capture would break the
    // conversion.
    imports.fireRender = [] { gFire->render(); };
    imports.fireRenderTransparent = [] { gFire->renderTransparent(); };
    imports.goreRender = [] { gGore->render(); };
    imports.goreRenderTransparent = [] { gGore->renderTransparent(); };
    imports.renderEffectsPostHDR = renderEffectsPostHDR;
    imports.rubbishRender = [] { gRubbish->render(); };
    imports.targetFxCache = [] { gTargetFx->cache(); };
    imports.targetFxRender = [] { gTargetFx->render(); };
    // The record is handed over last, once the hooks above are all in place.
    setWorldImports(imports);
}
