// Puts back what the saved-game state reads and applies, however a test
// ended: both states, the score manager's saved scores, the preferences'
// globals (brightness, rumble, aim speed, cheats, the sfx channel volumes
// and the mute), the game's control mode, play time and difficulty, and the
// menu's card words. A member of the fixture, or a local of the test.
#pragma once
#include <cstring>

#include "characters/mainchar/mainchar.h"
#include "frontend/menu/menu.h"
#include "frontend/save/savegame.h"
#include "frontend/save/savescreen.h"
#include "frontend/score/score.h"
#include "game/loop/game.h"
#include "runtime/input/rumble.h"
#include "sound/engine/soundengine.h"
#include "world/scene/vorakset.h"

class ScopedSaveState {
public:
    ScopedSaveState()
        : autoSave_(gAutoSaveState),
          pending_(gPendingLoadGameState),
          brightness_(gameBrightness),
          vibration_(gVibrationEnabled),
          aimSpeed_(gAimSpeed),
          cheats_(gCheatUnlockMask),
          effects_(getSfxChannelVol(0)),
          music_(getSfxChannelVol(1)),
          mute_(getMute()),
          controlMode_(gGame->controlMode),
          playTime_(gGame->playTime),
          difficulty_(gGame->difficulty),
          menu_(gCurrentMenu) {
        for (int i = 0; i < 10; ++i) scores_[i] = gScore->getSavedScore(i);
        memoryCardErrorCode = 0;
        corruptedFilename[0] = quickLoadFilename[0] = 0;
    }
    ~ScopedSaveState() {
        gAutoSaveState = autoSave_;
        gPendingLoadGameState = pending_;
        gameBrightness = brightness_;
        gVibrationEnabled = vibration_;
        gAimSpeed = aimSpeed_;
        gCheatUnlockMask = cheats_;
        setSfxChannelVol(0, effects_);
        setSfxChannelVol(1, music_);
        setMute(mute_);
        gGame->setPlayerControlMode(EPlayerControlMode(controlMode_));
        gGame->playTime = playTime_;
        gGame->difficulty = difficulty_;
        gCurrentMenu = menu_;
        gScore->resetSavedScores();
        for (int i = 0; i < 10; ++i) gScore->setSavedScore(scores_[i], i);
        memoryCardErrorCode = 0;
        corruptedFilename[0] = quickLoadFilename[0] = 0;
    }
    ScopedSaveState(const ScopedSaveState&) = delete;
    ScopedSaveState& operator=(const ScopedSaveState&) = delete;

private:
    SSaveGameState autoSave_, pending_;
    float brightness_;
    unsigned char vibration_;
    float aimSpeed_;
    int cheats_;
    float effects_, music_;
    bool mute_;
    int controlMode_;
    float playTime_;
    int difficulty_;
    int menu_;
    int scores_[10];
};
