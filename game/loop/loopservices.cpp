// The default forwarder of the frame loop's calls: each one goes to the
// subsystem that owns the service.
#include "game/loop/loopservices.h"

#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/screen/screenextras.h"
#include "game/script/script.h"
#include "game/views/gameview.h"
#include "anim/model/defmodel.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/model/model.h"
#include "render/texture/texture.h"
#include "runtime/base/screen.h"
#include "runtime/files/stream.h"
#include "runtime/input/rumble.h"
#include "runtime/movie/movie.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/actor/actor.h"
#include "world/level/portalset.h"
#include "world/scene/drawcounters.h"
#include "world/scene/vorakset.h"
#include "world/weather/weather.h"

namespace {
CGameServices theDefaultServices;
// Starts at the default object and is never null, because setGameServices replaces null with that
// object. Callers can therefore use the result of gameServices() without a check.
CGameServices* theServices = &theDefaultServices;
}  // namespace

CGameServices* gameServices() { return theServices; }
// Ownership stays with the caller, so the installed object must outlive its use, and the one it
// replaces is not deleted. Code that has already stored the pointer, as CGame::loadStateAndRun
// does in a local, goes on calling the old object after a switch.
void setGameServices(CGameServices* services) { theServices = services ? services : &theDefaultServices; }

// The scene calls use gSet without a null check, so the set must exist before any of them is made.
void CGameServices::initScene() { gSet->initScene(); }
void CGameServices::killScene() { gSet->killScene(); }
void CGameServices::resetSceneState() { gSet->resetState(); }
void CGameServices::setCameraView() { gSet->setCameraView(); }
void CGameServices::processSet() { gSet->process(); }
void CGameServices::processActors() { gSet->processActors(); }
void CGameServices::processWeather() { gWeather->process(); }
void CGameServices::processStreamingGeometry(int count, const CVector* positions) {
    gPortalSet->processStreamingGeometry(count, positions);
}
// The global drawing totals are cleared on each call; the per-actor counts only on request, since
// that walks the actor list.
void CGameServices::resetFrameStatistics(bool actorCounters) {
    CMini3D::polyCount = CMini3D::vertexCount = CMini3D::meshCount = 0;
    resetDrawingCounters();
    if (!actorCounters) return;
    // The walk is bounded by both the actor count and the array's capacity, and empty slots are
    // skipped.
    for (int i = 0; i < gSet->actorCount && i < kMaxSceneActors; ++i)
        if (CVorakActor* a = gSet->actorList[i]) a->polysDrawn = a->vertsDrawn = 0;
}

void CGameServices::loadMission(const char* name) { gSit->load(name, 0); }
void CGameServices::resetMission() { gSit->reset(); }
// loadStateAndRun makes this call at the top of each pass, so the mission that just ended is
// released before the videos play and before the next one loads.
void CGameServices::freeMission() { gSit->freeMemory(); }
void CGameServices::resetMissionCaches() { gSit->resetCaches(); }
void CGameServices::processMission() { gSit->process(); }
void CGameServices::processScript() { gScript->process(); }
void CGameServices::renderScript() { gScript->render(); }
void CGameServices::skipCinematic() { gScript->skipCinematic(); }
// The script keeps its flags as numbers; comparing with zero makes any nonzero value true.
bool CGameServices::scriptEnded() { return gScript->scriptEnded != 0; }
bool CGameServices::scriptHoldsControls() { return gScript->menuActive != 0; }

void CGameServices::processEvents() { gEventList->process(); }
bool CGameServices::isEventActive(const char* condition) { return gEventList->isActive(condition) != 0; }
void CGameServices::setGameFlag(const char* name, int on) { gEventList->setGameFlag(name, on); }
void CGameServices::setPersistentEvent(const char* name, int on) { gEventList->setPersistentEvent(name, on); }
void CGameServices::clearGameFlags() { gEventList->clearGameFlags(); }
// The chain runner calls this between loadMission and resetMission, so the saved events are
// already in place when the mission resets. A new game calls clearGameFlags before its load
// instead.
void CGameServices::loadEventState(const SSaveGameState& state) { gEventList->loadState(state); }
void CGameServices::drawEventDebug() { gEventList->debug(); }

void CGameServices::playerControls() { gGame->playerControls(); }
// The view calls use the pointer directly, so the caller must pass a real view; null is not
// filtered out here as it is in drawActorDebug.
void CGameServices::processView(CGameView* view, float dt) { view->processView(dt); }
void CGameServices::computeView(CGameView* view, float dt) { view->computeView(dt); }
void CGameServices::renderView(CGameView* view) { view->render(); }
void CGameServices::drawMessages() { gGame->drawMessages(); }
// PIXX / 16 is an integer division: a width of 640 would give 40, and any remainder is dropped.
void CGameServices::renderScreenWarp() { gGame->renderScreenWarp(0, 0, PIXX / 16, 16, 12); }
void CGameServices::renderScreenSaver() { gGame->renderScreenSaver(); }
void CGameServices::displayBitmap(const char* file, float seconds) { gGame->displayBitmap(file, seconds); }
void CGameServices::cacheGameTextures() {
    // The set's first: its level, target marker, weather (which picks the
    // set's wind loop) and HDR grain.
    gSet->cacheTextures();
    CMini3D::cache2DTextures();
    CBitFont* fonts[] = {gMediumFont, gThemeFont, gDebugFont, gTitleFont};
    // A font that has not been created is skipped, so the list may be cached with some fonts
    // absent.
    for (CBitFont* f : fonts)
        if (f) f->cache();
    gScript->cache();
    gSound->cacheSample("limb?.wav");
    gameImports().cacheFireTextures();
    gameImports().cacheGoreTextures();
    cacheScreenExtrasTextures();
    gameImports().overlayCacheTextures();
    gameImports().cacheRubbish();
    gameImports().cacheInGameMenuTextures();
    gameImports().cacheInGameMenuTextures();
}
void CGameServices::writeMemorySummary() {
    // The headings and the reports go to the same stream, so each report lands under its own
    // heading as long as the calls keep this order.
    COutStream& out = gOutStreamDebug;
    out.printf("*** Memory usage summary ***\n\n");
    out.printf("-- Skeletal models and animations --------\n");
    skeletalModelMemoryUsageReport(out);
    out.printf("-- Models ----------------------\n");
    modelManager_memoryUsageReport(out);
    out.printf("-- Set geometry --------------------------\n");
    gPortalSet->getMemoryUsageReport(out);
    out.printf("-- Actors --------------------------------\n");
    gSit->getActorMemoryUsageReport(out);
    out.printf("-- Sound ---------------------------------\n");
    soundMemoryUsageReport(out);
}

void CGameServices::resetFire() { gameImports().resetFire(); }
void CGameServices::processFire() { gameImports().processFire(); }
void CGameServices::processGore() { gameImports().processGore(); }
void CGameServices::processRubbish(float dt) { gameImports().processRubbish(dt); }
void CGameServices::processEffects() { gameImports().processEffects(); }
void CGameServices::resetEffectCache() { gameImports().resetEffectCache(); }
void CGameServices::createExplosion(const CVector& at) {
    // The import takes an address, so it gets that of a local copy and cannot alter the caller's
    // vector. The copy ends with this call, so the pointer is good only while the import runs.
    CVector p = at;
    gameImports().createExplosion(&p, 100.0f, 500.0f, 0.0f, 1, CVector(0, 0, 0));
}

void CGameServices::setMenu(int page) { gameImports().setMenu(page); }
// The result is passed on unchanged, and its meaning belongs to the caller: runGameOverPage acts
// on 4, 5 and 6 and keeps drawing for the rest.
int CGameServices::processMenu() { return gameImports().processMenu(); }
void CGameServices::renderMenu() { gameImports().renderMenu(); }
void CGameServices::processLevelUnlock(const char* mission) { gameImports().processLevelUnlock(mission); }
void CGameServices::rollCredits() { gameImports().rollCredits(); }
void CGameServices::rollCreditsSpecial() { gameImports().rollCreditsSpecial(); }
void CGameServices::endRollCreditsSpecial() { gameImports().endRollCreditsSpecial(); }
void CGameServices::overlayInit() { gameImports().overlayInit(); }
void CGameServices::overlayProcess(float dt) { gameImports().overlayProcess(dt); }
void CGameServices::overlayPaint(int mode) { gameImports().overlayPaint(mode); }
void CGameServices::overlayCountDown(float seconds) { gameImports().overlayCountDown(seconds); }
void CGameServices::scoreInit() { gameImports().scoreInit(); }
void CGameServices::scoreProcess() { gameImports().scoreProcess(); }
void CGameServices::scorePauseTimers() { gameImports().scorePauseTimers(); }
void CGameServices::scoreUnpauseTimers() { gameImports().scoreUnpauseTimers(); }
void CGameServices::scoreStartLevelTimer() { gameImports().scoreStartLevelTimer(); }
void CGameServices::scoreEndLevelTimer() { gameImports().scoreEndLevelTimer(); }
void CGameServices::scoreAddEventBonus(int type) { gameImports().scoreAddEventBonus(type); }
// Both mission loaders call this with 5 stages just before loadMission, so the indicator is
// started before the load begins.
void CGameServices::levelIndicatorStart(int stages, const char* mission) {
    gameImports().levelIndicatorStart(stages, mission);
}
void CGameServices::levelIndicatorDone() { gameImports().levelIndicatorDone(); }
void CGameServices::buildMapTexture() { gameImports().buildMapTexture(); }
void CGameServices::updateMapObjectives() { gameImports().updateMapObjectives(); }
void CGameServices::clearMapDarkFog() { gameImports().clearMapDarkFog(); }
void CGameServices::killMapSounds() { gameImports().killMapSounds(); }
void CGameServices::doQuickSave() { gameImports().doQuickSave(); }
void CGameServices::doQuickLoad() { gameImports().doQuickLoad(); }
void CGameServices::resetQuickSave() { gameImports().resetQuickSave(); }
// Writes into the caller's state. The game-over page passes the auto-save itself, before copying
// it into the pending state.
void CGameServices::fillInPreferences(SSaveGameState& state) { gameImports().fillInPreferences(state); }

void CGameServices::soundPause(bool paused) { gSound->pause(paused); }
void CGameServices::soundStart(bool paused) { gSound->start(paused); }
void CGameServices::soundStop() { gSound->stop(); }
void CGameServices::soundProcess() { gSound->process(); }
void CGameServices::resetDynamicMusic() { gSound->resetDynamicMusic(); }
void CGameServices::setBossDynamicMusic() { gSound->setBossDynamicMusic(); }
void CGameServices::endBossDynamicMusic() { gSound->endBossDynamicMusic(); }
// Turns the mission index into a music string first, so callers need only the index.
void CGameServices::setAmbientSound(int missionIndex) { gSound->setAmbientSound(CSound::getAmbMusicStr(missionIndex)); }
// The null first argument means the sound has no owner. Keep the returned handle: isSfxActive and
// killSfx take it to identify the sound.
int CGameServices::startSfx(const char* sound) { return gSound->startSfx(nullptr, sound); }
bool CGameServices::isSfxActive(int handle) { return gSound->isSfxActive(handle); }
void CGameServices::killSfx(int handle) { gSound->killSfx(handle); }
// The leading :: is required here and in the wrappers below that share a name with a global
// function. Without it the name would resolve to the member itself, and the call would recurse
// without end.
void CGameServices::setNextSfxChannel(int channel) { ::setNextSfxChannel(channel); }
void CGameServices::setSfxChannelFreq(int channel, float freq) { ::setSfxChannelFreq(channel, freq); }
// When a saved state is loaded, channel 0 receives the effects volume and channel 1 the music
// volume.
void CGameServices::setSfxChannelVol(int channel, float vol) { ::setSfxChannelVol(channel, vol); }
void CGameServices::setMute(bool mute) { ::setMute(mute); }
void CGameServices::startVibration() { ::startVibration(); }
void CGameServices::stopVibration() { ::stopVibration(); }
void CGameServices::pollVibration() { ::pollVibration(); }
// The result is handed back as it is. loadStateAndRun ignores it, so the chain moves on to the
// next queued video whatever playVideo returns.
int CGameServices::playVideo(const char* path) { return ::playVideo(path); }

void CGameServices::beginScene() { CMini3D::beginScene(); }
void CGameServices::endScene() { CMini3D::endScene(); }
void CGameServices::clear(int mode) { CMini3D::clear(mode); }
void CGameServices::present() { CMini3D::toggle(); }
void CGameServices::setFullScreenWindow() { CMini3D::setWindow(0, 0, float(PIXX), float(PIXY)); }
// Replaces the window, view position, orientation and zoom without saving the old values, so a
// caller that goes on to draw the world must set its camera again. The window is set through the
// virtual call, so an object that overrides only setFullScreenWindow sees it from here too.
void CGameServices::set2DState() {
    setFullScreenWindow();
    CMini3D::setViewPosition(CVector(0, 0, 0));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    CMini3D::setZoom(1.0f);
}
void CGameServices::setOpacity(float o) { CMini3D::setOpacity(o); }
void CGameServices::doneCachingTextures(int done) { ::doneCachingTextures(done); }
void CGameServices::flushAllFonts() { ::flushAllFonts(); }
// Without the medium font nothing is drawn and debugTextHeight gives 0, so a caller that steps y
// by that height needs no test of its own.
void CGameServices::drawDebugText(int y, const char* text) {
    if (gMediumFont) gMediumFont->drawText(text, 0, y, 0xFFC0C0C0u, 0xFF000000u);
}
int CGameServices::debugTextHeight() { return gMediumFont ? gMediumFont->getCharHeight('X') : 0; }

void CGameServices::drawSoundDebug() { gSound->debug(); }
// Fills all six fields of out, so the caller need not clear it first. The null argument leaves out
// one figure of the sample cache that the structure has no field for.
void CGameServices::soundStatistics(SSoundStatistics& out) {
    out.sfxCount = getActiveSfxCount();
    getSampleCacheStats(&out.activeSamples, &out.activeBytes, &out.idleSamples, &out.idleBytes, nullptr,
                        &out.freeBytes);
}
// Neither call is given a length, so both buffers must really have the full kMemorySummarySize
// characters, and neither may be null.
void CGameServices::memorySummaries(char* portalSet, char* skeletal) {
    gPortalSet->getMemoryUsageSummary(portalSet);
    getSkeletonModelMemoryInfo(skeletal);
}
// Null is accepted and draws nothing, so the caller may pass its selected actor without checking
// that there is one.
void CGameServices::drawActorDebug(CVorakActor* actor) {
    if (actor) actor->debug2d();
}
