// TGA images: uncompressed colour-mapped or true-colour.
#include <cstring>

#include "platform/os/byteorder.h"
#include "render/image/image_formats.h"

using namespace image_detail;

CTgaFileFormat gTgaFileFormat;

int CTgaFileFormat::loadInfo(CImageFile& image, CInStream& s, char* error) {
    u8 h[18];
    if (!readBytes(s, h, 18)) {
        setError(error, "%s", kErrAccess);
        return 0;
    }
    const int idLength = h[0], mapType = h[1], imageType = h[2];
    const int mapFirst = byteorder::readLE16(h + 3), mapLength = byteorder::readLE16(h + 5), mapEntry = h[7];
    const int width = byteorder::readLE16(h + 12), height = byteorder::readLE16(h + 14);
    const int depth = h[16], descriptor = h[17];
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
            out[x] = byteorder::readLE32(p);  // b, g, r, a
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
        byteorder::writeLE16(h + 5, 256);
        h[7] = 24;
    }
    byteorder::writeLE16(h + 12, image.width);
    byteorder::writeLE16(h + 14, image.height);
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
            u8 p[4];
            byteorder::writeLE32(p, c);  // b, g, r, a
            if (!writeBytes(s, p, n)) {
                setError(error, "Error writing file");
                return 0;
            }
        }
    return 1;
}
