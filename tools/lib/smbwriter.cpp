// Static-model writer.
//
// Model description text, one statement a line ('#' starts a comment):
//   material TEXTURE|- [blend=N] [flags=N] [clamp=N] [columns=N] [rows=N]
//            [frame|rotate|scaleu|scalev|scrollu|scrollv=TYPE,BASE,AMP,FREQ,PHASE]
//   part NAME MATERIAL box X0 Y0 Z0 X1 Y1 Z1 [indexed]
//   part NAME MATERIAL grid N SIZE [indexed]
//   collision NAME box X0 Y0 Z0 X1 Y1 Z1
//   frames N
//   key FRAME PART W X Y Z TX TY TZ      (PART counts render parts, then collision parts)
#include "tools/lib/smbwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "tools/lib/bytevec.h"
#include "tools/lib/textdesc.h"

namespace smb {
namespace {

using bytevec::putBE16;
using bytevec::putBE32;
using bytevec::putLE16;
using bytevec::putLE32;
using bytevec::putLEFloat;

// Fills a field of exactly size bytes, cutting the name to size - 1 characters so that a closing
// zero remains.
void putName(std::vector<uint8_t>& out, const std::string& name, size_t size) {
    for (size_t i = 0; i < size; ++i) out.push_back(i + 1 < size && i < name.size() ? uint8_t(name[i]) : 0);
}
void putTexture(std::vector<uint8_t>& out, int32_t mode, const std::string& name) {
    const std::vector<uint8_t> t = textureRecord(mode, name);
    out.insert(out.end(), t.begin(), t.end());
}
void putWave(std::vector<uint8_t>& out, const Wave& w) {
    putLE32(out, uint32_t(w.type));
    putLEFloat(out, w.base);
    putLEFloat(out, w.amplitude);
    putLEFloat(out, w.frequency);
    putLEFloat(out, w.phase);
}

// The largest shift n (at most 15) with maxAbs * 2^n inside a signed 16-bit word.
uint32_t shiftFor(float maxAbs) {
    // Starts at the finest scale and steps down until the value fits. For 1.0, 2^15 gives 32768,
    // one too many, so the shift is 14; for 100 it is 8 (25600). All zeros keep 15. A value too
    // large even at shift 0 is clamped in quant16.
    uint32_t n = 15;
    while (n > 0 && maxAbs * float(1 << n) > 32767.0f) --n;
    return n;
}
// Fixed point: the value times 2^shift, rounded. 1.5 at shift 14 is stored as 24576. Clamping
// comes before the cast, so a value out of range stops at the limit instead of changing its sign.
int16_t quant16(float v, uint32_t shift) {
    float q = std::round(v * float(1 << shift));
    return int16_t(std::clamp(q, -32768.0f, 32767.0f));
}
int8_t quant8(float v, uint32_t shift) {
    float q = std::round(v * float(1 << shift));
    return int8_t(std::clamp(q, -128.0f, 127.0f));
}

// At shift 6 a normal component of 1 is stored as 64 and -1 as -64, both well inside a signed
// byte; shift 7 would need 128 for 1.
constexpr uint32_t kNormShift = 6;

// A vertex takes 13 bytes: three 16-bit positions, three normal bytes and two 16-bit texture
// coordinates. The odd size is why buildPacket has to pad before 16-bit indices.
void putPackedVertex(std::vector<uint8_t>& out, const Vertex& v, uint32_t posShift, uint32_t uvShift) {
    putBE16(out, uint16_t(quant16(v.x, posShift)));
    putBE16(out, uint16_t(quant16(v.y, posShift)));
    putBE16(out, uint16_t(quant16(v.z, posShift)));
    out.push_back(uint8_t(quant8(v.nx, kNormShift)));
    out.push_back(uint8_t(quant8(v.ny, kNormShift)));
    out.push_back(uint8_t(quant8(v.nz, kNormShift)));
    putBE16(out, uint16_t(quant16(v.u, uvShift)));
    putBE16(out, uint16_t(quant16(v.v, uvShift)));
}

// Pads by the length of the whole vector, so it aligns offsets counted from the vector's first
// byte; buildPacket passes the packet alone.
void padTo(std::vector<uint8_t>& out, size_t multiple) {
    while (out.size() % multiple) out.push_back(0);
}

}  // namespace

// 72 bytes: two words and a 64-byte name. The words are big-endian, although the material words
// around the record are little-endian.
std::vector<uint8_t> textureRecord(int32_t mode, const std::string& name) {
    std::vector<uint8_t> r;
    putBE32(r, uint32_t(mode));
    putBE32(r, 0);
    putName(r, name, 64);
    return r;
}

// All three textures share the material's one mode. The record is 356 bytes: 4 for the blend mode,
// 3 x 72 for textures, 8 for clamp and flags, 6 x 20 for waves and 8 for the grid. The order of
// the waves in the loop is their order in the file.
std::vector<uint8_t> materialRecord(const Material& m) {
    std::vector<uint8_t> r;
    putLE32(r, uint32_t(m.blendMode));
    putTexture(r, m.textureMode, m.diffuse);
    putTexture(r, m.textureMode, m.second);
    putTexture(r, m.textureMode, m.specular);
    putLE32(r, uint32_t(m.clampMode));
    putLE32(r, uint32_t(m.flags));
    for (const Wave* w : {&m.frame, &m.rotate, &m.scaleU, &m.scaleV, &m.scrollU, &m.scrollV}) putWave(r, *w);
    // The grid words go in the console's order.
    putBE32(r, uint32_t(m.frameColumns));
    putBE32(r, uint32_t(m.frameRows));
    return r;
}

// Builds the body behind 32 reserved bytes and copies the header in last, when the offsets and
// sizes are known. An indexed part stores its vertex table and then the indices; the other kind
// stores a list of primitives with every corner written out. Both need indices that lie inside
// part.vertices.
Packet buildPacket(const Part& part) {
    float maxPos = 0, maxUV = 0;
    // One shift serves all three axes and one both texture coordinates, so the largest value sets
    // the precision for the whole part.
    for (const Vertex& v : part.vertices) {
        maxPos = std::max({maxPos, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        maxUV = std::max({maxUV, std::fabs(v.u), std::fabs(v.v)});
    }
    const uint32_t posShift = shiftFor(maxPos), uvShift = shiftFor(maxUV);
    const int triangles = int(part.triangles.size() / 3);
    Packet p;
    p.vertexCount = int(part.vertices.size());
    p.triangleCount = triangles;
    std::vector<uint8_t>& d = p.data;
    d.resize(32, 0);
    if (part.kind == PacketKind::Indexed) {
        p.kind = 1;
        for (const Vertex& v : part.vertices) putPackedVertex(d, v, posShift, uvShift);
        // The indices must start at an even offset: three vertices end at 32 + 39 = 71, so one
        // zero moves the start to 72.
        padTo(d, 2);
        const uint32_t indexOffset = uint32_t(d.size());
        for (uint16_t i : part.triangles) putBE16(d, i);
        padTo(d, 32);
        std::vector<uint8_t> h;
        // Eight words, exactly the 32 bytes reserved. The index offset counts from the packet's
        // start, header included.
        for (uint32_t w : {0u, indexOffset, 0u, 0u, posShift, kNormShift, uvShift, 1u}) putBE32(h, w);
        std::copy(h.begin(), h.end(), d.begin());
    } else {
        p.kind = 0;
        // Primitives of at most 21845 triangles (65535 vertices) each.
        for (int t = 0; t < triangles;) {
            // The vertex count goes into a 16-bit word, and 3 x 21845 = 65535 is the most it
            // holds. 30000 triangles become primitives of 21845 and 8155.
            const int n = std::min(triangles - t, 21845);
            d.push_back(0x00);       // no-op
            d.push_back(0x90 | 4);   // triangles, vertex format 4
            putBE16(d, uint16_t(3 * n));
            // Corners are looked up here and written in full, shared ones repeatedly: a box has 24
            // vertices but writes 36. t counts triangles, hence 3 * t for the first corner.
            for (int k = 0; k < 3 * n; ++k) putPackedVertex(d, part.vertices[part.triangles[3 * t + k]], posShift, uvShift);
            t += n;
        }
        // The zero bytes used as filling read as no-ops, so they can be part of the list.
        padTo(d, 32);
        // Leaves out the header but counts the padding. For a box the body is 4 + 36 x 13 = 472
        // bytes, the packet 504 padded to 512, and the list size 480.
        const uint32_t listSize = uint32_t(d.size() - 32);
        std::vector<uint8_t> h;
        for (uint32_t w : {listSize, uint32_t(d.size()), 32u, 0u, posShift, kNormShift, uvShift, 1u}) putBE32(h, w);
        std::copy(h.begin(), h.end(), d.begin());
    }
    return p;
}

// Writes the counts, materials, collision parts, bounding box, part headers, any key frames and
// then the packets. Readers of the layout get offsets taken just before the matching field is
// written.
std::vector<uint8_t> writeModel(const Model& model, Layout* layout) {
    Layout local;
    Layout& L = layout ? *layout : local;
    L = Layout();
    std::vector<uint8_t> out;
    putLE32(out, 7);
    putLE32(out, uint32_t(model.parts.size()));
    putLE32(out, uint32_t(model.collisionParts.size()));
    putLE32(out, uint32_t(model.materials.size()));
    putLE32(out, uint32_t(model.frameCount));
    for (const Material& m : model.materials) {
        L.materials.push_back(out.size());
        putLE32(out, 7);
        std::vector<uint8_t> r = materialRecord(m);
        out.insert(out.end(), r.begin(), r.end());
    }
    // Starts inside out, so the first vertex sets both ends. The box takes in collision and render
    // vertices alike; a model with neither keeps these start values.
    float lo[3] = {1e37f, 1e37f, 1e37f}, hi[3] = {-1e37f, -1e37f, -1e37f};
    auto grow = [&](float x, float y, float z, float* l, float* h) {
        const float p[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            l[i] = std::min(l[i], p[i]);
            h[i] = std::max(h[i], p[i]);
        }
    };
    for (const CollisionPart& c : model.collisionParts) {
        putName(out, c.name, 32);
        // Points behind the name, at the word that opens the part's record.
        L.collisionParts.push_back(out.size());
        putLE32(out, 1);
        putLE32(out, uint32_t(c.vertices.size() / 3));
        putLE32(out, uint32_t(c.triangles.size() / 3));
        // Coordinates lie three to a vertex. The bound skips an incomplete last group, in step
        // with the count size / 3 written above.
        for (size_t i = 0; i + 2 < c.vertices.size(); i += 3) {
            putLEFloat(out, c.vertices[i]);
            putLEFloat(out, c.vertices[i + 1]);
            putLEFloat(out, c.vertices[i + 2]);
            grow(c.vertices[i], c.vertices[i + 1], c.vertices[i + 2], lo, hi);
        }
        for (uint16_t i : c.triangles) putLE16(out, i);
    }
    // The packets go at the end of the file, but the mesh headers before them hold their sizes, so
    // they are built first.
    std::vector<Packet> packets;
    for (const Part& p : model.parts) {
        packets.push_back(buildPacket(p));
        for (const Vertex& v : p.vertices) grow(v.x, v.y, v.z, lo, hi);
    }
    L.box = out.size();
    for (float f : lo) putLEFloat(out, f);
    for (float f : hi) putLEFloat(out, f);
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const Part& p = model.parts[i];
        putName(out, p.name, 32);
        L.partMaterials.push_back(out.size());
        putLE16(out, p.material);
        L.partHeaders.push_back(out.size());
        const std::vector<uint8_t> h = meshHeader(p, packets[i]);
        out.insert(out.end(), h.begin(), h.end());
    }
    // A model of one frame has neither parents nor keys in the file. Otherwise each table runs
    // over the render parts and then the collision parts, the numbering "key" statements use.
    if (model.frameCount > 1) {
        const size_t total = model.parts.size() + model.collisionParts.size();
        L.keys = out.size();
        // Parts without an entry get parent 0. parseModelText sets no parents, so this goes for
        // every part of a model read from text.
        for (size_t i = 0; i < total; ++i) putLE16(out, i < model.parents.size() ? model.parents[i] : 0);
        for (int f = 0; f < model.frameCount; ++f) {
            for (size_t i = 0; i < total; ++i) {
                Key k;
                // Frames and parts without a key get a default Key, so the table always has
                // frameCount x total entries.
                if (size_t(f) < model.keys.size() && i < model.keys[f].size()) k = model.keys[f][i];
                for (float v : {k.w, k.x, k.y, k.z, k.tx, k.ty, k.tz}) putLEFloat(out, v);
            }
        }
    }
    for (const Packet& p : packets) {
        L.packetData.push_back(out.size());
        out.insert(out.end(), p.data.begin(), p.data.end());
    }
    return out;
}

// 13 words, 52 bytes. The box is this part's own, taken from the vertices before they are rounded
// for the packet; a part without vertices keeps the inside-out start values.
std::vector<uint8_t> meshHeader(const Part& part, const Packet& packet) {
    float lo[3] = {1e37f, 1e37f, 1e37f}, hi[3] = {-1e37f, -1e37f, -1e37f};
    for (const Vertex& v : part.vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    std::vector<uint8_t> out;
    putLE32(out, 2);
    for (float f : lo) putLEFloat(out, f);
    for (float f : hi) putLEFloat(out, f);
    putLE32(out, 2);
    putLE32(out, uint32_t(packet.data.size()));
    putLE32(out, uint32_t(packet.kind));
    putLE32(out, uint32_t(packet.vertexCount));
    putLE32(out, uint32_t(packet.triangleCount));
    putLE32(out, 0);
    return out;
}

// Takes the corners in order around the edge, beginning where the texture's (0, 0) goes, and cuts
// the quad along the diagonal from corner 0 to corner 2. It adds four new vertices each time, so
// neighbouring faces can have different normals and texture coordinates.
void addQuad(Part& part, const float c[4][3], float nx, float ny, float nz) {
    const uint16_t base = uint16_t(part.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) part.vertices.push_back({c[i][0], c[i][1], c[i][2], nx, ny, nz, uv[i][0], uv[i][1]});
    for (int i : {0, 1, 2, 0, 2, 3}) part.triangles.push_back(uint16_t(base + i));
}

// Gives 24 vertices and 12 triangles. The faces are wound for x0 < x1, y0 < y1 and z0 < z1;
// swapping one pair turns the winding inwards while the normals in n stay as they are. Rows of f
// and n must stay in the same order.
void addBox(Part& part, float x0, float y0, float z0, float x1, float y1, float z1) {
    const float f[6][4][3] = {
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}},  // -z
        {{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}},  // +z
        {{x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}},  // -x
        {{x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}},  // +x
        {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},  // +y
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // -y
    };
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int i = 0; i < 6; ++i) addQuad(part, f[i], n[i][0], n[i][1], n[i][2]);
}

// Lays (n + 1) x (n + 1) vertices in the plane z = 0, centred on the origin and facing -z, with
// the first row at the top: n = 2 and size 4 give y = 2, 0, -2. n must be at least 1, as it
// divides. In an empty part n = 255 is the largest whose indices fit 16 bits.
void addGrid(Part& part, int n, float size) {
    const uint16_t base = uint16_t(part.vertices.size());
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            part.vertices.push_back({(u - 0.5f) * size, (0.5f - v) * size, 0, 0, 0, -1, u, v});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The cell's corners: a, b to its right, c below a and d below b. With n = 2 and base
            // 0, cell i = 1, j = 1 has 4, 5, 7 and 8 and gives triangles 4 5 8 and 4 8 7.
            const uint16_t a = uint16_t(base + j * (n + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                           d = uint16_t(c + 1);
            for (uint16_t k : {a, b, d, a, d, c}) part.triangles.push_back(k);
        }
}

// Unlike addBox, the faces share eight corners, as collision vertices have no normals. They are
// plain floats, hence the division by 3 for the base. The winding needs each first bound below its
// second.
void addCollisionBox(CollisionPart& part, float x0, float y0, float z0, float x1, float y1, float z1) {
    const uint16_t base = uint16_t(part.vertices.size() / 3);
    // The bits of i choose the bounds: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (x1, y0,
    // z1), and the face table counts on this numbering.
    for (int i = 0; i < 8; ++i) {
        part.vertices.push_back(i & 1 ? x1 : x0);
        part.vertices.push_back(i & 2 ? y1 : y0);
        part.vertices.push_back(i & 4 ? z1 : z0);
    }
    // Each face wound so that the collision's normal, (v1 - v0) x (v2 - v1),
    // points out of the box: one-sided tests stop what comes from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : faces)
        for (int k : {0, 1, 2, 0, 2, 3}) part.triangles.push_back(uint16_t(base + q[k]));
}

namespace {
// Needs all five numbers with commas between them. On failure the wave may already hold some of
// the new values.
bool parseWave(const std::string& v, Wave* w) {
    std::istringstream s(v);
    char c1, c2, c3, c4;
    return bool(s >> w->type >> c1 >> w->base >> c2 >> w->amplitude >> c3 >> w->frequency >> c4 >> w->phase) &&
           c1 == ',' && c2 == ',' && c3 == ',' && c4 == ',';
}
}  // namespace

// Finds the field for the key first, as a wave or a number, then reads the value into it. At most
// one of the two pointers is set; neither means the key is unknown.
bool parseMaterialKey(const std::string& kv, Material* m, std::string* why) {
    const size_t eq = kv.find('=');
    if (eq == std::string::npos) {
        *why = "expected key=value: " + kv;
        return false;
    }
    const std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
    Wave* w = k == "frame" ? &m->frame : k == "rotate" ? &m->rotate : k == "scaleu" ? &m->scaleU
            : k == "scalev" ? &m->scaleV : k == "scrollu" ? &m->scrollU : k == "scrollv" ? &m->scrollV
            : nullptr;
    int32_t* word = k == "blend" ? &m->blendMode : k == "flags" ? &m->flags : k == "clamp" ? &m->clampMode
                  : k == "columns" ? &m->frameColumns : k == "rows" ? &m->frameRows : nullptr;
    if (w) {
        if (parseWave(v, w)) return true;
        *why = "bad wave: " + kv;
    } else if (word) {
        if (textdesc::toInt(v, word)) return true;
        *why = "bad number: " + kv;
    } else {
        *why = "unknown material key: " + k;
    }
    return false;
}

// Reads the statements in one pass, stopping at the first bad one with the model as far as it was
// filled. The add functions build the geometry right away, so the result can go straight to
// writeModel.
bool parseModelText(const std::string& text, Model* model, std::string* error) {
    *model = Model();
    textdesc::CReader in(text);
    int lineNo = 0;
    auto fail = [&](const std::string& why) { return textdesc::fail(error, lineNo, why); };
    std::string word;
    std::istringstream s;
    while (in.next(&word, &s, &lineNo)) {
        if (word == "material") {
            Material m;
            std::string tex;
            if (!(s >> tex)) return fail("material needs a texture name or -");
            if (tex != "-") m.diffuse = tex;
            std::string kv, why;
            // Blanks separate the options, so a wave's five values must be written without blanks.
            while (s >> kv)
                if (!parseMaterialKey(kv, &m, &why)) return fail(why);
            model->materials.push_back(m);
        } else if (word == "part") {
            Part p;
            std::string shape;
            int material;
            if (!(s >> p.name >> material >> shape)) return fail("part NAME MATERIAL SHAPE ...");
            p.material = uint16_t(material);
            if (shape == "box") {
                float b[6];
                for (float& f : b)
                    if (!(s >> f)) return fail("box needs six numbers");
                addBox(p, b[0], b[1], b[2], b[3], b[4], b[5]);
            } else if (shape == "grid") {
                int n;
                float size;
                if (!(s >> n >> size) || n < 1 || (n + 1) * (n + 1) > 65536) return fail("grid N SIZE");
                addGrid(p, n, size);
            } else {
                return fail("unknown shape: " + shape);
            }
            std::string opt;
            if (s >> opt) {
                if (opt != "indexed") return fail("unknown part option: " + opt);
                p.kind = PacketKind::Indexed;
            }
            model->parts.push_back(p);
        } else if (word == "collision") {
            CollisionPart c;
            std::string shape;
            float b[6];
            if (!(s >> c.name >> shape) || shape != "box") return fail("collision NAME box X0 Y0 Z0 X1 Y1 Z1");
            for (float& f : b)
                if (!(s >> f)) return fail("box needs six numbers");
            addCollisionBox(c, b[0], b[1], b[2], b[3], b[4], b[5]);
            model->collisionParts.push_back(c);
        } else if (word == "frames") {
            if (!(s >> model->frameCount) || model->frameCount < 1) return fail("frames N (at least 1)");
        } else if (word == "key") {
            int f, part;
            Key k;
            // The frame is checked against frameCount as it stands now, so "frames" must come
            // before the keys that need it.
            if (!(s >> f >> part >> k.w >> k.x >> k.y >> k.z >> k.tx >> k.ty >> k.tz) || f < 0 || part < 0 ||
                f >= model->frameCount)
                return fail("key FRAME PART W X Y Z TX TY TZ");
            // Rows and entries grow as needed, and the gaps are default keys. A first statement
            // for frame 2, part 3 makes three rows, with four keys in the last and none in the
            // others. A repeated key replaces the earlier one.
            if (model->keys.size() <= size_t(f)) model->keys.resize(f + 1);
            if (model->keys[f].size() <= size_t(part)) model->keys[f].resize(part + 1);
            model->keys[f][part] = k;
        } else {
            return fail("unknown statement: " + word);
        }
    }
    return true;
}

}  // namespace smb
