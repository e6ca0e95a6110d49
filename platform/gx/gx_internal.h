// Internals of the GX stand-in that need no GL headers: the GL context and
// window (gx_context.cpp), timing, the texture cache's frame counter and the
// EFB write of movie frames; the host's software frames use the window calls
// too. The state shared by the GX sources themselves is in gx_state.h.
#pragma once
#include <cstddef>

#include "platform/gx/gx.h"

namespace gxi {

// GL context: EGL surfaceless when headless, an SDL2 window otherwise.
// Returns false when no OpenGL 3.3 core context could be made.
bool createContext(bool headless);
bool hasWindow();
// Shows a 640 x 480 RGBA picture in the window (no-op headless).
void showInWindow(const u8* rgba);

double nowSeconds();
void addGlTime(double seconds);

// The frame counter of the texture cache's per-frame checks.
void nextFrame();

// Texture copies done by GL wait in their cached textures until their memory
// is read: those over [p, p + n) are written into memory now
// (gx_copy.cpp). Nothing to do, and no GL call, when none waits.
void landTextureCopies(const void* p, size_t n);

// Writes w x h RGBA pixels (row 0 at the top) into the EFB's colour at
// (x, y), clipped to the EFB; depth and drawing state are left alone.
void writeEfbColor(int x, int y, int w, int h, const u8* rgba);

}  // namespace gxi
