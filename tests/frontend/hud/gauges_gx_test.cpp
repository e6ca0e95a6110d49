// The gauges through the GX back end, read back from render texture 1 (an
// RGB565 square): the health bar's length for each fraction, over-health
// drawn with the subtractive blend (frame minus source) before the over
// colour, a weapon gauge without a hero that ends its pass, and the fade to
// white over the screen. The HUD's own textures and font come from the
// built demo disc. The checks run in a fresh process, as the back end
// starts once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/overlay/gauges.h"
#include "frontend/overlay/overlay.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/gx_backend_support.h"
#include "tests/support/png_frame.h"

using namespace gxtest;

namespace {

class GaugesOnGx : public FreshProcessSuite {};

FrameReport report;
void check(bool condition, const char* what, double value) { report.check(condition, what, value); }

std::vector<u8> slotImage() {
    const CTexture& t = renderTextureList[kGaugeSlot];
    std::vector<u8> rgba(size_t(t.width) * t.height * 4);
    gxDecodeTexture(GX_TF_RGB565, t.width, t.height, t.mainPixels, nullptr, 0, 0, rgba.data());
    return rgba;
}
const u8* texel(const std::vector<u8>& img, int x, int y) { return &img[(size_t(y) * 128 + x) * 4]; }

// The bar's length along row 106 of the health gauge: the texels whose red
// stands out over the frame strip behind it.
int barLength(const std::vector<u8>& img) {
    int n = 0;
    for (int x = 0; x < 128; ++x) n += texel(img, x, 106)[0] > 100;
    return n;
}

void buildHealth(float h) {
    for (int i = 0; i < 3; ++i) {  // the flash runs out
        beginGaugeTexture();
        APIDLLclear(3, 0);
        buildHealthTexture(h, 0, 0);
        endGaugeTexture();
    }
}

[[noreturn]] void gaugesOnGx() {
    hostOptions().discDir = std::string(QUILLOR_BINARY_DIR) + "/disc";
    OSInit();
    DVDInit();
    resetScene();
    CMini3D::init();
    CMini3D::setValidStates();
    initFonts();
    deltaT = 65536;
    struct {
        float health;
        int length;
    } bars[] = {{1.0f, 94}, {0.5f, 48}, {0.0f, 1}};
    for (const auto& b : bars) {
        buildHealth(b.health);
        const int n = barLength(slotImage());
        check(std::abs(n - b.length) <= 3, "the bar's length in texels", n);
    }
    // Over-health: the full bar, then half of it taken away (frame minus
    // white) and drawn again in the blue over colour.
    buildHealth(1.5f);
    const std::vector<u8> over = slotImage();
    check(texel(over, 30, 106)[0] > 100 && texel(over, 30, 106)[2] < 100, "the full bar is red at x 30",
          texel(over, 30, 106)[0]);
    check(texel(over, 85, 106)[2] > 100 && texel(over, 85, 106)[0] < 100, "the over-health half is blue at x 85",
          texel(over, 85, 106)[2]);
    check(curRenderTexture == nullptr, "the pass has ended", 0);
    // Without a hero the weapon gauge ends its pass and the next one builds.
    SGunInfo info;
    info.currentAmmo = -1;
    renderWeaponSelection(info);
    check(curRenderTexture == nullptr, "the weapon pass has ended", 0);
    buildHealth(1.0f);
    check(std::abs(barLength(slotImage()) - 94) <= 3, "the next gauge builds", barLength(slotImage()));
    // The fade to white, a second in: half white over black.
    clearAll(0);
    gFadeToWhiteTimer = 1.0f;
    theOverlay.fadeToWhite();
    const std::vector<u8> p = virtualPixel(320, 240);
    check(std::abs(int(p[0]) - 127) <= 6 && std::abs(int(p[2]) - 127) <= 6, "the fade a second in", p[0]);
    gFadeToWhiteTimer = 3.0f;
    clearAll(0);
    theOverlay.fadeToWhite();
    check(virtualPixel(100, 400)[1] >= 250, "the fade after two seconds", virtualPixel(100, 400)[1]);
    fprintf(stderr, "%s%s\n", report.why.c_str(), report.ok ? "gauges checked" : "gauges differ");
    fflush(stderr);
    _exit(report.ok ? 0 : 1);
}

TEST_F(GaugesOnGx, HealthBarsOverHealthAndTheFadeReadBack) {
    EXPECT_EXIT(gaugesOnGx(), testing::ExitedWithCode(0), "gauges checked");
}

}  // namespace
