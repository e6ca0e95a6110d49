// The GX texture store bound into the dispatch table as the back end binds
// it, for the texture tests and benchmarks.
#pragma once
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/texture/gxtexstore.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"

// Binds the store's entries, starts ARAM and the store once, makes a
// 1,024-slot cache and empties everything.
inline void texTestBindStore(int apiMode = 1) {
    static bool started = false;
    if (!started) {
        aramInit();
        if (!textureHeapBase) initTextureHeap();
        started = true;
    }
    pAPIDLLallocateTexture = APIDLLallocateTexture;
    pAPIDLLuploadTexture = APIDLLuploadTexture;
    pAPIDLLselectTexture = APIDLLselectTexture;
    pAPIDLLfreeTexture = APIDLLfreeTexture;
    pAPIDLLresetTextureCache = APIDLLresetTextureCache;
    APImode = apiMode;
    if (slotCountTotal != 1024) {
        killTexture();
        initTexture(1024);
    }
    gGCTextureHeapSize = -1;
    CMini3D::resetTextureCache();
    for (int& s : currentSlot) s = 0;
}
