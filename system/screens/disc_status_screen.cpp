// The disc-status screen (see disc_status_screen.h).
#include "system/screens/disc_status_screen.h"

#include "platform/gx/gx.h"
#include "render/gx/gx_backend.h"
#include "render/facade/mini3d.h"
#include "system/screens/romfont_text.h"

void showDiscStatusScreen(const char* text) {
    u8 savedFullScreen = gGCFullScreenVideo;
    int savedNextFrameBuffer = nextFrameBuffer;
    gGCFullScreenVideo = 0;
    nextFrameBuffer = 0;
    float wx1, wy1, wx2, wy2;
    CMini3D::getWindow(&wx1, &wy1, &wx2, &wy2);
    int savedBlend = CMini3D::blendFlag;
    CMini3D::disableBlend();
    CMini3D::setOpacity(1.0f);
    CMini3D::setPolyType(0);
    CMini3D::setRGB(0);
    CMini3D::setWindow(0, 0, 640, 480);

    // Clear the frame in the frame buffer (colour and depth), then the dark
    // blue box (colour only), each in one fill. The 640 x 480 screen is 512 x
    // 448 there: sy is 448/480 exactly, so that the bottom row is cleared too.
    const float sx = 0.8f, sy = 448.0f / 480.0f;
    const int width = (int)(640 * sx), height = (int)(480 * sy);
    gxFillEfb(0, 0, width, height, 0xFF000000u, true, 0xFFFFFFu);
    const int bx1 = (int)(60 * sx), bx2 = (int)(580 * sx);
    const int by1 = (int)(100 * sy), by2 = (int)(380 * sy);
    gxFillEfb(bx1, by1, bx2 - bx1, by2 - by1, 0xFF00007Fu, false, 0);

    CROMFont& font = gROMFont;
    if (font.load()) {
        font.size = 23;
        font.spacing = -2;
        int lines = 1;
        for (const char* p = text; *p; ++p)
            if (*p == '\n') ++lines;
        int y = 240 - (lines * font.fontData->leading * font.size / font.fontData->cellWidth) / 2;
        if (y < 100) y = 100;
        font.drawStringC(320, y, 10, text);
    }

    CMini3D::setPolyType(192);
    CMini3D::blendFlag = savedBlend;
    APIDLLtoggle();
    CMini3D::setWindow(wx1, wy1, wx2, wy2);
    gGCFullScreenVideo = savedFullScreen;
    nextFrameBuffer = savedNextFrameBuffer;
}
