// Conditions evaluated per second: doors, platforms and triggers test theirs
// from the text every frame, so this is the event list's hot path.
#include <benchmark/benchmark.h>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "game/events/eventlist.h"
#include "world/scene/vorakset.h"

namespace {

class BenchHero : public CMainCharacter {
    ACTOR_TYPE_DECLARE()
};

class BenchBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    int getDeadState() override { return 0; }
};

}  // namespace

ACTOR_TYPE_DEFINE(BenchHero, CMainCharacter, 1);
ACTOR_TYPE_DEFINE(BenchBoss, CCharacter, 1);

namespace {

// A mission's state: a few events and flags, a counter, the hero and a boss
// bound to a variable.
struct Mission {
    BenchHero hero;
    BenchBoss boss;
    Mission() {
        snprintf(hero.name, sizeof hero.name, "hero");
        snprintf(boss.name, sizeof boss.name, "boss");
        hero.location.setPos(CVector(3, 0, 2));
        boss.location.setPos(CVector(40, 0, 9));
        gSet->actorList[gSet->actorCount++] = &hero;
        gSet->actorList[gSet->actorCount++] = &boss;
        gHeroList[0] = &hero;
        gHeroCount = 1;
        gEventList->reset();
        gEventList->raiseEvent("liftArrived;alarmReset;switch3On");
        gEventList->process();
        gEventList->setGameFlag("metTheWarden", 1);
        gEventList->setPersistentEvent("gateOpen", 1);
        gEventList->setCounter("kills", 6);
        gEventList->setActorVariable("@boss", &boss);
    }
    ~Mission() {
        gEventList->reset();
        gHeroList[0] = nullptr;
        gHeroCount = 0;
    }
};

void runCondition(benchmark::State& state, const char* condition) {
    Mission mission;
    int truths = 0;
    for (auto _ : state) truths += gEventList->isActive(condition);
    benchmark::DoNotOptimize(truths);
    state.SetItemsProcessed(state.iterations());
}

// A door's rule: events, a flag, a counter, the hero's distance and a boss.
void BM_TypicalMissionRule(benchmark::State& state) {
    runCondition(state, "gateOpen & !alarmOn | (cmp(kills >= 5) & isInRange($, {10, 0, 4}, 12) & !isDead(@boss))");
}
BENCHMARK(BM_TypicalMissionRule);

// A trigger's plain test of two names.
void BM_TwoNames(benchmark::State& state) { runCondition(state, "liftArrived & !doorJammed"); }
BENCHMARK(BM_TwoNames);

}  // namespace
