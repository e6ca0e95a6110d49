// Skinned-model writer.
//
// Skinned-model description text, one statement a line ('#' starts a
// comment); bones are numbered as in their skeleton:
//   skeleton NAME.skl
//   material TEXTURE|- [flags=N] [blend=N]
//   lod MAXPIXELS [disabled]              (a level; the parts below draw in it)
//   origin BONE X Y Z                     (the bone's rest origin in its parent)
//   part NAME BONE MATERIAL X0 Y0 Z0 X1 Y1 Z1 [joint=PARENT]
// A part is a box in its bone's space, drawn as a packet of the current
// level; with joint=PARENT its top face is bound half to the parent bone.
#include "tools/lib/bfmwriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/lib/bytevec.h"
#include "tools/lib/textdesc.h"

namespace bfm {
namespace {

using bytevec::putBE16;
using bytevec::putBE32;
using bytevec::putLE16;
using bytevec::putLE32;
using bytevec::putLEFloat;

// The field takes exactly size bytes whatever the name's length, and its last byte is zero, so a
// longer name is cut: a 30-byte field keeps 29 characters.
void putName(std::vector<uint8_t>& out, const std::string& name, size_t size) {
    for (size_t i = 0; i < size; ++i) out.push_back(i + 1 < size && i < name.size() ? uint8_t(name[i]) : 0);
}

// Clamping comes before the cast because converting a float outside the int16 range is undefined.
// With a scale of 32768, -1 gives -32768 exactly, while +1 is held at 32767.
int16_t quant16(float v, float scale) {
    return int16_t(std::clamp(std::round(v * scale), -32768.0f, 32767.0f));
}

}  // namespace

// Lays out one block: the shift, the index list's offset, vertex records of varying length, then
// the indices, with zeros up to a multiple of 32 bytes. A vertex with n bindings takes 11 + 9n
// bytes: 20 for one, 29 for two.
PacketData buildPacketData(const Packet& p) {
    float maxPos = 0;
    for (const Vertex& v : p.vertices)
        for (const Binding& b : v.bindings) maxPos = std::max({maxPos, std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
    // Weights share the positions' scale, so a weight of 1 must fit too.
    uint32_t shift = 14;
    while (shift > 0 && maxPos * float(1 << shift) > 32767.0f) --shift;
    // The loop settles on the finest scale at which the largest coordinate fits. For 3.0, shift 14
    // gives 49152, which is too large, so shift 13 is used and 3.0 becomes 24576. At shift 0
    // larger values are simply clamped by quant16.
    const float scale = float(1 << shift);
    PacketData out;
    std::vector<uint8_t>& d = out.data;
    putBE32(d, shift);
    putBE32(d, 0);  // the index list's offset, below
    for (const Vertex& v : p.vertices) {
        // A vertex without bindings still gets one, all zeros on bone 0, and bindings past the
        // fourth are dropped.
        const size_t n = std::clamp<size_t>(v.bindings.size(), 1, 4);
        d.push_back(uint8_t(n));
        for (size_t i = 0; i < n; ++i) {
            const Binding b = i < v.bindings.size() ? v.bindings[i] : Binding{0, 0, 0, 0, 0};
            putBE16(d, uint16_t(quant16(b.x, scale)));
            putBE16(d, uint16_t(quant16(b.y, scale)));
            putBE16(d, uint16_t(quant16(b.z, scale)));
        }
        // The weights follow all of the vertex's positions instead of alternating with them. At
        // shift 13 two halves are 4096 each and add up to 8192, which is 1 at that scale.
        for (size_t i = 0; i < n; ++i) putBE16(d, uint16_t(quant16(i < v.bindings.size() ? v.bindings[i].weight : 0, scale)));
        putBE16(d, uint16_t(quant16(v.nx, 32768.0f)));
        putBE16(d, uint16_t(quant16(v.ny, 32768.0f)));
        putBE16(d, uint16_t(quant16(v.nz, 32768.0f)));
        // A bone index has a single byte here, so it must lie in 0 to 255.
        for (size_t i = 0; i < n; ++i) d.push_back(uint8_t(i < v.bindings.size() ? v.bindings[i].bone : 0));
        // Texture coordinates are unsigned steps of 1/1024: 1.5 becomes 1536, negative values
        // become 0, and 64 would be 65536, so it is held at 65535.
        putBE16(d, uint16_t(std::clamp(std::round(v.u * 1024.0f), 0.0f, 65535.0f)));
        putBE16(d, uint16_t(std::clamp(std::round(v.v * 1024.0f), 0.0f, 65535.0f)));
    }
    // Records with an even number of bindings have an odd length, so the 16-bit indices may need a
    // pad byte to start at an even offset. It must be added before the offset is stored.
    if (d.size() & 1) d.push_back(0);
    // Fills in the second word, left zero above, with the index list's distance from the block's
    // start.
    byteorder::writeBE32(d.data() + 4, uint32_t(d.size()));
    for (uint16_t i : p.triangles) putBE16(d, i);
    while (d.size() % 32) d.push_back(0);
    out.vertexCount = int32_t(p.vertices.size());
    out.triangleCount = int32_t(p.triangles.size() / 3);
    return out;
}

// Writes the file front to back in little-endian order, except for the packet blocks, which
// buildPacketData makes big-endian. The layout records offsets as the sections are reached, so
// moving a write means moving its record too.
std::vector<uint8_t> writeModel(const Model& m, Layout* layout) {
    Layout local;
    Layout& L = layout ? *layout : local;
    // Clears what an earlier call left, since the offset vectors are only appended to below.
    L = Layout();
    std::vector<uint8_t> out;
    putLE32(out, 5);
    L.counts = out.size();
    putLE32(out, uint32_t(m.lods.size()));
    putLE32(out, uint32_t(m.parts.size()));
    putLE32(out, uint32_t(m.boneOrigins.size()));
    putLE32(out, uint32_t(m.materials.size()));
    for (const Lod& l : m.lods) {
        putLE32(out, uint32_t(l.maxPixelHeight));
        putLE32(out, uint32_t(l.disabled));
    }
    putName(out, m.skeleton, 80);
    L.parts = out.size();
    for (const Part& p : m.parts) {
        putName(out, p.name, 30);
        putLE32(out, uint32_t(p.bone));
        for (float f : p.box) putLEFloat(out, f);
        putLE16(out, p.material);
    }
    for (const smb::Material& mat : m.materials) {
        putLE32(out, 7);
        const std::vector<uint8_t> r = smb::materialRecord(mat);
        out.insert(out.end(), r.begin(), r.end());
    }
    // The origins decide the bone count written in the header. Boxes and bone words are cut or
    // filled with zeros to that count, so the later sections stay in step with it.
    const size_t bones = m.boneOrigins.size();
    for (const auto& o : m.boneOrigins)
        for (float f : o) putLEFloat(out, f);
    for (size_t b = 0; b < bones; ++b)
        for (int i = 0; i < 6; ++i) putLEFloat(out, b < m.boneBoxes.size() ? m.boneBoxes[b][i] : 0.0f);
    for (size_t b = 0; b < bones; ++b) putLE32(out, b < m.boneWordsA.size() ? m.boneWordsA[b] : 0);
    for (size_t b = 0; b < bones; ++b) putLE32(out, b < m.boneWordsB.size() ? m.boneWordsB[b] : 0);
    for (float f : m.modelVector) putLEFloat(out, f);
    // Blocks are kept back until every level's headers are out, yet built now because each header
    // holds its block's size and counts.
    std::vector<PacketData> data;
    for (const Lod& l : m.lods) {
        if (&l == &m.lods.front()) L.packetCounts = out.size();
        putLE32(out, uint32_t(l.packets.size()));
        for (const Packet& p : l.packets) {
            data.push_back(buildPacketData(p));
            const PacketData& d = data.back();
            L.packetHeaders.push_back(out.size());
            putLE32(out, 2);
            putLE32(out, uint32_t(p.part));
            putLE32(out, uint32_t(p.alternatePart));
            putLE32(out, 2);
            // This size includes the block's padding, so adding up the sizes leads from one block
            // to the next.
            putLE32(out, uint32_t(d.data.size()));
            putLE32(out, 4);
            putLE32(out, uint32_t(d.vertexCount));
            putLE32(out, uint32_t(d.triangleCount));
            putLE32(out, 0);
        }
    }
    // The blocks follow in the same order as their headers, level by level.
    for (const PacketData& d : data) {
        L.packetData.push_back(out.size());
        out.insert(out.end(), d.data.begin(), d.data.end());
    }
    return out;
}

namespace {

// Six quads of a box, with a binding function choosing each corner's
// bindings.
template <typename Bind>
void addBoxQuads(Packet& packet, const std::array<float, 6>& b, Bind bind) {
    const float x0 = b[0], y0 = b[1], z0 = b[2], x1 = b[3], y1 = b[4], z1 = b[5];
    const float f[6][4][3] = {
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}},
        {{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}},
        {{x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}},
        {{x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}},
        {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
    };
    // Row q is the outward normal of face q above, so the two tables must keep the same order.
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < 6; ++q) {
        // Corners are not shared between faces, as their normals differ: a box adds 24 vertices
        // and 36 indices. Starting from the current size lets a packet already hold other boxes;
        // the second quad of an empty packet uses 4, 5, 6, 4, 6, 7.
        const uint16_t base = uint16_t(packet.vertices.size());
        for (int i = 0; i < 4; ++i) {
            Vertex v;
            v.bindings = bind(f[q][i][0], f[q][i][1], f[q][i][2]);
            v.nx = n[q][0];
            v.ny = n[q][1];
            v.nz = n[q][2];
            v.u = uv[i][0];
            v.v = uv[i][1];
            packet.vertices.push_back(v);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) packet.triangles.push_back(uint16_t(base + i));
    }
}

}  // namespace

void addRigidBox(Packet& packet, int bone, const std::array<float, 6>& box) {
    addBoxQuads(packet, box, [&](float x, float y, float z) { return std::vector<Binding>{{bone, 1, x, y, z}}; });
}

void addJointBox(Packet& packet, int bone, int parent, const std::array<float, 3>& o,
                 const std::array<float, 6>& box) {
    const float top = box[4];
    addBoxQuads(packet, box, [&](float x, float y, float z) {
        // The exact comparison works because the corners' y values are copied from the box
        // unchanged.
        if (y < top) return std::vector<Binding>{{bone, 1, x, y, z}};
        // The shift is a plain translation, so both positions meet at rest if the bone is not
        // rotated against its parent. With origin (0, 2, 0), corner (1, 5, 0) becomes (1, 7, 0)
        // for the parent.
        return std::vector<Binding>{{bone, 0.5f, x, y, z}, {parent, 0.5f, x + o[0], y + o[1], z + o[2]}};
    });
}

// The model is reset first and filled statement by statement, so after a failure it holds whatever
// came before the bad line.
bool parseModelText(const std::string& text, Model* model, std::string* error) {
    *model = Model();
    textdesc::CReader in(text);
    int lineNo = 0;
    auto fail = [&](const std::string& why) { return textdesc::fail(error, lineNo, why); };
    std::string word;
    std::istringstream s;
    while (in.next(&word, &s, &lineNo)) {
        if (word == "skeleton") {
            if (!(s >> model->skeleton)) return fail("skeleton NAME");
        } else if (word == "material") {
            smb::Material m;
            std::string tex, kv;
            if (!(s >> tex)) return fail("material TEXTURE|- [flags=N] [blend=N]");
            if (tex != "-") m.diffuse = tex;
            while (s >> kv) {
                const size_t eq = kv.find('=');
                if (eq == std::string::npos) return fail("expected key=value: " + kv);
                const std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
                // Base 0 accepts prefixed numbers: 0x10 is 16 and 010 is octal 8. The blend value
                // is read as decimal.
                if (k == "flags") m.flags = std::stoi(v, nullptr, 0);
                else if (k == "blend") m.blendMode = std::stoi(v);
                else return fail("unknown material key: " + k);
            }
            model->materials.push_back(m);
        } else if (word == "lod") {
            Lod l;
            std::string opt;
            if (!(s >> l.maxPixelHeight)) return fail("lod MAXPIXELS [disabled]");
            if (s >> opt) {
                if (opt != "disabled") return fail("unknown lod option: " + opt);
                l.disabled = 1;
            }
            model->lods.push_back(l);
        } else if (word == "origin") {
            int bone;
            std::array<float, 3> o;
            if (!(s >> bone >> o[0] >> o[1] >> o[2]) || bone < 0 || bone > 255) return fail("origin BONE X Y Z");
            // Origins may come in any order: a first line for bone 3 also creates bones 0 to 2 at
            // zero, and a repeated bone replaces its origin.
            if (model->boneOrigins.size() <= size_t(bone)) model->boneOrigins.resize(size_t(bone) + 1, {0, 0, 0});
            model->boneOrigins[size_t(bone)] = o;
        } else if (word == "part") {
            Part p;
            int material;
            if (!(s >> p.name >> p.bone >> material)) return fail("part NAME BONE MATERIAL X0 Y0 Z0 X1 Y1 Z1");
            for (float& f : p.box)
                if (!(s >> f)) return fail("a part's box needs six numbers");
            p.material = uint16_t(material);
            if (model->lods.empty()) return fail("part before any lod");
            Packet packet;
            // This is the index the part gets when it is appended below, so it must be read before
            // that push.
            packet.part = int32_t(model->parts.size());
            std::string opt;
            if (s >> opt) {
                if (opt.rfind("joint=", 0) != 0) return fail("unknown part option: " + opt);
                const int parent = std::stoi(opt.substr(6));
                // The origin is added into the parent's positions right here, so a later origin
                // line for this bone would not change the vertices already built.
                if (p.bone < 0 || size_t(p.bone) >= model->boneOrigins.size())
                    return fail("a joint needs the bone's origin first");
                addJointBox(packet, p.bone, parent, model->boneOrigins[size_t(p.bone)], p.box);
            } else {
                // A part with a negative bone keeps that number in its own record, but its
                // vertices go to bone 0.
                addRigidBox(packet, p.bone < 0 ? 0 : p.bone, p.box);
            }
            model->parts.push_back(p);
            model->lods.back().packets.push_back(packet);
        } else {
            return fail("unknown statement: " + word);
        }
    }
    return true;
}

}  // namespace bfm
