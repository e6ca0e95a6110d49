// Stand-in bodies of the score, until the front end is built: it counts
// nothing.
#include "frontend/score/score.h"

CScore ourScore;
CScore* gScore = &ourScore;

namespace {
// TODO: placeholder (the score manager keeps these itself)
int savedScores[10];
}  // namespace

void CScore::init() {
    // TODO: placeholder
}

void CScore::process() {
    // TODO: placeholder
}

void CScore::pauseTimers() {
    // TODO: placeholder
}

void CScore::unpauseTimers() {
    // TODO: placeholder
}

void CScore::startLevelTimer() {
    // TODO: placeholder
}

void CScore::endLevelTimer() {
    // TODO: placeholder
}

void CScore::addEventBonus(int type) {
    // TODO: placeholder
    (void)type;
}

int CScore::getSavedScore(int level) {
    // TODO: placeholder
    return level >= 0 && level < 10 ? savedScores[level] : 0;
}

void CScore::setSavedScore(int score, int level) {
    // TODO: placeholder
    if (level >= 0 && level < 10 && score >= 0 && score > savedScores[level]) savedScores[level] = score;
}

void CScore::resetSavedScores() {
    // TODO: placeholder
    for (int& s : savedScores) s = 0;
}
