/*
 * Gives each event list test a known starting state and puts the game's globals back afterwards.
 * SetUp() saves ourGame, the VCR state and the debug switch before it changes anything, then
 * empties the lists; TearDown() empties them again and restores those three. Between the two,
 * place() and makeHero() enter a test's actors by pointer, so the actors must outlive their use in
 * the scene.
 */
#include "tests/game/events/event_fixture.h"

#include <cstdio>

ACTOR_TYPE_DEFINE(EvCharacter, CCharacter, 1);
ACTOR_TYPE_DEFINE(EvHero, CMainCharacter, 1);
ACTOR_TYPE_DEFINE(EvGlass, CGlass, 1);
ACTOR_TYPE_DEFINE(EvProp, CVorakActor, 1);

namespace eventtest {

void EventTest::SetUp() {
    savedGame = ourGame;
    savedVcrState = gVcr->state;
    savedDebugOutput = hostOptions().debugOutput;
    hostOptions().debugOutput = true;
    frameSeconds = videoDeltaT = 0.1f;
    frameTimeFactor = 1.0f;
    ev.reset();
    // reset() keeps game flags and real timers, so their counts are cleared by hand.
    ev.gameFlagCount = 0;
    ev.realTimerCount = 0;
    syntaxCheckMode = 0;
    gSet->actorCount = 0;
    gSet->characterCount = 0;
    gSet->setFileName[0] = 0;
    gHeroList[0] = gHeroList[1] = nullptr;
    gHeroCount = 0;
}

void EventTest::TearDown() {
    ev.reset();
    ev.gameFlagCount = 0;
    ev.realTimerCount = 0;
    gSet->actorCount = 0;
    gSet->characterCount = 0;
    gHeroList[0] = gHeroList[1] = nullptr;
    gHeroCount = 0;
    gVcr->state = savedVcrState;
    ourGame = savedGame;
    hostOptions().debugOutput = savedDebugOutput;
}

void EventTest::place(CVorakActor& actor, const char* name, const CVector& at) {
    snprintf(actor.name, sizeof actor.name, "%s", name);
    actor.location.setPos(at);
    actor.computeDirMat();
    gSet->actorList[gSet->actorCount++] = &actor;
}

void EventTest::makeHero(CCharacter& hero) {
    gHeroList[0] = &hero;
    gHeroCount = 1;
}

std::vector<std::string> EventTest::raised() {
    std::vector<std::string> names;
    for (int i = 0; i < gEventList->eventCount; ++i) names.emplace_back(gEventList->events[i]);
    return names;
}

}  // namespace eventtest
