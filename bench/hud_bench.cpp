// The HUD: one paint with three boss bars, the count-down and eight pickup
// messages through the GX back end, beside the 33.3 ms of a frame; the map
// page's picture with all 480 fog cells and two objectives drawn; and one
// HUD quad beside a bare polygon list of its four corners (both in wall
// time: GL draws as the lists arrive).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "frontend/hud/hudpoly.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/overlay/msgdisplay.h"
#include "frontend/overlay/overlay.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/texture/texture.h"
#include "tools/lib/texwriter.h"

namespace {

// Times HUD drawing through CMini3D, with art and a font written to a temporary folder in place of
// game data. The four benchmarks first call makeDisc, which points the DVD layer at that folder,
// then startBackEnd, and open a scene that presentEvery closes, presents and reopens at intervals.
// The overlay and map benchmarks also borrow globals such as gTitleFont and gHeroList and put them
// back at the end, because the benchmarks share one process.
constexpr double kFrameMs = 1000.0 / 30.0;

// A scratch disc with a small texture for every HUD texture and a plain
// font, made once per process.
void makeDisc() {
    static bool made = false;
    if (made) return;
    // Set before the work, so a failed attempt is not repeated: later calls return at once.
    made = true;
    char pattern[] = "/tmp/quillor-hudbench-XXXXXX";
    // mkdtemp fills in the X's of pattern in place and returns that same buffer, or null on
    // failure, in which case discDir keeps its earlier value.
    const char* root = mkdtemp(pattern);
    if (!root) return;
    std::filesystem::create_directories(std::string(root) + "/art");
    std::filesystem::create_directories(std::string(root) + "/data");
    texwriter::Image img;
    img.width = img.height = 16;
    // A grey ramp of 16 x 16 = 256 opaque pixels: multiplying by 0x010101 copies i into red, green
    // and blue, so i = 18 gives 0xFF121212.
    for (int i = 0; i < 256; ++i) img.argb.push_back(0xFF000000u | unsigned(i * 0x010101));
    std::vector<unsigned char> tex;
    std::string error;
    texwriter::writeTex(img, 17, 0, &tex, &error);
    // The stream is a temporary, so the file is flushed and closed before put returns. It does not
    // create folders, which is why art and data are made first.
    auto put = [&](const std::string& name, const void* data, size_t size) {
        std::ofstream(std::string(root) + "/" + name, std::ios::binary).write(static_cast<const char*>(data), long(size));
    };
    std::vector<textureStruct*> all = {&HUDWeaponButtons, &HUDHealth,      &HUDHealthBars, &HUDStatic,    &infinityTex,
                                       &heatMeter,        &powerupAlpha,   &powerupMask,   &msgIconTrain, &msgIconExclaim,
                                       &msgIconMap,       &HUDWpnFrame,    &HUDWpnLvlOn,   &HUDWpnLvlOff};
    for (textureStruct& t : HUDWpnTex) all.push_back(&t);
    for (textureStruct* t : all) {
        // The extension after the last dot is swapped for .tex, so a name x.tif is written as
        // art/x.tex. A name without a dot is kept whole, as rfind then returns npos.
        std::string stem = t->name;
        put("art/" + stem.substr(0, stem.rfind('.')) + ".tex", tex.data(), tex.size());
    }
    for (const char* t : {"WHITE", "benchfont"}) put(std::string("art/") + t + ".tex", tex.data(), tex.size());
    for (const char* t : {"01_airlock_port_map_left", "01_airlock_port_map_right", "CircuitG2", "BorderFade",
                          "BorderFadeInv", "mapKiosk", "MapLegend", "mapHeroIcon", "mapHeroIconPulse"})
        put(std::string("art/") + t + ".tex", tex.data(), tex.size());
    std::string fnt = "Version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n0,3,12,2,1\nfirst,last\n32,126\n";
    for (int c = 32; c <= 126; ++c) {
        char line[128];
        // Characters sit in a grid of 16 columns with 16-pixel cells. 'A' is 65, so column 1 and
        // row 4: pixel 16,64, with u from 0.0625 to 0.125 and v from 0.25 to 0.3125.
        snprintf(line, sizeof line, "%d,%d, 10,12, 0, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16, (c % 16) / 16.0,
                 (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        fnt += line;
    }
    put("data/benchfont.fnt", fnt.data(), fnt.size());
    OSInit();
    // Must come before DVDInit, so that the drive starts on the new folder; main has already run
    // DVDInit once with the earlier setting.
    hostOptions().discDir = root;
    DVDInit();
}

bool startBackEnd(benchmark::State& state) {
    // A back end that an earlier benchmark started is reused: setAcceleration runs only while
    // APImode is not 1. On false the state is already marked as skipped and the caller must return
    // without entering its loop.
    if (APImode != 1 && !CMini3D::setAcceleration()) {
        state.SkipWithError("the GX back end did not start");
        return false;
    }
    CMini3D::init();
    CMini3D::setValidStates();
    return true;
}

// Presents every n-th iteration outside the timing, so the FIFO drains.
void presentEvery(benchmark::State& state, int& count, int n) {
    // The caller owns count, so with n = 8 the 8th, 16th and 24th calls present. A scene must be
    // open on entry, and one is open again on return.
    if (++count % n) return;
    state.PauseTiming();
    CMini3D::endScene();
    CMini3D::toggle();
    CMini3D::beginScene();
    state.ResumeTiming();
}

// Ignores the actor, so the pickup messages get an icon although the actor they are given is a
// boss.
textureStruct* anyIcon(CVorakActor*) { return &HUDWpnTex[1]; }

void BM_OverlayPaint(benchmark::State& state) {
    makeDisc();
    if (!startBackEnd(state)) return;
    // The library may call this function several times while it settles the iteration count. The
    // static font is constructed once, outlives those calls and is loaded again in each.
    static CBitFont font;
    font.loadFnt("benchfont.fnt");
    CBitFont* savedTitle = gTitleFont;
    CBitFont* savedFire = gFireFont;
    gTitleFont = gFireFont = &font;
    const FPowerupIconLookup savedLookup = powerupIconLookup;
    powerupIconLookup = anyIcon;
    std::vector<CCharacter*> bosses;
    theOverlay.resetObjectives();
    theOverlay.init();
    for (int i = 0; i < 3; ++i) {
        bosses.push_back(new CCharacter);
        // The three bosses get 30, 60 and 90 hit points.
        bosses.back()->hitPoints = 30.0f * float(i + 1);
        theOverlay.addHealthBar(bosses.back(), 0);
    }
    theOverlay.cueCountDownTimer(125.5f);
    CVorakActor* const pickups = bosses[0];
    for (int i = 0; i < kPowerupMsgs; ++i) theMsgDisplay.addMessage(kMsgPowerup, "Health restored", pickups);
    theMsgDisplay.addMessage(kMsgGame, "The reactor will blow: reach the lift before the count-down ends", nullptr);
    int count = 0;
    CMini3D::beginScene();
    for (auto _ : state) {
        theOverlay.paint(0);
        presentEvery(state, count, 8);
    }
    CMini3D::endScene();
    CMini3D::toggle();
    // The share of a 30 Hz frame one paint takes.
    state.counters["share of 33.3 ms"] = benchmark::Counter(double(state.iterations()) * kFrameMs / 1000.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The overlay is reset while the bosses still exist, since addHealthBar was handed their
    // pointers; they are deleted just after.
    theOverlay.resetObjectives();
    theOverlay.init();
    for (CCharacter* c : bosses) delete c;
    powerupIconLookup = savedLookup;
    gTitleFont = savedTitle;
    gFireFont = savedFire;
}
BENCHMARK(BM_OverlayPaint)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HudPolyDraw(benchmark::State& state) {
    makeDisc();
    if (!startBackEnd(state)) return;
    CHUDPoly p;
    p.x = 320;
    p.y = 240;
    p.width = 100;
    p.height = 50;
    // Argument 0 draws the quad unrotated and argument 1 gives it an angle of 0.5, so the two runs
    // show what rotation costs.
    p.angle = float(state.range(0)) * 0.5f;
    p.texture = &HUDHealth;
    int count = 0;
    CMini3D::beginScene();
    for (auto _ : state) {
        p.draw(kPolyBlendAdditive);
        // A single quad is little work, so presents are much rarer here than the 8 iterations used
        // for whole pages.
        presentEvery(state, count, 4096);
    }
    CMini3D::endScene();
    CMini3D::toggle();
}
BENCHMARK(BM_HudPolyDraw)->Arg(0)->Arg(1)->UseRealTime();

// The peer: the same four corners, the same texture and blend, straight into
// polyList.
void BM_BarePolyList4(benchmark::State& state) {
    makeDisc();
    if (!startBackEnd(state)) return;
    // The corners of the quad in BM_HudPolyDraw, worked out by hand: x is 320 - 50 = 270 to 320 +
    // 50 = 370, y is 240 - 25 = 215 to 240 + 25 = 265. Keep the two in step, or the comparison
    // loses its meaning.
    SD3DTLVertex v[4] = {{270, 215, 1, 1, 0xFFFFFFFFu, 0, 0, 0},
                         {370, 215, 1, 1, 0xFFFFFFFFu, 0, 1, 0},
                         {370, 265, 1, 1, 0xFFFFFFFFu, 0, 1, 1},
                         {270, 265, 1, 1, 0xFFFFFFFFu, 0, 0, 1}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    int count = 0;
    CMini3D::beginScene();
    for (auto _ : state) {
        // The texture and blend calls stay inside the loop so that their cost is counted, and the
        // blend is set back after the draw so that each iteration starts from the same state.
        CMini3D::texture(&HUDHealth, 0);
        CMini3D::setDestBlend(1);
        CMini3D::setSrcBlend(1);
        CMini3D::enableBlend();
        CMini3D::polyList(v, 4, idx, 2);
        CMini3D::disableBlend();
        CMini3D::setDestBlend(0);
        CMini3D::setSrcBlend(0);
        presentEvery(state, count, 4096);
    }
    CMini3D::endScene();
    CMini3D::toggle();
}
BENCHMARK(BM_BarePolyList4)->UseRealTime();

// The map page's picture, every fog cell unexplored (480 quads), two
// objectives and the hero marked, copied into render texture 2.
void BM_MapPageTexture(benchmark::State& state) {
    makeDisc();
    if (!startBackEnd(state)) return;
    static CBitFont font;
    font.loadFnt("benchfont.fnt");
    CBitFont* savedTitle = gTitleFont;
    gTitleFont = &font;
    CCharacter* savedHero = gHeroList[0];
    // These live on the stack while theLevelMap and gHeroList point at them, so the pointers must
    // be taken out again before the function returns.
    CCharacter hero, first, second;
    gHeroList[0] = &hero;
    CLevelMap& map = theLevelMap;
    map.initMap();
    // makeDisc writes both of these stems to art as .tex files; a changed name here needs a
    // matching change there.
    snprintf(map.leftImage.name, sizeof map.leftImage.name, "%s", "01_airlock_port_map_left.tif");
    snprintf(map.rightImage.name, sizeof map.rightImage.name, "%s", "01_airlock_port_map_right.tif");
    map.objectives[0] = &first;
    map.objectives[1] = &second;
    map.objectiveCount = 2;
    CLevelMap::inMiniMapMode = false;
    int count = 0;
    CMini3D::beginScene();
    for (auto _ : state) {
        map.buildMapTexture();
        presentEvery(state, count, 8);
    }
    CMini3D::endScene();
    CMini3D::toggle();
    // Worked out as in BM_OverlayPaint: the mean wall time of one rebuild over the time of one
    // frame.
    state.counters["share of 33.3 ms"] = benchmark::Counter(double(state.iterations()) * kFrameMs / 1000.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    map.objectiveCount = 0;
    map.objectives[0] = map.objectives[1] = nullptr;
    gHeroList[0] = savedHero;
    gTitleFont = savedTitle;
}
BENCHMARK(BM_MapPageTexture)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
