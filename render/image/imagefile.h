// In-memory images and the image file formats: TIFF (uncompressed, both byte
// orders), TGA (uncompressed colour-mapped or true-colour) and headerless raw
// files with ".act" palette and ".opa" opacity side files.
#pragma once
#include "platform/os/types.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"

// Every error buffer handed to the image code holds this many bytes; the
// messages are cut to fit.
constexpr int kImageErrorSize = 512;
// Largest width or height accepted from a file.
constexpr int kImageMaxDimension = 4096;

enum {
    IMAGE_ALPHA_NONE = 0,
    IMAGE_ALPHA_PLANE = 1,    // separate 8-bit opacity plane
    IMAGE_ALPHA_PALETTE = 2,  // opacity per palette entry
    IMAGE_ALPHA_PIXELS = 3,   // opacity in the pixels (every 32-bit image)
};

class CImageFile;

class CImageFileFormat {
public:
    virtual ~CImageFileFormat() {}
    virtual const char* defaultExt() = 0;
    virtual int supportsExt(const char* ext);
    virtual int loadInfo(CImageFile& image, CInStream& stream, char* error) = 0;
    virtual int loadData(CImageFile& image, CInStream& stream, char* error) = 0;
    virtual int save(CImageFile& image, COutStream& stream, char* error);
};

class CTgaFileFormat : public CImageFileFormat {
public:
    const char* defaultExt() override { return ".tga"; }
    int loadInfo(CImageFile& image, CInStream& stream, char* error) override;
    int loadData(CImageFile& image, CInStream& stream, char* error) override;
    int save(CImageFile& image, COutStream& stream, char* error) override;
};

class CTiffFileFormat : public CImageFileFormat {
public:
    const char* defaultExt() override { return ".tif"; }
    int supportsExt(const char* ext) override;
    int loadInfo(CImageFile& image, CInStream& stream, char* error) override;
    int loadData(CImageFile& image, CInStream& stream, char* error) override;
    int save(CImageFile& image, COutStream& stream, char* error) override;
};

class CRawFileFormat : public CImageFileFormat {
public:
    const char* defaultExt() override { return "raw"; }
    int loadInfo(CImageFile& image, CInStream& stream, char* error) override;
    int loadData(CImageFile& image, CInStream& stream, char* error) override;
    int save(CImageFile& image, COutStream& stream, char* error) override;
};

constexpr int kImageFileFormatMax = 5;
extern CImageFileFormat* gImageFileFormatList[kImageFileFormatMax];
extern int gImageFileFormatCount;
extern CTgaFileFormat gTgaFileFormat;
extern CTiffFileFormat gTiffFileFormat;
extern CRawFileFormat gRawFileFormat;

class CImageFile {
public:
    CImageFile();
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    void prepareToLoad(const char* name);
    void prepareToLoad(const char* folder, const char* name);
    void prepareToSave(const char* name);

    int load(char* error);
    int load(CInStream& stream, char* error);
    int save(char* error);

    u32 getARGB(int x, int y) const;
    void setARGB(int x, int y, u32 colour);
    int hasTransparentPixels() const;

    // Picks the first registered format that handles the name's extension.
    int chooseFormat(char* error);
    // Frees owned buffers and clears every field from format to opacityPitch.
    void clear();
    // Gives up the pixel and opacity buffers: the caller frees them with
    // ourFree from now on.
    void releaseData() { ownsData = 0; }

    u8* row(int y) const { return pixels + (long)y * pitch; }
    u8* opacityRow(int y) const { return opacityPlane + (long)y * opacityPitch; }

    // File information.
    SFileInfo fileInfo;
    int resolved;
    CImageFileFormat* format;
    int width, height;
    int bitsPerPixel;
    int alphaType;
    u8* pixels;
    u8* opacityPlane;
    int ownsData;
    int pitch;
    int opacityPitch;
    u8 palette[256 * 3];
    u8 paletteAlpha[256];
    // Parse state of the readers.
    int rowsPerStrip;      // TIFF; TGA: rows stored top to bottom
    int stripOffsetField;  // TIFF: the strip offset, or where the offsets are; TGA: right to left
    int stripCount;        // TIFF
    int colorMapOffset;    // TIFF; TGA: where the colour map or pixels start
    int littleEndian;      // TIFF
    int fileBitsPerPixel;  // TIFF and TGA
};
