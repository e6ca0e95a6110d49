// CScore: the score manager. Scoring events (kills, pickups, the last boss
// bar removed, the level completed) add to four bonus tallies; a level timer
// and a boss timer feed the time bonuses; the saved score and the high score
// of each of the ten levels persist for the program's life and travel in the
// saved game. The game loop calls init at a level's start, process once a
// frame, starts the level timer when play begins, pauses the timers around
// menus and cinematics and at the level's end awards the level bonus
// (type 5). A copy of the whole record travels in the quick save.
#pragma once
#include <cstdint>

// The kinds of scoring event (addEventBonus).
enum EScoreType : int {
    kScoreSmallEnemy = 0,   // enemy bonus += 1 x enemy value; count += 1
    kScoreMediumEnemy = 1,  // 2 x; count += 2
    kScoreLargeEnemy = 2,   // 3 x; count += 3
    kScoreBoss = 3,         // boss time bonus into the time bonus; enemy bonus += 20 x enemy value
    kScorePowerup = 4,      // powerup bonus += powerup value
    kScoreLevelDone = 5,    // level time bonus into the time bonus
};

constexpr int kScoreLevels = 10;
// Both timers stop here, in seconds.
constexpr float kScoreTimerEnd = 10000.0f;

class CScore {
public:
    int32_t savedScores[kScoreLevels];
    int32_t highScores[kScoreLevels];
    float levelTime;
    float levelTimeLimit1, levelTimeLimit2;
    float bossTimeLimit1, bossTimeLimit2;
    float fastRate, slowRate;
    float enemyValue, powerupValue;
    int32_t enemyCount;
    float timeBonus, enemyBonus, bossBonus, powerupBonus;

    // As init, with every saved score 0 and the default high scores.
    CScore();

    // A level's start: both timers restarted at 0, the tallies, the count
    // and the tunables back to their defaults; saved and high scores kept.
    void init();
    // One frame: the running timers advance by the frame clock; the level
    // time follows the level timer (also while paused).
    void process();
    void pauseTimers();
    void unpauseTimers();
    void startLevelTimer();
    void endLevelTimer();
    void startBossTimer();
    void endBossTimer();
    // The level timer and the level time set to seconds, the time bonus 0
    // (quick save and quick load).
    void setLevelTime(float seconds);
    // Applies an event of EScoreType; other values are ignored.
    void addEventBonus(int type);

    // The sum of the four tallies, truncated toward zero; each tally alone.
    int getScore() const;
    int getTimeBonus() const;
    int getEnemyBonus() const;
    int getBossBonus() const;
    int getPowerupBonus() const;
    // The entry of level 0..9; 0 for any other index.
    int getSavedScore(int level) const;
    int getHighScore(int level) const;
    // Raise the saved score to score (and the high score with it) / set the
    // high score, for level 0..9 and score >= 0; anything else is ignored.
    void setSavedScore(int score, int level);
    void setHighScore(int score, int level);
    void resetTalliedBonuses();
    // Saved scores 0, high scores the defaults (then raised to the saved).
    void resetSavedScores();
    void fillInHighScores();
    void defaultHighScores();

    // The running timers' values, in seconds.
    static float levelTimerValue();
    static float bossTimerValue();
};

extern CScore theScoreManager;
extern CScore* gScore;  // &theScoreManager
