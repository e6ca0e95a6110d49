// Stand-in bodies of the score, until the front end is built: it counts
// nothing.
#include "frontend/score/score.h"

CScore ourScore;
CScore* gScore = &ourScore;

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
