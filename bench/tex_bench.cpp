// Texture binds with a warm cache, optimized texture loading and decoding, and
// the stand-in's decode of a texture at bind beside libsquish's decompression
// of the same blocks.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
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

// The decode the GX stand-in does when a texture is bound: a 256 x 256 first
// level (CMPR, RGBA8, or C8 with its RGB5A3 palette) in the console layout
// into RGBA bytes. Compare with BM_SquishDecompressDxt1, the same picture's
// blocks decompressed by libsquish.
void BM_GxDecodeAtBind(benchmark::State& state) {
    const int code = int(state.range(0));
    std::vector<uint8_t> file = texFile(code, 256);
    const uint8_t* data = file.data() + texwriter::kHeaderSize;
    const u32 format = code == texwriter::kCodeCMPR    ? u32(GX_TF_CMPR)
                       : code == texwriter::kCodeRGBA8 ? u32(GX_TF_RGBA8)
                                                       : u32(GX_TF_C8);
    const uint8_t* palette = code >= texwriter::kCodeC8 ? data + 65536 : nullptr;
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (auto _ : state) {
        gxDecodeTexture(format, 256, 256, data, palette, GX_TL_RGB5A3, 256, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(BM_GxDecodeAtBind)->Arg(texwriter::kCodeCMPR)->Arg(texwriter::kCodeRGBA8)->Arg(texwriter::kCodeC8);

// The peer: libsquish decompressing the CMPR picture's blocks (turned into
// DXT1 order and byte order beforehand) into a 256 x 256 RGBA picture, one
// block at a time on this thread, as its DecompressImage does.
void BM_SquishDecompressDxt1(benchmark::State& state) {
    std::vector<uint8_t> file = texFile(texwriter::kCodeCMPR, 256);
    const uint8_t* cmpr = file.data() + texwriter::kHeaderSize;
    std::vector<uint8_t> dxt1(32768);
    for (int ty = 0; ty < 32; ++ty)
        for (int tx = 0; tx < 32; ++tx)
            for (int s = 0; s < 4; ++s) {
                const uint8_t* in = cmpr + (size_t(ty) * 32 + tx) * 32 + 8 * s;
                const int bx = tx * 2 + (s & 1), by = ty * 2 + (s >> 1);
                uint8_t* out = &dxt1[(size_t(by) * 64 + bx) * 8];
                out[0] = in[1]; out[1] = in[0]; out[2] = in[3]; out[3] = in[2];
                for (int r = 0; r < 4; ++r) {
                    const uint8_t b = in[4 + r];
                    out[4 + r] = uint8_t((b >> 6) | ((b >> 2) & 0x0C) | ((b << 2) & 0x30) | (b << 6));
                }
            }
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (auto _ : state) {
        for (int by = 0; by < 64; ++by)
            for (int bx = 0; bx < 64; ++bx) {
                squish::u8 block[64];
                squish::Decompress(block, &dxt1[(size_t(by) * 64 + bx) * 8], squish::kDxt1);
                for (int r = 0; r < 4; ++r) memcpy(&rgba[(size_t(by * 4 + r) * 256 + bx * 4) * 4], block + 16 * r, 16);
            }
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(BM_SquishDecompressDxt1);

}  // namespace
