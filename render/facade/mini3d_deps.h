// What the renderer facade uses from the rest of the engine, in one place.
//
//   runtime/math/vector.h, runtime/math/matrix.h, runtime/math/xform.h  CVector, vzero, CMatrix
//                      (genMatrix, extractPBH, xformB2I), CXForm (rotate,
//                      extractPos_L2P): the math library.
//   runtime/memory/heap.h     ourMalloc, ourFree: the game heap.
//   runtime/base/gtfo.h     GTFO, debugPrintf: fatal report and debug output.
//   idleCheck          the per-frame service call of the start-up module.
//   the dispatch table the pAPIDLL... entries, APImode, initAccelerator and
//                      killAccelerator of the renderer dispatch module; the
//                      declarations below are the ones the facade calls through.
//   hostPresentSoftwareFrame  the stand-in's presentation of a frame that the
//                      software rasteriser drew (no GX frame exists then).
#pragma once

#include "platform/os/types.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

// Start-up module: pads, sound and the reset button, once per presented frame.
void idleCheck();

// Renderer dispatch table: the pAPIDLL... entries, APImode, initAccelerator
// and killAccelerator.
#include "render/dispatch/apidll.h"

// Stand-in: hostPresentSoftwareFrame shows (and, with --dump-frames, saves) a
// frame the software rasteriser drew.
#include "platform/host/host.h"
