// The menu pieces through the GX back end, as the television shows them,
// with the demo disc's own textures: the front end's background with a
// glowing frame, a plain one of width 0 (its 64-unit minimum), an upright
// bar, a flipped one and one narrower than its caps; and the pause page's
// veil darkening a frame the game has drawn. Each picture matches a
// reviewed reference at a quarter of its size. The checks run in a fresh
// process, as the back end starts once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/menu/background.h"
#include "frontend/menu/menuframe.h"
#include "platform/host/host.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "runtime/base/screen.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/gx_frames.h"

namespace {

class MenuPiecesFrame : public FreshProcessSuite {};

bool start(GxFrames* f) {
    hostOptions().discDir = std::string(QUILLOR_BINARY_DIR) + "/disc";
    return startGxFrames(f, "menu-frame", VI_NTSC);
}

const unsigned char* at(const std::vector<unsigned char>& rgb, int x, int y) { return &rgb[size_t(y * 640 + x) * 3]; }
int brightness(const std::vector<unsigned char>& rgb, int x, int y) {
    const unsigned char* p = at(rgb, x, y);
    return p[0] + p[1] + p[2];
}

SMenuFrame frameAt(float x, float y, float width, float height, int glow) {
    SMenuFrame f;
    f.setFrameType(FRAME_TYPE_MENU);
    f.x = x;
    f.y = y;
    f.width = width;
    f.height = height;
    f.glow = glow;
    return f;
}

SFlexBar bar(float x, float y, float width, int flip) {
    SFlexBar b;
    b.x = x;
    b.y = y;
    b.width = width;
    b.height = 0.5f;
    b.flip = flip;
    b.color = 0xFF80C0FFu;
    return b;
}

[[noreturn]] void drawFrontEndPieces() {
    GxFrames f;
    f.check(start(&f), "GX back end started", 1);
    inTheGame = 0;
    glowTimer.value = 1.0f;
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::clear(3);
    CMini3D::setSrcBlend(0);
    renderBackground();
    frameAt(220.0f, 200.0f, 300.0f, 200.0f, 1).render();
    frameAt(500.0f, 120.0f, 0.0f, 0.0f, 0).render();
    bar(320.0f, 380.0f, 400.0f, 0).render();
    bar(320.0f, 430.0f, 400.0f, 1).render();
    bar(520.0f, 260.0f, 20.0f, 0).render();
    const std::vector<unsigned char> rgb = presentGxFrame(&f);
    // The frame's middle is lit over the darkened backdrop; the smallest
    // frame is 64 wide around its centre, no wider.
    f.check(brightness(rgb, 220, 200) > brightness(rgb, 20, 20), "the frame's middle stands out",
            brightness(rgb, 220, 200));
    // The backdrop runs dark to light from left to right: a column's pixel
    // above the least frame shows it bare.
    f.check(std::abs(brightness(rgb, 528, 120) - brightness(rgb, 528, 40)) > 12,
            "the least frame reaches 28 from its centre", brightness(rgb, 528, 120));
    f.check(std::abs(brightness(rgb, 536, 120) - brightness(rgb, 536, 40)) <= 6, "and ends within 32 of it",
            brightness(rgb, 536, 120));
    f.check(brightness(rgb, 320, 380) > 3 * 100, "the bar's middle line is lit", brightness(rgb, 320, 380));
    if (!matchesReference(quarterSize(rgb), "menu_pieces.png", &f.why)) f.ok = false;
    finishGxFrames(&f);
}

TEST_F(MenuPiecesFrame, FramesBarsAndTheBackgroundMatchTheirReference) {
    EXPECT_EXIT(drawFrontEndPieces(), testing::ExitedWithCode(0), "frames checked");
}

[[noreturn]] void drawPauseVeil() {
    GxFrames f;
    f.check(start(&f), "GX back end started", 1);
    // The game's frame: a bright grey screen with a white box; the page's
    // veil darkens it to 65/255 and the background picture is not drawn.
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::setARGB(0xFFC8C8C8u);
    CMini3D::clear(3 | 16);
    CMini3D::setARGB(0xFFFFFFFFu);
    CMini3D::boxFill(100, 100, 299, 199);
    inTheGame = 1;
    CMini3D::setSrcBlend(0);
    renderBackground();
    glowTimer.value = 0.5f;
    frameAt(420.0f, 300.0f, 240.0f, 120.0f, 1).render();
    const std::vector<unsigned char> rgb = presentGxFrame(&f);
    f.check(std::abs(at(rgb, 30, 30)[0] - 200 * 65 / 255) <= 3, "the game's grey veiled to 65/255", at(rgb, 30, 30)[0]);
    f.check(std::abs(at(rgb, 200, 150)[0] - 65) <= 3, "the game's white veiled to 65/255", at(rgb, 200, 150)[0]);
    if (!matchesReference(quarterSize(rgb), "menu_pause_veil.png", &f.why)) f.ok = false;
    finishGxFrames(&f);
}

TEST_F(MenuPiecesFrame, ThePauseVeilDarkensTheGamesFrame) {
    EXPECT_EXIT(drawPauseVeil(), testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
