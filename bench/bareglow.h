// The HDR glow's passes drawn by a minimal GL program in the stand-in's own
// context, with the glow's pixels: the frame's 512 x 448 box-filtered to
// 256 x 224, that drawn into a 128 x 128 square, the bright pass's
// subtraction over it, the two blurs' nine 128 x 128 copies each, the square
// added over the whole frame; finished. passes() draws each pass into a
// texture of its own, so that no copy is needed between them;
// passesThroughCopies() draws them as the stand-in does, each square in the
// frame's spare columns and copied into its texture by a draw of its own
// after the pass (five copies in all). The benchmarks run them after a frame
// without the glow, in turn with that frame alone: their ratio is the lowest
// the glow's ratio can go with the glow's pixels on this machine.
#pragma once
#include "bench/baregl.h"

inline const char* kGlowVs = R"(#version 330 core
uniform vec4 rect;    // x0, y0, x1, y1 in the target's pixels
uniform vec4 uvRect;  // u0, v0, u1, v1
uniform vec2 size;    // the target's size
out vec2 uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = mix(uvRect.xy, uvRect.zw, p);
    gl_Position = vec4(mix(rect.xy, rect.zw, p) / size * 2.0 - 1.0, 0.0, 1.0);
})";
inline const char* kGlowFs = R"(#version 330 core
in vec2 uv;
uniform sampler2D tex;
uniform vec4 colour;
out vec4 frag;
void main() { frag = texture(tex, uv) * colour; })";
inline const char* kBoxFs = R"(#version 330 core
uniform sampler2D tex;
uniform vec4 uvRect;  // u0, v0: the source's first texel; u1: 2 to box-filter, 1 to copy
out vec4 frag;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) * int(uvRect.z) + ivec2(uvRect.xy);
    if (uvRect.z < 2.0) { frag = texelFetch(tex, p, 0); return; }
    frag = (texelFetch(tex, p, 0) + texelFetch(tex, p + ivec2(1, 0), 0) + texelFetch(tex, p + ivec2(0, 1), 0) +
            texelFetch(tex, p + ivec2(1, 1), 0)) * 0.25;
})";

struct BareGlow {
    GLuint frameFbo = 0, frameTex = 0, fbo[4] = {}, tex[4] = {}, white = 0, vao = 0;
    GLuint glowProg = 0, boxProg = 0, shaders[3] = {};
    GLint rect = -1, uvRect = -1, size = -1, colour = -1, boxRect = -1, boxUv = -1, boxSize = -1;

    static GLuint program(GLuint vs, GLuint fs) {
        const GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        return p;
    }
    void make() {
        makeEfbSizedTarget(&frameFbo, &frameTex);
        glClearColor(0.6f, 0.5f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // 0: the half-size frame (256 x 256); 1, 2, 3: the squares.
        glGenFramebuffers(4, fbo);
        glGenTextures(4, tex);
        for (int i = 0; i < 4; ++i) {
            const int n = i == 0 ? 256 : 128;
            glBindTexture(GL_TEXTURE_2D, tex[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex[i], 0);
        }
        const unsigned char one[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, one);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        shaders[0] = bareGlShader(GL_VERTEX_SHADER, kGlowVs);
        shaders[1] = bareGlShader(GL_FRAGMENT_SHADER, kGlowFs);
        shaders[2] = bareGlShader(GL_FRAGMENT_SHADER, kBoxFs);
        glowProg = program(shaders[0], shaders[1]);
        boxProg = program(shaders[0], shaders[2]);
        rect = glGetUniformLocation(glowProg, "rect");
        uvRect = glGetUniformLocation(glowProg, "uvRect");
        size = glGetUniformLocation(glowProg, "size");
        colour = glGetUniformLocation(glowProg, "colour");
        boxRect = glGetUniformLocation(boxProg, "rect");
        boxUv = glGetUniformLocation(boxProg, "uvRect");
        boxSize = glGetUniformLocation(boxProg, "size");
        glGenVertexArrays(1, &vao);
    }
    void destroy() {
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(glowProg);
        glDeleteProgram(boxProg);
        for (GLuint s : shaders) glDeleteShader(s);
        glDeleteTextures(1, &white);
        glDeleteTextures(4, tex);
        glDeleteFramebuffers(4, fbo);
        glDeleteTextures(1, &frameTex);
        glDeleteFramebuffers(1, &frameFbo);
    }
    void target(GLuint f, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        glViewport(0, 0, w, h);
        glUniform2f(size, float(w), float(h));
    }
    void quad(GLuint source, float x0, float y0, float x1, float y1, float grey, float v1 = 1.0f) {
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform4f(rect, x0, y0, x1, y1);
        glUniform4f(uvRect, 0.0f, 0.0f, 1.0f, v1);
        glUniform4f(colour, grey, grey, grey, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    void blur(GLuint source, GLuint into, float sx, float sy) {
        target(into, 128, 128);
        blurInto(source, sx, sy);
    }
    // A copy of the frame's rectangle at (x, y) into fbo[i]: box-filtered,
    // or texel for texel.
    void copy(int i, int x, int y, int w, int h, bool box) {
        glUseProgram(boxProg);
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
        glViewport(0, 0, w, h);
        glUniform2f(boxSize, float(w), float(h));
        glUniform4f(boxRect, 0.0f, 0.0f, float(w), float(h));
        glUniform4f(boxUv, float(x), float(y), box ? 2.0f : 1.0f, 0.0f);
        glBindTexture(GL_TEXTURE_2D, frameTex);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glUseProgram(glowProg);
    }
    // The square of slot i (1, 2, 3) in the frame's spare columns.
    void square(int i) {
        target(frameFbo, 640, 528);
        glViewport(512, 128 * (i - 1), 128, 128);
        glUniform2f(size, 128.0f, 128.0f);
    }
    // The glow's passes as the stand-in draws them: each square drawn in the
    // frame's spare columns and copied into its texture after the pass.
    void passesThroughCopies() {
        halfSizeFrame();
        square(1);
        glDisable(GL_BLEND);
        quad(tex[0], 0, 0, 128, 128, 1.0f, 0.875f);
        copy(1, 512, 0, 128, 128, false);
        square(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        quad(white, 0, 0, 128, 128, 0.7f);
        glBlendEquation(GL_FUNC_ADD);
        copy(1, 512, 0, 128, 128, false);
        square(2);
        blurInto(tex[1], 1.333f, 0.0f);
        copy(2, 512, 128, 128, 128, false);
        square(1);
        blurInto(tex[2], 0.0f, 1.5f);
        copy(3, 512, 0, 128, 128, false);
        addOverTheFrame();
    }
    void blurInto(GLuint source, float sx, float sy) {
        for (int q : {0, -4, -3, -2, -1, 1, 2, 3, 4}) {
            if (q == 0) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            quad(source, sx * float(q), sy * float(q), 128.0f + sx * float(q), 128.0f + sy * float(q), 0.4f);
        }
    }
    // The GL state of every pass, then the frame's half-size copy.
    void halfSizeFrame() {
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        copy(0, 0, 80, 256, 224, true);
    }
    // The last square added over the frame, finished.
    void addOverTheFrame() {
        target(frameFbo, 640, 528);
        glEnable(GL_BLEND);
        quad(tex[3], 0, 80, 512, 528, 1.0f);
        glDisable(GL_BLEND);
        glFinish();
    }
    void passes() {
        halfSizeFrame();
        // Into the square, then the bright pass's subtraction.
        target(fbo[1], 128, 128);
        quad(tex[0], 0, 0, 128, 128, 1.0f, 0.875f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        quad(white, 0, 0, 128, 128, 0.7f);
        glBlendEquation(GL_FUNC_ADD);
        blur(tex[1], fbo[2], 1.333f, 0.0f);
        blur(tex[2], fbo[3], 0.0f, 1.5f);
        addOverTheFrame();
    }
    // The stand-in's GL state kept around each: made (and drawn once, so
    // that the shaders are compiled), the passes drawn, and destroyed.
    void makeKeepingState() {
        SavedGl saved;
        saved.save();
        make();
        passes();
        passesThroughCopies();
        saved.restore();
    }
    void drawKeepingState(bool throughCopies) {
        SavedGl saved;
        saved.save();
        if (throughCopies) passesThroughCopies();
        else passes();
        saved.restore();
    }
    void destroyKeepingState() {
        SavedGl saved;
        saved.save();
        destroy();
        saved.restore();
    }
};
