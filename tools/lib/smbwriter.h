// Writer of static-model files (".smb", version 7): materials, collision
// parts, the model box, render-part headers, keyframes and the render packets'
// data blocks in the console's own layouts (big-endian GX display lists of
// 16-bit packed vertices, or indexed 13-byte vertices).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace smb {

struct Wave {
    int32_t type = 0;
    float base = 0, amplitude = 0, frequency = 0, phase = 0;
};

struct Material {
    int32_t blendMode = 0;
    std::string diffuse, second, specular;  // texture file names (at most 63 characters)
    int32_t textureMode = 13;                // mode word of the three texture records
    int32_t clampMode = 0;
    int32_t flags = 0;
    // frame, rotate, scaleU, scaleV, scrollU, scrollV; the defaults of a new
    // material.
    Wave frame{0, 0, 1, 0, 0}, rotate{0, 0, 0, 1, 0}, scaleU{0, 1, 0, 1, 0}, scaleV{0, 1, 0, 1, 0},
        scrollU{0, 0, 0, 1, 0}, scrollV{0, 0, 0, 1, 0};
    int32_t frameColumns = 1, frameRows = 1;
};

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

enum class PacketKind {
    DisplayList,  // packet kind 0: a display list of 16-bit packed vertices (vertex kind 0)
    Indexed,      // packet kind 1: 13-byte packed vertices drawn by index
};

struct Part {
    std::string name;
    uint16_t material = 0;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> triangles;  // three indices per triangle
    PacketKind kind = PacketKind::DisplayList;
};

struct CollisionPart {
    std::string name;
    std::vector<float> vertices;      // x, y, z per vertex
    std::vector<uint16_t> triangles;  // three indices per triangle
};

struct Key {
    float w = 1, x = 0, y = 0, z = 0;  // rotation, scalar first
    float tx = 0, ty = 0, tz = 0;      // translation
};

struct Model {
    std::vector<Material> materials;
    std::vector<Part> parts;
    std::vector<CollisionPart> collisionParts;
    int32_t frameCount = 1;
    std::vector<uint16_t> parents;        // one per part (render, then collision); zeros when empty
    std::vector<std::vector<Key>> keys;   // [frame][part], render parts then collision parts
};

// Where the sections of a written file start, for tests that damage them.
struct Layout {
    size_t counts = 4;                         // part, collision part, material and frame counts
    std::vector<size_t> materials;             // each material's version word
    std::vector<size_t> collisionParts;        // each collision record's version word (after its name)
    size_t box = 0;
    std::vector<size_t> partHeaders;           // each part's mesh header (after name and material index)
    std::vector<size_t> partMaterials;         // each part's material index
    size_t keys = 0;                           // the part-parent words (animated models)
    std::vector<size_t> packetData;            // each render packet's data block
};

// The 356-byte material record (without its version word).
std::vector<uint8_t> materialRecord(const Material& m);
// A 72-byte texture reference: mode and slot words in the console's order,
// then the file name in 64 bytes (cut to 63 characters).
std::vector<uint8_t> textureRecord(int32_t mode, const std::string& name);
// Sets one material key of a description ("blend=8", "scrollu=1,0,1,0.5,0",
// the keys listed in smbwriter.cpp); false with the reason in why.
bool parseMaterialKey(const std::string& kv, Material* m, std::string* why);
// A render packet's data block and its header fields.
struct Packet {
    std::vector<uint8_t> data;
    int32_t kind = 0;
    int32_t vertexCount = 0, triangleCount = 0;
};
Packet buildPacket(const Part& part);
// The 52-byte mesh header of a part's packet: version, the box of the
// part's vertices, then the packet header.
std::vector<uint8_t> meshHeader(const Part& part, const Packet& packet);
std::vector<uint8_t> writeModel(const Model& model, Layout* layout = nullptr);

// Little shapes for demo models and tests.
void addBox(Part& part, float x0, float y0, float z0, float x1, float y1, float z1);
void addQuad(Part& part, const float corners[4][3], float nx, float ny, float nz);
void addCollisionBox(CollisionPart& part, float x0, float y0, float z0, float x1, float y1, float z1);
// A grid of (n + 1) x (n + 1) vertices and 2 n^2 triangles in the plane z = 0.
void addGrid(Part& part, int n, float size);

// Reads a model description (text; format in the comment of smbwriter.cpp);
// false with a reason in error.
bool parseModelText(const std::string& text, Model* model, std::string* error);

}  // namespace smb
