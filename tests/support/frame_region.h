// A rectangle of a full 640 x 480 RGB frame (as game_run.h's fullFrame reads
// it back) and the walk over its pixels, for the end-to-end tests that look
// for marks inside a part of the picture.
#pragma once
#include <cstddef>
#include <vector>

// Columns x0 to x1 and rows y0 to y1 of the frame, the ends excluded.
struct SFrameRegion {
    int x0, y0, x1, y1;
};

// Calls visit with each pixel of the region (its red, green and blue bytes),
// row by row from the top.
template <class Visit>
void forEachRegionPixel(const std::vector<unsigned char>& rgb, const SFrameRegion& r, Visit visit) {
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) visit(&rgb[(size_t(y) * 640 + x) * 3]);
}

// How many pixels of the region pass the test.
template <class Test>
int countRegionPixels(const std::vector<unsigned char>& rgb, const SFrameRegion& r, Test passes) {
    int n = 0;
    forEachRegionPixel(rgb, r, [&](const unsigned char* p) { n += passes(p) ? 1 : 0; });
    return n;
}
