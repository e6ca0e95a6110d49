// The map page through the GX back end, with the demo disc's first-area map
// (its header, plan and the page's textures): the page picture read back
// from render texture 2 (the back buffer's top-left 256 x 256 copied
// unscaled) with the fog of war over the plan, the hero's and an
// objective's markers and the "UPDATE" flash, then the page as the
// television shows it with one key card held, matched with a reviewed
// reference. The checks run in a fresh process, as the back end starts once
// per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "frontend/levelmap/levelmap.h"
#include "game/events/eventlist.h"
#include "game/mission/mission.h"
#include "objects/waypoint/waypoint.h"
#include "platform/host/host.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/frametime.h"
#include "runtime/base/screen.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/gx_frames.h"
#include "world/scene/vorakset.h"

namespace {

class LevelMapFrame : public FreshProcessSuite {};

// Render texture 2 as RGBA, 256 x 256.
struct SSlot {
    std::vector<u8> rgba;
    const u8* at(int x, int y) const { return &rgba[(size_t(y) * 256 + size_t(x)) * 4]; }
};
SSlot slot2() {
    const CTexture& t = renderTextureList[2];
    SSlot s;
    s.rgba.assign(256 * 256 * 4, 0);
    if (t.width == 256 && t.height == 256)
        gxDecodeTexture(GX_TF_RGB565, t.width, t.height, t.mainPixels, nullptr, 0, 0, s.rgba.data());
    return s;
}

// A box of texels and a test of a texel; the count and the centre of those
// that pass.
struct SBlob {
    int count = 0;
    double x = 0, y = 0;
    int x1 = 256, y1 = 256, x2 = -1, y2 = -1;
};
template <class F>
SBlob blob(const SSlot& s, F&& test, int bx1 = 0, int by1 = 0, int bx2 = 256, int by2 = 256) {
    SBlob b;
    for (int y = by1; y < by2; ++y)
        for (int x = bx1; x < bx2; ++x)
            if (test(s.at(x, y))) {
                ++b.count;
                b.x += x;
                b.y += y;
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    if (b.count) {
        b.x /= b.count;
        b.y /= b.count;
    }
    return b;
}
// The plan shows through (its blue gradient), not the red or gold markers.
bool plan(const u8* p) { return p[2] > 50 && p[2] > p[0] + 20; }
bool heroMark(const u8* p) { return p[0] > 110 && p[0] > p[2] + 40 && p[1] < p[0] - 40; }
bool objectiveMark(const u8* p) { return p[0] > 130 && p[1] > 100 && p[2] < p[1]; }
bool white(const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// The page's picture as a frame of the map page builds it: cleared, the
// picture drawn on the back buffer and copied into slot 2, the frame
// presented and read back.
SSlot build(GxFrames* f) {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::clear(1);
    theLevelMap.buildMapTexture();
    presentGxFrame(f);
    return slot2();
}

[[noreturn]] void drawMapPage() {
    GxFrames f;
    hostOptions().discDir = std::string(QUILLOR_BINARY_DIR) + "/disc";
    f.check(startGxFrames(&f, "levelmap-page", VI_NTSC), "GX back end started", 1);
    initFonts();
    f.check(gTitleFont != nullptr, "the title font loaded", gTitleFont != nullptr);
    deltaT = 65536 / 30;
    snprintf(gSit->missionName, sizeof gSit->missionName, "%s", "01_airlock_port");

    // The hero inside a cell in the middle of the first area's plan (100 x 40
    // world units, cells 6.25 units wide); the map starts on him, every cell
    // unexplored. The page is drawn in the frame's virtual pixels, which the
    // back buffer holds at 0.8 across and 448 / 480 down, so the 256 texels
    // of the copy hold 320 x 274 of them.
    CCharacter hero;
    hero.location.setPos(CVector(53, 22, 0));
    gHeroList[0] = &hero;
    gHeroCount = 1;
    theLevelMap.initMap();
    f.check(theLevelMap.worldXMax == 100.0f && theLevelMap.legoX == 22, "the first area's header read",
            theLevelMap.worldXMax);
    CLevelMap::inMiniMapMode = false;
    theLevelMap.zoom = 0.0f;

    // All unexplored: the plan shows nowhere, only the hero's marker.
    SSlot s = build(&f);
    f.check(blob(s, plan).count == 0, "no plan under an unexplored fog", blob(s, plan).count);
    const SBlob hero0 = blob(s, heroMark);
    f.check(hero0.count > 20, "the hero's marker is drawn", hero0.count);

    // The hero's visit clears his cell: the plan shows over one cell (15 x 23
    // virtual pixels, 12 x 21 texels; seen with the hero away at the plan's
    // west end, so that his marker covers none of it), and with him back
    // his marker lies on it.
    const CVector at = hero.getPos();
    theLevelMap.processMapFog(at);
    hero.location.setPos(CVector(2, 22, 0));
    s = build(&f);
    const SBlob cell = blob(s, plan);
    f.check(cell.count > 180 && cell.count < 320, "one cell of plan shows after the visit", cell.count);
    f.check(cell.x2 - cell.x1 >= 9 && cell.x2 - cell.x1 <= 14, "the cleared cell's width", cell.x2 - cell.x1);
    f.check(cell.y2 - cell.y1 >= 17 && cell.y2 - cell.y1 <= 24, "the cleared cell's height", cell.y2 - cell.y1);
    // Its neighbours are only seen: dimmed, not cleared; a second visit two
    // cells east clears a second cell of the same size.
    const float cellWidth = theLevelMap.worldXMax / float(theLevelMap.legoX - 2 - theLevelMap.negativeLegoX);
    theLevelMap.processMapFog(at + CVector(2.0f * cellWidth, 0, 0));
    s = build(&f);
    const SBlob two = blob(s, plan);
    f.check(two.count > cell.count * 7 / 4 && two.count < cell.count * 9 / 4, "a second cell clears", two.count);
    f.check(two.x2 - cell.x2 >= 20 && two.x2 - cell.x2 <= 28, "the second cell lies two cells east", two.x2 - cell.x2);
    f.check(two.y1 == cell.y1 && two.y2 == cell.y2, "in the same row", two.y1 - cell.y1);
    f.check(blob(s, plan, cell.x2 + 1, cell.y1, cell.x2 + 10, cell.y2).count == 0, "the cell between stays fogged",
            blob(s, plan, cell.x2 + 1, cell.y1, cell.x2 + 10, cell.y2).count);
    hero.location.setPos(at);
    s = build(&f);
    const SBlob hero1 = blob(s, heroMark);
    f.check(hero1.x >= cell.x1 && hero1.x <= cell.x2, "the hero's marker across his cell", hero1.x);
    f.check(hero1.y >= cell.y1 && hero1.y <= cell.y2, "the hero's marker down his cell", hero1.y);

    // An objective way point north-west of the hero: its gold marker there
    // with its number, no "UPDATE" until objectives are new.
    CWayPoint key;
    snprintf(key.name, sizeof key.name, "%s", "Obj_RedKey");
    key.location.setPos(CVector(30, 28, 0));
    const int savedCount = gSet->actorCount;
    CVorakActor* savedFirst = gSet->actorList[0];
    gSet->actorList[0] = &key;
    gSet->actorCount = 1;
    theLevelMap.updateObjectives();
    f.check(theLevelMap.objectiveCount == 1 && CLevelMap::newInfoAdded, "the way point is an objective, news",
            theLevelMap.objectiveCount);
    CLevelMap::newInfoAdded = false;
    s = build(&f);
    const SBlob gold = blob(s, objectiveMark);
    f.check(gold.count > 20, "the objective's marker is drawn", gold.count);
    f.check(gold.x < hero1.x - 20 && gold.y < hero1.y - 10, "the objective's marker lies up and left of the hero",
            gold.x - hero1.x);
    f.check(blob(s, white, 80, 70, 130, 100).count == 0, "no UPDATE without news", blob(s, white, 80, 70, 130, 100).count);

    // News: "UPDATE" above and below the middle, in white on its first beat.
    CLevelMap::newInfoAdded = true;
    s = build(&f);
    const SBlob above = blob(s, white, 80, 70, 130, 100), below = blob(s, white, 80, 140, 130, 175);
    f.check(above.count > 60 && below.count > 60, "UPDATE above and below the middle", std::min(above.count, below.count));
    f.check(above.x > 92 && above.x < 112, "UPDATE is centred", above.x);
    f.check(above.x2 - above.x1 > 40, "UPDATE is a word wide", above.x2 - above.x1);
    CLevelMap::newInfoAdded = false;

    // The page on the television with the red key card held: the kiosk's
    // panel, its key card cell in place of "- NONE -", the map on its sheet.
    gEventList->setGameFlag("HasRedKey", 1);
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::clear(1);
    theLevelMap.buildMapTexture();
    CMini3D::clear(1);
    theLevelMap.renderMap();
    flushAllFonts();
    const std::vector<unsigned char> rgb = presentGxFrame(&f);
    auto red = [&](int x, int y) {
        const unsigned char* p = &rgb[size_t(y * 640 + x) * 3];
        return p[0] > 150 && p[1] < 110 && p[2] < 110;
    };
    f.check(red(550, 110), "the red key card shown", rgb[size_t(110 * 640 + 550) * 3]);
    f.check(!red(500, 110) && !red(525, 110), "no other key card", rgb[size_t(110 * 640 + 500) * 3]);
    if (!matchesReference(quarterSize(rgb), "levelmap_page_red_key.png", &f.why)) f.ok = false;

    gSet->actorList[0] = savedFirst;
    gSet->actorCount = savedCount;
    gHeroList[0] = nullptr;
    finishGxFrames(&f);
}

TEST_F(LevelMapFrame, FogMarkersUpdateAndTheKioskWithAKeyCardReadBack) {
    EXPECT_EXIT(drawMapPage(), testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
