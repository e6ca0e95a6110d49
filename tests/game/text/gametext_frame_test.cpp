// Game text through the GX back end, as the television shows it: a marked-up
// line in the title font, word-wrapped to the screen's right edge, with its
// controller icons cut from the demo disc's own icon page. The icons show the
// page's pattern where the layout put them, and the frame matches a reviewed
// reference image at a quarter of its size. The check runs in a fresh
// process, as the back end starts once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/loop/game.h"
#include "game/text/gametext.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/texture/texture.h"
#include "tests/support/files_fixture.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/gx_frames.h"
#include "tests/support/png_frame.h"

namespace {

class GameTextFrame : public FreshProcessSuite {};

using Frames = GxFrames;

std::vector<unsigned char> readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels of an element's box (a 3-pixel margin inside) that show the icon
// page's light and blue cells.
void countIconColours(const std::vector<unsigned char>& rgb, const SGameTextElement& e, int* light, int* blue,
                      int* total) {
    *light = *blue = *total = 0;
    for (int y = e.y + 3; y < e.y + e.height - 3; ++y)
        for (int x = e.x + 3; x < e.x + e.width - 3; ++x) {
            if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
            const unsigned char* p = &rgb[size_t(y * 640 + x) * 3];
            ++*total;
            if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++*light;
            if (p[2] > 140 && p[0] < 90 && p[1] < 130) ++*blue;
        }
}

void drawInto(Frames* f) {
    // The demo disc's fonts and icon page, alone on a disc of their own.
    const std::string demo = hostOptions().discDir;
    ScratchDisc disc;
    for (const char* name : {"grimace", "vkfont", "QL_MenuFont", "fnte_pfd"}) {
        disc.put(std::string("data\\") + name + ".fnt", readHostFile(demo + "/data/" + name + ".fnt"));
        disc.put(std::string("art\\") + name + ".tex", readHostFile(demo + "/art/" + name + ".tex"));
    }
    const std::vector<unsigned char> icons = readHostFile(demo + "/art/controller_icons.tex");
    f->check(!icons.empty(), "the demo disc holds the icon page", double(icons.size()));
    disc.put("art\\controller_icons.tex", icons);
    disc.put("art\\WHITE.tex", readHostFile(demo + "/art/WHITE.tex"));  // the plain batches' texture

    hostOptions().tvFormat = VI_NTSC;
    OSInit();
    DVDInit();
    initTexture(1024);
    f->dir = (std::filesystem::temp_directory_path() / ("gametext-frame-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f->dir);
    hostOptions().dumpFramesDir = f->dir;
    f->check(CMini3D::init() && CMini3D::setAcceleration() == 1, "GX back end started", 1);
    initFonts();
    ourGame.defaultControls();
    CGameTextParser::cache();

    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::setARGB(0xFF405060u);  // a slate ground, so that the black shadows show
    CMini3D::clear(3 | 16);
    renderGameText(140, 120,
                   gTitleFont,
                   "Press @@attackButton@@ to fire and @@jetPackButton@@ to fly. Steer with @@moveAxis@@ and "
                   "open doors with @@ activateButton @@.");
    flushAllFonts();
    const std::vector<unsigned char> rgb = presentGxFrame(f);

    // The layout the frame shows: the four icons among the texts, over more
    // than one line.
    int iconCount = 0, lastLine = 0;
    for (const SGameTextElement& e : elementList) {
        if (e.line > lastLine) lastLine = e.line;
        if (e.kind != kGameTextKindIcon) continue;
        ++iconCount;
        int light, blue, total;
        countIconColours(rgb, e, &light, &blue, &total);
        f->check(light > total / 5 && blue > total / 5, "an icon shows the page's light and blue cells",
                 double(blue) / (total ? total : 1));
    }
    f->check(iconCount == 4, "four icons", iconCount);
    f->check(lastLine >= 1, "the text wraps", lastLine);

    if (!matchesReference(quarterSize(rgb), "gametext_frame.png", &f->why)) f->ok = false;
    killFonts();
    CMini3D::resetTextureCache();
}

[[noreturn]] void drawMarkedUpText() {
    Frames f;
    drawInto(&f);
    std::filesystem::remove_all(f.dir);
    fprintf(stderr, "%s%s\n", f.why.c_str(), f.ok ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(f.ok ? 0 : 1);
}

TEST_F(GameTextFrame, AMarkedUpLineMatchesItsReference) {
    EXPECT_EXIT(drawMarkedUpText(), testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
