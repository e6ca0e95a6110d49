// The demo mission's frame, headless: the whole frame (simulate, draw the
// game screen through the GX stand-in, present, advance the frame time as
// the game loop does) in wall time, since most of it is GL's threads and the
// waits for them, beside the console's budget of 33.3 ms a frame; the same
// frame with the HDR glow and without it, in turn, with their ratio; the
// simulation step alone; the whole frame while the hero runs to and fro on
// the terrace firing its machine gun; the fill-rate floor of the frame's
// sky on this machine: a bare-GL program drawing the sky's four full-screen
// blended layers, and the game's own sky beside it; the glow's floor (its
// passes' pixels drawn by a bare-GL program after the plain frame); then 40 creatures
// beside the hero choosing victims, scanning 512 candidates and turning
// their heads in a frame, and their sight tests beside the level's plain line-of-sight query; and 40 beasts
// within their guard distance of the hero, each running its whole frame.
//
// The first run brings the program up as the entry does (disc, screen,
// start-up order, legal notice included), then readies the demo mission as a new game does
// and sets its frame loop up, without entering the loop: each iteration is
// one of its frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/baregl.h"
#include "bench/bareglow.h"
#include "bench/inturn.h"
#include "characters/character/character.h"
#include "effects/particles/particles.h"
#include "enemies/beast/beast.h"
#include "enemies/crab/crab.h"
#include "enemies/crawler/crawler.h"
#include "enemies/crawlerboss/crawlerboss.h"
#include "enemies/dog/dog.h"
#include "enemies/dogboss/dogboss.h"
#include "enemies/parasite/parasite.h"
#include "enemies/parasiteboss/parasiteboss.h"
#include "enemies/piranha/piranha.h"
#include "enemies/spider/spider.h"
#include "enemies/swarm/swarm.h"
#include "enemies/swarmboss/swarmboss.h"
#include "enemies/roach/roach.h"
#include "enemies/roachboss/roachboss.h"
#include "game/loop/game.h"
#include "game/loop/loopservices.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "system/entry.h"
#include "system/hooks.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/posteffects/hdr.h"
#include "world/scene/vorakset.h"

namespace {

constexpr double kConsoleFrameBudgetMs = 1000.0 / 30.0;

bool demoStarted = false;

// One frame of the game loop.
void frame() {
    gGame->simulate();
    gGame->renderGameScreen();
    gameServices()->present();
    gGame->computeFrameTime(0);
}

void startDemoMission() {
    if (demoStarted) return;
    demoStarted = true;
    hostOptions().discDir = QUILLOR_BINARY_DIR "/disc";
    installSystemHooks();
    // As the entry does: the disc, the screen (which starts the auxiliary
    // memory afresh, whatever other benchmarks left there), the start-up.
    DVDInit();
    setupScreen();
    initGame();
    gGame->controllerPort[0] = 0;
    CGameServices* s = gameServices();
    s->loadMission("01_airlock_port.msn");
    s->resetMission();
    gMainView->reset(gHeroList[0]);
    gGame->rebuildViewList();
    if (gHeroList[0]) gHeroList[0]->controllerPort = 0;
    s->setMenu(0);
    s->initScene();
    s->overlayInit();
    s->cacheGameTextures();
    s->doneCachingTextures(1);
    gGame->blankFrames = 0;
    gGame->initFrameTime();
    // The camera settles on the hero before anything is measured.
    for (int i = 0; i < 60; ++i) frame();
}

void reportBudget(benchmark::State& state) {
    state.counters["budget_ms"] = kConsoleFrameBudgetMs;
}

double wallSeconds(void (*f)()) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frame as the game draws it (the glow on, as the mission has it).
void BM_DemoMissionFrame(benchmark::State& state) {
    startDemoMission();
    for (auto _ : state) frame();
    reportBudget(state);
}
BENCHMARK(BM_DemoMissionFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame without the glow and with it, in turn, so that both see the same
// machine load: the iteration time is the frame with the glow; ratio is it
// over the frame without.
void BM_DemoMissionFrameGlowOverPlain(benchmark::State& state) {
    startDemoMission();
    const unsigned char glow = gHDR->enableHDR;
    measureInTurn(
        state, "frame+glow ms",
        [] {
            gHDR->enableHDR = 1;
            return wallSeconds(frame);
        },
        "frame ms",
        [] {
            gHDR->enableHDR = 0;
            return wallSeconds(frame);
        },
        true);
    gHDR->enableHDR = glow;
    reportBudget(state);
}
BENCHMARK(BM_DemoMissionFrameGlowOverPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The simulation alone (no drawing, nothing waited for): its CPU time.
void BM_DemoMissionSimulate(benchmark::State& state) {
    startDemoMission();
    for (auto _ : state) gGame->simulate();
    reportBudget(state);
}
BENCHMARK(BM_DemoMissionSimulate)->Unit(benchmark::kMillisecond);

// The floor: the sky's four layers (a 64 x 64 texture stretched over the
// frame: replaced, added, blended, added) over the 512 x 448 frame of a
// 640 x 528 target, by a minimal GL program in the same context, finished
// each time. No fewer pixels, no cheaper a way to draw them.
const char* kSkyVs = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = p;
    gl_Position = vec4(p.x * 1.6 - 1.0, p.y * (448.0 / 264.0) - 1.0, 0.0, 1.0);
})";
const char* kSkyFs = R"(#version 330 core
in vec2 uv;
uniform sampler2D tex;
uniform vec4 colour;
uniform vec2 shift;
out vec4 frag;
void main() { frag = texture(tex, uv + shift) * colour; })";

void BM_BareGlSkyLayers(benchmark::State& state) {
    startDemoMission();
    SavedGl saved;
    saved.save();

    GLuint fbo, colour, tex, prog, pvao;
    makeEfbSizedTarget(&fbo, &colour);
    std::vector<u8> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = u8(i * 29 + (i >> 8));
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindSampler(0, 0);
    prog = glCreateProgram();
    const GLuint vs = bareGlShader(GL_VERTEX_SHADER, kSkyVs), fs = bareGlShader(GL_FRAGMENT_SHADER, kSkyFs);
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    glUseProgram(prog);
    const GLint uColour = glGetUniformLocation(prog, "colour"), uShift = glGetUniformLocation(prog, "shift");
    glGenVertexArrays(1, &pvao);
    glBindVertexArray(pvao);
    glViewport(0, 0, 640, 528);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    struct Layer {
        GLenum dst;
        float colour[4], shift[2];
    };
    const Layer layers[4] = {{GL_ONE_MINUS_SRC_ALPHA, {1, 1, 1, 1}, {0, 0}},
                             {GL_ONE, {1, 1, 1, 1}, {0, 0}},
                             {GL_ONE_MINUS_SRC_ALPHA, {0.93f, 0.57f, 0.15f, 1}, {0, 2.3f}},
                             {GL_ONE, {1, 0, 0, 1}, {2.7f, 2.3f}}};
    auto sky = [&] {
        for (const Layer& l : layers) {
            glBlendFunc(GL_SRC_ALPHA, l.dst);
            glUniform4fv(uColour, 1, l.colour);
            glUniform2fv(uShift, 1, l.shift);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    };
    sky();
    for (auto _ : state) sky();
    reportBudget(state);

    glDeleteVertexArrays(1, &pvao);
    glDeleteProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteTextures(1, &tex);
    glDeleteTextures(1, &colour);
    glDeleteFramebuffers(1, &fbo);
    saved.restore();
}
BENCHMARK(BM_BareGlSkyLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's own star sky beside that floor: the sky as a frame of the
// mission draws it (its four full-screen layers, the planet and the moons)
// over the whole frame, finished each time, in wall time.
void BM_DemoMissionSky(benchmark::State& state) {
    startDemoMission();
    auto sky = [] {
        CMini3D::beginScene();
        gGame->renderSky();
        CMini3D::endScene();
        GXDrawDone();
    };
    sky();
    for (auto _ : state) sky();
    reportBudget(state);
}
BENCHMARK(BM_DemoMissionSky)->Unit(benchmark::kMillisecond)->UseRealTime();

// The glow's floor on this machine (bench/bareglow.h): the frame without the
// glow followed by a bare-GL program drawing the glow's pixels, in turn with
// that frame alone; through_copies 1 draws them as the stand-in does, with a
// copy after each pass. The ratio is the lowest the glow ratio above can go.
void BM_BareGlGlowPassesAfterTheFrame(benchmark::State& state) {
    startDemoMission();
    const unsigned char glow = gHDR->enableHDR;
    gHDR->enableHDR = 0;
    static BareGlow bare;
    static bool throughCopies;
    throughCopies = state.range(0) != 0;
    bare.makeKeepingState();
    measureInTurn(
        state, "frame+floor ms",
        [] {
            const auto start = std::chrono::steady_clock::now();
            frame();
            bare.drawKeepingState(throughCopies);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        "frame ms", [] { return wallSeconds(frame); }, true);
    bare.destroyKeepingState();
    gHDR->enableHDR = glow;
    reportBudget(state);
}
BENCHMARK(BM_BareGlGlowPassesAfterTheFrame)
    ->ArgName("through_copies")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The pad holds the trigger and the stick runs east and west by turns of a
// second, from the next presented frame on.
void BM_DemoHeroRunningAndFiring(benchmark::State& state) {
    startDemoMission();
    const u64 from = hostPresentedFrameCount();
    std::string script;
    for (u64 f = 0; f < 40000; f += 60)
        script += std::to_string(from + f) + "-" + std::to_string(from + f + 29) + " pad0 stick=110,0 buttons=R\n" +
                  std::to_string(from + f + 30) + "-" + std::to_string(from + f + 59) +
                  " pad0 stick=-110,0 buttons=R\n";
    std::string error;
    if (!inputScriptParse(script, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) frame();
    inputScriptClear();
    reportBudget(state);
}
BENCHMARK(BM_DemoHeroRunningAndFiring)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- characters choosing victims, scanning and turning their heads --------------------------

// A creature of the benchmark: the hero's skeleton and head, no victim of
// its own (so that it scans what is near), every other looker an ally.
class BenchLooker : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    int getDeadState() override { return 0; }
    int getAlliance(CCharacter*) override { return 100; }
};

}  // namespace

ACTOR_TYPE_DEFINE(BenchLooker, CCharacter, 1);

namespace {

constexpr int kLookers = 40;
constexpr int kCandidates = 512;

// The lookers on the terrace beside the hero, then plain characters up to
// 512 candidates within the scan's 70 units; all filed in the level, all
// crouched so that they do not hide each other's heads.
std::vector<std::unique_ptr<BenchLooker>>& lookers() {
    static std::vector<std::unique_ptr<BenchLooker>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kCandidates; ++i) {
        auto* c = new BenchLooker;
        snprintf(c->name, sizeof c->name, "looker%d", i);
        c->radius = 1.0f;
        c->height = 6.0f;
        const CVector at = hero->location.pos() + CVector(40.0f * next() - 20.0f, 0.0f, 30.0f * next() - 15.0f);
        c->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        // Crouched bodies (3 high): the sight rays between heads pass over them.
        CBoundingBox3D box;
        box.min = CVector(-1.0f, 0.0f, -1.0f);
        box.max = CVector(1.0f, 3.0f, 1.0f);
        c->setBoundingBox(box);
        if (i < kLookers) {
            c->model.setModelPtr(hero->model.getModelPtr());
            c->model.setToHomePose(-1);
            c->lookAtHeadBone = hero->lookAtHeadBone;
            c->scriptSetVictim(kScriptNoVictim);
        }
        c->insertIntoBsp();
        all.emplace_back(c);
    }
    return all;
}

void BM_CharactersChooseScanAndTurn(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<BenchLooker>>& all = lookers();
    const float dt = 1.0f / 30.0f;
    int targets = 0;
    for (auto _ : state) {
        targets = 0;
        for (int i = 0; i < kLookers; ++i) {
            BenchLooker* c = all[size_t(i)].get();
            c->lookAtTime = 0.0f;  // every looker scans every frame
            c->chooseVictim(dt);
            c->findSomethingToLookAt(dt, nullptr, nullptr);
            c->applyLookAt();
            targets += c->lookAtTarget != nullptr;
        }
        benchmark::DoNotOptimize(targets);
    }
    CVorakActor* found[kCandidates];
    state.counters["candidates"] =
        gSet->findActorsInVicinity(gHeroList[0]->location.pos(), 70.0f, found, kCandidates, nullptr);
    state.counters["looking"] = targets;
    reportBudget(state);
}
BENCHMARK(BM_CharactersChooseScanAndTurn)->Unit(benchmark::kMillisecond);

// A looker's sight test of the hero (the scene's ray, actors included)
// beside the level's plain line-of-sight query over the same two points;
// vs_plain is how many times longer the sight test takes.
void BM_SightTestsAgainstThePlainLineOfSight(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<BenchLooker>>& all = lookers();
    CCharacter* hero = gHeroList[0];
    auto sight = [&] {
        int seen = 0;
        for (int i = 0; i < kLookers; ++i) seen += all[size_t(i)]->canActorSeeMe(hero, 360.0f, 180.0f, -180.0f);
        return seen;
    };
    auto plain = [&] {
        int clear = 0;
        for (int i = 0; i < kLookers; ++i) {
            CCollisionInfo q;
            q.setDefaults();
            q.stopAtFirstHit = true;
            q.setupRay(all[size_t(i)]->getLookAtPoint(), hero->getLookAtPoint());
            q.ignoreAllActors();
            clear += !gPortalSet->collisionDetection(q);
        }
        return clear;
    };
    auto seconds = [](auto run) {
        const auto start = std::chrono::steady_clock::now();
        int n = 0;
        for (int r = 0; r < 200; ++r) n += run();
        benchmark::DoNotOptimize(n);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int seen = 0;
    for (auto _ : state) {
        seen = sight();
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * kLookers);
    state.counters["seen"] = seen;
    state.counters["plain_clear"] = plain();
    state.counters["vs_plain"] = seconds(sight) / seconds(plain);
}
BENCHMARK(BM_SightTestsAgainstThePlainLineOfSight);

}  // namespace

// --- 40 beasts hunting the hero -------------------------------------------------------------

namespace {

// One frame of creatures (each seen this frame): their senses and goals,
// steering, blows, capsule steps and animation. The count with a victim.
template <class T>
int creaturesFrame(std::vector<std::unique_ptr<T>>& all) {
    const float dt = 1.0f / 30.0f;
    int hunting = 0;
    for (auto& c : all) {
        c->updateLastFrameNumberVisible();
        c->process(dt);
        hunting += c->victimInfo.victim != nullptr;
    }
    return hunting;
}

constexpr int kBeasts = 40;

// The beasts on the walkway and the terrace around the hero, all within
// their guard distance (64), set up as the mission sets them up.
std::vector<std::unique_ptr<CBeast>>& beasts() {
    static std::vector<std::unique_ptr<CBeast>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 4848;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kBeasts; ++i) {
        auto* b = new CBeast;
        snprintf(b->name, sizeof b->name, "beast%d", i);
        const CVector at = hero->location.pos() + CVector(40.0f * next() - 20.0f, 0.5f, 16.0f * next() - 8.0f);
        b->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        b->setupUngracefully();
        b->insertIntoBsp();
        all.emplace_back(b);
    }
    return all;
}

// One frame of the 40 beasts: senses and goals, steering, their blows' hit
// tests, capsule steps and animation.
void BM_FortyBeastsHuntTheHero(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<CBeast>>& all = beasts();
    int hunting = 0;
    for (auto _ : state) {
        hunting = creaturesFrame(all);
        benchmark::DoNotOptimize(hunting);
    }
    state.counters["beasts"] = kBeasts;
    state.counters["hunting"] = hunting;
    reportBudget(state);
}
BENCHMARK(BM_FortyBeastsHuntTheHero)->Unit(benchmark::kMillisecond);

}  // namespace

// --- 20 crabs, 20 crawlers and a boss hunting the hero --------------------------------------

namespace {

constexpr int kCrabs = 20, kCrawlers = 20;

// The crabs and crawlers around the hero on the terrace, within their guard
// distance (64), and the crawler boss ahead of him, its rubble placed over
// the walkway, all set up as the mission sets them up.
std::vector<std::unique_ptr<CCharacter>>& crabsAndCrawlers() {
    static std::vector<std::unique_ptr<CCharacter>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 4949;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kCrabs + kCrawlers; ++i) {
        CCharacter* c = i < kCrabs ? static_cast<CCharacter*>(new CCrab) : static_cast<CCharacter*>(new CCrawler);
        snprintf(c->name, sizeof c->name, "%s%d", i < kCrabs ? "crab" : "crawler", i);
        const CVector at = hero->location.pos() + CVector(40.0f * next() - 20.0f, 0.5f, 16.0f * next() - 8.0f);
        c->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        c->setupUngracefully();
        c->insertIntoBsp();
        all.emplace_back(c);
    }
    auto* boss = new CCrawlerBoss;
    snprintf(boss->name, sizeof boss->name, "brute");
    for (int i = 0; i < CCrawlerBoss::kRocks; ++i) {
        boss->rockList[i].startPos = hero->location.pos() + CVector(float(4 * i) - 4.0f, 12.0f, 0.0f);
        boss->rockList[i].placed = 1;
    }
    boss->warpTo(hero->location.pos() + CVector(15.0f, 1.5f, 0.0f), CVector(0.0f, -1.5707963f, 0.0f));
    boss->setupUngracefully();
    boss->insertIntoBsp();
    boss->slamTimer = 0.0f;  // its slam and rubble come at once
    all.emplace_back(boss);
    return all;
}

// One frame of them all: senses and goals, steering, bites, swipes, the
// breath, the boss's throw, slam, rubble and trails, capsule steps and
// animation.
void BM_CrabsCrawlersAndABossHuntTheHero(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<CCharacter>>& all = crabsAndCrawlers();
    int hunting = 0;
    for (auto _ : state) {
        hunting = creaturesFrame(all);
        benchmark::DoNotOptimize(hunting);
    }
    state.counters["creatures"] = kCrabs + kCrawlers + 1;
    state.counters["hunting"] = hunting;
    reportBudget(state);
}
BENCHMARK(BM_CrabsCrawlersAndABossHuntTheHero)->Unit(benchmark::kMillisecond);

}  // namespace

// --- 20 parasites and the parasite boss's volley ------------------------------------------

namespace {

constexpr int kParasites = 20;

// The parasites in the air over the terrace around the hero, within their
// guard distance, each with a needle in flight and two of them fallen as
// rag dolls, and the parasite boss ahead of him with its volley in flight.
std::vector<std::unique_ptr<CCharacter>>& parasitesAndBoss() {
    static std::vector<std::unique_ptr<CCharacter>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 5151;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kParasites; ++i) {
        auto* p = new CParasite;
        snprintf(p->name, sizeof p->name, "parasite%d", i);
        const CVector at = hero->location.pos() + CVector(24.0f * next() - 8.0f, 5.0f + 4.0f * next(), 6.0f * next() - 5.0f);
        p->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        p->setupUngracefully();
        p->insertIntoBsp();
        p->victimInfo.victim = hero;
        p->attackVector = hero->boundsCentre;
        p->fireProjectile();
        if (i < 2) {
            SDamageInfo d;
            d.damageType = kDamageBullet;
            d.amount = 30.0f;
            d.attackId = SDamageInfo::getNextAttackId();
            d.attackVectorA = CVector(0, 0, 1);
            p->updateLastFrameNumberVisible();
            p->getHurt(d);
        }
        all.emplace_back(p);
    }
    auto* boss = new CParasiteBoss;
    snprintf(boss->name, sizeof boss->name, "ParasiteBoss1");
    boss->warpTo(hero->location.pos() + CVector(16.0f, 1.0f, 0.0f), CVector(0.0f, -1.5707963f, 0.0f));
    boss->setupUngracefully();
    boss->insertIntoBsp();
    all.emplace_back(boss);
    return all;
}

// One frame of them all: the needles' flight and hit tests, the air steps,
// the senses and goals, two rag dolls, and the boss's volley with its glow.
void BM_ParasitesAndTheBossVolley(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<CCharacter>>& all = parasitesAndBoss();
    auto* boss = static_cast<CParasiteBoss*>(all.back().get());
    const float dt = 1.0f / 30.0f;
    int needles = 0;
    for (auto _ : state) {
        needles = 0;
        if (!boss->volleyActive) {
            boss->victimInfo.victim = gHeroList[0];
            boss->fireProjectile();
        }
        for (size_t i = 0; i < all.size(); ++i) {
            CCharacter* c = all[i].get();
            auto* p = i < size_t(kParasites) ? static_cast<CParasite*>(c) : nullptr;
            if (p && !p->needleActive && p->hitPoints > 0.0f) {
                p->victimInfo.victim = gHeroList[0];
                p->attackVector = gHeroList[0]->boundsCentre;
                p->fireProjectile();
            }
            c->updateLastFrameNumberVisible();
            c->process(dt);
            needles += p && p->needleActive;
        }
        benchmark::DoNotOptimize(needles);
    }
    state.counters["creatures"] = kParasites + 1;
    state.counters["needles"] = needles;
    reportBudget(state);
}
BENCHMARK(BM_ParasitesAndTheBossVolley)->Unit(benchmark::kMillisecond);

}  // namespace

// --- 8 spiders and 4 swarms chasing the hero ----------------------------------------------

namespace {

constexpr int kSpiders = 8, kSwarms = 4;

// The spiders and swarms (8 members each) around the hero on the terrace,
// within their guard distance (64), set up as the mission sets them up.
std::vector<std::unique_ptr<CCharacter>>& spidersAndSwarms() {
    static std::vector<std::unique_ptr<CCharacter>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 2200;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kSpiders + kSwarms; ++i) {
        CCharacter* c = i < kSpiders ? static_cast<CCharacter*>(new CSpider) : static_cast<CCharacter*>(new CSwarm);
        snprintf(c->name, sizeof c->name, "%s%d", i < kSpiders ? "spider" : "swarm", i);
        const CVector at = hero->location.pos() + CVector(40.0f * next() - 20.0f, 0.5f, 16.0f * next() - 8.0f);
        c->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        c->setupUngracefully();
        c->insertIntoBsp();
        all.emplace_back(c);
    }
    return all;
}

// One frame of them all: senses and goals, steering, bites, claws and
// lunges, the 32 members on their loops, capsule steps and animation.
void BM_SpidersAndSwarmsChaseTheHero(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<CCharacter>>& all = spidersAndSwarms();
    // The hero outlives the bites, so that every frame is one of the chase.
    CCharacter* hero = gHeroList[0];
    const int invulnerable = hero->invulnerableFlag;
    hero->invulnerableFlag = 1;
    hero->hitPoints = hero->maxHitPoints;
    int hunting = 0;
    for (auto _ : state) {
        hunting = creaturesFrame(all);
        benchmark::DoNotOptimize(hunting);
    }
    hero->invulnerableFlag = invulnerable;
    state.counters["spiders"] = kSpiders;
    state.counters["members"] = kSwarms * kSwarmMembers;
    state.counters["hunting"] = hunting;
    reportBudget(state);
}
BENCHMARK(BM_SpidersAndSwarmsChaseTheHero)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

constexpr int kDogs = 20, kPiranhas = 20;

// The dogs and piranhas around the hero on the terrace, within their guard
// distance (64), and the dog boss behind them facing the walkway, all set up
// as the mission sets them up.
std::vector<std::unique_ptr<CCharacter>>& dogsAndPiranhas() {
    static std::vector<std::unique_ptr<CCharacter>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 5050;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kDogs + kPiranhas; ++i) {
        CCharacter* c = i < kDogs ? static_cast<CCharacter*>(new CDog) : static_cast<CCharacter*>(new CPiranha);
        snprintf(c->name, sizeof c->name, "%s%d", i < kDogs ? "dog" : "piranha", i);
        const CVector at = hero->location.pos() + CVector(40.0f * next() - 20.0f, 0.5f, 16.0f * next() - 8.0f);
        c->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        c->setupUngracefully();
        c->insertIntoBsp();
        all.emplace_back(c);
    }
    auto* boss = new CDogBoss;
    snprintf(boss->name, sizeof boss->name, "hound");
    boss->warpTo(hero->location.pos() + CVector(0.0f, 0.5f, -14.0f), CVector(0.0f, 0.0f, 0.0f));
    boss->setupUngracefully();
    boss->insertIntoBsp();
    boss->phase = kDogPhaseBolt;
    all.emplace_back(boss);
    return all;
}

// One frame of them all with every dog's spit in flight at the hero and the
// boss's five projectiles and its tail bolt under way: senses and goals,
// steering, bites, the spits' and projectiles' flights and hits, the bolt's
// ray, capsule steps and animation.
void BM_DogsPiranhasAndTheDogBossHuntTheHero(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<CCharacter>>& all = dogsAndPiranhas();
    CCharacter* hero = gHeroList[0];
    auto* boss = static_cast<CDogBoss*>(all.back().get());
    const float dt = 1.0f / 30.0f;
    int hunting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kDogs; ++i) {
            auto* dog = static_cast<CDog*>(all[size_t(i)].get());
            dog->spitActive = 1;
            dog->spitLife = 2.0f;
            dog->spitPosition = dog->location.pos() + CVector(0.0f, 1.5f, 0.0f);
            const CVector to = hero->boundsCentre - dog->spitPosition;
            dog->spitVelocity = to * (20.0f / (to.length() + 1e-6f));
        }
        for (int i = 0; i < CDogBoss::kProjectiles; ++i)
            if (!boss->projectiles[i].active) boss->startProjectile(i % 2);
        if (!(boss->boltEffect && isEffectActive(boss->boltEffect))) boss->startTailBolt();
        state.ResumeTiming();
        hunting = 0;
        for (auto& c : all) {
            c->updateLastFrameNumberVisible();
            c->process(dt);
            hunting += c->victimInfo.victim != nullptr;
        }
        benchmark::DoNotOptimize(hunting);
    }
    state.counters["creatures"] = kDogs + kPiranhas + 1;
    state.counters["hunting"] = hunting;
    reportBudget(state);
}
BENCHMARK(BM_DogsPiranhasAndTheDogBossHuntTheHero)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The swarm boss on the terrace facing the walkway, set up as the mission
// sets it up, its model's box always seen.
CSwarmBoss* swarmBoss() {
    static std::unique_ptr<CSwarmBoss> boss;
    if (boss) return boss.get();
    CCharacter* hero = gHeroList[0];
    boss = std::make_unique<CSwarmBoss>();
    snprintf(boss->name, sizeof boss->name, "swarmboss");
    boss->warpTo(hero->location.pos() + CVector(9.0f, 0.5f, 0.5f), CVector(0.0f, -1.5707963f, 0.0f));
    boss->setupUngracefully();
    boss->insertIntoBsp();
    return boss.get();
}

// One frame of the demo with the swarm boss's volley in flight: the game's
// frame (simulated, drawn, presented), then the boss's frame sweeping with
// both fore arms (the four trails fed and drawn), its five projectiles
// flying with their glows and effects and a roar's shake of every view.
// Wall time, as it waits on the renderer.
void BM_SwarmBossVolleyWithTrailsAndShakes(benchmark::State& state) {
    startDemoMission();
    CSwarmBoss* boss = swarmBoss();
    const float dt = 1.0f / 30.0f;
    int flying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (boss->motionState() != kSwarmBossSweep) {
            boss->model.skipToMotion("sweep", 8.0f);
            boss->model.setDesiredState(-1);
        }
        boss->attackMode = kSwarmModeSweep;
        boss->hitThisAttack = 1;
        flying = 0;
        for (const auto& p : boss->projectiles) flying += p.active;
        if (flying == 0) boss->startTailWeapon();
        state.ResumeTiming();
        frame();
        boss->shakeViews(30.0f, 200.0f);
        boss->updateLastFrameNumberVisible();
        boss->process(dt);
        boss->render();
        benchmark::DoNotOptimize(flying);
    }
    state.counters["projectiles"] = flying;
    state.counters["trail_triangles"] = boss->trails[0].triangleCount() + boss->trails[1].triangleCount() +
                                        boss->trails[2].triangleCount() + boss->trails[3].triangleCount();
    reportBudget(state);
}
BENCHMARK(BM_SwarmBossVolleyWithTrailsAndShakes)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

// --- 16 roaches and the roach boss fighting the hero ---------------------------------------

namespace {

constexpr int kRoaches = 16;

// The roaches around the hero on the terrace, within their guard distance
// (64), and the roach boss on the ground in front of the walkway, set up
// as the mission sets them up.
std::vector<std::unique_ptr<CCharacter>>& roachesAndTheBoss() {
    static std::vector<std::unique_ptr<CCharacter>> all;
    if (!all.empty()) return all;
    CCharacter* hero = gHeroList[0];
    uint32_t seed = 5858;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kRoaches; ++i) {
        auto* r = new CRoach;
        snprintf(r->name, sizeof r->name, "roach%d", i);
        const CVector at = hero->location.pos() + CVector(40.0f * next() - 20.0f, 0.5f, 16.0f * next() - 8.0f);
        r->warpTo(at, CVector(0.0f, 6.2831853f * next(), 0.0f));
        r->setupUngracefully();
        r->insertIntoBsp();
        all.emplace_back(r);
    }
    auto* boss = new CRoachBoss;
    snprintf(boss->name, sizeof boss->name, "queen");
    boss->warpTo(hero->location.pos() + CVector(12.0f, 0.0f, -14.0f), CVector(0.0f, 3.14159265f, 0.0f));
    boss->setupUngracefully();
    boss->insertIntoBsp();
    all.emplace_back(boss);
    return all;
}

// One frame of them all with the boss's shot in flight at the hero: senses
// and goals, feeding searches, steering, bites and fire breaths with their
// sweeps, the boss's pacing, charge, shot and buddy search, capsule steps
// and animation.
void BM_RoachesAndTheRoachBossFightTheHero(benchmark::State& state) {
    startDemoMission();
    std::vector<std::unique_ptr<CCharacter>>& all = roachesAndTheBoss();
    // The hero outlives the bites and flames, so that every frame is one of the fight.
    CCharacter* hero = gHeroList[0];
    const int invulnerable = hero->invulnerableFlag;
    hero->invulnerableFlag = 1;
    hero->hitPoints = hero->maxHitPoints;
    auto* boss = static_cast<CRoachBoss*>(all.back().get());
    int hunting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!boss->projectileLive) {
            boss->victimInfo.victim = hero;
            boss->fireProjectile();
        }
        state.ResumeTiming();
        hunting = creaturesFrame(all);
        benchmark::DoNotOptimize(hunting);
    }
    hero->invulnerableFlag = invulnerable;
    state.counters["roaches"] = kRoaches;
    state.counters["hunting"] = hunting;
    reportBudget(state);
}
BENCHMARK(BM_RoachesAndTheRoachBossFightTheHero)->Unit(benchmark::kMillisecond);

}  // namespace
