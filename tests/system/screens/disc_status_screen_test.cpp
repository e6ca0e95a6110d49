// The disc-status screen: what it leaves in the frame buffer.
#include <gtest/gtest.h>

#include "platform/gx/gx.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/gx/gx_backend.h"
#include "system/screens/disc_status_screen.h"

namespace {

u32 rgbAt(int x, int y) {
    u32 c = 0;
    GXPeekARGB((u16)x, (u16)y, &c);
    return c & 0xFFFFFFu;
}

// The screen covers the whole 512 x 448 frame: nothing of the frame before it
// shows through, down to the last row; the dark blue box sits inside it.
TEST(DiscStatusScreen, CoversEveryRowOfTheFrame) {
    OSInit();
    VIInit();
    setupScreen();
    for (int y : {0, 446, 447})
        for (int x = 0; x < 512; ++x) GXPokeARGB((u16)x, (u16)y, 0xFFFFFFFFu);
    showDiscStatusScreen("The disc cover is open.");
    for (int y : {0, 446, 447}) {
        SCOPED_TRACE(y);
        for (int x : {0, 255, 511}) EXPECT_EQ(rgbAt(x, y), 0u) << "column " << x;
    }
    EXPECT_EQ(rgbAt(48, 93), 0x00007Fu);   // the box's top-left corner
    EXPECT_EQ(rgbAt(463, 353), 0x00007Fu);  // and its bottom-right one
    EXPECT_EQ(rgbAt(47, 93), 0u);
    EXPECT_EQ(rgbAt(464, 354), 0u);
}

}  // namespace
