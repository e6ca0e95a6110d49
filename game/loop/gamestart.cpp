// Starting, loading and ending games: a fresh game, the chain runner that
// plays each mission's videos and loads what the pending load state names
// next, the video queue, and the weapons the hero starts a mission with.
#include <cstdio>
#include <cstring>

#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/loop/loopservices.h"
#include "game/loop/savestate.h"
#include "game/mission/mission.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "world/actor/actortype.h"
#include "world/scene/vorakset.h"
#include "world/weather/weather.h"

namespace {
constexpr int kPageGameOver = 27;

// Call this straight after loadMission, as newGame and loadStateAndRun do: a load that leaves no
// hero in slot 0 stops here, before any state is applied to the mission.
void requireHero() {
    if (!gameImports().hero(0)) GTFO("NO HERO");
}

// The game-over page without a running world, until a choice is made.
void runGameOverPage() {
    CGameServices* s = gameServices();
    s->setMenu(kPageGameOver);
    gGame->initFrameTime();
    for (;;) {
        s->beginScene();
        s->clear(2);
        s->renderMenu();
        s->endScene();
        s->present();
        gGame->computeFrameTime(0);
        const int r = s->processMenu();
        // Each accepted result leaves a different pending mission: 5 keeps the name already there,
        // 4 takes the auto-save's, and 6 empties it, which ends the chain in loadStateAndRun.
        // Other results draw another frame.
        if (r == 5) return;
        if (r == 4) {
            // The preferences go into the auto-save before it is copied, so the pending state
            // carries them to loadStateAndRun. The play time is set after the copy, which would
            // otherwise overwrite it.
            s->fillInPreferences(gAutoSaveState);
            s->overlayInit();
            s->cacheGameTextures();
            gPendingLoadGameState = gAutoSaveState;
            gPendingLoadGameState.playTime = gGame->playTime;
            return;
        }
        if (r == 6) {
            gPendingLoadGameState.mission[0] = 0;
            return;
        }
    }
}
}  // namespace

// Plays the first mission directly, then hands over to loadStateAndRun, so the call returns only
// when the whole chain has ended.
void CGame::newGame(const char* mission) {
    CGameServices* s = gameServices();
    playTime = gAutoSaveState.playTime;
    s->clearGameFlags();
    s->levelIndicatorStart(5, mission);
    s->loadMission(mission);
    requireHero();
    s->resetEffectCache();
    s->soundPause(true);
    s->resetMission();
    giveHeroWeapons();
    gameLoop();
    loadStateAndRun();
}

void CGame::loadStateAndRun() {
    CGameServices* s = gameServices();
    for (;;) {
        s->freeMission();
        for (int i = 0; i < videoCount && i < kVideoQueueSize; ++i) {
            const char* video = videoQueue[i];
            s->resetMissionCaches();
            if (stricmp(video, "video\\credits") == 0) {
                s->rollCredits();
                // An empty name stops the chain after the remaining videos, unless a later
                // game-over entry fills it again.
                gPendingLoadGameState.mission[0] = 0;
            } else if (stricmp(video, "video\\gameover") == 0) {
                runGameOverPage();
            } else {
                s->playVideo(video);
            }
            s->resetMissionCaches();
        }
        videoCount = 0;
        SSaveGameState& p = gPendingLoadGameState;
        // Forces a terminator, so a name that fills the whole array can still be read as a string.
        p.mission[kSaveMissionNameSize - 1] = 0;
        if (!p.mission[0]) return;
        char name[kSaveMissionNameSize];
        snprintf(name, sizeof name, "%s", p.mission);
        s->levelIndicatorStart(5, name);
        // The saved preferences; look inversion and the options words are
        // not saved and keep their values.
        gameBrightness = p.brightness;
        s->setMute(p.muteFlag != 0);
        s->setSfxChannelVol(0, p.effectsVolume);
        s->setSfxChannelVol(1, p.musicVolume);
        turnScale = lookScale = 1.0f;
        difficulty = p.difficulty;
        destructTimer.reset(false);
        s->loadMission(name);
        requireHero();
        s->loadEventState(p);
        s->resetMission();
        playTime = p.playTime;
        giveHeroWeapons();
        gameLoop();
    }
}

void CGame::chainToNextMission(const char* mission) {
    if (!mission) mission = "";
    // The terminator needs one place, so the longest name accepted has kSaveMissionNameSize - 1
    // characters. Null becomes the empty name, which ends the chain. The other pending fields keep
    // their values and are applied with the next load.
    if (strlen(mission) >= size_t(kSaveMissionNameSize))
        GTFO("CGame::chainToNextMission - mission name too long: %.63s...", mission);
    snprintf(gPendingLoadGameState.mission, sizeof gPendingLoadGameState.mission, "%s", mission);
}

void CGame::queueVideo(const char* name) {
    if (videoCount >= kVideoQueueSize) GTFO("CGame::queueVideo - too many");
    // A name that does not fit is refused, not cut: a cut name can name
    // another movie.
    if (!name) name = "";
    char path[kFileNameSize];
    char file[kFileNameSize] = {};
    if (strlen(name) < sizeof path) {
        snprintf(path, sizeof path, "%s", name);
        splitFilename(path, nullptr, nullptr, file, nullptr);
    }
    // The prefix takes 6 characters and the terminator one: if kVideoNameSize were 32, room would
    // be 26 and the longest file name 25. A name too long for path is never split, so its own
    // length is tested too.
    const size_t room = kVideoNameSize - strlen("video\\");
    if (strlen(name) >= sizeof path || strlen(file) >= room)
        GTFO("CGame::queueVideo - video name too long (at most %d characters): %.63s...", int(room - 1), name);
    snprintf(videoQueue[videoCount], kVideoNameSize, "video\\%s", file);
    debugPrintf("GAME: video queued '%s'\n", videoQueue[videoCount]);
    ++videoCount;
}

void CGame::giveHeroWeapons() {
    const SGameImports& characters = gameImports();
    CVorakActor* hero = actorCast(characters.hero(0), heroClass().nameHash);
    if (!hero) return;
    const SSaveGameState& p = gPendingLoadGameState;
    const int m = getCurrentMissionIndex();
    // The first mission index that grants each gun; gun 0 is never granted.
    static const int kGrantedAbove[kHeroGunCount] = {1000, 0, 1, 1, 2, 3, 4, 6};
    for (int i = 0; i < kHeroGunCount; ++i) {
        CVorakActor* gun = characters.heroGun(hero, i);
        if (gun) {
            characters.setWeaponLevel(gun, float(p.weaponLevel));
            // A gun with unlimited ammo takes only the level from the saved state. For the others
            // the saved ammo is a minimum: with 10 saved, a gun holding 4 goes up to 10 and one
            // holding 20 keeps 20.
            if (characters.weaponAmmoCount(gun) != kUnlimitedAmmo) {
                characters.setHeroGunOwned(hero, i, p.weapons[i].owned != 0);
                if (characters.weaponAmmoCount(gun) < float(p.weapons[i].ammo))
                    characters.setWeaponAmmoCount(gun, p.weapons[i].ammo);
            }
        }
        // This runs after the saved ownership is applied, so a gun saved as not owned is still
        // granted once the mission index is high enough. It never takes a gun away.
        if (!characters.heroGunOwned(hero, i) && m > kGrantedAbove[i]) characters.setHeroGunOwned(hero, i, true);
    }
}
