// What the file modules (streams, disc reads, pods, packages, ini files,
// messages, string lists) use from the rest of the runtime and from the
// renderer. Every outside name they call is declared through this header.
#pragma once
#include <cstdarg>

#include "platform/os/clib.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "platform/os/types.h"
#include "runtime/base/gtfo.h"

// Game heap: ourMalloc, ourFree, ourRealloc (32-byte aligned blocks).
#include "runtime/memory/heap.h"

// File names and file lookup: SFileInfo (name, holder, offset, length, inPod,
// entryTime, holderTag, holderEntry; SFileInfo::setName), getFileInfo,
// getLocalFileInfo, addGetFileInfoHook, splitFilename, mergeFilename,
// getFileWildcardList, dosFileLength, CFileFinder.
#include "runtime/files/DOSIO.h"

// Program entry services: idleCheck, checkTheDamnResetButton,
// getCurrentLanguage, dvdErrorOccured, refreshLevelInd.
#include "runtime/base/console.h"

// String utilities: simplePatternMatch.
#include "runtime/math/mathutil.h"

// Renderer facade (CMini3D::getWindow, setWindow, enableBlend, disableBlend,
// blendFlag, setOpacity, setPolyType, setDestBlend, setARGB) and the GX back
// end (gGCFullScreenVideo, nextFrameBuffer, APIDLLtoggle,
// APIDLLpolyListD3DTL with SD3DTLVertex, selectSystemFont).
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"

// GX stand-in: GXPokeARGB, GXPokeZ.
#include "platform/gx/gx.h"

// Game loop flag: set while frames run and disc reads are unexpected.
extern u8 gShouldNotHitTheDisk;
