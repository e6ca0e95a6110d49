// Headerless raw images, sized by their pixel count: 8-bit indices with a
// ".act" palette and an optional ".opa" opacity plane beside them, or
// little-endian 32-bit pixels when there is no palette.
#include <cstdio>

#include "platform/os/byteorder.h"
#include "render/image/image_formats.h"

using namespace image_detail;

CRawFileFormat gRawFileFormat;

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
            for (int x = 0; x < image.width; ++x) p[x] = byteorder::readLE32(&p[x]);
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
            u8 b[4];
            byteorder::writeLE32(b, c);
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
