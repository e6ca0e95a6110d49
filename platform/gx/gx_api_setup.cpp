// Set-up of the GX stand-in: the render modes, GXInit (the GL context, the
// EFB's framebuffer, the vertex buffer, and the registers and drawing state
// at their reset values), the host's counters, the calls that flush or wait
// for drawing (GXFlush, GXDrawDone, GXPixModeSync), cache invalidation, and
// the frame counter of the texture cache's per-frame checks.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

using namespace gxi;

namespace {

// Brings the GL side up once and puts the emulated registers back to their start values on every
// GXInit. The first call creates the context, the EFB textures and framebuffer, and one buffer
// shared by vertices and indices; later calls reuse them, guarded by ready. After that, GXFlush
// submits the pending batch, while GXDrawDone also waits for the GPU and then lands the texture
// copies. nextFrame moves the frame counter on.
GXFifoObj fifoObj;

}  // namespace

// ---------------------------------------------------------------------------
// Render modes (our own records: 512 x 480 EFB copies shown 640 wide).

GXRenderModeObj GXNtsc480IntDf = {VI_TVMODE_NTSC_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                   {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                                  {8, 8, 10, 12, 10, 8, 8}};
// Differs from the NTSC record only in its TV mode.
GXRenderModeObj GXMpal480IntDf = {VI_TVMODE_MPAL_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                   {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                                  {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXPal528IntDf = {VI_TVMODE_PAL_INT, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0,
                                 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                  {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                                 {8, 8, 10, 12, 10, 8, 8}};

// hor and ver are margins for one side, so sizes shrink by twice the margin and origins move by it
// once. With 16 and 8 the NTSC mode becomes 608 wide and 464 high, at origin (56, 8).
void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, u16 hor, u16 ver) {
    ++stats.apiCalls;
    // Building the result in a local copy lets in and out be the same object.
    GXRenderModeObj m = *in;
    m.fbWidth = u16(in->fbWidth - 2 * hor);
    m.efbHeight = u16(in->efbHeight - 2 * ver);
    m.xfbHeight = u16(in->xfbHeight - 2 * ver);
    m.viXOrigin = u16(in->viXOrigin + hor);
    m.viYOrigin = u16(in->viYOrigin + ver);
    m.viWidth = u16(in->viWidth - 2 * hor);
    m.viHeight = u16(in->viHeight - 2 * ver);
    *out = m;
}

// ---------------------------------------------------------------------------
// Set-up and synchronisation

GXFifoObj* GXInit(void* base, u32 size) {
    ++stats.apiCalls;
    // The block is only recorded; nothing in this function writes to it.
    fifoObj.base = base;
    fifoObj.size = size;
    if (!ready) {
        if (!gxi::createContext(hostOptions().headless)) {
            fprintf(stderr, "GX: no OpenGL 3.3 core context (EGL surfaceless or SDL2 window)\n");
            hostExit(1);
        }
        HostScope scope;
        glGenTextures(1, &efbColor);
        glBindTexture(GL_TEXTURE_2D, efbColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GX_EFB_WIDTH, GX_EFB_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps, and this texture has one level, so
        // without this setting it would be incomplete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenTextures(1, &efbDepth);
        glBindTexture(GL_TEXTURE_2D, efbDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, GX_EFB_WIDTH, GX_EFB_HEIGHT, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &efbFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, efbColor, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, efbDepth, 0);
        // Needs both attachments in place, so it comes after them and before the first clear.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            fprintf(stderr, "GX: embedded frame buffer incomplete\n");
            hostExit(1);
        }
        glGenVertexArrays(1, &vertexArray);
        // The vertex array records the attribute set-up and the element buffer binding made below,
        // so it has to be bound before them.
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(3);
        glEnableVertexAttribArray(4);
        // 8 MiB of storage, allocated here without contents.
        vboCapacity = 8 << 20;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity), nullptr, GL_STREAM_DRAW);
        // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, and its
        // last argument is a byte offset into Vertex. The locations 0 to 4 must agree with the
        // vertex shader's inputs.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nrm)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, clr)));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, tex[0])));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, tex[1])));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vertexBuffer);  // the indices follow each batch's vertices
        glViewport(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT);
        // From here on the scissor box limits clears as well as draws.
        glEnable(GL_SCISSOR_TEST);
        // Point size comes from the vertex shader's gl_PointSize, not from glPointSize.
        glEnable(GL_PROGRAM_POINT_SIZE);
        // Room for 65536 vertices and 131072 indices up front saves regrowth; it is not a limit.
        batch.reserve(1 << 16);
        batchIndices.reserve(1 << 17);
        imm.bytes.reserve(1 << 16);
        // Set last, so that gxHostReady and GXDrawDone see true only once every GL object exists.
        ready = true;
    }
    // Registers to their reset values.
    st = State();
    // Each matrix is zeroed and then given a unit diagonal, making it an identity transform with
    // no translation.
    for (int i = 0; i < 10; ++i) {
        memset(st.posMtx[i], 0, sizeof st.posMtx[i]);
        memset(st.nrmMtx[i], 0, sizeof st.nrmMtx[i]);
        memset(st.texMtx[i], 0, sizeof st.texMtx[i]);
        for (int j = 0; j < 3; ++j) {
            st.posMtx[i][j][j] = 1;
            st.nrmMtx[i][j][j] = 1;
            st.texMtx[i][j][j] = 1;
        }
    }
    memset(st.proj, 0, sizeof st.proj);
    for (int j = 0; j < 4; ++j) st.proj[j][j] = 1;
    // With a[0] and k[0] at 1 and the rest 0, both attenuation terms are the constant 1, and the
    // distance divisor is not zero.
    for (GXLightObj& l : st.lights) {
        memset(&l, 0, sizeof l);
        l.a[0] = 1;
        l.k[0] = 1;
    }
    {
        HostScope scope;
        // Vertices still waiting from before the reset are dropped, not drawn.
        batch.clear();
        batchIndices.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        // Opaque black, with depth at 0xFFFFFF, the largest 24-bit value.
        clearRect(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, GXColor{0, 0, 0, 255}, 0xFFFFFF);
    }
    colorShadow = depthShadow = SHADOW_NONE;
    dropTextureCopies();
    // st was replaced without going through the setters, so the shader, every uniform group and
    // the applied GL state are marked stale by hand here.
    shaderDirty = true;
    for (u64& v : uniformVersions) ++v;
    applied.valid = 0;
    hostSetPresentHook(gxPresentFrame);
    return &fifoObj;
}

bool gxHostReady() { return ready; }
const GXHostStats& gxHostStats() { return stats; }
void gxResetHostStats() {
    // The program count outlives the reset; the other counters start afresh.
    u64 programsSoFar = stats.shaderPrograms;
    stats = GXHostStats();
    stats.shaderPrograms = programsSoFar;
}

void GXFlush() {
    ++stats.apiCalls;
    if (!batch.empty()) flushBatch();
}

void GXDrawDone() {
    ++stats.apiCalls;
    // Before GXInit there is no GL context for glFinish to act on.
    if (!ready) return;
    finishForRead();
    HostScope scope;
    GlTimer timer;
    // Blocks until the GPU has completed all earlier commands, so the copies are landed only after
    // it.
    glFinish();
    // The graphics processor has written every copy it made.
    landAllTextureCopies();
}

void GXPixModeSync() {
    ++stats.apiCalls;
    // Only submits the batch, without waiting as GXDrawDone does. The nested call adds a second
    // count to apiCalls.
    GXFlush();
}

void GXInvalidateTexAll() {
    ++stats.apiCalls;
    // The next bind of every texture checks its bytes again; one that a copy
    // drew into and whose bytes are still to come is its copy.
    for (auto& kv : texCache)
        if (!kv.second.ahead) kv.second.checkedFrame = ~0ull;
}
void GXInvalidateVtxCache() {}

void gxi::nextFrame() {
    // Advanced first, so displayListCacheFrame runs with the new frame number.
    ++frameCounter;
    displayListCacheFrame();
}
