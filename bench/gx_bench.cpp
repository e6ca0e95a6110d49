// Frames per second of a synthetic scene through the GX back end and the GL
// stand-in, headless: 50,000 lit, textured triangles in 500 batches with
// state changes between them (texture, blending, fog, lights), then the
// display copy and presentation. Reports the share of the frame spent inside
// GL calls (draws, uploads, read-backs, waits) against the stand-in's and
// the back end's own processor work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "render/dispatch/apidll.h"
#include "render/gx/gx_backend.h"

namespace {

constexpr int kBatches = 500;
constexpr int kTrianglesPerBatch = 100;

struct Scene {
    std::vector<SVertex> vertices[kBatches];
    std::vector<unsigned short> indices;
    CTexture textures[2];
    GXTexObj objects[2];
    std::vector<u8> pixels[2];
};

Scene* buildScene() {
    static Scene scene;
    // 100 triangles per batch: a strip of 50 quads, 102 vertices.
    for (int q = 0; q < kTrianglesPerBatch / 2; ++q) {
        unsigned short a = u16(2 * q), b = u16(2 * q + 1), c = u16(2 * q + 2), d = u16(2 * q + 3);
        scene.indices.insert(scene.indices.end(), {a, c, b, b, c, d});
    }
    for (int i = 0; i < kBatches; ++i) {
        const float cx = float(i % 25) * 32 - 384, cy = float(i / 25) * 24 - 228, z = 400 + float(i % 7) * 20;
        for (int k = 0; k <= kTrianglesPerBatch / 2; ++k) {
            const float x = cx + float(k) * 0.6f, wave = std::sin(float(k) * 0.3f) * 4;
            scene.vertices[i].push_back({x, cy + wave, z, 0, 0.3f, -1, float(k) / 8, 0});
            scene.vertices[i].push_back({x, cy + 20 + wave, z + 5, 0, 0.3f, -1, float(k) / 8, 1});
        }
    }
    for (int t = 0; t < 2; ++t) {
        std::vector<u8> rgba(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                u8* p = &rgba[(y * 64 + x) * 4];
                bool on = ((x / 8) ^ (y / 8)) & 1;
                p[0] = u8(on ? 220 : 40 + t * 80); p[1] = u8(on ? 180 : 90); p[2] = u8(t ? 200 : 60); p[3] = 255;
            }
        scene.pixels[t].resize(GXGetTexBufferSize(64, 64, GX_TF_RGB565, GX_FALSE, 0));
        gxEncodeTexture(GX_TF_RGB565, 64, 64, rgba.data(), scene.pixels[t].data());
        GXInitTexObj(&scene.objects[t], scene.pixels[t].data(), 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
        scene.textures[t].texObj = &scene.objects[t];
        scene.textures[t].mainPixels = scene.pixels[t].data();
        scene.textures[t].width = scene.textures[t].height = 64;
    }
    return &scene;
}

void drawFrame(Scene& s, int frame) {
    APIDLLclear(3, 0x203040);
    APIDLLenableCulling(2);
    APIDLLsetFog(0.2f, 0.25f, 0.3f, 300, 700);
    APIDLLsetAmbientLightColor(0.25f, 0.25f, 0.25f);
    APIDLLsetLightColor(0, 1, 0.9f, 0.8f);
    APIDLLsetLightColor(1, 0.2f, 0.3f, 0.6f);
    SViewRecord view;
    memset(&view, 0, sizeof view);
    for (int i = 0; i < 4; ++i) view.view[i][i] = 1;
    for (int i = 0; i < kBatches; ++i) {
        if (i % 10 == 0) {
            // Lights follow the instance: a transform change every ten batches.
            const float a = float(frame + i) * 0.01f;
            view.lightDir[0][0] = std::sin(a); view.lightDir[0][1] = -0.5f; view.lightDir[0][2] = std::cos(a);
            view.lightDir[1][0] = -1;
            APIDLLsetTransform(&view, 1.0f, 1.333f);
        }
        desiredTexture[0] = &s.textures[i & 1];
        int flags = 0xC0;
        if (i % 4 < 2) flags |= 0x08;
        if (i % 3 == 0) {
            flags |= 0x20;
            APIDLLsetDestBlend(i % 6 == 0 ? 0 : 1);
            APIDLLsetOpacity(0.75f);
        } else {
            APIDLLsetOpacity(1.0f);
        }
        APIDLLpolyList(s.vertices[i].data(), int(s.vertices[i].size()), s.indices.data(), kTrianglesPerBatch, flags);
    }
    APIDLLtoggle();
}

void BM_LitTexturedScene(benchmark::State& state) {
    static bool started = false;
    if (!started) {
        setupScreen();
        initAccelerator(nullptr);
        APImode = 1;
        started = true;
    }
    enableVSync = 0;  // throughput, not retrace pacing
    Scene* scene = buildScene();
    drawFrame(*scene, 0);  // shaders compiled and textures decoded outside the timing
    gxResetHostStats();
    double wall = 0;
    int frame = 1;
    for (auto _ : state) {
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        drawFrame(*scene, frame++);
        clock_gettime(CLOCK_MONOTONIC, &b);
        wall += double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
    }
    const GXHostStats& st = gxHostStats();
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["triangles/frame"] = double(st.verticesDrawn) / 3.0 / frames;
    state.counters["GL draws/frame"] = double(st.drawCalls) / frames;
    state.counters["GL share"] = wall > 0 ? st.glSeconds / wall : 0;
    state.counters["CPU share"] = wall > 0 ? 1.0 - st.glSeconds / wall : 0;
    state.counters["shader programs"] = double(st.shaderPrograms);
}
BENCHMARK(BM_LitTexturedScene)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
