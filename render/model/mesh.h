// Render packets and meshes: prebuilt blocks of geometry in the console's own
// vertex layout, loaded as a small little-endian header and an opaque data
// block that is drawn by handing it to the GX back end in one call.
#pragma once
#include "platform/os/byteorder.h"
#include "platform/os/types.h"
#include "runtime/files/stream.h"
#include "runtime/math/bbox.h"
#include "runtime/math/xform.h"

// The 32-byte header at the start of a display-list data block and of a
// kind-1 data block; its words are big-endian (the console's order).
struct SGCPacketHeader {
    u8 bytes[32];

    u32 word(int i) const { return byteorder::readBE32(bytes + 4 * i); }
    u32 displayListSize() const { return word(0); }
    u32 secondSize() const { return word(1); }
    u32 displayListOffset() const { return word(2); }
    u32 vertexKind() const { return word(3); }
    u32 posShift() const { return word(4); }
    u32 normShift() const { return word(5); }
    u32 uvShift() const { return word(6); }
    u32 vertexEncoding() const { return word(7); }

    void render(int polyFlags) const;
};
static_assert(sizeof(SGCPacketHeader) == 32, "the packet header is 32 bytes");

class CRenderPacket {
public:
    static constexpr int kVersion = 2;
    static constexpr int kHeaderRecordSize = 24;
    static constexpr int kPackedVertexList = 1;  // 13-byte vertices drawn by index
    static constexpr int kBoneVertexList = 4;    // bone-weighted vertices drawn by index
    static constexpr int kPackedVertexSize = 13;
    static constexpr int kMaxVertices = 65536;

    int dataSize;
    int kind;
    void* auxData;
    int vertexCount;
    u16* indices;
    int triangleCount;
    int reserved;
    void* streamedData;
    void* data;

    static const CXForm* theBoneList;
    static int theBoneCount;

    CRenderPacket();
    ~CRenderPacket();
    CRenderPacket(const CRenderPacket&) = delete;
    CRenderPacket& operator=(const CRenderPacket&) = delete;

    void loadHeader(CInStream& in);
    void loadData(CInStream& in);
    void render();
    static void renderPacketList(CRenderPacket** list, int count);
    static void setBoneMatrix(const CXForm* bones, int count);
    void freeMemory();

private:
    void checkData();
    void checkIndexList(int offset, int vertexEnd);
};

class CMesh : public CRenderPacket {
public:
    static constexpr int kVersion = 2;
    static constexpr int kHeaderRecordSize = 52;

    CBoundingBox3D boundingBox;

    CMesh();
    ~CMesh();
    void loadHeader(CInStream& in);
    void freeMemory();
    int getMemoryUsage() const;
};
