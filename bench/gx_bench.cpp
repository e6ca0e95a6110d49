// Frames per second of a synthetic scene through the GX back end and the GL
// stand-in, headless: 50,000 lit, textured triangles in 500 batches with
// state changes between them (texture, blending, fog, lights), then the
// display copy and presentation. Reports the share of the frame spent inside
// GL calls (draws, uploads, read-backs, waits) against the stand-in's and
// the back end's own processor work. BM_BareGlScene is the peer: the same
// scene drawn straight through OpenGL 3.3 in the same context by a minimal
// program (one shader with two directional lights, fog and a texture; one
// buffer upload and one indexed draw per batch; the frame copied out once,
// as the display copy does, and finished), so that the stand-in's cost shows
// as the ratio of the two times; BM_StandInOverBareGl draws the two in turn
// and reports that ratio. All in wall time.
#include <benchmark/benchmark.h>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/baregl.h"
#include "bench/inturn.h"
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
    static bool built = false;
    if (built) return &scene;
    built = true;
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

void startStandIn() {
    static bool started = false;
    if (started) return;
    setupScreen();
    initAccelerator(nullptr);
    APImode = 1;
    started = true;
}

void BM_LitTexturedScene(benchmark::State& state) {
    startStandIn();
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


// The peer, in the stand-in's context: it saves the GL state it changes and
// puts it back around each frame, inside the timing (a handful of queries
// and sets, next to the frame's 500 draws).
const char* kPeerVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 nrm;
layout(location = 2) in vec2 uv;
uniform mat4 proj;
uniform vec3 lightDir[2];
uniform vec3 lightColor[2];
uniform vec3 ambient;
uniform vec2 fog;
out vec3 colour;
out vec2 tc;
out float fogF;
void main() {
    vec4 v = vec4(pos.x, pos.y, -pos.z, 1.0);
    gl_Position = proj * v;
    vec3 c = ambient;
    for (int i = 0; i < 2; ++i) c += lightColor[i] * max(dot(nrm, -lightDir[i]), 0.0);
    colour = min(c, vec3(1.0));
    tc = uv;
    fogF = clamp((pos.z - fog.x) / (fog.y - fog.x), 0.0, 1.0);
})";
const char* kPeerFs = R"(#version 330 core
in vec3 colour;
in vec2 tc;
in float fogF;
uniform sampler2D tex;
uniform float opacity;
uniform vec3 fogColour;
uniform float fogOn;
out vec4 frag;
void main() {
    vec4 t = texture(tex, tc);
    vec3 c = t.rgb * colour;
    c = mix(c, fogColour, fogF * fogOn);
    frag = vec4(c, t.a * opacity);
})";

// The peer's objects: a 640 x 528 target, the texture the frame is copied
// into, the program, two textures; made once, in the stand-in's context.
struct Peer {
    GLuint fbo, colour, depthRb, copyFbo, copyColour, prog, pvao, vbo, ibo, texs[2], vs, fs;
    GLint uDir, uFogOn, uOpacity;
    void setUp(Scene* s) {
        SavedGl saved;
        saved.save();
        makeEfbSizedTarget(&fbo, &colour);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 640, 528);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        makeEfbSizedTarget(&copyFbo, &copyColour);
        prog = glCreateProgram();
        vs = bareGlShader(GL_VERTEX_SHADER, kPeerVs);
        fs = bareGlShader(GL_FRAGMENT_SHADER, kPeerFs);
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glLinkProgram(prog);
        glUseProgram(prog);
        glGenTextures(2, texs);
        for (int t = 0; t < 2; ++t) {
            std::vector<u8> rgba(64 * 64 * 4);
            gxDecodeTexture(GX_TF_RGB565, 64, 64, s->pixels[t].data(), nullptr, 0, 0, rgba.data());
            glBindTexture(GL_TEXTURE_2D, texs[t]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        glGenVertexArrays(1, &pvao);
        glBindVertexArray(pvao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s->vertices[0].size() * sizeof(SVertex)), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SVertex), reinterpret_cast<void*>(offsetof(SVertex, x)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SVertex), reinterpret_cast<void*>(offsetof(SVertex, nx)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SVertex), reinterpret_cast<void*>(offsetof(SVertex, u)));
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s->indices.size() * 2), s->indices.data(), GL_STATIC_DRAW);
        const GLint uProj = glGetUniformLocation(prog, "proj"), uCol = glGetUniformLocation(prog, "lightColor"),
                    uAmb = glGetUniformLocation(prog, "ambient"), uFog = glGetUniformLocation(prog, "fog"),
                    uFogC = glGetUniformLocation(prog, "fogColour");
        uDir = glGetUniformLocation(prog, "lightDir");
        uFogOn = glGetUniformLocation(prog, "fogOn");
        uOpacity = glGetUniformLocation(prog, "opacity");
        const float proj[16] = {1, 0, 0, 0, 0, 1.333f, 0, 0, 0, 0, -1.0f / 8191, -1, 0, 0, -8192.0f / 8191, 0};
        glUniformMatrix4fv(uProj, 1, GL_FALSE, proj);
        const float colours[6] = {1, 0.9f, 0.8f, 0.2f, 0.3f, 0.6f};
        glUniform3fv(uCol, 2, colours);
        glUniform3f(uAmb, 0.25f, 0.25f, 0.25f);
        glUniform2f(uFog, 300, 700);
        glUniform3f(uFogC, 0.2f, 0.25f, 0.3f);
        saved.restore();
    }
    // One frame, the stand-in's GL state saved and put back around it.
    void frame(Scene* s, int f) {
        SavedGl saved;
        saved.save();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glUseProgram(prog);
        glBindVertexArray(pvao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        glViewport(0, 0, 512, 448);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendEquation(GL_FUNC_ADD);
        glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < kBatches; ++i) {
            if (i % 10 == 0) {
                const float a = float(f + i) * 0.01f;
                const float dirs[6] = {std::sin(a), -0.5f, std::cos(a), -1, 0, 0};
                glUniform3fv(uDir, 2, dirs);
            }
            glBindTexture(GL_TEXTURE_2D, texs[i & 1]);
            glUniform1f(uFogOn, i % 4 < 2 ? 1.0f : 0.0f);
            if (i % 3 == 0) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, i % 6 == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
                glUniform1f(uOpacity, 0.75f);
            } else {
                glDisable(GL_BLEND);
                glUniform1f(uOpacity, 1.0f);
            }
            const std::vector<SVertex>& v = s->vertices[i];
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(SVertex)), v.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(s->indices.size()), GL_UNSIGNED_SHORT, nullptr);
        }
        // The frame out of the target, as the stand-in's display copy takes it.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
        glBlitFramebuffer(0, 0, 512, 448, 0, 0, 512, 448, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFinish();
        saved.restore();
    }
};

Peer* peer() {
    static Peer* p = nullptr;
    if (!p) {
        p = new Peer;
        p->setUp(buildScene());
    }
    return p;
}

void BM_BareGlScene(benchmark::State& state) {
    startStandIn();
    Scene* s = buildScene();
    Peer* p = peer();
    p->frame(s, 0);
    int f = 1;
    for (auto _ : state) p->frame(s, f++);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareGlScene)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The stand-in's frame and the peer's in turn, so that both see the same
// machine load: the iteration time is the stand-in's frame; ratio is it over
// the peer's.
void BM_StandInOverBareGl(benchmark::State& state) {
    startStandIn();
    enableVSync = 0;
    Scene* s = buildScene();
    Peer* p = peer();
    drawFrame(*s, 0);
    p->frame(s, 0);
    // Both draw frame f of the scene; the peer's turn comes first.
    int f = 1;
    auto seconds = [](auto&& draw) {
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    measureInTurn(
        state, "stand-in ms", [&] { return seconds([&] { drawFrame(*s, f++); }); }, "bare GL ms",
        [&] { return seconds([&] { p->frame(s, f); }); }, true);
}
BENCHMARK(BM_StandInOverBareGl)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace
