/*
 * Loads packets of console vertex data and sends them to the matching draw routine. loadHeader
 * must run before loadData, which needs its sizes and kind; loadData then reads one block and
 * checks it, and render draws from that block in place. Indexed kinds carry an index list inside
 * the block, while other kinds begin with an SGCPacketHeader that locates a display list. A mesh
 * is a packet with a bounding box, and the bone list is shared by all packets.
 */
#include "render/model/mesh.h"

#include "platform/os/types.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/model/model_io.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/xform.h"
#include "runtime/memory/heap.h"

const CXForm* CRenderPacket::theBoneList = nullptr;
int CRenderPacket::theBoneCount = 0;

// The offset counts from the start of this header, so the header must still sit at the front of
// its data block.
void SGCPacketHeader::render(int polyFlags) const {
    const u32 size = displayListSize();
    // A size of 0 passes checkData at load time and is refused only here, at the draw.
    if (size == 0) GTFO("Can't render packet of 0 size");
    const void* list = bytes + displayListOffset();
    switch (vertexKind()) {
    case 0:
        APIDLLpolyListGCPackedVertex(this, list, int(size), polyFlags);
        break;
    case 1:
        APIDLLpolyListGCPackedD3DLVertex(this, list, int(size), polyFlags);
        break;
    case 2:
        APIDLLpolyListGCPackedD3DLMTVertex(this, list, int(size), polyFlags);
        break;
    case 4:
        APIDLLpolyListGCPackedD3DLRGBVertex(this, list, int(size), polyFlags);
        break;
    default:
        // The vertex kind isn't checked on loading either, so an unhandled one such as 3 is fatal
        // at the first draw.
        GTFO("Implement me, please!");
    }
}

CRenderPacket::CRenderPacket()
    : dataSize(0),
      kind(0),
      auxData(nullptr),
      vertexCount(0),
      indices(nullptr),
      triangleCount(0),
      streamedData(nullptr),
      data(nullptr) {}

CRenderPacket::~CRenderPacket() { freeMemory(); }

// Nothing read here is validated beyond the version; loadData and checkData judge the sizes and
// counts.
void CRenderPacket::loadHeader(CInStream& in) {
    static const char* const who = "CRenderPacket::loadHeader";
    int version = modelio::readS32LE(in, who);
    if (version != kVersion) GTFO("CRenderPacket::loadBinary - Unknown version : %d", version);
    dataSize = modelio::readS32LE(in, who);
    kind = modelio::readS32LE(in, who);
    vertexCount = modelio::readS32LE(in, who);
    triangleCount = modelio::readS32LE(in, who);
    reserved = modelio::readS32LE(in, who);
}

void CRenderPacket::loadData(CInStream& in) {
    if (dataSize <= 0) GTFO("No data has been stored. Plonk!!");
    // The old index list lies inside the old block, so it is dropped with the block and not freed
    // separately.
    if (data) {
        ourFree(data);
        data = nullptr;
        indices = nullptr;
    }
    data = ourMalloc(dataSize);
    if (!data) GTFO("CRenderPacket::loadData - Out of memory for %d bytes", dataSize);
    modelio::readExact(in, data, dataSize, "CRenderPacket::loadData");
    checkData();
}

// Offsets and sizes in the block are checked against the block before
// anything is drawn from it. The index list is read by the processor, so it
// is turned from the console's order into the host's here; the vertices stay
// as stored.
void CRenderPacket::checkData() {
    const u8* p = static_cast<const u8*>(data);
    if (kind == kPackedVertexList || kind == kBoneVertexList) {
        if (vertexCount < 0 || vertexCount > kMaxVertices || triangleCount < 0)
            GTFO("CRenderPacket::loadData - Bad counts: %d vertices, %d triangles", vertexCount, triangleCount);
        // The index list's offset occupies bytes 4 to 7, so they must exist before it is read.
        if (dataSize < 8) GTFO("CRenderPacket::loadData - Data block of %d bytes is too small", dataSize);
        const u32 offset = byteorder::readBE32(p + 4);
        int vertexEnd;
        if (kind == kPackedVertexList) {
            vertexEnd = 32 + kPackedVertexSize * vertexCount;
        } else {
            // Bone-weighted records: one byte of bone count n, then 11 + 9n
            // bytes in all; a count other than 1, 2 or 3 reads as 4.
            long long at = 8;
            // Records vary in length, so their end is found by walking them. Two records with 1
            // and 2 bones take 20 and 29 bytes and end at 8 + 49 = 57.
            for (int v = 0; v < vertexCount; ++v) {
                if (at >= dataSize) {
                    // No count byte is left to read. An end one past the block makes
                    // checkIndexList reject every offset still allowed.
                    at = dataSize + 1LL;
                    break;
                }
                int n = p[at];
                if (n != 1 && n != 2 && n != 3) n = 4;
                at += 11 + 9 * n;
            }
            vertexEnd = at > dataSize ? dataSize + 1 : int(at);
        }
        // Compared as unsigned, so a huge offset can't turn negative in the cast below.
        if (offset > u32(dataSize)) GTFO("CRenderPacket::loadData - Index list at %u is outside the data block of %d bytes", offset, dataSize);
        checkIndexList(int(offset), vertexEnd);
        indices = reinterpret_cast<u16*>(static_cast<u8*>(data) + offset);
    } else {
        // The counts of a display list are only counted, never used to read
        // it; each vertex and each triangle takes at least a byte of the block.
        if (vertexCount < 0 || triangleCount < 0 || vertexCount > dataSize || triangleCount > dataSize)
            GTFO("CRenderPacket::loadData - Bad counts: %d vertices, %d triangles", vertexCount, triangleCount);
        // The header has to fit in the block before its fields are read.
        if (dataSize < int(sizeof(SGCPacketHeader)))
            GTFO("CRenderPacket::loadData - Data block of %d bytes is too small", dataSize);
        const SGCPacketHeader* h = static_cast<const SGCPacketHeader*>(data);
        // Summed in 64 bits, since two large 32-bit values could wrap round and appear to fit.
        const unsigned long long end =
            (unsigned long long)h->displayListOffset() + (unsigned long long)h->displayListSize();
        if (h->displayListOffset() < sizeof(SGCPacketHeader) || end > (unsigned long long)dataSize ||
            h->secondSize() > u32(dataSize))
            GTFO("CRenderPacket::loadData - Display list (offset %u, size %u) is outside the data block of %d bytes",
                 h->displayListOffset(), h->displayListSize(), dataSize);
    }
}

// The list must start after the vertices, at an even offset, and needs 6 bytes per triangle: at
// offset 100, 10 triangles require a block of at least 160 bytes.
void CRenderPacket::checkIndexList(int offset, int vertexEnd) {
    if (offset < vertexEnd || (offset & 1) || (long long)offset + 6LL * triangleCount > dataSize)
        GTFO("CRenderPacket::loadData - Index list (offset %d, %d triangles) does not fit the data block of %d "
             "bytes",
             offset, triangleCount, dataSize);
    u8* p = static_cast<u8*>(data) + offset;
    for (int i = 0; i < 3 * triangleCount; ++i, p += 2) {
        const u16 index = byteorder::readBE16(p);
        if (index >= vertexCount)
            GTFO("CRenderPacket::loadData - Triangle %d uses vertex %d of %d", i / 3, index, vertexCount);
        // The swapped value replaces the stored one, so this pass may run just once on a freshly
        // read block; on a little-endian host a second pass would undo it.
        memcpy(p, &index, sizeof index);
    }
}

void CRenderPacket::render() {
    // A changed matrix is loaded before any draw call, otherwise the packet would be drawn with
    // the previous one.
    if (CMini3D::newMatrixFlag) CMini3D::loadMatrix();
    int flags = CMini3D::polyFlag;
    // The blend and fog bits go into a local copy, leaving CMini3D::polyFlag as it was.
    if (CMini3D::blendFlag) flags |= 0x20;
    if (CMini3D::fogFlag) flags |= 0x08;
    const bool indexed = kind == kPackedVertexList || kind == kBoneVertexList;
    if (indexed || data) CMini3D::countList(vertexCount, triangleCount);
    // Bone-weighted packets use whichever list setBoneMatrix set last, so it must be called before
    // they are drawn.
    if (kind == kBoneVertexList) {
        if (data)
            APIDLLpolyListGCBoneVertex(data, vertexCount, indices, triangleCount, theBoneList, theBoneCount, flags);
    } else if (kind == kPackedVertexList) {
        if (data) APIDLLpolyListGCPackedSVertex(data, vertexCount, indices, triangleCount, flags);
    } else if (data) {
        static_cast<const SGCPacketHeader*>(data)->render(flags);
    }
}

// Draws in list order; each entry is dereferenced without a test and must not be null.
void CRenderPacket::renderPacketList(CRenderPacket** list, int count) {
    for (int i = 0; i < count; ++i) list[i]->render();
}

// Keeps the pointer without copying the transforms, so the array must outlive every draw that uses
// it.
void CRenderPacket::setBoneMatrix(const CXForm* bones, int count) {
    theBoneList = bones;
    theBoneCount = count;
}

void CRenderPacket::freeMemory() {
    if (data) {
        ourFree(data);
        data = nullptr;
        indices = nullptr;
    }
    if (streamedData) GTFO("CRenderPacket::freeMemory - Something streamed still hanging around");
    if (auxData) {
        ourFree(auxData);
        auxData = nullptr;
    }
    // Reached with a non-null list only if no data block was held; a list inside a block was
    // cleared along with it above.
    if (indices) {
        ourFree(indices);
        indices = nullptr;
    }
    vertexCount = 0;
    triangleCount = 0;
    dataSize = 0;
}

CMesh::CMesh() { boundingBox.empty(); }

CMesh::~CMesh() {
    // The base destructor calls its own freeMemory afterwards and finds the pointers already null.
    freeMemory();
}

// Two version words are read: the mesh's own, then the packet's after the box. The box is taken
// from the file as stored, not computed from the vertices.
void CMesh::loadHeader(CInStream& in) {
    static const char* const who = "CMesh::loadHeader";
    int version = modelio::readS32LE(in, who);
    if (version != kVersion) GTFO("CMesh::loadHeader - Bad version %d", version);
    boundingBox.min = modelio::readVectorLE(in, who);
    boundingBox.max = modelio::readVectorLE(in, who);
    CRenderPacket::loadHeader(in);
}

void CMesh::freeMemory() {
    CRenderPacket::freeMemory();
    boundingBox.empty();
}

// Counts the data block from the size in the header, so the figure includes it even before
// loadData; auxData is left out.
int CMesh::getMemoryUsage() const { return dataSize + int(sizeof(CMesh)); }
