// Writer of skinned-model files (".bfm", version 5): the level-of-detail
// records, the skeleton's name, the parts with their bones, boxes and
// materials, the material palette, the bones' rest-pose origins and boxes,
// and the bone-bound render packets: big-endian blocks of bone-weighted
// vertices (each with up to four bindings of a bone, a weight and a position
// in that bone's space) drawn by index.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/smbwriter.h"

namespace bfm {

struct Binding {
    int bone = 0;
    float weight = 1;
    float x = 0, y = 0, z = 0;  // in the bone's space
};

struct Vertex {
    std::vector<Binding> bindings;  // 1 to 4
    float nx = 0, ny = 0, nz = 1;
    float u = 0, v = 0;             // 0 to 64
};

struct Packet {
    int32_t part = 0;
    int32_t alternatePart = -1;  // drawn only while this part is hidden
    std::vector<Vertex> vertices;
    std::vector<uint16_t> triangles;  // three indices per triangle
};

struct Part {
    std::string name;  // at most 29 characters
    int32_t bone = -1;
    std::array<float, 6> box{};  // min x, y, z, max x, y, z in the bone's space
    uint16_t material = 0;
};

struct Lod {
    int32_t maxPixelHeight = 10000;
    int32_t disabled = 0;
    std::vector<Packet> packets;
};

struct Model {
    std::string skeleton;  // ends in ".skl"
    std::vector<Part> parts;
    std::vector<smb::Material> materials;
    std::vector<std::array<float, 3>> boneOrigins;  // one per bone
    std::vector<std::array<float, 6>> boneBoxes;    // zeros when short
    std::vector<uint32_t> boneWordsA, boneWordsB;   // zeros when short
    std::array<float, 3> modelVector{};
    std::vector<Lod> lods;
};

// Where the sections of a written file are, for tests that damage them.
struct Layout {
    size_t counts = 4;                 // level, part, bone and material counts
    size_t parts = 0;                  // the first part's name
    size_t packetCounts = 0;           // the first level's packet count
    std::vector<size_t> packetHeaders; // each packet's version word
    std::vector<size_t> packetData;    // each packet's data block
};

// A packet's render data block (packet kind 4) and its header fields.
struct PacketData {
    std::vector<uint8_t> data;
    int32_t vertexCount = 0, triangleCount = 0;
};
PacketData buildPacketData(const Packet& packet);
std::vector<uint8_t> writeModel(const Model& model, Layout* layout = nullptr);

// A box of six quads bound whole to one bone (box in its space).
void addRigidBox(Packet& packet, int bone, const std::array<float, 6>& box);
// A box bound to bone whose top face (its maximum y) is bound half to bone
// and half to parent, the parent's positions being the bone's shifted by
// the bone's rest origin: the skin stretches across the joint.
void addJointBox(Packet& packet, int bone, int parent, const std::array<float, 3>& restOrigin,
                 const std::array<float, 6>& box);

// Reads a skinned-model description (text; format in the comment of
// bfmwriter.cpp); false with a reason in error.
bool parseModelText(const std::string& text, Model* model, std::string* error);

}  // namespace bfm
