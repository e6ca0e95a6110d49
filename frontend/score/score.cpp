// The score manager: the tallies, the level and boss timers with their time
// bonuses, the saved and high scores of the ten levels.
#include "frontend/score/score.h"

#include "runtime/math/hudtimer.h"

namespace {

// Turns a level's events and elapsed times into four float tallies, and keeps the saved and high
// score of each level. The two timers and their flags live at file scope rather than in CScore, so
// process copies the level timer into levelTime, from which the level bonus is worked out, while
// the boss bonus reads its timer directly. A timer advances when both its own flag and the shared
// timersAreActive are set; all three start at 0, so unpauseTimers must be called as well as a
// start method.
CHUDTimer levelTimer(0.0f, kScoreTimerEnd, 1.0f, kTimerHold);
CHUDTimer bossTimer(0.0f, kScoreTimerEnd, 1.0f, kTimerHold);
int32_t levelTimerActive = 0;
int32_t bossTimerActive = 0;
int32_t timersAreActive = 0;

constexpr int32_t defaultHigh[kScoreLevels] = {48000, 56000, 83000, 109000, 94000,
                                               110000, 103000, 84000, 82000, 65000};

bool validLevel(int level) { return level >= 0 && level < kScoreLevels; }

// The time bonus of a time t against two limits: the fast rate up to the
// first limit and the slow rate up to the second.
float timeBonusFor(float t, float limit1, float limit2, float fast, float slow) {
    // With the default level limits 1080 and 2100 and rates 50 and 15, t = 1000 gives 50 x 80 + 15
    // x 1020 = 19300. At t = 1080 the next branch gives 15300, so the bonus has no jump at the
    // limit.
    if (t < limit1) return fast * (limit1 - t) + slow * (limit2 - limit1);
    if (t < limit2) return slow * (limit2 - t);
    return 0.0f;
}

}  // namespace

// Must stay below the timers: objects in one source file are constructed in the order of their
// definition, and this constructor resets both timers.
CScore theScoreManager;
CScore* gScore = &theScoreManager;

CScore::CScore() {
    levelTimer.reset(false);
    bossTimer.reset(false);
    init();
    // init leaves both score arrays alone, so they get their first values here. The defaults must
    // be in place before fillInHighScores compares against them.
    for (int32_t& s : savedScores) s = 0;
    defaultHighScores();
    fillInHighScores();
}

void CScore::init() {
    levelTimer.reset(false);
    bossTimer.reset(false);
    levelTime = 0.0f;
    levelTimeLimit1 = 1080.0f;
    levelTimeLimit2 = 2100.0f;
    bossTimeLimit1 = 60.0f;
    bossTimeLimit2 = 180.0f;
    fastRate = 50.0f;
    slowRate = 15.0f;
    enemyValue = 300.0f;
    powerupValue = 1000.0f;
    enemyCount = 0;
    resetTalliedBonuses();
}

void CScore::process() {
    if (levelTimerActive && timersAreActive) levelTimer.update();
    levelTime = levelTimer.value;
    if (bossTimerActive && timersAreActive) bossTimer.update();
}

void CScore::pauseTimers() { timersAreActive = 0; }
void CScore::unpauseTimers() { timersAreActive = 1; }

void CScore::startLevelTimer() {
    levelTimer.reset(false);
    levelTimerActive = 1;
}
void CScore::endLevelTimer() { levelTimerActive = 0; }

void CScore::startBossTimer() {
    bossTimer.reset(false);
    bossTimerActive = 1;
}
void CScore::endBossTimer() { bossTimerActive = 0; }

void CScore::setLevelTime(float seconds) {
    // Both values are set because process copies the timer over levelTime, so a change to
    // levelTime alone would be lost at the next frame.
    levelTimer.value = seconds;
    levelTime = seconds;
    timeBonus = 0.0f;
}

void CScore::addEventBonus(int type) {
    switch (type) {
        case kScoreSmallEnemy:
        case kScoreMediumEnemy:
        case kScoreLargeEnemy:
            // The event value doubles as the weight: a medium enemy, type 1, adds 2 x 300 = 600
            // points and 2 to the count.
            enemyBonus += float(type + 1) * enemyValue;
            enemyCount += type + 1;
            break;
        case kScoreBoss:
            timeBonus += timeBonusFor(bossTimer.value, bossTimeLimit1, bossTimeLimit2, fastRate, slowRate);
            enemyBonus += 20.0f * enemyValue;
            break;
        case kScorePowerup: powerupBonus += powerupValue; break;
        case kScoreLevelDone:
            timeBonus += timeBonusFor(levelTime, levelTimeLimit1, levelTimeLimit2, fastRate, slowRate);
            break;
        default: break;
    }
}

// The tallies are summed before truncation, so the total can exceed the sum of the separate
// getters: 0.5 + 0.5 counts as 1 here but as 0 + 0 there.
int CScore::getScore() const { return int(timeBonus + enemyBonus + bossBonus + powerupBonus); }
int CScore::getTimeBonus() const { return int(timeBonus); }
int CScore::getEnemyBonus() const { return int(enemyBonus); }
int CScore::getBossBonus() const { return int(bossBonus); }
int CScore::getPowerupBonus() const { return int(powerupBonus); }

int CScore::getSavedScore(int level) const { return validLevel(level) ? savedScores[level] : 0; }
int CScore::getHighScore(int level) const { return validLevel(level) ? highScores[level] : 0; }

void CScore::setSavedScore(int score, int level) {
    if (!validLevel(level) || score < 0) return;
    if (score > savedScores[level]) savedScores[level] = score;
    if (savedScores[level] > highScores[level]) highScores[level] = savedScores[level];
}

// Unlike setSavedScore this can also lower the entry.
void CScore::setHighScore(int score, int level) {
    if (validLevel(level) && score >= 0) highScores[level] = score;
}

void CScore::resetTalliedBonuses() { timeBonus = enemyBonus = bossBonus = powerupBonus = 0.0f; }

void CScore::resetSavedScores() {
    for (int32_t& s : savedScores) s = 0;
    defaultHighScores();
    fillInHighScores();
}

void CScore::fillInHighScores() {
    for (int i = 0; i < kScoreLevels; ++i)
        if (savedScores[i] > highScores[i]) highScores[i] = savedScores[i];
}

void CScore::defaultHighScores() {
    for (int i = 0; i < kScoreLevels; ++i) highScores[i] = defaultHigh[i];
}

float CScore::levelTimerValue() { return levelTimer.value; }
float CScore::bossTimerValue() { return bossTimer.value; }
