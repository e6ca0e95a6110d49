// The draw of a batch: at the first state change that matters (or a copy,
// peek or sync) the vertices and indices collected so far go into a ring
// buffer and out in one indexed GL draw, once the program, the uniforms it
// lacks, the textures and the GL fixed-function state (blending, depth,
// culling, write masks, scissor) have been brought in line with the GX state. The fixed-function
// state applied is remembered, so that state left unchanged costs no GL call.
#include <algorithm>
#include <cstring>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

namespace gxi {
namespace {

// Where the next batch goes in the ring buffer; always a whole number of
// vertex records.
size_t ringOffset = 0;

// ---------------------------------------------------------------------------
// GL fixed-function state

GLenum blendFactor(u8 f, bool isSrc) {
    switch (f) {
    case GX_BL_ZERO: return GL_ZERO;
    case GX_BL_ONE: return GL_ONE;
    case GX_BL_SRCCLR: return isSrc ? GL_DST_COLOR : GL_SRC_COLOR;
    case GX_BL_INVSRCCLR: return isSrc ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GX_BL_SRCALPHA: return GL_SRC_ALPHA;
    case GX_BL_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GX_BL_DSTALPHA: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
    }
}
GLenum compareFunc(u8 c) {
    static const GLenum f[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f[c & 7];
}

void applyFixedState() {
    u8 alphaMask = st.alphaUpdate && efbHasAlpha();
    bool all = !applied.valid;
    if (all || applied.blendType != st.blendType || applied.blendSrc != st.blendSrc || applied.blendDst != st.blendDst) {
        if (st.blendType == GX_BM_NONE || st.blendType == GX_BM_LOGIC) {
            glDisable(GL_BLEND);
        } else if (st.blendType == GX_BM_SUBTRACT) {
            // The frame minus the source; the factors are not used.
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            glBlendFunc(GL_ONE, GL_ONE);
        } else {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(blendFactor(st.blendSrc, true), blendFactor(st.blendDst, false));
        }
        applied.blendType = st.blendType; applied.blendSrc = st.blendSrc; applied.blendDst = st.blendDst;
    }
    if (all || applied.zEnable != st.zEnable || applied.zFunc != st.zFunc || applied.zUpdate != st.zUpdate) {
        if (st.zEnable) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compareFunc(st.zFunc));
            glDepthMask(st.zUpdate ? GL_TRUE : GL_FALSE);
        } else {
            // GX writes no depth while the compare is off.
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
        applied.zEnable = st.zEnable; applied.zFunc = st.zFunc; applied.zUpdate = st.zUpdate;
    }
    if (all || applied.cull != st.cull) {
        if (st.cull == GX_CULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(st.cull == GX_CULL_BACK ? GL_BACK : st.cull == GX_CULL_FRONT ? GL_FRONT : GL_FRONT_AND_BACK);
        }
        applied.cull = st.cull;
    }
    if (all || applied.colorMask != st.colorUpdate || applied.alphaMask != alphaMask) {
        GLboolean c = st.colorUpdate ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, alphaMask ? GL_TRUE : GL_FALSE);
        applied.colorMask = st.colorUpdate; applied.alphaMask = alphaMask;
    }
    u32 sc[4];
    s32 x = s32(st.scissor[0]) - st.scissorOffset[0], y = s32(st.scissor[1]) - st.scissorOffset[1];
    sc[0] = u32(std::max(0, x)); sc[1] = u32(std::max(0, y));
    sc[2] = st.scissor[2] - (sc[0] - x); sc[3] = st.scissor[3] - (sc[1] - y);
    if (all || memcmp(applied.scissor, sc, sizeof sc) != 0) {
        glScissor(GLint(sc[0]), GLint(sc[1]), GLsizei(sc[2]), GLsizei(sc[3]));
        memcpy(applied.scissor, sc, sizeof sc);
    }
    applied.valid = 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Batch flush

void prepareDraw() {
    syncShadowsToGl();
    resolveTextures();
    if (shaderDirty || !currentProgram) {
        Program* p = programForState();
        if (p != currentProgram) {
            glUseProgram(p->id);
            currentProgram = p;
        }
        shaderDirty = false;
    }
    uploadUniforms(currentProgram);
    applyFixedState();
    bindTextures();
}

GLenum primMode(PrimClass pc) { return pc == PRIM_TRIANGLES ? GL_TRIANGLES : pc == PRIM_LINES ? GL_LINES : GL_POINTS; }

void flushBatch() {
    if (batch.empty() || !ready) {
        batch.clear();
        batchIndices.clear();
        return;
    }
    HostScope scope;
    GlTimer timer;
    prepareDraw();
    // The vertices and then their indices go into one ring buffer (bound for
    // both) in one mapping. Ranges not drawn from since the ring last wrapped
    // are written without synchronisation; the first mapping after a wrap
    // lets GL wait for draws that may still read the start of the buffer
    // (the buffer is kept, not orphaned, so that no new storage is made and
    // touched every time round).
    const size_t vertexBytes = batch.size() * sizeof(Vertex);
    const size_t indexBytes = batchIndices.size() * sizeof(u32);
    const size_t bytes = vertexBytes + indexBytes;
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (bytes > vboCapacity) {
        vboCapacity = std::max(bytes, vboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity), nullptr, GL_STREAM_DRAW);
        ringOffset = 0;
    } else if (ringOffset + bytes > vboCapacity) {
        ringOffset = 0;
        access &= ~GLbitfield(GL_MAP_UNSYNCHRONIZED_BIT);
    }
    u8* dst = static_cast<u8*>(glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(ringOffset), GLsizeiptr(bytes), access));
    if (dst) {
        memcpy(dst, batch.data(), vertexBytes);
        memcpy(dst + vertexBytes, batchIndices.data(), indexBytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(ringOffset), GLsizeiptr(vertexBytes), batch.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(ringOffset + vertexBytes), GLsizeiptr(indexBytes),
                        batchIndices.data());
    }
    glDrawElementsBaseVertex(primMode(batchPrim), GLsizei(batchIndices.size()), GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(ringOffset + vertexBytes), GLint(ringOffset / sizeof(Vertex)));
    ringOffset += (bytes + sizeof(Vertex) - 1) / sizeof(Vertex) * sizeof(Vertex);
    ++stats.drawCalls;
    ++stats.batches;
    stats.verticesDrawn += batchIndices.size();
    batch.clear();
    batchIndices.clear();
}

}  // namespace gxi
