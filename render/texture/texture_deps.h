// What the texture system, the optimized texture loader, the GX texture
// store, the image files and the bitmap fonts use from the rest of the
// program, in one place.
//
//   runtime/memory/heap.h      ourMalloc, ourFree: the game heap (32-byte blocks).
//   runtime/files/DOSIO.h     SFileInfo (name, holder, offset, length; setName),
//                       getFileInfo, changeExtension, compareExtensions,
//                       deleteFile: file names and the file lookup.
//   runtime/files/stream.h    CInStream, CInStreamFile, CInStreamMemory, COutStream,
//                       COutStreamFile, EFileMode (FILE_MODE_TEXT,
//                       FILE_MODE_BINARY), the stream's own scanf, skipLine.
//   runtime/memory/remheap.h   CRemoteHeap (init, reset, allocMemory, freeMemory,
//                       kill): the ARAM and main-memory texture heaps.
//   runtime/memory/aram.h      aramAlloc, mainMemToAramSync and aramToMainMemSync
//                       (the overloads taking a 32-bit ARAM address).
//   platform/os/os.h       OSGetTick, OS_BUS_CLOCK.
//   platform/aram/ar.h       DCStoreRange (DCFlushRange below writes through it).
//   platform/gx/gx.h       GXTexObj, GXTlutObj, GXInitTexObj, GXInitTexObjCI,
//                       GXInitTexObjWrapMode, GXInitTexObjTlut, GXLoadTexObj,
//                       GXInitTlutObj, GXLoadTlut, GX_TF_CMPR, GX_TF_RGBA8,
//                       GX_TF_C8, GX_TL_RGB5A3, GXTexWrapMode, GXTexMapID.
//   render/facade/mini3d.h     CMini3D (polyList of SD3DTLVertex, enableBlend,
//                       disableBlend, setPolyType, disableClipping,
//                       enableFog, disableFog, setAlphaRef, getWindow,
//                       blendFlag, polyFlag, fogFlag, mtb, renderToTextureFlag;
//                       and the texture members this module defines: texture,
//                       resetTextureCache, removeTextureFromCache,
//                       selectWhiteTexture, setTextureClamp,
//                       setTextureTransform, setMultiTextureBlend,
//                       setDefaultMaterialStates, beginRenderToTexture,
//                       endRenderToTexture, selectRenderTexture,
//                       copyBackBufferToRenderTexture), SD3DTLVertex,
//                       gOpacity, rowTable, bitsPerPixel, inverseTable and
//                       kInverseTableSize (software raster); the tests also
//                       use setWindow.
//   render/dispatch/apidll.h     APImode and the pAPIDLL... entries: allocateTexture,
//                       uploadTexture, selectTexture, freeTexture,
//                       setTextureTransform, resetTextureCache,
//                       setTextureClamp, setMultiTextureBlend,
//                       beginRenderToTexture, endRenderToTexture,
//                       selectRenderTexture, copyBackBufferToRenderTexture.
//   GX back end         clampModeS, clampModeT (render states, declared below).
#pragma once

#include "platform/aram/ar.h"
#include "platform/os/clib.h"
#include "platform/gx/gx.h"
#include "platform/os/os.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/memory/aram.h"
#include "runtime/files/DOSIO.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"
#include "runtime/memory/remheap.h"
#include "runtime/files/stream.h"

// Writes a main-memory range back from the data cache (the host's caches are
// coherent; the stand-in's store does what a flush needs).
inline void DCFlushRange(void* start, u32 length) { DCStoreRange(start, length); }

// GX back end render states: the wrap modes in force (GXTexWrapMode values).
extern int clampModeS, clampModeT;
