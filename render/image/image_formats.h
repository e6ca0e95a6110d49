// Declarations shared by the image code's source files: the in-memory image
// and its dispatch (imagefile.cpp) and one file per format (image_tga.cpp,
// image_tiff.cpp, image_raw.cpp).
#pragma once
#include <cstdarg>
#include <cstdio>

#include "render/image/imagefile.h"

namespace image_detail {

inline constexpr char kErrAccess[] = "Error accessing file, or file is corrupt";
inline constexpr char kErrCorrupt[] = "File is corrupt.";

// Writes the message into the error buffer (kImageErrorSize bytes), if any.
inline void setError(char* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void setError(char* error, const char* format, ...) {
    if (!error) return;
    va_list args;
    va_start(args, format);
    vsnprintf(error, kImageErrorSize, format, args);
    va_end(args);
}

inline bool readBytes(CInStream& s, void* dst, int n) { return s.read(dst, n) == n; }

inline bool writeBytes(COutStream& s, const void* src, int n) { return s.write(src, n) == n; }

inline bool validDimensions(int w, int h) {
    return w >= 1 && h >= 1 && w <= kImageMaxDimension && h <= kImageMaxDimension;
}

inline u32* row32(const CImageFile& image, int y) { return reinterpret_cast<u32*>(image.row(y)); }

}  // namespace image_detail
