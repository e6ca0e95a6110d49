// Reading a dumped frame (or any 8-bit PNG) back as RGB bytes, for the tests
// that look at what the stand-in presented.
#pragma once
#include <png.h>

#include <string>
#include <vector>

// Reads the image at path into rgb (three bytes a pixel, rows top down) and
// its size; false when the file is missing or not a PNG.
inline bool readPngRgb(const std::string& path, std::vector<unsigned char>* rgb, unsigned* width, unsigned* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *width = image.width;
    *height = image.height;
    return true;
}
