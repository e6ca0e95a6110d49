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

// Start-up module: pads, sound and the reset button, once per presented frame.
void idleCheck();

// Renderer dispatch table: the pAPIDLL... entries, APImode, initAccelerator
// and killAccelerator.
#include "render/apidll.h"

// Stand-in: hostPresentSoftwareFrame shows (and, with --dump-frames, saves) a
// frame the software rasteriser drew.
#include "platform/host.h"
