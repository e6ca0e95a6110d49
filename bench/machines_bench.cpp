// The level machinery in a frame: 50 platforms travelling their camera
// paths back and forth and 10 elevator cars going up and down between two
// stops with a rider resting on each (the hero on the first, whose step is
// tested against the level), each actor processed as the scene does and the
// riders moved after their support. Reported in milliseconds a frame beside
// the console's budget of 33.3 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "game/views/camerapath.h"
#include "objects/elevator/elevator.h"
#include "objects/platform/platform.h"
#include "render/model/model.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "runtime/memory/aram.h"
#include "tools/lib/smbwriter.h"
#include "world/imports/worldimports.h"

namespace {

// Builds a set of moving actors and times whole frames of them. The Machinery constructor makes
// the actors and replaces the world imports and the first hero slot, and its destructor puts both
// back. Each frame() passes the platforms and cars through step(), which processes an actor and,
// if it moved, tells whatever rests on it. The riders are not processed themselves; they move only
// through that notice.
constexpr double kBudgetMs = 1000.0 / 30.0;
constexpr int kPlatforms = 50;
constexpr int kElevators = 10;
constexpr float kFrame = 1.0f / 30.0f;

// Adds only an actor type of its own to CCharacter; the declaration needs the matching
// ACTOR_TYPE_DEFINE at the end.
class BenchRider : public CCharacter {
    ACTOR_TYPE_DECLARE()
};

// Builds a one-part slab, 8 by 8 and half a unit thick with its top at y = 0, and hands it to the
// package handler under the given name. The bytes are held in a local that outlasts the call
// reading them.
void provideBox(const char* name) {
    smb::Model m;
    m.materials.resize(1);
    m.materials[0].diffuse.clear();
    smb::Part p;
    p.name = "Body";
    smb::addBox(p, -4, -0.5f, -4, 4, 0, 4);
    m.parts = {p};
    const std::vector<uint8_t> bytes = smb::writeModel(m);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__smf(0x5F736D66, name, in);
}

void setUp(CVorakActor& a) {
    CStrList files;
    char error[256] = "";
    a.createStatus = kCreateStatusSetUp;
    a.setup(error, files);
}

// Processes the actor as the scene does: riders follow their support.
void step(CVorakActor& a) {
    // Copies taken before process, because the notice needs the old pose to tell how far the
    // riders must be carried. An actor that stayed still sends none.
    const CVector oldPos = a.getPos(), oldOrient = a.orient;
    a.process(kFrame);
    if (a.getPos() != oldPos || a.orient != oldOrient) a.notifyActorsRestingOnMeThatIMoved(oldPos, oldOrient);
}

struct Machinery {
    // Shared by all the platforms through a plain pointer. Members are destroyed in reverse order,
    // so declaring it first keeps it alive longer than they are.
    CCameraPathActor track;
    std::vector<std::unique_ptr<CPlatform>> platforms;
    std::vector<std::unique_ptr<CElevator>> cars;
    // Declared after cars, so the riders are destroyed before the cars they rest on.
    std::vector<std::unique_ptr<BenchRider>> riders;
    CCharacter* savedHero = nullptr;
    // Initialised before the constructor body runs, so it holds the imports as they were before
    // setWorldImports.
    SWorldImports savedImports = worldImports();

    Machinery() {
        if (!gScratchMemory) initScratchMemory();
        provideBox("slab.smf");
        provideBox("ELEVATOR_ANI.SMF");
        track.path.keys[0].duration = 4.0f;
        track.path.keys[1].position = CVector(40, 0, 0);
        // Has to follow the key edits above, so that the tables are derived from the new duration
        // and position.
        track.path.rebuildTables();
        // A copy with one entry changed: a condition counts as active when its name begins with g.
        // So "go", used for both ends of a platform's path, always holds, while "liftMoving" does
        // not.
        SWorldImports w = worldImports();
        // The travellers go back and forth for ever.
        w.conditionActive = [](const char* c) { return c && c[0] == 'g'; };
        setWorldImports(w);
        for (int i = 0; i < kPlatforms; ++i) {
            auto p = std::make_unique<CPlatform>();
            snprintf(p->name, sizeof p->name, "lift%d", i);
            p->model.setModelName("slab.smf");
            p->pathActor = &track;
            snprintf(p->toEndEvent, sizeof p->toEndEvent, "go");
            snprintf(p->toStartEvent, sizeof p->toStartEvent, "go");
            snprintf(p->movingEvent, sizeof p->movingEvent, "liftMoving");
            // Spreads the platforms from 0 to 0.08 * 49 = 3.92, just under the first key's
            // duration of 4.
            p->param = 0.08f * float(i);
            setUp(*p);
            platforms.push_back(std::move(p));
        }
        for (int i = 0; i < kElevators; ++i) {
            auto car = std::make_unique<CElevator>();
            snprintf(car->name, sizeof car->name, "car%d", i);
            // Enables entries 0 and 3, the two floors between which frame() sends the car.
            car->stops[0] = car->stops[3] = 1;
            const CVector at(20.0f * float(i), 0, 100);
            car->setPos(&at, nullptr);
            setUp(*car);
            auto rider = std::make_unique<BenchRider>();
            const CVector feet = car->boundsCentre - CVector(0, 6.5f, 0);
            rider->setPos(&feet, nullptr);
            rider->restOnActor(car.get());
            cars.push_back(std::move(car));
            riders.push_back(std::move(rider));
        }
        savedHero = gHeroList[0];
        gHeroList[0] = riders[0].get();
    }
    ~Machinery() {
        gHeroList[0] = savedHero;
        setWorldImports(savedImports);
        modelManager_reset();
    }
    void frame() {
        for (auto& p : platforms) step(*p);
        for (auto& car : cars) {
            // An idle car is sent to the other stop before it is stepped: from floor 0 to 3, from
            // any other floor to 0. A car that has arrived is therefore called back on the next
            // frame.
            if (!car->moving) car->callElevator(car->currentFloor == 0 ? 3 : 0);
            step(*car);
        }
    }
};

void BM_MachineryFrame(benchmark::State& state) {
    // Built outside the timed loop, so set-up is not counted, but anew for each call the library
    // makes.
    Machinery m;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        m.frame();
        const auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ++frames;
    }
    state.counters["frame_ms"] = total / frames;
    state.counters["budget_ms"] = kBudgetMs;
    // The mean frame over the budget: 5 ms would give 0.15. These counters are in milliseconds,
    // while the library's own column is in microseconds.
    state.counters["budget_share"] = total / frames / kBudgetMs;
}
BENCHMARK(BM_MachineryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

ACTOR_TYPE_DEFINE(BenchRider, CCharacter, 1);
