// ".tex" files through the texture store: an input is one optimized texture.
// It is read from memory into the texture cache as a package's '1tex'
// chunk is, and from the disc as a drawing selects it by name, both through
// the GX texture store (ARAM, the main-memory cache, the texture objects);
// then selected again, and removed. The whole cache is emptied after
// every input.
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "tests/support/tex_store.h"

namespace {
constexpr size_t kMaxInput = 1 << 16;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    fuzz::putWhiteTexture();
    texTestBindStore(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::run([&] {
        SAPITextureFormat header;
        CInStreamMemory in(data, int(size));
        (void)loadTexHeader(&header, in);
    });
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        (void)cacheOptimizedTexture("cached.tif", in);
        textureStruct t = {};
        snprintf(t.name, sizeof t.name, "cached.tif");
        CMini3D::texture(&t, 0);
    });
    fuzz::putFile("art\\fuzz.tex", data, size);
    fuzz::run([] {
        textureStruct t = {};
        snprintf(t.name, sizeof t.name, "fuzz.tif");
        CMini3D::texture(&t, 0);
        CMini3D::texture(&t, 1);
        CMini3D::selectWhiteTexture(1);
        CMini3D::removeTextureFromCache(&t);
    });
    texTestBindStore(1);
    CMini3D::resetTextureCache();
    return 0;
}
