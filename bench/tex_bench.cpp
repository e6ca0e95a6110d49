// Texture binds with a warm cache, and optimized texture loading and decoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/facade/mini3d.h"
#include "render/texture/gxtexstore.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "tests/support/tex_store.h"
#include "tools/lib/texwriter.h"

namespace {

std::vector<uint8_t> texFile(int code, int size) {
    texwriter::Image img;
    img.width = img.height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.argb.push_back(0xFF000000u | uint32_t(x * 255 / (size - 1)) << 16 | uint32_t(y * 255 / (size - 1)) << 8 |
                               uint32_t(code == texwriter::kCodeRGBA8 ? (x ^ y) & 255 : 0x40));
    if (code >= texwriter::kCodeC8)
        for (uint32_t& t : img.argb) t = (t & 0xFFC0C0C0u) | ((t & 0x00C0C0C0u) >> 3);
    std::vector<uint8_t> out;
    std::string error;
    if (!texwriter::writeTex(img, code, 0, &out, &error)) fprintf(stderr, "%s\n", error.c_str());
    return out;
}

// Selecting cached textures on the fast path and binding them to a GX map,
// with every texture resident in the main-memory cache.
void BM_TextureBindWarm(benchmark::State& state) {
    texTestBindStore();
    const int count = int(state.range(0));
    std::vector<uint8_t> file = texFile(texwriter::kCodeRGBA8, 32);
    std::vector<textureStruct> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        textureStruct& t = records[size_t(i)];
        memset(&t, 0, sizeof t);
        snprintf(t.name, sizeof t.name, "bench%d.tif", i);
        CInStreamMemory stream(file.data(), int(file.size()));
        cacheOptimizedTexture(t.name, stream);
        CMini3D::texture(&t, 0);
        desiredTexture[0]->load(0);
    }
    doneCachingTextures(1);
    int i = 0;
    for (auto _ : state) {
        textureStruct& t = records[size_t(i)];
        CMini3D::texture(&t, 0);
        desiredTexture[0]->load(0);
        if (++i == count) i = 0;
    }
    doneCachingTextures(0);
    state.SetItemsProcessed(state.iterations());
    CMini3D::resetTextureCache();
}
BENCHMARK(BM_TextureBindWarm)->Arg(16)->Arg(256);

// Loading a 256 x 256 .tex from memory into the store (header, staging, ARAM).
void BM_TexLoad(benchmark::State& state) {
    texTestBindStore();
    const int code = int(state.range(0));
    std::vector<uint8_t> file = texFile(code, 256);
    for (auto _ : state) {
        CInStreamMemory stream(file.data(), int(file.size()));
        benchmark::DoNotOptimize(cacheOptimizedTexture("load.tif", stream));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    CMini3D::resetTextureCache();
}
BENCHMARK(BM_TexLoad)->Arg(texwriter::kCodeCMPR)->Arg(texwriter::kCodeRGBA8)->Arg(texwriter::kCodeC8);

// Decoding a 256 x 256 level from the console layout into texels.
void BM_TexDecode(benchmark::State& state) {
    const int code = int(state.range(0));
    std::vector<uint8_t> file = texFile(code, 256);
    const uint8_t* data = file.data() + texwriter::kHeaderSize;
    for (auto _ : state) {
        texwriter::Image img = code == texwriter::kCodeCMPR    ? texwriter::decodeCMPR(data, 256, 256)
                               : code == texwriter::kCodeRGBA8 ? texwriter::decodeRGBA8(data, 256, 256)
                                                               : texwriter::decodeC8(data, data + 65536, 256, 256);
        benchmark::DoNotOptimize(img.argb.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(BM_TexDecode)->Arg(texwriter::kCodeCMPR)->Arg(texwriter::kCodeRGBA8)->Arg(texwriter::kCodeC8);

}  // namespace
