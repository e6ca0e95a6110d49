// Display lists (GXCallDisplayList): a big-endian command stream of
// primitives (and register loads, skipped here), decoded through the vertex
// descriptor and attribute formats of the moment.
//
// A list is decoded once and kept: its vertex records and the indices of the
// triangles, lines and points they make go into a GL buffer of its own, found
// again by the list's address and size and the vertex formats it was decoded
// with, as textures are by address. Its bytes are hashed again once per
// presented frame, and a few of its words at every call, so that a list
// rewritten in place is decoded again.
// Each call then draws from the buffer with the state of the moment: an
// instance costs its matrices and the draw. Equal vertex records of a list
// are kept once, so that GL shades each once. A list that reads an attribute
// through an index (its vertices depend on the arrays too) is decoded at
// every call, as is every list while gxSetDisplayListCache(false) holds. The
// notes a list's decoding writes come again at each call, as its decoding
// would write them. Lists not called for ten seconds of frames are dropped.
#include <cstddef>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"

namespace gxi {

bool displayListCacheOn = true;

namespace {

// Walks the commands of a list: each primitive goes to primitive(prim,
// format, count, vertices, vertex size), each complaint to note(text).
template <class Primitive, class Note>
void parseList(const u8* p, u32 nbytes, Primitive primitive, Note note) {
    u32 off = 0;
    while (off < nbytes) {
        u8 cmd = p[off];
        if (cmd == 0x00 || cmd == 0x48) { ++off; continue; }  // no-op, vertex cache invalidate
        if (cmd == 0x08) { off += 6; continue; }              // CP register load
        if (cmd == 0x61) { off += 5; continue; }              // BP register load
        if (cmd == 0x10) {                                    // XF register load
            if (off + 5 > nbytes) break;
            u32 n = u32(byteorder::readBE16(p + off + 1)) + 1;
            off += 5 + 4 * n;
            continue;
        }
        u8 prim = cmd & 0xF8, fmtIndex = cmd & 7;
        if (!validPrimitive(prim)) {
            note("GX: unknown display list command; rest of the list skipped\n");
            return;
        }
        if (off + 3 > nbytes) {
            note("GX: display list ends inside a primitive header\n");
            return;
        }
        u32 count = byteorder::readBE16(p + off + 1);
        u32 vs = vertexSize(fmtIndex);
        off += 3;
        if (vs == 0 || u64(count) * vs > nbytes - off) {
            note("GX: display list primitive runs past the list; rest skipped\n");
            return;
        }
        primitive(prim, fmtIndex, count, p + off, vs);
        off += count * vs;
    }
}

// What a list's vertices depend on besides its bytes.
struct VertexFormats {
    u8 desc[GX_VA_MAX_ATTR];
    AttrFmt fmt[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
};

void currentFormats(VertexFormats* f) {
    memcpy(f->desc, st.desc, sizeof f->desc);
    memcpy(f->fmt, st.fmt, sizeof f->fmt);
}

bool anyIndexed() {
    for (u8 d : st.desc)
        if (d == GX_INDEX8 || d == GX_INDEX16) return true;
    return false;
}

struct ListKey {
    const void* list;
    u64 bytes;
    bool operator==(const ListKey& o) const { return list == o.list && bytes == o.bytes; }
};
struct ListKeyHash {
    size_t operator()(const ListKey& k) const {
        return size_t((reinterpret_cast<uintptr_t>(k.list) * 0x9E3779B97F4A7C15ull) ^ k.bytes);
    }
};

// A run of primitives of one class: a range of the indices.
struct ListRun {
    PrimClass cls;
    u32 first, count;
};

// A few words of the list, from its ends and spread over it: checked at
// every call, so that another list put at the same address (or one
// rewritten in place) is seen at once almost always; the whole list is
// hashed once a frame.
u64 glance(const u8* p, u32 n) {
    if (n <= 256) return textureHash(p, n);
    u64 words[20];
    memcpy(&words[0], p, 32);
    memcpy(&words[4], p + n - 32, 32);
    for (u32 i = 0; i < 12; ++i) memcpy(&words[8 + i], p + u64(n - 8) * (i + 1) / 13, 8);
    return textureHash(words, sizeof words);
}

struct ListEntry {
    VertexFormats formats;
    u64 hash = 0, glance = 0;
    u64 checkedFrame = ~0ull;
    u64 usedFrame = 0;
    GLuint vao = 0, buffer = 0;
    size_t indexOffset = 0;
    std::vector<ListRun> runs;
    std::vector<const char*> notes;
};

std::unordered_map<ListKey, ListEntry, ListKeyHash> lists;

// Decodes the list into the entry's buffer.
void build(ListEntry& e, const u8* p, u32 nbytes) {
    HostScope scope;
    static std::vector<Vertex> vertices, decoded;
    static std::vector<u32> indices;
    vertices.clear();
    indices.clear();
    e.runs.clear();
    e.notes.clear();
    parseList(
        p, nbytes,
        [&](u8 prim, u32 fmtIndex, u32 count, const u8* data, u32 vs) {
            if (count == 0) return;
            decoded.resize(count);
            // Every attribute is direct here: a vertex always decodes.
            if (!decodePrimitive(fmtIndex, count, data, vs, decoded.data())) return;
            const u32 at = u32(indices.size());
            const u32 added = appendPrimitive(prim, decoded.data(), count, vertices, indices);
            if (!added) return;
            const PrimClass cls = primClass(prim);
            if (!e.runs.empty() && e.runs.back().cls == cls) e.runs.back().count += added;
            else e.runs.push_back({cls, at, added});
        },
        [&](const char* text) { e.notes.push_back(text); });
    // Equal vertex records are kept once: GL shades each once. (A record is
    // fourteen floats, without padding; the keys view the decoded records.)
    {
        static std::unordered_map<std::string_view, u32> seen;
        static std::vector<Vertex> unique;
        static std::vector<u32> remap;
        seen.clear();
        unique.clear();
        remap.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const std::string_view bytes(reinterpret_cast<const char*>(&vertices[i]), sizeof(Vertex));
            const auto [it, fresh] = seen.try_emplace(bytes, u32(unique.size()));
            if (fresh) unique.push_back(vertices[i]);
            remap[i] = it->second;
        }
        for (u32& i : indices) i = remap[i];
        seen.clear();
        vertices.swap(unique);
    }
    GlTimer timer;
    if (!e.buffer) {
        glGenBuffers(1, &e.buffer);
        glGenVertexArrays(1, &e.vao);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.buffer);
        for (GLuint a = 0; a < 5; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nrm)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, clr)));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, tex[0])));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, tex[1])));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.buffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    }
    const size_t vertexBytes = vertices.size() * sizeof(Vertex), indexBytes = indices.size() * sizeof(u32);
    e.indexOffset = vertexBytes;
    glBindBuffer(GL_ARRAY_BUFFER, e.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes + indexBytes), nullptr, GL_STATIC_DRAW);
    if (vertexBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices.data());
    if (indexBytes) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vertexBytes), GLsizeiptr(indexBytes), indices.data());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
}

void draw(const ListEntry& e) {
    for (const char* text : e.notes) hostDebugWrite(text);
    if (e.runs.empty()) return;
    if (!batch.empty()) flushBatch();
    HostScope scope;
    GlTimer timer;
    prepareDraw();
    glBindVertexArray(e.vao);
    for (const ListRun& r : e.runs) {
        glDrawElements(primMode(r.cls), GLsizei(r.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(e.indexOffset + size_t(r.first) * sizeof(u32)));
        ++stats.drawCalls;
        stats.verticesDrawn += r.count;
    }
    glBindVertexArray(vertexArray);
}

void callUncached(const u8* p, u32 nbytes) {
    parseList(p, nbytes, emitPrimitive, hostDebugWrite);
}

}  // namespace

void displayListCacheFrame() {
    // Lists unused for ten seconds of frames go.
    constexpr u64 kKeepFrames = 600;
    if (frameCounter % 60 != 0) return;
    HostScope scope;
    for (auto it = lists.begin(); it != lists.end();) {
        if (frameCounter - it->second.usedFrame > kKeepFrames) {
            glDeleteBuffers(1, &it->second.buffer);
            glDeleteVertexArrays(1, &it->second.vao);
            it = lists.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace gxi

using namespace gxi;

void gxSetDisplayListCache(bool on) { displayListCacheOn = on; }

void GXCallDisplayList(const void* list, u32 nbytes) {
    ++stats.apiCalls;
    const u8* p = static_cast<const u8*>(list);
    if (!p) return;
    if (!displayListCacheOn || !ready || anyIndexed()) {
        callUncached(p, nbytes);
        return;
    }
    ListEntry* e;
    {
        HostScope scope;
        e = &lists[ListKey{list, nbytes}];
    }
    VertexFormats formats;
    currentFormats(&formats);
    const bool sameFormats = e->vao && memcmp(&formats, &e->formats, sizeof formats) == 0;
    const u64 g = glance(p, nbytes);
    if (!sameFormats || e->checkedFrame != frameCounter || g != e->glance) {
        const u64 h = textureHash(p, nbytes);
        if (!sameFormats || h != e->hash) {
            e->formats = formats;
            build(*e, p, nbytes);
        }
        e->hash = h;
        e->glance = g;
        e->checkedFrame = frameCounter;
    }
    e->usedFrame = frameCounter;
    draw(*e);
}
