// Image files: the in-memory image, its pixel access and the choice of a
// file format by extension. The formats are in image_tga.cpp,
// image_tiff.cpp and image_raw.cpp.
#include <cstring>

#include "platform/os/types.h"
#include "render/image/image_formats.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

using namespace image_detail;

CImageFileFormat* gImageFileFormatList[kImageFileFormatMax] = {&gTgaFileFormat, &gTiffFileFormat,
                                                               &gRawFileFormat};
int gImageFileFormatCount = 3;

namespace {

const char* extensionOf(const char* name) {
    const char* dot = nullptr;
    for (const char* p = name; *p; ++p) {
        if (*p == '.') dot = p;
        else if (*p == '\\' || *p == '/') dot = nullptr;
    }
    return dot ? dot : "";
}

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
