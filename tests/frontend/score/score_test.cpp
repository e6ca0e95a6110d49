// The score manager: the tallies of each event, the level and boss time
// bonuses, the timers' run and stop, and the saved and high scores.
#include "frontend/score/score.h"

#include <gtest/gtest.h>

#include "tests/support/frameclock_fixture.h"

namespace {

// Drives the one global score manager through events, timers and score tables, and compares its
// tallies after each step. SetUp copies the manager before it clears the tallies and leaves both
// timers ended and paused, so a test that needs time to pass has to start a timer and unpause as
// well. TearDown stops the timers again before it puts the copy back. Time moves only when run()
// or a test sets deltaT and calls process().
class Score : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = theScoreManager;
        s.init();
        s.endLevelTimer();
        s.endBossTimer();
        s.pauseTimers();
    }
    void TearDown() override {
        s.endLevelTimer();
        s.endBossTimer();
        s.pauseTimers();
        s.init();
        theScoreManager = saved_;
    }
    // Runs the timers for seconds in frames of one second.
    void run(int seconds) {
        // 65536 is one second of frame time, so each process() call below advances a running timer
        // by 1.0.
        deltaT = 65536;
        for (int i = 0; i < seconds; ++i) s.process();
    }
    CScore& s = theScoreManager;
    ScopedFrameClock clock_;

private:
    CScore saved_;
};

TEST_F(Score, TheLevelBonusFallsWithTheTimeAndEndsAtTheSecondLimit) {
    struct Case {
        // The bonus falls by 50 a second up to 1080 s and by 15 a second from there to 2100 s. At
        // 600 s that is 54000 - 30000 + 15300 = 39300; at 2099 s one second is left, worth 15.
        float seconds;
        int bonus;
    } cases[] = {{0, 54000 + 15300}, {600, 39300}, {1079.5f, 15325}, {1080, 15300}, {2099, 15}, {2100, 0}, {5000, 0}};
    for (const Case& c : cases) {
        // Clears the previous case's bonus, so getScore() below holds this case's bonus alone.
        s.init();
        s.setLevelTime(c.seconds);
        s.addEventBonus(kScoreLevelDone);
        EXPECT_EQ(s.getTimeBonus(), c.bonus) << c.seconds << " s";
        EXPECT_EQ(s.getScore(), c.bonus);
    }
}

TEST_F(Score, KillsAndPickupsAddTheirTallies) {
    for (int i = 0; i < 3; ++i) s.addEventBonus(kScoreLargeEnemy);
    s.addEventBonus(kScoreSmallEnemy);
    EXPECT_EQ(s.getEnemyBonus(), 3000);
    // Four events give a count of 10, so enemyCount is not the number of calls.
    EXPECT_EQ(s.enemyCount, 10);
    EXPECT_EQ(s.getScore(), 3000);
    s.addEventBonus(kScoreMediumEnemy);
    s.addEventBonus(kScorePowerup);
    EXPECT_EQ(s.getEnemyBonus(), 3600);
    EXPECT_EQ(s.getPowerupBonus(), 1000);
    EXPECT_EQ(s.getScore(), 4600);
    for (int t : {-1, 6, 100}) s.addEventBonus(t);  // ignored
    EXPECT_EQ(s.getScore(), 4600);
    EXPECT_EQ(s.getBossBonus(), 0);
    s.init();
    EXPECT_EQ(s.getScore(), 0);
    EXPECT_EQ(s.enemyCount, 0);
}

TEST_F(Score, TheBossBonusGoesByTheBossTimer) {
    // Never started: the timer's value after init, 0, gives the full bonus.
    s.addEventBonus(kScoreBoss);
    EXPECT_EQ(s.getTimeBonus(), 50 * 60 + 15 * 120);
    // A boss adds 6000 to the enemy tally; the boss tally stays at 0.
    EXPECT_EQ(s.getEnemyBonus(), 6000);
    EXPECT_EQ(s.getBossBonus(), 0);
    s.init();
    s.unpauseTimers();
    s.startBossTimer();
    run(201);  // the restart's first frame does not count
    EXPECT_FLOAT_EQ(CScore::bossTimerValue(), 200.0f);
    s.addEventBonus(kScoreBoss);
    EXPECT_EQ(s.getTimeBonus(), 0);
    EXPECT_EQ(s.getEnemyBonus(), 6000);
}

TEST_F(Score, TimersRunOnlyWhileActiveAndUnpausedAndStopAtTheirEnd) {
    s.startLevelTimer();
    run(11);  // paused
    EXPECT_FLOAT_EQ(s.levelTime, 0.0f);
    s.unpauseTimers();
    // The first frame after the unpause is not counted, so eleven frames give 10 seconds.
    run(11);
    EXPECT_FLOAT_EQ(s.levelTime, 10.0f);
    s.pauseTimers();
    run(5);
    EXPECT_FLOAT_EQ(s.levelTime, 10.0f);
    s.unpauseTimers();
    s.endLevelTimer();
    run(5);
    EXPECT_FLOAT_EQ(s.levelTime, 10.0f);
    EXPECT_FLOAT_EQ(CScore::bossTimerValue(), 0.0f);
    s.startLevelTimer();
    s.startBossTimer();
    // Frames of 3000 seconds: five counted frames would make 15000, and both timers stop at 10000.
    deltaT = 65536 * 3000;
    for (int i = 0; i < 6; ++i) s.process();
    EXPECT_FLOAT_EQ(s.levelTime, 10000.0f);
    EXPECT_FLOAT_EQ(CScore::bossTimerValue(), 10000.0f);
}

TEST_F(Score, SavedScoresRaiseTheHighScoresAndBadIndicesAreIgnored) {
    s.resetSavedScores();
    EXPECT_EQ(s.getHighScore(3), 109000);
    s.setSavedScore(5000, 3);
    EXPECT_EQ(s.getSavedScore(3), 5000);
    EXPECT_EQ(s.getHighScore(3), 109000);
    s.setSavedScore(120000, 3);
    EXPECT_EQ(s.getSavedScore(3), 120000);
    EXPECT_EQ(s.getHighScore(3), 120000);
    // A saved score only goes up: 100 leaves both the saved and the high score at 120000.
    s.setSavedScore(100, 3);
    EXPECT_EQ(s.getSavedScore(3), 120000);
    EXPECT_EQ(s.getHighScore(3), 120000);
    s.setSavedScore(-1, 2);
    s.setSavedScore(7, 10);
    s.setHighScore(5, -1);
    s.setHighScore(-5, 0);
    EXPECT_EQ(s.getSavedScore(2), 0);
    EXPECT_EQ(s.getHighScore(0), 48000);
    EXPECT_EQ(s.getSavedScore(10), 0);
    EXPECT_EQ(s.getHighScore(-1), 0);
    s.setHighScore(1, 3);  // set below the saved score, then filled back in
    s.fillInHighScores();
    EXPECT_EQ(s.getHighScore(3), 120000);
    s.resetSavedScores();
    EXPECT_EQ(s.getSavedScore(3), 0);
    EXPECT_EQ(s.getHighScore(3), 109000);
}

TEST_F(Score, TheScoreTruncatesTheSumOfTheTallies) {
    s.timeBonus = 0.6f;
    s.enemyBonus = 0.6f;
    // The sum 1.2 is cut to 1. Cutting each tally first would give 0.
    EXPECT_EQ(s.getScore(), 1);
    EXPECT_EQ(s.getTimeBonus(), 0);
}

}  // namespace
