// VI library stand-in: television format, retrace, frame-buffer flips.
#pragma once
#include "platform/os/types.h"

enum { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2 };

// Render mode record handed to VIConfigure and the GX set-up.
struct GXRenderModeObj {
    u32 viTVmode;
    u16 fbWidth;
    u16 efbHeight;
    u16 xfbHeight;
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    u32 xFBmode;
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

void VIInit();
void VIConfigure(const GXRenderModeObj* mode);
void VIFlush();
void VISetNextFrameBuffer(void* xfb);
void VISetBlack(BOOL black);
void VIWaitForRetrace();     // headless: advances the virtual clock by one field
u32 VIGetRetraceCount();
u32 VIGetTvFormat();         // VI_NTSC, VI_PAL or VI_MPAL from --tv
u32 VIGetNextField();

// Stand-in extras (not SDK): the mode set by VIConfigure (a 640 x 480 NTSC
// mode before the first call) and whether the flushed video is blanked.
const GXRenderModeObj* VIHostGetMode();
BOOL VIHostIsBlack();
