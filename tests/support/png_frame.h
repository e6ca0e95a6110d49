// Reading a dumped frame (or any 8-bit PNG) back as RGB bytes, for the tests
// that look at what the stand-in presented.
#pragma once
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The findings of a frame test: each check adds an "ok:" or "FAILED:" line
// with its value, and ok holds while every check has passed. Frame tests run
// in a fresh process and print the lines at its end.
struct FrameReport {
    std::string why;
    bool ok = true;
    void check(bool condition, const char* what, double value) {
        char line[200];
        snprintf(line, sizeof line, "%s: %s (%g)\n", condition ? "ok" : "FAILED", what, value);
        why += line;
        ok = ok && condition;
    }
};

// The path of the last frame --dump-frames wrote into dir (the highest
// "frame-" number); empty when there is none.
inline std::string newestFrame(const std::string& dir) {
    std::string newest;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().string();
        if (e.path().filename().string().rfind("frame-", 0) == 0 && n > newest) newest = n;
    }
    return newest;
}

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

// A 640 x 480 RGB picture at a quarter of its size (160 x 120), each pixel
// the rounded mean of its 4 x 4 block: what the reference images hold.
inline std::vector<unsigned char> quarterSize(const std::vector<unsigned char>& rgb) {
    std::vector<unsigned char> q(160 * 120 * 3, 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) sum += rgb[size_t(((y * 4 + j) * 640 + x * 4 + i) * 3 + c)];
                q[size_t((y * 160 + x) * 3 + c)] = (unsigned char)((sum + 8) / 16);
            }
    return q;
}

// The 160 x 120 pixels of a 640 x 480 frame at full size from (left, top),
// the size of a reference, for a thing too small to be seen at a quarter of
// its size; empty when the frame cannot be read or the window leaves it.
inline std::vector<unsigned char> fullSizeWindow(const std::string& path, int left, int top) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return {};
    if (left < 0 || top < 0 || left + 160 > 640 || top + 120 > 480) return {};
    std::vector<unsigned char> window(160 * 120 * 3);
    for (int y = 0; y < 120; ++y)
        std::copy_n(&rgb[size_t(((top + y) * 640 + left) * 3)], 160 * 3, &window[size_t(y * 160 * 3)]);
    return window;
}

// Compares a quarter-size picture with tests/reference/NAME: it matches when
// the mean difference is under 1.5 and at most 20 values lie more than 24
// away. Each check adds an "ok:" or "FAILED:" line to why; a picture that
// does not match, or has no reference, is written to /tmp/candidate-NAME for
// review.
inline bool matchesReference(const std::vector<unsigned char>& got, const char* name, std::string* why) {
    const std::string path = std::string(QUILLOR_SOURCE_DIR) + "/tests/reference/" + name;
    const auto writeCandidate = [&] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 160;
        image.height = 120;
        image.format = PNG_FORMAT_RGB;
        const std::string candidate = "/tmp/candidate-" + std::string(name);
        if (got.size() != size_t(160 * 120 * 3)) return;
        png_image_write_to_file(&image, candidate.c_str(), 0, got.data(), 0, nullptr);
        *why += "candidate written to " + candidate + "\n";
    };
    std::vector<unsigned char> want;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &want, &w, &h) || w != 160 || h != 120 || got.size() != want.size()) {
        *why += "no reference " + path + "\n";
        writeCandidate();
        return false;
    }
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const int d = std::abs(int(want[i]) - int(got[i]));
        total += d;
        if (d > 24) ++far;
    }
    const double mean = double(total) / double(want.size());
    char line[200];
    snprintf(line, sizeof line, "%s: mean difference from the reference (%g)\n", mean < 1.5 ? "ok" : "FAILED", mean);
    *why += line;
    snprintf(line, sizeof line, "%s: values more than 24 away from the reference (%d)\n", far <= 20 ? "ok" : "FAILED",
             far);
    *why += line;
    const bool matches = mean < 1.5 && far <= 20;
    if (!matches) writeCandidate();
    return matches;
}
