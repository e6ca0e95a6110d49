// What the game's frame loop and its mission chain ask of the rest of the
// game: the scene, the effects, the HUD and menus, the score, the sound and
// the display. The loop in game/loop/gameloop.cpp and game/loop/gamestart.cpp
// makes every such call through the object gameServices() returns, so that
// its order of steps is one readable sequence and can be watched: the
// default object forwards each call to the subsystem that owns it (the
// effects, the HUD, the menus, the score, the level map and the saves
// through the game's import record, game/imports/gameimports.h); tests
// install a recording object of their own with setGameServices and restore
// the default with setGameServices(nullptr).
//
// Each call is named after the service it forwards to and has its contract;
// none of the forwarding calls adds a failure of its own.
#pragma once

struct SSaveGameState;
class CGameView;
class CVector;
class CVorakActor;

// What the diagnostic overlay's sound page shows: playing sounds, and the
// sample cache's samples in use, idle samples and free memory.
struct SSoundStatistics {
    int sfxCount;
    int activeSamples, activeBytes;
    int idleSamples, idleBytes;
    int freeBytes;
};

// Room for a one-line memory summary.
constexpr int kMemorySummarySize = 256;

class CGameServices {
public:
    virtual ~CGameServices() = default;

    // --- scene and world ----------------------------------------------------
    virtual void initScene();          // CVorakSet::initScene
    virtual void killScene();          // CVorakSet::killScene
    virtual void resetSceneState();    // CVorakSet::resetState
    virtual void setCameraView();      // CVorakSet::setCameraView
    virtual void processSet();         // CVorakSet::process
    virtual void processActors();      // CVorakSet::processActors
    virtual void processWeather();     // CWeather::process
    virtual void processStreamingGeometry(int count, const CVector* positions);  // CPortalSet
    virtual void resetFrameStatistics(bool actorCounters);  // the frame's drawing counters zeroed

    // --- mission and script -------------------------------------------------
    virtual void loadMission(const char* name);  // CVorakMission::load(name, 0); fatal as it is
    virtual void resetMission();                 // CVorakMission::reset
    virtual void freeMission();                  // CVorakMission::freeMemory
    virtual void resetMissionCaches();           // CVorakMission::resetCaches
    virtual void processMission();               // CVorakMission::process
    virtual void processScript();                // CScript::process
    virtual void renderScript();                 // CScript::render
    virtual void skipCinematic();                // CScript::skipCinematic
    virtual bool scriptEnded();                  // the script's end-of-mission flag
    virtual bool scriptHoldsControls();          // the script's menu holds the pad

    // --- events -------------------------------------------------------------
    virtual void processEvents();                        // CEventList::process
    virtual bool isEventActive(const char* condition);   // CEventList::isActive
    virtual void setGameFlag(const char* name, int on);  // CEventList::setGameFlag
    virtual void setPersistentEvent(const char* name, int on);
    virtual void clearGameFlags();                       // CEventList::clearGameFlags
    virtual void loadEventState(const SSaveGameState& state);  // CEventList::loadState
    virtual void drawEventDebug();                       // CEventList::debug

    // --- game's own per-frame parts -----------------------------------------
    virtual void playerControls();                        // CGame::playerControls
    virtual void processView(CGameView* view, float dt);  // CGameView::processView
    virtual void computeView(CGameView* view, float dt);  // CGameView::computeView
    virtual void renderView(CGameView* view);             // CGameView::render
    virtual void drawMessages();                          // CGame::drawMessages
    virtual void renderScreenWarp();                      // CGame::renderScreenWarp(0, 0, PIXX / 16, 16, 12)
    virtual void renderScreenSaver();                     // CGame::renderScreenSaver
    virtual void displayBitmap(const char* file, float seconds);  // CGame::displayBitmap
    virtual void cacheGameTextures();  // the game's texture list (set, fire, gore, 2D, HUD, map, fonts...)
    virtual void writeMemorySummary();  // the memory summary to the debug stream

    // --- effects ------------------------------------------------------------
    virtual void resetFire();                 // CFire::reset
    virtual void processFire();               // CFire::process
    virtual void processGore();               // CGore::process
    virtual void processRubbish(float dt);    // CRubbish::process
    virtual void processEffects();            // processEffects
    virtual void resetEffectCache();          // resetEffectCache
    virtual void createExplosion(const CVector& at);  // CFire::createExplosion(at, radius 100, strength 500, 0, 1, zero)

    // --- front end ----------------------------------------------------------
    virtual void setMenu(int page);                 // setMenu
    virtual int processMenu();                      // processMenu
    virtual void renderMenu();                      // renderMenu
    virtual void processLevelUnlock(const char* mission);
    virtual void rollCredits();
    virtual void rollCreditsSpecial();
    virtual void endRollCreditsSpecial();
    virtual void overlayInit();                     // COverlay::init
    virtual void overlayProcess(float dt);          // COverlay::process
    virtual void overlayPaint(int mode);            // COverlay::paint
    virtual void overlayCountDown(float seconds);   // COverlay::cueCountDownTimer
    virtual void scoreInit();                       // CScore::init
    virtual void scoreProcess();                    // CScore::process
    virtual void scorePauseTimers();
    virtual void scoreUnpauseTimers();
    virtual void scoreStartLevelTimer();
    virtual void scoreEndLevelTimer();
    virtual void scoreAddEventBonus(int type);
    virtual void levelIndicatorStart(int stages, const char* mission);  // CLevelIndicator::start
    virtual void levelIndicatorDone();              // CLevelIndicator::done
    virtual void buildMapTexture();                 // CLevelMap::buildMapTexture
    virtual void updateMapObjectives();             // CLevelMap::updateObjectives
    virtual void clearMapDarkFog();                 // CLevelMap::clearDarkFog
    virtual void killMapSounds();                   // CLevelMap::killSounds
    virtual void doQuickSave();                     // SQuickSave::doQuickSave
    virtual void doQuickLoad();                     // SQuickSave::doQuickLoad
    virtual void resetQuickSave();                  // SQuickSave::reset
    virtual void fillInPreferences(SSaveGameState& state);  // SSaveGameState::fillInPreferences

    // --- sound and rumble ---------------------------------------------------
    virtual void soundPause(bool paused);     // CSound::pause
    virtual void soundStart(bool paused);     // CSound::start
    virtual void soundStop();                 // CSound::stop
    virtual void soundProcess();              // CSound::process
    virtual void resetDynamicMusic();
    virtual void setBossDynamicMusic();
    virtual void endBossDynamicMusic();
    virtual void setAmbientSound(int missionIndex);  // CSound::setAmbientSound(getAmbMusicStr(index))
    virtual int startSfx(const char* sound);  // CSound::startSfx, no owner; the handle
    virtual bool isSfxActive(int handle);     // CSound::isSfxActive
    virtual void killSfx(int handle);         // CSound::killSfx
    virtual void setNextSfxChannel(int channel);
    virtual void setSfxChannelFreq(int channel, float freq);
    virtual void setSfxChannelVol(int channel, float vol);
    virtual void setMute(bool mute);
    virtual void startVibration();
    virtual void stopVibration();
    virtual void pollVibration();
    virtual int playVideo(const char* path);  // playVideo

    // --- display ------------------------------------------------------------
    virtual void beginScene();             // CMini3D::beginScene
    virtual void endScene();               // CMini3D::endScene
    virtual void clear(int mode);          // CMini3D::clear
    virtual void present();                // CMini3D::toggle (also polls pads, sound, reset)
    virtual void setFullScreenWindow();    // CMini3D::setWindow(0, 0, PIXX, PIXY)
    virtual void set2DState();             // full screen, view at zero, zoom 1
    virtual void setOpacity(float o);      // CMini3D::setOpacity
    virtual void doneCachingTextures(int done);
    virtual void flushAllFonts();
    virtual void drawDebugText(int y, const char* text);  // gMediumFont at x 0, 0xFFC0C0C0 on black
    virtual int debugTextHeight();         // the height of "X" in gMediumFont

    // --- the diagnostic overlay's data --------------------------------------
    virtual void drawSoundDebug();                        // CSound::debug
    virtual void soundStatistics(SSoundStatistics& out);  // getActiveSfxCount, getSampleCacheStats
    // The portal set's and the skeletal system's one-line memory summaries,
    // each into kMemorySummarySize characters.
    virtual void memorySummaries(char* portalSet, char* skeletal);
    virtual void drawActorDebug(CVorakActor* actor);      // CVorakActor::debug2d
};

// The object the loop calls; the default forwarder unless a test installed
// its own.
CGameServices* gameServices();
// Installs an object (not owned); null restores the default forwarder.
void setGameServices(CGameServices* services);
