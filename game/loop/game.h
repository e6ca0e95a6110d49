// The game in progress: the frame loop's object and the home of the values
// that every subsystem reads each frame (the frame time, the time factor, the
// pad ports of the players, the diagnostic overlay's page).
//
// Lower layers never include this header: the composition root hands them
// the values they need through their own hooks.
#pragma once

class CGame {
public:
    // Scaled frame time of the current frame in seconds; 0 or less means
    // that no actor processes the frame.
    float dt = 1.0f / 30.0f;
    // Unscaled frame time in seconds.
    float realDt = 1.0f / 30.0f;
    // 1 at normal speed, lower in slow motion.
    float timeFactor = 1.0f;
    // Pad port of player 0 and player 1; -1 when the player has none.
    int controllerPort[2] = {-1, -1};
    // 0 no overlay, 1 to 8 a page of the diagnostic overlay.
    int debugDisplayMode = 0;
    // The difficulty of the game in progress; 2 sets the flag "combatModeHard".
    int difficulty = 2;
    // The value of the condition "isNudityEnabled".
    int nudityEnabled = 1;
    // The script's letterbox mode: 0 off, 1 on, 2 the bottom bar only; while
    // it is non-zero a scripted cinematic runs.
    int letterboxMode = 0;

    // Start-up and shutdown steps; none of them can fail.
    void init();
    void installController();
    void kill();

    // The running mission's index: n - 1 for a name "n_..." with n from 1
    // to 10, -1 otherwise (no mission, no number, another number).
    int getCurrentMissionIndex();
    // The title-safe area: its width (84 % of PIXX), its left border and its
    // top border (8 % of PIXY), in pixels.
    int getSafeAreaSizeX();
    int getSafeAreaBorderX();
    int getSafeAreaBorderY();
};

extern CGame ourGame;
extern CGame* gGame;  // &ourGame
