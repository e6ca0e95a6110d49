// The wiring of the layers (see hooks.h).
#include "system/hooks.h"

#include "anim/motion/motionctrl.h"
#include "anim/rigid/box.h"
#include "anim/model/instance.h"
#include "anim/softbody/sblevel.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "render/gx/gx_backend.h"
#include "render/model/modelinstance.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/console.h"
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
#include "world/scene/vorakset.h"

namespace {

// The sounds stop while a disc problem is shown; the debug output notes both
// changes, so that a run shows when the problem was noticed and when it ended.
void pauseSoundsForDiscProblem(bool pause) {
    debugPrint(pause ? "disc problem: sounds paused\n" : "disc problem over: sounds resumed\n");
    pauseAllSounds(pause);
}

void shutDownDisplay() { die(); }

void reopenSoundDevice(int device) { openSoundDeviceGamecube(device); }

float gameTimeFactor() { return gGame->timeFactor; }
int gameControllerPort() { return gGame->controllerPort[0]; }
float gameFrameTime() { return gGame->dt; }

// The actors' calls into the event list, the mission and the sound manager.
CVorakActor* lookupActorVariable(const char* name) { return gEventList->lookupActorVariable(name); }
void setActorVariable(const char* name, CVorakActor* actor) { gEventList->setActorVariable(name, actor); }
void raiseEvent(const char* events) { gEventList->raiseEvent(events); }
void enableActor(CVorakActor* actor, bool enable) { gSit->enableActor(actor, enable); }
void killAllSfxFor(void* owner) { gSound->killAllFor(owner); }
int startSfxAt(void* owner, const char* sfx, const CVector& at) { return gSound->startSfx(owner, sfx, at); }
int startSfxFollowing(void* owner, const char* sfx, const CVector* at) { return gSound->startSfx(owner, sfx, at); }
int queueSfxAt(void* owner, const char* sfx, const CVector& at, float delay) {
    return gSound->queueSfx(owner, sfx, at, delay);
}
int queueSfxFollowing(void* owner, const char* sfx, const CVector* at, float delay) {
    return gSound->queueSfx(owner, sfx, at, delay);
}
void killSound(int handle) { killSfx(handle); }

// The archive's actor references and the nested states of the layers above.
CVorakActor* loadActorPtr(CInStream& s, const char* owner, const char* description) {
    return gSit->loadActorPtr(s, owner, description);
}
void saveActorPtr(CVorakActor* actor, COutStream& s, const char* owner, const char* description) {
    gSit->saveActorPtr(actor, s, owner, description);
}
void loadSimBox(CBox* box, CInStream& s) { box->loadState(s); }
void saveSimBox(CBox* box, COutStream& s, const char* indentation) { box->saveState(s, indentation); }
void loadMotionState(CMotionController* motion, CInStream& s) { motion->load(s); }
void saveMotionState(CMotionController* motion, COutStream& s, const char* indentation) {
    motion->save(s, indentation);
}
void setDeformableModelName(CDeformableModelInstance* model, const char* name) { model->setModelName(name); }
const char* getDeformableModelName(const CDeformableModelInstance* model) { return model->getModelName(); }

// Model instances draw through the scene.
void renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    gSet->renderMesh(meshes, materials, count, xforms);
}

// The soft body's level queries. TODO: placeholder: the level's collision
// queries are not built yet, so a rag doll finds no level triangles; these
// become the scene's triangle-collecting collisionDetection and the
// collision record's moving-sphere test.
int findLevelTrisInSphere(const CVector& centre, float radius, SSoftBodyTri* tris, int max,
                          const CCharacter* ignore) {
    (void)centre;
    (void)radius;
    (void)tris;
    (void)max;
    (void)ignore;
    return 0;
}
bool movingSphereHitsLevelTriangle(const CVector& start, float radius, const CVector& delta, const SSoftBodyTri& tri,
                                   float* t, CVector* normal) {
    (void)start;
    (void)radius;
    (void)delta;
    (void)tri;
    (void)t;
    (void)normal;
    return false;
}

}  // namespace

void installSystemHooks() {
    setConsoleHooks({pollSound, pauseSoundsForDiscProblem, shutDownDisplay});
    setGtfoHooks({showFatalScreen});
    setDiscReadHooks({showDiscStatusScreen});
    setAramHooks({initAudioHeap, initTextureHeap});
    setMovieHooks({closeSoundDeviceGamecube, reopenSoundDevice});
    setRumbleHooks({gameTimeFactor, gameControllerPort});
    setSlewHooks({gameFrameTime});
    setActorHooks({lookupActorVariable, setActorVariable, raiseEvent, enableActor, killAllSfxFor, startSfxAt,
                   startSfxFollowing, queueSfxAt, queueSfxFollowing, killSound, soundIsWithinDistance});
    setArchiveHooks({loadActorPtr, saveActorPtr, loadSimBox, saveSimBox, loadMotionState, saveMotionState,
                     setDeformableModelName, getDeformableModelName});
    setModelInstanceHooks({renderMesh});
    setSoftBodyLevelHooks({findLevelTrisInSphere, movingSphereHitsLevelTriangle});
}
