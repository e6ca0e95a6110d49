// What the renderer facade uses from the rest of the engine, in one place.
//
//   runtime/vector.h, runtime/matrix.h, runtime/xform.h  CVector, vzero, CMatrix
//                      (genMatrix, extractPBH, xformB2I), CXForm (rotate,
//                      extractPos_L2P): the math library.
//   runtime/heap.h     ourMalloc, ourFree: the game heap.
//   runtime/gtfo.h     GTFO, debugPrintf: fatal report and debug output.
//   idleCheck          the per-frame service call of the start-up module.
//   the dispatch table the pAPIDLL... entries, APImode, initAccelerator and
//                      killAccelerator of the renderer dispatch module; the
//                      declarations below are the ones the facade calls through.
//   hostPresentSoftwareFrame  the stand-in's presentation of a frame that the
//                      software rasteriser drew (no GX frame exists then).
#pragma once

#include "platform/types.h"
#include "runtime/gtfo.h"
#include "runtime/heap.h"
#include "runtime/matrix.h"
#include "runtime/vector.h"
#include "runtime/xform.h"

struct SVertex;
struct SD3DLVertex;
struct SD3DTLVertex;
struct STLVertex;

// Start-up module: pads, sound and the reset button, once per presented frame.
void idleCheck();

// Renderer dispatch table: every entry starts null and is bound by loadDLL.
extern int APImode;
int initAccelerator(void* window);
int killAccelerator();

extern int (*pAPIDLLtoggle)();
extern int (*pAPIDLLsetVideoMode2)(int width, int height, int bitsPerPixel, void* rowTable, int flags);
extern int (*pAPIDLLrestoreVideoMode)();
extern int (*pAPIDLLbeginScene)();
extern int (*pAPIDLLendScene)();
extern int (*pAPIDLLlockFrame)();
extern int (*pAPIDLLunlockFrame)();
extern int (*pAPIDLLclear)(int flags, unsigned int colour);
extern int (*pAPIDLLsetViewport)(float x1, float y1, float x2, float y2, float nearClip, float farClip);
extern int (*pAPIDLLsetOpacity)(float opacity);
extern int (*pAPIDLLsetAmbientLightColor)(float r, float g, float b);
extern int (*pAPIDLLsetLightColor)(int light, float r, float g, float b);
extern int (*pAPIDLLsetTransform)(float* viewRecord, float aspect1, float aspect2);
extern int (*pAPIDLLsetTransformW2L)(float* objectToLight, float a, float b);
extern int (*pAPIDLLsetTransformO2W)(float* objectToWorld);
extern int (*pAPIDLLpolyList)(const SVertex* v, int count, unsigned short* indices, int triangles, int flags);
extern int (*pAPIDLLpolyListD3DL)(const SD3DLVertex* v, int count, unsigned short* indices, int triangles, int flags);
extern int (*pAPIDLLpolyListD3DTL)(const SD3DTLVertex* v, int count, unsigned short* indices, int triangles, int flags);
extern int (*pAPIDLLpolyListTL)(STLVertex* v, int count, unsigned short* indices, int triangles, int flags);
extern int (*pAPIDLLlineListD3DL)(const SD3DLVertex* v, int count, int flags, int strip);
extern int (*pAPIDLLlineListD3DTL)(const SD3DTLVertex* v, int count, int flags, int strip);
extern int (*pAPIDLLenableCulling)(int mode);
extern int (*pAPIDLLenableClipping)(int planes);
extern int (*pAPIDLLsetFog)(float r, float g, float b, float start, float end);
extern int (*pAPIDLLsetFillMode)(int mode);
extern int (*pAPIDLLenableLighting)(int on);
extern int (*pAPIDLLsetOmniLight)(CVector* position, float radius, unsigned int colour);
extern int (*pAPIDLLsetAlphaRef)(int ref);
extern int (*pAPIDLLsetSrcBlend)(int blend);
extern int (*pAPIDLLsetDestBlend)(int blend);

// Stand-in: shows (and, with --dump-frames, saves) a 0x00RRGGBB frame of
// width x height words drawn by the software rasteriser.
void hostPresentSoftwareFrame(const u32* pixels, u32 width, u32 height);
