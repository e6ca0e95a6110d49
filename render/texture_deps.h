// What the texture system, the optimized texture loader, the GX texture
// store, the image files and the bitmap fonts use from the rest of the
// program, in one place.
//
//   runtime/heap.h      ourMalloc, ourFree: the game heap (32-byte blocks).
//   runtime/DOSIO.h     SFileInfo (name, holder, offset, length; setName),
//                       getFileInfo, changeExtension, compareExtensions,
//                       deleteFile: file names and the file lookup.
//   runtime/stream.h    CInStream, CInStreamFile, CInStreamMemory, COutStream,
//                       COutStreamFile, EFileMode (FILE_MODE_TEXT,
//                       FILE_MODE_BINARY), the stream's own scanf, skipLine.
//   runtime/remheap.h   CRemoteHeap (init, reset, allocMemory, freeMemory,
//                       kill): the ARAM and main-memory texture heaps.
//   runtime/aram.h      aramAlloc, mainMemToAramSync and aramToMainMemSync
//                       (the overloads taking a 32-bit ARAM address).
//   platform/os.h       OSGetTick, OS_BUS_CLOCK.
//   platform/ar.h       DCStoreRange (DCFlushRange below writes through it).
//   platform/gx.h       GXTexObj, GXTlutObj, GXInitTexObj, GXInitTexObjCI,
//                       GXInitTexObjWrapMode, GXInitTexObjTlut, GXLoadTexObj,
//                       GXInitTlutObj, GXLoadTlut, GX_TF_CMPR, GX_TF_RGBA8,
//                       GX_TF_C8, GX_TL_RGB5A3, GXTexWrapMode, GXTexMapID.
//   render/mini3d.h     CMini3D (polyList of SD3DTLVertex, enableBlend,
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
//   render/apidll.h     APImode and the pAPIDLL... entries: allocateTexture,
//                       uploadTexture, selectTexture, freeTexture,
//                       setTextureTransform, resetTextureCache,
//                       setTextureClamp, setMultiTextureBlend,
//                       beginRenderToTexture, endRenderToTexture,
//                       selectRenderTexture, copyBackBufferToRenderTexture.
//   GX back end         clampModeS, clampModeT (render states, declared below).
#pragma once

#include "platform/ar.h"
#include "platform/clib.h"
#include "platform/gx.h"
#include "platform/os.h"
#include "platform/types.h"
#include "render/apidll.h"
#include "render/mini3d.h"
#include "runtime/aram.h"
#include "runtime/DOSIO.h"
#include "runtime/gtfo.h"
#include "runtime/heap.h"
#include "runtime/remheap.h"
#include "runtime/stream.h"

// Writes a main-memory range back from the data cache (the host's caches are
// coherent; the stand-in's store does what a flush needs).
inline void DCFlushRange(void* start, u32 length) { DCStoreRange(start, length); }

// GX back end render states: the wrap modes in force (GXTexWrapMode values).
extern int clampModeS, clampModeT;
