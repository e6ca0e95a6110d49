// What the runtime asks of the layers above it: the sound engine's frame
// service and its pause, the display's shut-down, the fatal and disc-status
// screens, the owners of the remote heaps over ARAM, the sound device a movie
// closes, the port that plays the game, and the few drawing steps of the
// movie player and of the editor tools' debug shapes. The runtime never
// includes those layers' headers: it calls through this one record, which
// the composition root (system/wiring/runtime_wiring.cpp) fills once at
// start-up. Until then, and for every entry it leaves alone, the record's
// own defaults apply: each upward entry does nothing and answers a neutral
// value, so no call site tests an entry for null.
//
// The last entry is a test seam: the source of the random draws, whose
// default is the C library's rand, so the default-constructed record draws
// as the program does. Tests that need a known sequence install their own
// through a fixture that puts the previous record back
// (tests/support/imports_fixture.h); the composition root leaves it as it is.
#pragma once

#include <stdlib.h>

#include "platform/vi/vi.h"

class CVector;

struct SRuntimeImports {
    // --- the console layer (runtime/base/console.cpp) ----------------------
    // The sound engine's per-frame service; the idle check calls it only
    // while no disc problem is shown.
    void (*pollSound)() = [] {};
    // true once when a disc problem starts (every sound stops, keeping its
    // state), false once when it ends (they play on).
    void (*pauseAllSounds)(bool pause) = [](bool) {};
    // Shuts the display down just before the console resets.
    void (*shutDownDisplay)() = [] {};

    // --- fatal errors (runtime/base/gtfo.cpp) ------------------------------
    // Draws and presents the fatal report's three frames: message is the
    // formatted message, file the bare source name, badDisk whether
    // assumeGtfoIsBadDisk was set (the screen then shows only the disc
    // problem). A fatal error raised while it draws ends the drawing there.
    // Shows nothing by default; the report resets the console either way.
    void (*showFatalScreen)(const char* message, const char* file, int line, bool badDisk) =
        [](const char*, const char*, int, bool) {};

    // --- disc reads (runtime/files/discread.cpp) ---------------------------
    // Draws and presents one full-screen frame with the text, leaving the
    // renderer's state as it found it. Shows nothing by default (the idle
    // check still runs).
    void (*showDiscStatusScreen)(const char* text) = [](const char*) {};

    // --- ARAM (runtime/memory/aram.cpp) ------------------------------------
    // The owners of the remote heaps over ARAM, which aramInit creates in
    // this order once its reserved block is taken: the sound device's sample
    // store, then the texture heaps. Each creates nothing by default.
    void (*initAudioHeap)() = [] {};
    void (*initTextureHeap)() = [] {};

    // --- movies (runtime/movie/movie.cpp) ----------------------------------
    // Shuts the game's sound device down while a movie owns the audio
    // hardware; answers the index of the device that was open (0 by default).
    int (*closeSoundDevice)() = [] { return 0; };
    // Opens the device of that index again; nothing by default.
    void (*openSoundDevice)(int device) = [](int) {};
    // The renderer's window in virtual pixels; all four 0 by default.
    void (*renderWindow)(float* left, float* top, float* right, float* bottom) =
        [](float* left, float* top, float* right, float* bottom) { *left = *top = *right = *bottom = 0.0f; };
    // The renderer's plain state over the given window (virtual pixels):
    // zoom 1, clipping planes at 1 and 2550, full ambient light, the view
    // turned to zero, the first light along (-1, -1, 1), no blending, no fog,
    // full opacity. Nothing by default.
    void (*resetRenderState)(float left, float top, float right, float bottom) = [](float, float, float, float) {};
    // The render mode of the frame buffer the renderer draws into; by default
    // a mode of no size.
    const GXRenderModeObj* (*renderMode)() = []() -> const GXRenderModeObj* {
        static const GXRenderModeObj none{};
        return &none;
    };
    // Empties the renderer's texture cache; nothing by default.
    void (*flushTextureCache)() = [] {};
    // Starts a frame with the screen cleared to black; nothing by default.
    void (*beginClearedFrame)() = [] {};
    // Presents the frame drawn (the presentation runs the idle check);
    // nothing by default.
    void (*presentFrame)() = [] {};
    // Draws and presents one frame that is black over the whole screen;
    // nothing by default.
    void (*presentBlankFrame)() = [] {};
    // After drawing past the renderer (the graphics set directly): its
    // default states set again and its record of the bound textures
    // forgotten. Nothing by default.
    void (*restoreRenderer)() = [] {};

    // --- the editor tools' debug shapes (runtime/debug/edtools.cpp) --------
    // Whether a sphere (centre x, y, z in the current instance space) can be
    // seen; false by default.
    bool (*sphereVisible)(float* centre, float radius) = [](float*, float) { return false; };
    // The height on screen in virtual pixels of a length at the instance
    // origin; 0 by default.
    float (*screenHeightAtOrigin)(float length) = [](float) { return 0.0f; };
    // Draws solid triangles in the current instance space with the white
    // texture in the renderer's constant colour: at most 2048 positions,
    // three indices a triangle. Nothing by default.
    void (*drawSolidTriangles)(const CVector* positions, int positionCount, unsigned short* indices,
                               int triangleCount) = [](const CVector*, int, unsigned short*, int) {};
    // Draws lines in the current instance space with the white texture in
    // the renderer's constant colour, one a pair of positions (at most
    // 2048 positions). Nothing by default.
    void (*drawSolidLines)(const CVector* positions, int positionCount) = [](const CVector*, int) {};

    // --- rumble (runtime/input/rumble.cpp) ---------------------------------
    // The pad port that plays the game, negative when none (-1 by default).
    int (*gameControllerPort)() = [] { return -1; };

    // --- test seam: the real call by default -------------------------------
    // The source of every random draw (runtime/math/mathutil.h): one draw
    // 0..32767. rand by default.
    int (*randomDraw)() = rand;
};

// The record in force.
const SRuntimeImports& runtimeImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setRuntimeImports(const SRuntimeImports& imports);
