// Test fixture of the renderer facade: a fresh facade state for every test,
// and a recording back end that can be bound in place of the dispatch table's
// entries (the table's own entries are put back afterwards).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/facade/mini3d.h"

struct FakeBackEnd {
    struct Viewport { float x1, y1, x2, y2, n, f; };
    std::vector<Viewport> viewports;
    std::vector<int> polyListFlags;          // every polygon list, any record
    std::vector<int> polyListCounts;
    std::vector<float> tlZ;                  // depth of the first vertex of each SD3DTL list
    std::vector<std::pair<int, unsigned>> clears;
    std::vector<int> clipping;
    int setTransformCalls = 0;
    int lineCalls = 0;
    int toggles = 0;
    int opacityCalls = 0;
    int lockResult = 0;
    int tlCalls = 0;
    int tlTriangles = 0;
    int w2lCalls = 0;
};

FakeBackEnd& fake();

// Saves the table, empties it and resets the facade to its constructed state
// followed by setValidStates; restores the table afterwards.
class Mini3DTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Binds the recording back end and sets APImode to 1.
    void bindFake();
    // The software frame buffer and depth buffer, cleared.
    void clearSoftware();
    static u32 pixel(int x, int y) { return softwareFrameBuffer()[y * kSoftwareWidth + x]; }
    static u32 depthAt(int x, int y) { return softwareDepthBuffer()[y * kSoftwareWidth + x]; }
    // Number of pixels of the software frame that are not 0.
    static int litPixels();

private:
    struct Saved;
    Saved* saved_ = nullptr;
};

inline void expectNear3(const float* a, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(a[0], x, eps);
    EXPECT_NEAR(a[1], y, eps);
    EXPECT_NEAR(a[2], z, eps);
}
