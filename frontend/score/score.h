// The score: the level's timers and bonuses that the end-of-level screen
// shows. The game loop starts, pauses and ends its timers and awards the
// level-time bonus.
#pragma once

class CScore {
public:
    // None of these can fail.
    void init();
    void process();
    void pauseTimers();
    void unpauseTimers();
    void startLevelTimer();
    void endLevelTimer();
    // Awards a bonus of a type (5 the level-time bonus).
    void addEventBonus(int type);
    // The saved score of a level (0 to 9; 0 for any other index); raising
    // it (never lowering); all of them back to 0. The saved game carries
    // them. None can fail.
    int getSavedScore(int level);
    void setSavedScore(int score, int level);
    void resetSavedScores();
};

extern CScore ourScore;
extern CScore* gScore;  // &ourScore
