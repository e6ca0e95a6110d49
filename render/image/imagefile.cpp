// Image files: the in-memory image and its TIFF, TGA and raw formats.
#include "render/image/imagefile.h"

#include <cstdio>
#include <cstring>

#include "platform/os/types.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

CTgaFileFormat gTgaFileFormat;
CTiffFileFormat gTiffFileFormat;
CRawFileFormat gRawFileFormat;
CImageFileFormat* gImageFileFormatList[kImageFileFormatMax] = {&gTgaFileFormat, &gTiffFileFormat,
                                                               &gRawFileFormat};
int gImageFileFormatCount = 3;

namespace {

const char kErrAccess[] = "Error accessing file, or file is corrupt";
const char kErrCorrupt[] = "File is corrupt.";

void setError(char* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setError(char* error, const char* format, ...) {
    if (!error) return;
    va_list args;
    va_start(args, format);
    vsnprintf(error, kImageErrorSize, format, args);
    va_end(args);
}

bool readBytes(CInStream& s, void* dst, int n) { return s.read(dst, n) == n; }

bool writeBytes(COutStream& s, const void* src, int n) { return s.write(src, n) == n; }

u16 get16(const u8* p, bool little) { return little ? u16(p[0] | p[1] << 8) : u16(p[0] << 8 | p[1]); }
u32 get32(const u8* p, bool little) {
    return little ? u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24
                  : u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]);
}
void put16be(u8* p, u32 v) { p[0] = u8(v >> 8); p[1] = u8(v); }
void put32be(u8* p, u32 v) { p[0] = u8(v >> 24); p[1] = u8(v >> 16); p[2] = u8(v >> 8); p[3] = u8(v); }
void put16le(u8* p, u32 v) { p[0] = u8(v); p[1] = u8(v >> 8); }

bool validDimensions(int w, int h) {
    return w >= 1 && h >= 1 && w <= kImageMaxDimension && h <= kImageMaxDimension;
}

const char* extensionOf(const char* name) {
    const char* dot = nullptr;
    for (const char* p = name; *p; ++p) {
        if (*p == '.') dot = p;
        else if (*p == '\\' || *p == '/') dot = nullptr;
    }
    return dot ? dot : "";
}

u32* row32(const CImageFile& image, int y) { return reinterpret_cast<u32*>(image.row(y)); }

}  // namespace

// ---------------------------------------------------------------------------
// CImageFileFormat

int CImageFileFormat::supportsExt(const char* ext) { return compareExtensions(ext, defaultExt()) == 0; }

int CImageFileFormat::save(CImageFile&, COutStream&, char* error) {
    setError(error, "Can't save this file format");
    return 0;
}

// ---------------------------------------------------------------------------
// CImageFile

CImageFile::CImageFile() {
    memset(&fileInfo, 0, sizeof fileInfo);
    resolved = 0;
    format = nullptr;
    pixels = opacityPlane = nullptr;
    ownsData = 0;
    clear();
}

CImageFile::~CImageFile() { clear(); }

void CImageFile::clear() {
    if (ownsData) {
        if (pixels) ourFree(pixels);
        if (opacityPlane) ourFree(opacityPlane);
    }
    format = nullptr;
    width = height = bitsPerPixel = alphaType = 0;
    pixels = opacityPlane = nullptr;
    ownsData = pitch = opacityPitch = 0;
    rowsPerStrip = stripOffsetField = stripCount = colorMapOffset = littleEndian = fileBitsPerPixel = 0;
}

void CImageFile::prepareToLoad(const char* name) { prepareToLoad(nullptr, name); }

void CImageFile::prepareToLoad(const char* folder, const char* name) {
    clear();
    memset(&fileInfo, 0, sizeof fileInfo);
    resolved = 0;
    fileInfo.setName(folder, name ? name : "");
}

void CImageFile::prepareToSave(const char* name) {
    format = nullptr;
    memset(&fileInfo, 0, sizeof fileInfo);
    resolved = 0;
    fileInfo.setName(nullptr, name ? name : "");
}

int CImageFile::chooseFormat(char* error) {
    if (format) return 1;
    const char* ext = extensionOf(fileInfo.name);
    for (int i = 0; i < gImageFileFormatCount; ++i)
        if (gImageFileFormatList[i]->supportsExt(ext)) {
            format = gImageFileFormatList[i];
            return 1;
        }
    setError(error, "Unknown file format");
    return 0;
}

int CImageFile::load(char* error) {
    if (!resolved) {
        if (!fileInfo.name[0]) {
            setError(error, "No filename specified");
            return 0;
        }
        if (!getFileInfo(&fileInfo)) {
            setError(error, "File not found");
            return 0;
        }
        resolved = 1;
    }
    if (!chooseFormat(error)) return 0;
    CInStreamFile stream;
    if (!stream.open(fileInfo, FILE_MODE_BINARY)) {
        setError(error, "Can't open file");
        return 0;
    }
    return load(stream, error);
}

int CImageFile::load(CInStream& stream, char* error) {
    if (bitsPerPixel == 0) {
        if (!chooseFormat(error)) return 0;
        if (!format->loadInfo(*this, stream, error)) return 0;
    }
    if (!pixels) {
        if (ownsData && opacityPlane) ourFree(opacityPlane);
        opacityPlane = nullptr;
        if (width >= 1 && height >= 1) {
            if (!validDimensions(width, height)) {
                setError(error, "Invalid dimensions: %dx%d", width, height);
                return 0;
            }
            if (pitch == 0) pitch = int((long long)width * bitsPerPixel / 8);
            if (opacityPitch == 0 && bitsPerPixel == 8 && alphaType == IMAGE_ALPHA_PLANE) opacityPitch = width;
            long long pixelBytes = (long long)pitch * height;
            long long opacityBytes = (bitsPerPixel == 8 && alphaType == IMAGE_ALPHA_PLANE)
                                         ? (long long)opacityPitch * height : 0;
            if (pitch <= 0 || pixelBytes > 0x7FFFFFFF || opacityBytes > 0x7FFFFFFF) {
                setError(error, "Out of memory");
                return 0;
            }
            ownsData = 1;
            pixels = static_cast<u8*>(ourMalloc(int(pixelBytes)));
            if (opacityBytes) opacityPlane = static_cast<u8*>(ourMalloc(int(opacityBytes)));
            if (!pixels || (opacityBytes && !opacityPlane)) {
                if (pixels) ourFree(pixels);
                if (opacityPlane) ourFree(opacityPlane);
                pixels = opacityPlane = nullptr;
                setError(error, "Out of memory");
                return 0;
            }
        }
        if (bitsPerPixel == 32) alphaType = IMAGE_ALPHA_PIXELS;
    }
    if (!format) {
        setError(error, "Unknown file format");
        return 0;
    }
    return format->loadData(*this, stream, error);
}

int CImageFile::save(char* error) {
    COutStreamFile stream;
    if (!stream.open(fileInfo.name, "wb")) {
        setError(error, "Can't create file");
        return 0;
    }
    int ok = chooseFormat(error);
    if (ok) ok = format->save(*this, stream, error);
    stream.close();
    if (!ok) deleteFile(fileInfo.name);
    return ok;
}

u32 CImageFile::getARGB(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || !pixels) return 0;
    if (bitsPerPixel == 8) {
        int index = row(y)[x];
        u32 alpha = 255;
        if (alphaType == IMAGE_ALPHA_PLANE) alpha = opacityPlane ? opacityRow(y)[x] : 255;
        else if (alphaType == IMAGE_ALPHA_PALETTE) alpha = paletteAlpha[index];
        const u8* c = &palette[index * 3];
        return alpha << 24 | u32(c[0]) << 16 | u32(c[1]) << 8 | c[2];
    }
    if (bitsPerPixel == 32) return row32(*this, y)[x];
    return 0;
}

void CImageFile::setARGB(int x, int y, u32 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height || !pixels) return;
    if (bitsPerPixel == 32) {
        row32(*this, y)[x] = colour;
    } else if (bitsPerPixel == 24) {
        u8* p = row(y) + x * 3;
        p[0] = u8(colour);
        p[1] = u8(colour >> 8);
        p[2] = u8(colour >> 16);
    }
}

int CImageFile::hasTransparentPixels() const {
    int minimum = 255;
    if (bitsPerPixel == 8) {
        if (alphaType != IMAGE_ALPHA_PLANE || !opacityPlane) return 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int a = opacityRow(y)[x];
                if (a < 240) return 8;
                if (a < minimum) minimum = a;
            }
    } else if (bitsPerPixel == 32) {
        if (!pixels) return 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int a = int(row32(*this, y)[x] >> 24);
                if (a < 240) return 8;
                if (a < minimum) minimum = a;
            }
    } else {
        return 0;
    }
    return minimum < 255 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// TIFF

int CTiffFileFormat::supportsExt(const char* ext) {
    return compareExtensions(ext, ".tif") == 0 || compareExtensions(ext, ".tiff") == 0;
}

namespace {

enum { TIFF_BYTE = 1, TIFF_SHORT = 3, TIFF_LONG = 4 };
constexpr int kTiffMaxValues = 16;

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
    put16be(head + 2, 42);
    put32be(head + 4, 8);
    put16be(head + 8, entries);
    u8* e = head + 10;
    auto entry = [&e](int tag, int type, u32 count, u32 value) {
        put16be(e, tag);
        put16be(e + 2, type);
        put32be(e + 4, count);
        if (type == TIFF_SHORT && count <= 2) put16be(e + 8, value);  // left-justified
        else put32be(e + 8, value);
        e += 12;
    };
    entry(254, TIFF_LONG, 1, 0);
    entry(256, TIFF_LONG, 1, image.width);
    entry(257, TIFF_LONG, 1, image.height);
    if (paletted && withAlpha) {
        entry(258, TIFF_SHORT, 2, 8);
        put16be(e - 2, 8);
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
    put32be(e, 0);
    e += 4;
    if (!paletted)
        for (int i = 0; i < 4; ++i) put16be(e + 2 * i, 8);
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
            for (int i = 0; i < 256; ++i) put16be(map + 2 * (channel * 256 + i), image.palette[i * 3 + channel] * 257u);
        if (!writeBytes(s, map, sizeof map)) {
            setError(error, "Error writing file");
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// TGA

int CTgaFileFormat::loadInfo(CImageFile& image, CInStream& s, char* error) {
    u8 h[18];
    if (!readBytes(s, h, 18)) {
        setError(error, "%s", kErrAccess);
        return 0;
    }
    const int idLength = h[0], mapType = h[1], imageType = h[2];
    const int mapFirst = get16(h + 3, true), mapLength = get16(h + 5, true), mapEntry = h[7];
    const int width = get16(h + 12, true), height = get16(h + 14, true), depth = h[16], descriptor = h[17];
    if (imageType == 2) {
        if (depth != 24 && depth != 32) {
            setError(error, "%d-bit truecolor image not supported", depth);
            return 0;
        }
        if (mapType != 0) {
            setError(error, "Truecolor image with colormap not supported");
            return 0;
        }
        image.bitsPerPixel = 32;
        image.alphaType = IMAGE_ALPHA_PIXELS;
    } else if (imageType == 1) {
        if (mapType != 1 || depth != 8 || mapFirst != 0 || mapLength != 256 || mapEntry != 24) {
            setError(error, "Invalid colormapped image file format");
            return 0;
        }
        image.bitsPerPixel = 8;
        image.alphaType = IMAGE_ALPHA_NONE;
    } else {
        setError(error, ".TGA image type %d not supported", imageType);
        return 0;
    }
    if (!validDimensions(width, height)) {
        image.bitsPerPixel = 0;
        setError(error, "Invalid dimensions: %dx%d", width, height);
        return 0;
    }
    image.width = width;
    image.height = height;
    image.rowsPerStrip = (descriptor & 0x20) ? 1 : 0;      // top to bottom
    image.stripOffsetField = (descriptor & 0x10) ? 1 : 0;  // right to left (not applied)
    image.colorMapOffset = 18 + idLength;                   // the image ID field is skipped
    image.fileBitsPerPixel = depth;
    return 1;
}

int CTgaFileFormat::loadData(CImageFile& image, CInStream& s, char* error) {
    if (!s.seek(image.colorMapOffset, 0)) {
        setError(error, "%s", kErrAccess);
        return 0;
    }
    if (image.bitsPerPixel == 8) {
        u8 map[768];
        if (!readBytes(s, map, sizeof map)) {
            setError(error, "%s", kErrAccess);
            return 0;
        }
        for (int i = 0; i < 256; ++i) {
            image.palette[i * 3 + 0] = map[i * 3 + 2];
            image.palette[i * 3 + 1] = map[i * 3 + 1];
            image.palette[i * 3 + 2] = map[i * 3 + 0];
        }
    }
    const int bytesPerPixel = image.fileBitsPerPixel / 8;
    for (int r = 0; r < image.height; ++r) {
        const int y = image.rowsPerStrip ? r : image.height - 1 - r;
        if (image.bitsPerPixel == 8) {
            if (!readBytes(s, image.row(y), image.width)) {
                setError(error, "%s", kErrAccess);
                return 0;
            }
            continue;
        }
        u32* out = row32(image, y);
        for (int x = 0; x < image.width; ++x) {
            u8 p[4] = {0, 0, 0, 255};
            if (!readBytes(s, p, bytesPerPixel)) {
                setError(error, "%s", kErrAccess);
                return 0;
            }
            out[x] = u32(p[3]) << 24 | u32(p[2]) << 16 | u32(p[1]) << 8 | p[0];
        }
    }
    return 1;
}

int CTgaFileFormat::save(CImageFile& image, COutStream& s, char* error) {
    u8 h[18];
    memset(h, 0, sizeof h);
    const bool paletted = image.bitsPerPixel == 8;
    if (!paletted && image.bitsPerPixel != 32) {
        setError(error, "Can't save this format");
        return 0;
    }
    if (paletted && image.hasTransparentPixels()) {
        setError(error, "Cannot save paletted imaged with alpha");
        return 0;
    }
    const bool alpha = !paletted && image.hasTransparentPixels();
    h[1] = paletted ? 1 : 0;
    h[2] = paletted ? 1 : 2;
    if (paletted) {
        put16le(h + 5, 256);
        h[7] = 24;
    }
    put16le(h + 12, image.width);
    put16le(h + 14, image.height);
    h[16] = paletted ? 8 : alpha ? 32 : 24;
    h[17] = 0x20;
    if (!writeBytes(s, h, 18)) {
        setError(error, "Error writing file");
        return 0;
    }
    if (paletted) {
        u8 map[768];
        for (int i = 0; i < 256; ++i) {
            map[i * 3 + 0] = image.palette[i * 3 + 2];
            map[i * 3 + 1] = image.palette[i * 3 + 1];
            map[i * 3 + 2] = image.palette[i * 3 + 0];
        }
        if (!writeBytes(s, map, sizeof map)) {
            setError(error, "Error writing file");
            return 0;
        }
        for (int y = 0; y < image.height; ++y)
            if (!writeBytes(s, image.row(y), image.width)) {
                setError(error, "Error writing file");
                return 0;
            }
        return 1;
    }
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            u32 c = row32(image, y)[x];
            u8 p[4] = {u8(c), u8(c >> 8), u8(c >> 16), u8(c >> 24)};
            if (!writeBytes(s, p, n)) {
                setError(error, "Error writing file");
                return 0;
            }
        }
    return 1;
}

// ---------------------------------------------------------------------------
// Raw

namespace {

struct SRawSize {
    int pixels, width, height;
};
const SRawSize kRawSizes[] = {
    {1024, 32, 32},         {4096, 64, 64},          {16384, 128, 128},     {65536, 256, 256},
    {262144, 512, 512},     {307200, 640, 480},      {480000, 800, 600},    {786432, 1024, 768},
    {1048576, 1024, 1024},  {4194304, 2048, 2048},   {16777216, 4096, 4096},
};

void sideName(char* out, const char* name, const char* ext) {
    snprintf(out, 256, "%s", name);
    changeExtension(out, ext);
}

int streamSize(CImageFile& image, CInStream& s) {
    if (image.resolved) return image.fileInfo.length;
    int here = s.tell();
    if (here < 0 || !s.seek(0, 2)) return -1;
    int size = s.tell();
    s.seek(here, 0);
    return size;
}

}  // namespace

int CRawFileFormat::loadInfo(CImageFile& image, CInStream& s, char* error) {
    const int size = streamSize(image, s);
    if (size < 0) {
        setError(error, "%s", kErrAccess);
        return 0;
    }
    char actName[256];
    sideName(actName, image.fileInfo.name, ".act");
    SFileInfo act;
    act.setName(nullptr, actName);
    int pixelCount;
    if (getFileInfo(&act) && act.length == 768) {
        image.bitsPerPixel = 8;
        char opaName[256];
        sideName(opaName, image.fileInfo.name, ".opa");
        SFileInfo opa;
        opa.setName(nullptr, opaName);
        image.alphaType = (getFileInfo(&opa) && opa.length == size) ? IMAGE_ALPHA_PLANE : IMAGE_ALPHA_NONE;
        pixelCount = size;
    } else {
        if (size % 4 != 0) {
            setError(error, "No %s, and file size of %d bytes not a multiple of 4.", actName, size);
            return 0;
        }
        image.bitsPerPixel = 32;
        image.alphaType = IMAGE_ALPHA_PIXELS;
        pixelCount = size / 4;
    }
    for (const SRawSize& r : kRawSizes)
        if (r.pixels == pixelCount) {
            image.width = r.width;
            image.height = r.height;
            return 1;
        }
    image.bitsPerPixel = 0;
    setError(error, "Can't determine image dimensions from pixel count of %d", pixelCount);
    return 0;
}

int CRawFileFormat::loadData(CImageFile& image, CInStream& s, char* error) {
    const int rowBytes = image.width * image.bitsPerPixel / 8;
    if (image.pitch == rowBytes) {
        if (!readBytes(s, image.pixels, rowBytes * image.height)) {
            setError(error, "%s", kErrAccess);
            return 0;
        }
    } else {
        for (int y = 0; y < image.height; ++y)
            if (!readBytes(s, image.row(y), rowBytes)) {
                setError(error, "%s", kErrAccess);
                return 0;
            }
    }
    if (image.bitsPerPixel == 32) {
        for (int y = 0; y < image.height; ++y) {
            u32* p = row32(image, y);
            for (int x = 0; x < image.width; ++x) {
                u8 b[4];
                memcpy(b, &p[x], 4);
                p[x] = get32(b, true);
            }
        }
        return 1;
    }
    char name[256];
    sideName(name, image.fileInfo.name, ".act");
    CInStreamFile side;
    if (!side.open(name, FILE_MODE_BINARY)) {
        setError(error, "Can't open '%s'", name);
        return 0;
    }
    if (!readBytes(side, image.palette, 768)) {
        setError(error, "Error reading '%s'", name);
        return 0;
    }
    side.close();
    if (image.alphaType == IMAGE_ALPHA_PLANE && image.opacityPlane) {
        sideName(name, image.fileInfo.name, ".opa");
        if (!side.open(name, FILE_MODE_BINARY)) {
            setError(error, "Can't open '%s'", name);
            return 0;
        }
        for (int y = 0; y < image.height; ++y)
            if (!readBytes(side, image.opacityRow(y), image.width)) {
                setError(error, "Error reading '%s'", name);
                return 0;
            }
    }
    return 1;
}

int CRawFileFormat::save(CImageFile& image, COutStream& s, char* error) {
    if (image.bitsPerPixel != 8 && image.bitsPerPixel != 32) {
        setError(error, "Can't save this format");
        return 0;
    }
    for (int y = 0; y < image.height; ++y) {
        if (image.bitsPerPixel == 8) {
            if (!writeBytes(s, image.row(y), image.width)) {
                setError(error, "Error writing file");
                return 0;
            }
            continue;
        }
        for (int x = 0; x < image.width; ++x) {
            u32 c = row32(image, y)[x];
            u8 b[4] = {u8(c), u8(c >> 8), u8(c >> 16), u8(c >> 24)};
            if (!writeBytes(s, b, 4)) {
                setError(error, "Error writing file");
                return 0;
            }
        }
    }
    if (image.bitsPerPixel != 8) return 1;
    char name[256];
    sideName(name, image.fileInfo.name, ".act");
    COutStreamFile side;
    if (!side.open(name, "wb")) {
        setError(error, "Can't create '%s'", name);
        return 0;
    }
    if (!writeBytes(side, image.palette, 768)) {
        setError(error, "Error writing '%s'", name);
        return 0;
    }
    side.close();
    if (image.alphaType == IMAGE_ALPHA_PLANE && image.opacityPlane) {
        sideName(name, image.fileInfo.name, ".opa");
        if (!side.open(name, "wb")) {
            setError(error, "Can't create '%s'", name);
            return 0;
        }
        for (int y = 0; y < image.height; ++y)
            if (!writeBytes(side, image.opacityRow(y), image.width)) {
                setError(error, "Error writing '%s'", name);
                return 0;
            }
    }
    return 1;
}
