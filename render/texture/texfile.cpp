// Optimized texture files (".tex") and the plain-image fall-back that fill a
// texture cache slot.
#include <cstdio>
#include <cstring>

#include "platform/os/byteorder.h"
#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/image/imagefile.h"
#include "render/texture/gxtexstore.h"
#include "render/texture/texture.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

namespace {

// Largest width, height and mip count a header may name.
constexpr u32 kTexMaxDimension = 4096;
// 4096 halves to 1 in 12 steps, so this count covers the whole chain of the largest side. It also
// keeps the shifts by level number far below 32, where they would be undefined.
constexpr u32 kTexMaxMipLevels = 12;

// Serves the log only: a name here does not mean loadOptimized accepts the code. Code 4 has a name
// yet ends in the default case there. Codes without a name, such as 0 and 16, give null, and the
// caller builds a text from the number.
const char* formatName(u32 code) {
    switch (code) {
    case 1: return "paletted (24-bit palette)";
    case 2: return "8-bit with opacity map";
    case 3: return "32-bit";
    case 4: return "16-bit (565)";
    case 5: return "16-bit (4444)";
    case 6: return "PS2 paletted (24-bit palette)";
    case 7: return "PS2 32-bit";
    case 8: return "paletted (32-bit palette)";
    case 9: return "PS2 paletted (32-bit palette)";
    case 10: return "PS2 paletted (4-bit palette)";
    case 11: return "Console compressed";
    case 12: return "XBOX DXT1";
    case 13: return "XBOX 8-bit image (256 colors)";
    case 14: return "XBOX 8-bit image, 32-bit palette, (256 colors)";
    case 15: return "XBOX true color image";
    case 17: return "Console 32-bit";
    case 18: return "Console paletted";
    case 19: return "Console paletted (32-bit palette)";
    default: return nullptr;
    }
}

// L: texels over every level.
long long levelTexels(const SAPITextureFormat& h) {
    long long total = 0;
    // mipLevels counts the levels after the first, hence the inclusive bound: 8x8 with 2 gives 64
    // + 16 + 4 = 84. A side that shifts down to 0 makes its level add nothing: 8x2 with 2 gives 16
    // + 4 + 0 = 20.
    for (u32 i = 0; i <= h.mipLevels; ++i) total += (long long)(h.width >> i) * (h.height >> i);
    return total;
}

// The range check comes before the narrowing to int, so a size that is zero, negative or too large
// stops here instead of wrapping.
u8* allocOrDie(long long size) {
    if (size <= 0 || size > 0x7FFFFFFF) GTFO("STextureEntry::loadOptimized - Out of memory");
    u8* p = static_cast<u8*>(ourMalloc(int(size)));
    if (!p) GTFO("STextureEntry::loadOptimized - Out of memory");
    return p;
}

// A short read counts as failure. size is narrowed to int, so variable sizes must have passed
// allocOrDie first.
bool readAll(CInStream& s, void* dst, long long size) { return s.read(dst, int(size)) == int(size); }

bool isPowerOfTwo(int v) { return v > 0 && !(v & (v - 1)); }

}  // namespace

// Consumes 4 version bytes and 24 header bytes, leaving the stream at the first byte of texture
// data. The fields are stored before their ranges are checked, so after a false return the header
// may hold unusable values.
bool loadTexHeader(SAPITextureFormat* header, CInStream& stream) {
    u8 version[4];
    if (stream.read(version, 4) != 4 || byteorder::readLE32(version) != u32(kTexFileVersion)) return false;
    u8 b[24];
    if (stream.read(b, 24) != 24) return false;
    header->format = byteorder::readLE32(b);
    header->width = byteorder::readLE32(b + 4);
    header->height = byteorder::readLE32(b + 8);
    header->flags = byteorder::readLE32(b + 12);
    header->mipLevels = byteorder::readLE32(b + 16);
    memcpy(&header->reserved, b + 20, 4);  // kept as stored
    // A header naming sizes no texture has is as damaged as a short one.
    return header->width >= 1 && header->height >= 1 && header->width <= kTexMaxDimension &&
           header->height <= kTexMaxDimension && header->mipLevels <= kTexMaxMipLevels;
}

bool STextureEntry::loadOptimized(const char* texName, CInStream& stream, int headerOnly) {
    if (!loadTexHeader(&header, stream)) {
        clear();
        debugPrintf("TEXTURE: Optimized version of '%s' - file is legacy or corrupt\n", texName);
        return false;
    }
    const char* fname = formatName(header.format);
    // Declared outside the block below because fname may point into it until the function returns.
    char unknown[32];
    if (!fname) {
        snprintf(unknown, sizeof unknown, "unknown format %d", int(header.format));
        fname = unknown;
    }
    debugPrintf("TEXTURE: Loading '%s': %dx%d ", texName, int(header.width), int(header.height));
    debugPrint(fname);
    if (header.mipLevels >= 1) debugPrintf(" %d miplevels\n", int(header.mipLevels));
    else debugPrint("\n");

    snprintf(name, sizeof name, "%s", texName);
    // A back end without texture entries takes no textures (the call is
    // skipped, as every unbound entry is).
    auto getHandle = [this]() {
        if (APImode != 1 || !pAPIDLLallocateTexture) return;
        handle = pAPIDLLallocateTexture(&header, 0);
        // 0 can stand for failure because the GX store searches for free records from index 1 and
        // so never hands out record 0.
        if (!handle) GTFO("Can't allocate a texture on the video card.  Please lower your graphics settings.");
    };
    // The old record goes back before a new one is requested, so reloading a slot can reuse its
    // record and ARAM.
    if (handle && pAPIDLLfreeTexture) pAPIDLLfreeTexture(handle);
    handle = 0;
    getHandle();
    // The caller gets a handle and a filled header, but no texture data has been read or uploaded.
    if (headerOnly) return true;

    const long long texels = levelTexels(header);
    auto failRead = [this, texName]() {
        clear();
        debugPrintf("TEXTURE: Optimized version of '%s' - file is legacy or corrupt\n", texName);
        return false;
    };
    switch (header.format) {
    case 1:
    case 2:
    case 8:
        // The palette is planar: 256 three-byte colours (768 bytes), then 256 single bytes. Format
        // 8 reads that second part from the file; formats 1 and 2 fill it with 0xFF.
        palette = allocOrDie(1024);
        if (!readAll(stream, palette, 768)) return failRead();
        if (header.format == 8) {
            if (!readAll(stream, palette + 768, 256)) return failRead();
        } else {
            memset(palette + 768, 0xFF, 256);
        }
        pixels = allocOrDie(texels);
        if (!readAll(stream, pixels, texels)) return failRead();
        // Format 2 carries a second plane after the indices, again one byte per texel over all
        // levels.
        if (header.format == 2) {
            alpha = allocOrDie(texels);
            if (!readAll(stream, alpha, texels)) return failRead();
        }
        break;
    case 3: {
        pixels = allocOrDie(texels * 4);
        if (!readAll(stream, pixels, texels * 4)) return failRead();
        for (long long i = 0; i < texels; ++i) {
            // Turns each stored little-endian word into host order in place; on a little-endian
            // host the bytes stay as they are.
            u32 v = byteorder::readLE32(pixels + 4 * i);
            memcpy(pixels + 4 * i, &v, 4);
        }
        break;
    }
    case 11:
    case 17:
    case 18:
    case 19:
        // Console formats live in the GX texture store; without the back end
        // (the software path) there is nowhere to put them, so the slot keeps
        // its name and no pixels, and draws untextured until the next reset.
        if (!handle) {
            debugPrintf("TEXTURE: WARNING - '%s' (%s) needs the graphics back end\n", texName, fname);
            return true;
        }
        // Reads the stream directly into the store, bypassing this entry's buffers and the upload
        // below. A short read there ends in GTFO, not in failRead.
        loadOptimizedTextureGC(handle, &header, stream, 0);
        return true;
    default:
        debugPrintf("TEXTURE: WARNING - type %d for '%s' not supported on this platform\n", int(header.format),
                    texName);
        clear();
        return true;
    }
    if (APImode == 1 && pAPIDLLallocateTexture) {
        if (!handle) getHandle();
        // The upload reads pixels and palette through this entry, so the buffers may be freed only
        // afterwards.
        if (pAPIDLLuploadTexture) pAPIDLLuploadTexture(handle, this);
        freeBuffers();
    }
    return true;
}

// Fills the header and main-memory buffers from an image, without requesting a handle or
// uploading. Unusable images return false with the reason in gTextureFailErrMsg; an overlong name
// or failed palette allocation goes to GTFO.
bool STextureEntry::load(const char* texName) {
    debugPrintf("TEXTURE: Loading '%s': ", texName);
    if (strlen(texName) > 63) GTFO("Texture name is too big : %s", texName);
    clear();
    CImageFile image;
    image.prepareToLoad("art", texName);
    static_assert(sizeof gTextureFailErrMsg >= kImageErrorSize, "the reason fits the image error buffer");
    if (!image.load(gTextureFailErrMsg)) {
        debugPrintf("FAILED: %s\n", gTextureFailErrMsg);
        return false;
    }
    const int w = image.width, h = image.height;
    // Each side is checked separately, so 8x1024 passes while 100x64 fails.
    if (!isPowerOfTwo(w) || !isPowerOfTwo(h) || w < 8 || h < 8 || w > 1024 || h > 1024) {
        snprintf(gTextureFailErrMsg, sizeof gTextureFailErrMsg, "Invalid dimensions: %dx%d", w, h);
        debugPrintf("FAILED: %s\n", gTextureFailErrMsg);
        return false;
    }
    // Zeroing leaves mipLevels at 0, meaning the first level alone.
    memset(&header, 0, sizeof header);
    header.width = u32(w);
    header.height = u32(h);
    if (image.bitsPerPixel == 8) {
        // Only the 768 colour bytes exist here, unlike the 1024-byte palette of loadOptimized, so
        // readers must not expect the last 256.
        palette = static_cast<u8*>(ourMalloc(768));
        if (!palette) GTFO("STextureEntry::load - Out of memory");
        memcpy(palette, image.palette, 768);
        if (image.alphaType == IMAGE_ALPHA_PLANE && image.opacityPlane) {
            header.format = TEXFMT_OPACITY8;
            // The entry takes over the plane itself; no copy is made.
            alpha = image.opacityPlane;
            debugPrintf("%dx%d 8-bit with alpha\n", w, h);
        } else {
            header.format = TEXFMT_PALETTED24;
            // This format has no use for an opacity plane, so one that came with the image is
            // freed here.
            if (image.opacityPlane) ourFree(image.opacityPlane);
            image.opacityPlane = nullptr;
            debugPrintf("%dx%d 8-bit\n", w, h);
        }
    } else if (image.bitsPerPixel == 32) {
        header.format = TEXFMT_32BIT;
        if (!image.hasTransparentPixels()) {
            header.flags |= kAPITextureFlag_DiscardAlpha;
            debugPrintf("%dx%d 32-bit (ignore alpha)\n", w, h);
        } else {
            debugPrintf("%dx%d 32-bit\n", w, h);
        }
    } else {
        snprintf(gTextureFailErrMsg, sizeof gTextureFailErrMsg, "Invalid bit depth: %d", image.bitsPerPixel);
        debugPrintf("FAILED: %s\n", gTextureFailErrMsg);
        return false;
    }
    // The entry keeps the image's own pixel buffer, so its pointer must be taken before
    // releaseData.
    pixels = image.pixels;
    image.releaseData();
    snprintf(name, sizeof name, "%s", texName);
    return true;
}
