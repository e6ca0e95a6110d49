// TIFF images: uncompressed, in either byte order on reading ("II" or "MM"),
// big-endian on writing.
#include <cstring>

#include "platform/os/byteorder.h"
#include "platform/os/types.h"
#include "render/image/image_formats.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

using namespace image_detail;

CTiffFileFormat gTiffFileFormat;

int CTiffFileFormat::supportsExt(const char* ext) {
    return compareExtensions(ext, ".tif") == 0 || compareExtensions(ext, ".tiff") == 0;
}

namespace {

enum { TIFF_BYTE = 1, TIFF_SHORT = 3, TIFF_LONG = 4 };
constexpr int kTiffMaxValues = 16;

// A file states its own byte order; the readers take it from the header.
u16 get16(const u8* p, bool little) { return little ? byteorder::readLE16(p) : byteorder::readBE16(p); }
u32 get32(const u8* p, bool little) { return little ? byteorder::readLE32(p) : byteorder::readBE32(p); }

// Values of one IFD entry: those standing in the entry, or those at the
// offset it holds (the stream returns to the entry list afterwards).
bool tiffValues(CInStream& s, const u8* entry, bool little, u32* values, int* count, char* error) {
    int type = get16(entry + 2, little);
    u32 n = get32(entry + 4, little);
    int size = type == TIFF_BYTE ? 1 : type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : 0;
    if (!size) {
        setError(error, "%s", kErrCorrupt);
        return false;
    }
    int kept = n > u32(kTiffMaxValues) ? kTiffMaxValues : int(n);
    *count = int(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    u8 bytes[kTiffMaxValues * 4];
    if (u64(n) * size <= 4) {
        memcpy(bytes, entry + 8, 4);
    } else {
        int back = s.tell();
        u32 offset = get32(entry + 8, little);
        if (offset > 0x7FFFFFFF || !s.seek(int(offset), 0) || !readBytes(s, bytes, kept * size) ||
            back < 0 || !s.seek(back, 0)) {
            setError(error, "%s", kErrAccess);
            return false;
        }
    }
    for (int i = 0; i < kept; ++i)
        values[i] = size == 1 ? bytes[i] : size == 2 ? get16(bytes + 2 * i, little) : get32(bytes + 4 * i, little);
    return true;
}

}  // namespace

int CTiffFileFormat::loadInfo(CImageFile& image, CInStream& s, char* error) {
    u8 header[8];
    if (!readBytes(s, header, 8)) {
        setError(error, "%s", kErrCorrupt);
        return 0;
    }
    bool little;
    if (header[0] == 'I' && header[1] == 'I') little = true;
    else if (header[0] == 'M' && header[1] == 'M') little = false;
    else {
        setError(error, "%s", kErrCorrupt);
        return 0;
    }
    if (get16(header + 2, little) != 42) {
        setError(error, "%s", kErrCorrupt);
        return 0;
    }
    image.littleEndian = little;
    u32 ifd = get32(header + 4, little);
    u8 countBytes[2];
    if (ifd > 0x7FFFFFFF || !s.seek(int(ifd), 0) || !readBytes(s, countBytes, 2)) {
        setError(error, "%s", kErrAccess);
        return 0;
    }
    int entries = get16(countBytes, little);
    int width = 0, height = 0, fileDepth = 0, samples = 0, rowsPerStrip = 0;
    int stripOffset = 0, stripCount = 0, colorMap = 0;
    bool haveStrip = false, haveColorMap = false, haveSamples = false;
    int bitsPerPixel = 0, alphaType = 0, photometric = -1;
    for (int e = 0; e < entries; ++e) {
        u8 entry[12];
        if (!readBytes(s, entry, 12)) {
            setError(error, "%s", kErrAccess);
            return 0;
        }
        int tag = get16(entry, little);
        int type = get16(entry + 2, little);
        u32 values[kTiffMaxValues];
        int count = 0;
        switch (tag) {
        case 256:
        case 257:
        case 259:
        case 262:
        case 277:
        case 278:
        case 284:
            if (!tiffValues(s, entry, little, values, &count, error)) return 0;
            if (count < 1) {
                setError(error, "%s", kErrCorrupt);
                return 0;
            }
            break;
        default:
            break;
        }
        switch (tag) {
        case 256: width = values[0] > 0x7FFFFFFF ? -1 : int(values[0]); break;
        case 257: height = values[0] > 0x7FFFFFFF ? -1 : int(values[0]); break;
        case 258: {
            if (!tiffValues(s, entry, little, values, &count, error)) return 0;
            bool all8 = count >= 1 && count <= 4;
            for (int i = 0; all8 && i < count; ++i) all8 = values[i] == 8;
            if (!all8) {
                setError(error, "Unsupported BitsPerSample/count");
                return 0;
            }
            fileDepth = 8 * count;
            bitsPerPixel = count <= 2 ? 8 : 32;
            alphaType = count == 2 ? IMAGE_ALPHA_PLANE : count == 4 ? IMAGE_ALPHA_PIXELS : IMAGE_ALPHA_NONE;
            break;
        }
        case 259:
            if (values[0] != 1) {
                setError(error, "Unsupported Compression: %d", int(values[0]));
                return 0;
            }
            break;
        case 262: photometric = int(values[0]); break;
        case 273:
            if (get32(entry + 4, little) == 1) {
                if (!tiffValues(s, entry, little, values, &count, error)) return 0;
                stripOffset = values[0] > 0x7FFFFFFF ? -1 : int(values[0]);
                stripCount = 1;
            } else {
                u32 n = get32(entry + 4, little);
                u32 at = get32(entry + 8, little);
                if (type != TIFF_LONG || n == 0 || n > 0xFFFF || at > 0x7FFFFFFF) {
                    setError(error, "%s", kErrCorrupt);
                    return 0;
                }
                stripOffset = int(at);
                stripCount = int(n);
            }
            haveStrip = stripOffset >= 0;
            break;
        case 277:
            samples = int(values[0]);
            haveSamples = true;
            break;
        case 278: rowsPerStrip = values[0] > 0x7FFFFFFF ? 0x7FFFFFFF : int(values[0]); break;
        case 284:
            if (values[0] != 1) {
                setError(error, "Unsupported PlanarConfiguration: %d", int(values[0]));
                return 0;
            }
            break;
        case 320: {
            u32 n = get32(entry + 4, little);
            u32 at = get32(entry + 8, little);
            if (type != TIFF_SHORT || n != 768 || at > 0x7FFFFFFF) {
                setError(error, "%s", kErrCorrupt);
                return 0;
            }
            colorMap = int(at);
            haveColorMap = true;
            break;
        }
        default: break;
        }
    }
    if (photometric != -1 && photometric != 2 && photometric != 3) {
        setError(error, "Unsupported PhotometricInterpretation: %d", photometric);
        return 0;
    }
    if ((photometric == 2 && fileDepth != 24 && fileDepth != 32) || (photometric == 3 && bitsPerPixel != 8)) {
        setError(error, "%s", kErrCorrupt);
        return 0;
    }
    if (haveSamples && samples != fileDepth / 8) {
        setError(error, "%s", kErrCorrupt);
        return 0;
    }
    if (!validDimensions(width, height) || !bitsPerPixel || !haveStrip || (bitsPerPixel == 8 && !haveColorMap) ||
        (long long)rowsPerStrip * stripCount < height) {
        setError(error, "%s", kErrCorrupt);
        return 0;
    }
    if (fileDepth == 24) {
        debugPrintf("****************************************************************\n");
        debugPrintf("WARNING! You are flushing memory down the toilet!\n");
        debugPrintf("Please convert %s to an indexed texture.\n", image.fileInfo.name);
        debugPrintf("****************************************************************\n");
    }
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.alphaType = alphaType;
    image.rowsPerStrip = rowsPerStrip;
    image.stripOffsetField = stripOffset;
    image.stripCount = stripCount;
    image.colorMapOffset = colorMap;
    image.fileBitsPerPixel = fileDepth;
    return 1;
}

int CTiffFileFormat::loadData(CImageFile& image, CInStream& s, char* error) {
    const bool little = image.littleEndian;
    const int depth = image.fileBitsPerPixel;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        setError(error, "Invalid bitsPerPixel: %d", depth);
        return 0;
    }
    const int bytesPerPixel = depth / 8;
    const long long rowBytes = (long long)image.width * bytesPerPixel;
    u8* rowBuffer = static_cast<u8*>(ourMalloc(int(rowBytes)));
    if (!rowBuffer) {
        setError(error, "Out of memory");
        return 0;
    }
    int y = 0;
    int result = 1;
    for (int strip = 0; strip < image.stripCount && y < image.height && result; ++strip) {
        u32 offset = u32(image.stripOffsetField);
        if (image.stripCount > 1) {
            u8 b[4];
            if (!s.seek(image.stripOffsetField + strip * 4, 0) || !readBytes(s, b, 4)) {
                setError(error, "%s", kErrAccess);
                result = 0;
                break;
            }
            offset = get32(b, little);
        }
        if (offset > 0x7FFFFFFF || !s.seek(int(offset), 0)) {
            setError(error, "%s", kErrAccess);
            result = 0;
            break;
        }
        for (int r = 0; r < image.rowsPerStrip && y < image.height; ++r, ++y) {
            if (!readBytes(s, rowBuffer, int(rowBytes))) {
                setError(error, "%s", kErrAccess);
                result = 0;
                break;
            }
            u8* out = image.row(y);
            if (depth == 8) {
                memcpy(out, rowBuffer, image.width);
            } else if (depth == 16) {
                for (int x = 0; x < image.width; ++x) {
                    out[x] = rowBuffer[2 * x];
                    if (image.opacityPlane) image.opacityRow(y)[x] = rowBuffer[2 * x + 1];
                }
            } else {
                u32* o = reinterpret_cast<u32*>(out);
                for (int x = 0; x < image.width; ++x) {
                    const u8* p = rowBuffer + x * bytesPerPixel;
                    u32 a = depth == 32 ? p[3] : 255;
                    o[x] = a << 24 | u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
                }
            }
        }
    }
    ourFree(rowBuffer);
    if (!result) return 0;
    if (image.bitsPerPixel == 8) {
        u8 map[768 * 2];
        if (!s.seek(image.colorMapOffset, 0) || !readBytes(s, map, sizeof map)) {
            setError(error, "%s", kErrAccess);
            return 0;
        }
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 256; ++i)
                image.palette[i * 3 + channel] = u8(get16(map + 2 * (channel * 256 + i), little) / 257);
    }
    return 1;
}

int CTiffFileFormat::save(CImageFile& image, COutStream& s, char* error) {
    if (image.bitsPerPixel != 8 && image.bitsPerPixel != 32) {
        setError(error, "Can't save this format");
        return 0;
    }
    const bool paletted = image.bitsPerPixel == 8;
    const bool withAlpha = paletted && image.hasTransparentPixels() != 0;
    const int entries = paletted ? 12 : 11;
    const int ifdSize = 2 + entries * 12 + 4;
    const int extra = paletted ? 0 : 8;
    const u32 dataOffset = 8 + ifdSize + extra;
    const int bytesPerPixel = paletted ? (withAlpha ? 2 : 1) : 4;
    const u32 dataBytes = u32(image.width) * u32(image.height) * bytesPerPixel;
    u8 head[8 + 2 + 12 * 12 + 4 + 8];
    memset(head, 0, sizeof head);
    head[0] = head[1] = 'M';
    byteorder::writeBE16(head + 2, 42);
    byteorder::writeBE32(head + 4, 8);
    byteorder::writeBE16(head + 8, entries);
    u8* e = head + 10;
    auto entry = [&e](int tag, int type, u32 count, u32 value) {
        byteorder::writeBE16(e, tag);
        byteorder::writeBE16(e + 2, type);
        byteorder::writeBE32(e + 4, count);
        if (type == TIFF_SHORT && count <= 2) byteorder::writeBE16(e + 8, value);  // left-justified
        else byteorder::writeBE32(e + 8, value);
        e += 12;
    };
    entry(254, TIFF_LONG, 1, 0);
    entry(256, TIFF_LONG, 1, image.width);
    entry(257, TIFF_LONG, 1, image.height);
    if (paletted && withAlpha) {
        entry(258, TIFF_SHORT, 2, 8);
        byteorder::writeBE16(e - 2, 8);
    } else if (paletted) {
        entry(258, TIFF_SHORT, 1, 8);
    } else {
        entry(258, TIFF_SHORT, 4, 8 + ifdSize);
    }
    entry(259, TIFF_SHORT, 1, 1);
    entry(262, TIFF_SHORT, 1, paletted ? 3 : 2);
    entry(273, TIFF_LONG, 1, dataOffset);
    entry(277, TIFF_SHORT, 1, bytesPerPixel);
    entry(278, TIFF_LONG, 1, image.height);
    entry(279, TIFF_LONG, 1, dataBytes);
    entry(284, TIFF_SHORT, 1, 1);
    if (paletted) entry(320, TIFF_SHORT, 768, dataOffset + dataBytes);
    byteorder::writeBE32(e, 0);
    e += 4;
    if (!paletted)
        for (int i = 0; i < 4; ++i) byteorder::writeBE16(e + 2 * i, 8);
    if (!writeBytes(s, head, 8 + ifdSize + extra)) {
        setError(error, "Error writing file");
        return 0;
    }
    u8* line = static_cast<u8*>(ourMalloc(image.width * bytesPerPixel));
    if (!line) {
        setError(error, "Out of memory");
        return 0;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            u8* p = line + x * bytesPerPixel;
            if (paletted) {
                p[0] = image.row(y)[x];
                if (withAlpha) p[1] = image.opacityRow(y)[x];
            } else {
                u32 c = row32(image, y)[x];
                p[0] = u8(c >> 16);
                p[1] = u8(c >> 8);
                p[2] = u8(c);
                p[3] = u8(c >> 24);
            }
        }
        if (!writeBytes(s, line, image.width * bytesPerPixel)) {
            ourFree(line);
            setError(error, "Error writing file");
            return 0;
        }
    }
    ourFree(line);
    if (paletted) {
        u8 map[768 * 2];
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 256; ++i)
                byteorder::writeBE16(map + 2 * (channel * 256 + i), u16(image.palette[i * 3 + channel] * 257u));
        if (!writeBytes(s, map, sizeof map)) {
            setError(error, "Error writing file");
            return 0;
        }
    }
    return 1;
}
