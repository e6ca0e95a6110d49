// The legal notice at start-up: its timing.
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/console.h"
#include "runtime/input/controls.h"
#include "system/screens/license_notice.h"

namespace {

class LicenseTest : public testing::Test {
protected:
    void SetUp() override {
        OSInit();
        VIInit();
        setupScreen();  // the notice presents through the back end
        dvdErrorOccured = 0;
        resetPressed = 0;
    }
    void TearDown() override { hostSetPresentHook(nullptr); }
};

TEST_F(LicenseTest, ShowsForThreeSecondsOfFrames) {
    // Headless, each presented frame takes two NTSC fields: 3 s is 90 frames.
    initControls();
    gController[0].polled = 0;
    // Counts the frames between two presentations in which the pads were read.
    static int framesPolled;
    framesPolled = 0;
    hostSetPresentHook([](const void*, u32, u32) {
        framesPolled += gController[0].polled;
        gController[0].polled = 0;
    });
    const u64 before = hostPresentedFrameCount();
    displayLicenseMessage();
    const u64 frames = hostPresentedFrameCount() - before;
    EXPECT_NEAR((double)frames, 90.0, 1.0);
    // Every frame ran the idle check, which reads the pads.
    EXPECT_GE((u64)framesPolled + 1, frames);
}

TEST_F(LicenseTest, AStallShortensItByAQuarterSecondPerFrameAtMost) {
    // Each presented frame stalls the console for a whole second.
    hostSetPresentHook([](const void*, u32, u32) { hostClockAdvance((s64)OS_TIMER_CLOCK); });
    const u64 before = hostPresentedFrameCount();
    displayLicenseMessage();
    EXPECT_EQ(hostPresentedFrameCount() - before, 12u);  // 3 s in quarter seconds
}

}  // namespace
