// The GX texture store bound into the dispatch table as the back end binds
// it, for the texture tests and benchmarks.
#pragma once
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/texture/gxtexstore.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"

// What a test found before it first bound the store, put back when the test
// ends (tests/support/main.cpp calls texTestRestoreStore after every test),
// so that the next test in the same process meets the texture system as it
// was: without a slot list, it does not load textures a fixture's disc
// no longer holds.
struct STexStoreBefore {
    bool saved = false;
    int apiMode = 0;
    int slots = 0;
    int heapSize = 0;
    decltype(pAPIDLLallocateTexture) allocate = nullptr;
    decltype(pAPIDLLuploadTexture) upload = nullptr;
    decltype(pAPIDLLselectTexture) select = nullptr;
    decltype(pAPIDLLfreeTexture) release = nullptr;
    decltype(pAPIDLLresetTextureCache) reset = nullptr;
};
inline STexStoreBefore& texStoreBefore() {
    static STexStoreBefore before;
    return before;
}

// Binds the store's entries, starts ARAM and the store once, makes a
// 1,024-slot cache and empties everything.
inline void texTestBindStore(int apiMode = 1) {
    static bool started = false;
    if (!started) {
        aramInit();
        if (!textureHeapBase) initTextureHeap();
        started = true;
    }
    STexStoreBefore& before = texStoreBefore();
    if (!before.saved) {
        before = {true,
                  APImode,
                  slotCountTotal,
                  gGCTextureHeapSize,
                  pAPIDLLallocateTexture,
                  pAPIDLLuploadTexture,
                  pAPIDLLselectTexture,
                  pAPIDLLfreeTexture,
                  pAPIDLLresetTextureCache};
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

// Puts back what the test found before its first texTestBindStore (nothing
// when it never bound the store): the cache emptied, the slot list removed
// when there was none, the entries, the mode and the heap size as they were.
inline void texTestRestoreStore() {
    STexStoreBefore& before = texStoreBefore();
    if (!before.saved) return;
    CMini3D::resetTextureCache();
    for (int& s : currentSlot) s = 0;
    if (before.slots == 0) {
        killTexture();
    } else if (slotCountTotal != before.slots) {
        killTexture();
        initTexture(before.slots);
    }
    pAPIDLLallocateTexture = before.allocate;
    pAPIDLLuploadTexture = before.upload;
    pAPIDLLselectTexture = before.select;
    pAPIDLLfreeTexture = before.release;
    pAPIDLLresetTextureCache = before.reset;
    APImode = before.apiMode;
    gGCTextureHeapSize = before.heapSize;
    before = STexStoreBefore();
}
