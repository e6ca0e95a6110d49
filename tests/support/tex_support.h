// Shared set-up of the texture tests: the GX texture store bound into the
// dispatch table, the texture cache, and builders of ".tex" files.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/texture/gxtexstore.h"
#include "render/texture/texture.h"
#include "tests/support/tex_fixture.h"
#include "tests/support/tex_store.h"
#include "tools/lib/texwriter.h"

inline texwriter::Image texTestPattern(int w, int h, unsigned seed = 1) {
    texwriter::Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.argb.push_back(0xFF000000u | ((x * 255 / (w > 1 ? w - 1 : 1)) << 16) |
                               ((y * 255 / (h > 1 ? h - 1 : 1)) << 8) | ((seed * 37) & 0xFF));
    return img;
}

inline Bytes texTestFile(int code, int w, int h, int mips = 0, unsigned seed = 1) {
    texwriter::Image img = texTestPattern(w, h, seed);
    if (code == texwriter::kCodeC8 || code == texwriter::kCodeC8Alpha)
        for (uint32_t& t : img.argb) t = (t & 0xFFC0C0C0u) | ((t & 0x00C0C0C0u) >> 3);
    Bytes out;
    std::string error;
    EXPECT_TRUE(texwriter::writeTex(img, code, mips, &out, &error)) << error;
    return out;
}

// A ".tex" header with any code, sizes and version, then the data bytes.
inline Bytes texTestRawFile(unsigned version, unsigned code, unsigned w, unsigned h, unsigned mips,
                            const Bytes& data) {
    Bytes b;
    for (unsigned v : {version, code, w, h, 0u, mips, 0u}) putLE32(b, v);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline textureStruct texTestRecord(const char* name) {
    textureStruct t;
    memset(&t, 0, sizeof t);
    snprintf(t.name, sizeof t.name, "%s", name);
    return t;
}
