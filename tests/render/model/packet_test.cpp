// Render packets and meshes: header records, data blocks checked against
// their offsets and sizes, the index list, and freeing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/os/byteorder.h"
#include "render/facade/mini3d.h"
#include "render/model/mesh.h"
#include "tests/support/model_fixture.h"
#include "tools/lib/smbwriter.h"

namespace {

using modeltest::ModelTest;

// Builds small packet and mesh files in memory, loads them through CInStreamMemory and checks the
// fields, pointers and fatal messages that result. The helpers stack up: a block builder makes the
// big-endian data block, packetFile puts a little-endian header before it, and load reads the
// header first and then the block. Faults are expected to end the process with code 10, so they
// run as death tests in a child process. The statistics tests work on CMini3D's static counters,
// which outlive a single test.
class RenderPacketTest : public ModelTest {};

// Six little-endian words, 24 bytes in all: version, data size, kind, vertex count, triangle count
// and a last word that loads into `reserved`. No argument is checked, so a test can pass a
// negative size or count and have it stored as its two's complement bits.
std::vector<uint8_t> packetHeader(int version, int dataSize, int kind, int vertices, int triangles) {
    std::vector<uint8_t> b(24);
    byteorder::writeLE32(b.data(), uint32_t(version));
    byteorder::writeLE32(b.data() + 4, uint32_t(dataSize));
    byteorder::writeLE32(b.data() + 8, uint32_t(kind));
    byteorder::writeLE32(b.data() + 12, uint32_t(vertices));
    byteorder::writeLE32(b.data() + 16, uint32_t(triangles));
    byteorder::writeLE32(b.data() + 20, 0x1234);
    return b;
}

// Header record followed by its data block.
std::vector<uint8_t> packetFile(int kind, int vertices, int triangles, const std::vector<uint8_t>& data) {
    // The size field is taken from the block itself, so header and block agree. A test that needs
    // them to disagree cuts the finished file or calls packetHeader directly.
    std::vector<uint8_t> b = packetHeader(2, int(data.size()), kind, vertices, triangles);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

void load(CRenderPacket& p, const std::vector<uint8_t>& file) {
    CInStreamMemory in(file.data(), int(file.size()));
    p.loadHeader(in);
    p.loadData(in);
}

// A kind-1 block of two 13-byte vertices with its index list at 0x40.
std::vector<uint8_t> indexedBlock(uint32_t indexOffset, std::vector<uint16_t> indices, size_t size = 96) {
    // The vertices follow 32 bytes of header words, so two of them end at 32 + 2 * 13 = 58, just
    // before the list at 64. With the default 96 bytes there is room for 16 indices.
    std::vector<uint8_t> d(size, 0);
    byteorder::writeBE32(d.data() + 4, indexOffset);
    // The word at 28 selects the vertex encoding; the statistics test sets it back to 0 to get a
    // packet whose vertices are not drawn.
    byteorder::writeBE32(d.data() + 28, 1);
    // Indices that would land past the block are dropped, so a deliberately bad offset such as
    // 0x200 makes a bad file instead of a write outside the vector.
    for (size_t i = 0; i < indices.size() && indexOffset + 2 * i + 1 < d.size(); ++i)
        byteorder::writeBE16(d.data() + indexOffset + 2 * i, indices[i]);
    return d;
}

// A display-list block: the header, then a list of `listSize` bytes at `offset`.
std::vector<uint8_t> displayListBlock(uint32_t listSize, uint32_t offset, uint32_t vertexKind, size_t size = 64) {
    // The default 64 bytes are a 32-byte header and 32 bytes of list. The list bytes stay zero
    // because the load tests depend on the header words and counts, not on drawing commands.
    std::vector<uint8_t> d(size, 0);
    byteorder::writeBE32(d.data(), listSize);
    byteorder::writeBE32(d.data() + 4, uint32_t(size));
    byteorder::writeBE32(d.data() + 8, offset);
    byteorder::writeBE32(d.data() + 12, vertexKind);
    return d;
}

TEST_F(RenderPacketTest, HeaderAndIndexListOfAPackedVertexBlock) {
    CRenderPacket p;
    EXPECT_EQ(p.data, nullptr);
    EXPECT_EQ(p.indices, nullptr);
    EXPECT_EQ(p.dataSize, 0);
    // Two triangles need six indices, 12 bytes, so the list runs from 64 to 76 inside the 96-byte
    // block. The values stay below the vertex count of 2, which loading checks.
    load(p, packetFile(1, 2, 2, indexedBlock(0x40, {0, 1, 1, 1, 0, 0x0001})));
    EXPECT_EQ(p.dataSize, 96);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.vertexCount, 2);
    EXPECT_EQ(p.triangleCount, 2);
    EXPECT_EQ(p.reserved, 0x1234);
    ASSERT_NE(p.data, nullptr);
    // The index list is a pointer into the data block and not an allocation of its own. That is
    // why freeing the block must also clear `indices`.
    EXPECT_EQ(reinterpret_cast<u8*>(p.indices), static_cast<u8*>(p.data) + 0x40);
    // The list reads in the host's order.
    EXPECT_EQ(p.indices[0], 0);
    EXPECT_EQ(p.indices[1], 1);
    // A big-endian 1 read without swapping would come out as 256 on a little-endian host.
    EXPECT_EQ(p.indices[5], 1);
    p.freeMemory();
    EXPECT_EQ(p.data, nullptr);
    EXPECT_EQ(p.indices, nullptr);
    EXPECT_EQ(p.dataSize, 0);
    EXPECT_EQ(p.vertexCount, 0);
    EXPECT_EQ(p.triangleCount, 0);
}

TEST_F(RenderPacketTest, FreeMemoryOfAFreshPacketOnlyZeroesCounts) {
    CRenderPacket p;
    p.vertexCount = 5;
    p.triangleCount = 7;
    p.freeMemory();
    // The second call checks that freeing is repeatable: with no data held it must leave the
    // pointer null and the counts at zero.
    p.freeMemory();
    EXPECT_EQ(p.vertexCount, 0);
    EXPECT_EQ(p.triangleCount, 0);
    EXPECT_EQ(p.data, nullptr);
}

// A packet may not be freed while `streamedData` is still set. The test only needs a non-null
// pointer there, so it uses the address of a static variable.
TEST_F(RenderPacketTest, StreamedBufferAtFreeTimeIsFatal) {
    EXPECT_EXIT(
        {
            CRenderPacket p;
            static int marker;
            p.streamedData = &marker;
            p.freeMemory();
        },
        testing::ExitedWithCode(10), "CRenderPacket::freeMemory - Something streamed still hanging around");
}

TEST_F(RenderPacketTest, WriterBlocksLoad) {
    // Both packet kinds the writer makes pass the load checks.
    smb::Part part;
    // A grid of 8 by 8 cells has 9 * 9 = 81 vertices and 8 * 8 * 2 = 128 triangles, the counts
    // expected below for both kinds.
    smb::addGrid(part, 8, 10.0f);
    for (smb::PacketKind k : {smb::PacketKind::DisplayList, smb::PacketKind::Indexed}) {
        part.kind = k;
        smb::Packet built = smb::buildPacket(part);
        CRenderPacket p;
        load(p, packetFile(built.kind, built.vertexCount, built.triangleCount, built.data));
        EXPECT_EQ(p.vertexCount, 81);
        EXPECT_EQ(p.triangleCount, 128);
        if (k == smb::PacketKind::Indexed) {
            ASSERT_NE(p.indices, nullptr);
            // Index 3 is the first corner of the second triangle, so a match shows that the
            // writer's order and byte order survive the round trip.
            EXPECT_EQ(p.indices[3], part.triangles[3]);
        } else {
            // The header is read in place at the start of the loaded block; its accessors return
            // host-order values.
            const SGCPacketHeader* h = static_cast<const SGCPacketHeader*>(p.data);
            EXPECT_EQ(h->displayListOffset(), 32u);
            EXPECT_EQ(h->vertexKind(), 0u);
            EXPECT_EQ(h->displayListSize() % 32, 0u);
            EXPECT_EQ(h->posShift(), 12u);  // 5 * 2^12 fits a 16-bit word, 5 * 2^13 does not
            EXPECT_EQ(h->vertexEncoding(), 1u);
            EXPECT_EQ(p.indices, nullptr);
        }
    }
}

TEST_F(RenderPacketTest, BadBlocksAreFatalAtLoad) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    // Starts from a packet that is otherwise well formed and changes only the version word, so the
    // version check alone can reject it.
    std::vector<uint8_t> badVersion = packetFile(1, 2, 1, indexedBlock(0x40, {0, 1, 1}));
    byteorder::writeLE32(badVersion.data(), 3);
    // Some of the sums behind the cases: ten triangles at 64 end at 64 + 60 = 124, past 96; four
    // vertices end at 32 + 52 = 84, past the list at 64; offset 65 is in range but odd. A 64-byte
    // display list at 32 would end at 96 in a block of 64, and one of 16 bytes at 8 fits the block
    // but overlaps the 32-byte header. The messages are regular expressions, hence the escaped
    // parentheses.
    const Case cases[] = {
        {"version", badVersion, "CRenderPacket::loadBinary - Unknown version : 3"},
        {"no data", packetHeader(2, 0, 0, 0, 0), "No data has been stored. Plonk!!"},
        {"negative size", packetHeader(2, -64, 0, 0, 0), "No data has been stored. Plonk!!"},
        {"index list past the block", packetFile(1, 2, 1, indexedBlock(0x200, {})),
         "Index list at 512 is outside the data block of 96 bytes"},
        {"index list runs past the block", packetFile(1, 2, 10, indexedBlock(0x40, {0, 1, 1})),
         "Index list \\(offset 64, 10 triangles\\) does not fit the data block of 96 bytes"},
        {"index list over the vertices", packetFile(1, 4, 1, indexedBlock(0x40, {0, 1, 2})),
         "Index list \\(offset 64, 1 triangles\\) does not fit"},
        {"odd index offset", packetFile(1, 2, 1, indexedBlock(0x41, {})), "Index list \\(offset 65"},
        {"index past the vertices", packetFile(1, 2, 1, indexedBlock(0x40, {0, 1, 2})),
         "CRenderPacket::loadData - Triangle 0 uses vertex 2 of 2"},
        {"negative vertex count", packetFile(1, -1, 1, indexedBlock(0x40, {0, 0, 0})),
         "CRenderPacket::loadData - Bad counts"},
        {"bone records past the index list", packetFile(4, 3, 1, indexedBlock(0x30, {0, 1, 2})),
         "Index list \\(offset 48, 1 triangles\\) does not fit"},
        {"display list past the block", packetFile(0, 4, 2, displayListBlock(64, 32, 0)),
         "Display list \\(offset 32, size 64\\) is outside the data block of 64 bytes"},
        {"display list inside the header", packetFile(0, 4, 2, displayListBlock(16, 8, 0)),
         "Display list \\(offset 8, size 16\\)"},
        {"display list with a negative vertex count", packetFile(0, -1, 2, displayListBlock(32, 32, 0)),
         "CRenderPacket::loadData - Bad counts: -1 vertices, 2 triangles"},
        {"display list with a negative triangle count", packetFile(0, 4, -2, displayListBlock(32, 32, 0)),
         "CRenderPacket::loadData - Bad counts: 4 vertices, -2 triangles"},
        {"display list with more vertices than bytes", packetFile(0, 65, 2, displayListBlock(32, 32, 0)),
         "CRenderPacket::loadData - Bad counts: 65 vertices"},
        {"display list with more triangles than bytes", packetFile(0, 4, 0x7FFFFFFF, displayListBlock(32, 32, 0)),
         "CRenderPacket::loadData - Bad counts: 4 vertices, 2147483647 triangles"},
        {"display list block shorter than its header", packetFile(0, 4, 2, std::vector<uint8_t>(16, 0)),
         "Data block of 16 bytes is too small"},
        {"truncated block", [] {
             const std::vector<uint8_t> f = packetFile(0, 4, 2, displayListBlock(32, 32, 0));
             // Keeps the 24-byte header and 54 of the 64 bytes it promises, so the stream runs out
             // during loadData.
             return std::vector<uint8_t>(f.begin(), f.begin() + 24 + 54);
         }(),
         "CRenderPacket::loadData - Unexpected end of data"},
    };
    for (const Case& c : cases) {
        // Header and data are both loaded inside the child, so a case need not say which step
        // rejects it; the message tells them apart.
        EXPECT_EXIT(
            {
                CRenderPacket p;
                load(p, c.file);
            },
            testing::ExitedWithCode(10), c.message)
            << c.what;
    }
}

TEST_F(RenderPacketTest, BoneBlockWithRecordsBeforeItsIndexList) {
    // Three bone records (1, 2 and 4 bones: 20 + 29 + 47 bytes after the
    // 8-byte head) end at 104; the index list follows.
    std::vector<uint8_t> d(8 + 20 + 29 + 47 + 6 + 18, 0);
    byteorder::writeBE32(d.data(), 10);
    // The list starts exactly where the last record ends, the lowest offset the records leave
    // free.
    byteorder::writeBE32(d.data() + 4, 104);
    // The bone count is the first byte of a record, and a record takes 11 + 9 * bones bytes. The
    // records therefore start at 8, 8 + 20 = 28 and 28 + 29 = 57, and the last ends at 57 + 47 =
    // 104.
    d[8] = 1;
    d[28] = 2;
    // Taken literally, 9 bones would make a record of 92 bytes ending at 149, beyond the list and
    // the 128-byte block, and the load would fail.
    d[57] = 9;  // read as 4 bones
    const uint16_t idx[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) byteorder::writeBE16(d.data() + 104 + 2 * i, idx[i]);
    CRenderPacket p;
    load(p, packetFile(4, 3, 1, d));
    ASSERT_NE(p.indices, nullptr);
    EXPECT_EQ(reinterpret_cast<u8*>(p.indices), static_cast<u8*>(p.data) + 104);
    EXPECT_EQ(p.indices[0], 2);
    EXPECT_EQ(p.indices[2], 1);
}

// A list size of 0 and a vertex kind of 3 both get through loading; the packet is only refused
// when render looks at them.
TEST_F(RenderPacketTest, DisplayListHeaderFaultsAreFatalAtDrawTime) {
    EXPECT_EXIT(
        {
            CRenderPacket p;
            load(p, packetFile(0, 3, 1, displayListBlock(0, 32, 0)));
            p.render();
        },
        testing::ExitedWithCode(10), "Can't render packet of 0 size");
    EXPECT_EXIT(
        {
            CRenderPacket p;
            load(p, packetFile(0, 3, 1, displayListBlock(32, 32, 3)));
            p.render();
        },
        testing::ExitedWithCode(10), "Implement me, please!");
}

// A display list's counts may reach its block's size.
TEST_F(RenderPacketTest, DisplayListCountsUpToTheBlockSizeLoad) {
    // The accepted side of the limit: 64 vertices and 64 triangles in a block of 64 bytes load,
    // while BadBlocksAreFatalAtLoad has 65 vertices refused.
    CRenderPacket p;
    load(p, packetFile(0, 64, 64, displayListBlock(32, 32, 0)));
    EXPECT_EQ(p.vertexCount, 64);
    EXPECT_EQ(p.triangleCount, 64);
}

// Every packet drawn adds to the renderer's statistics, which stop at the
// largest int instead of overflowing in a long session.
TEST_F(RenderPacketTest, DrawingStatisticsStopAtTheLargestInt) {
    // An indexed block whose vertex encoding the back end skips: only the
    // statistics see it.
    std::vector<uint8_t> block = indexedBlock(0x40, {0, 1, 1, 1, 0, 0});
    byteorder::writeBE32(block.data() + 28, 0);
    CRenderPacket p;
    load(p, packetFile(1, 2, 2, block));
    // The flag and the three counters are static and shared with other tests, so they are saved
    // here and put back at the end. The checks between are EXPECTs, which do not leave the
    // function, so a failure still reaches the restore.
    const int savedFlag = CMini3D::newMatrixFlag;
    const int v = CMini3D::vertexCount, m = CMini3D::meshCount, t = CMini3D::polyCount;
    CMini3D::newMatrixFlag = 0;
    CMini3D::vertexCount = 5;
    CMini3D::meshCount = 6;
    CMini3D::polyCount = 7;
    // One draw adds the packet's 2 vertices, 1 mesh and 2 triangles: 5 becomes 7, 6 becomes 7 and
    // 7 becomes 9.
    p.render();
    EXPECT_EQ(CMini3D::vertexCount, 7);
    EXPECT_EQ(CMini3D::meshCount, 7);
    EXPECT_EQ(CMini3D::polyCount, 9);
    CMini3D::vertexCount = INT32_MAX - 1;
    CMini3D::meshCount = INT32_MAX;
    CMini3D::polyCount = INT32_MAX - 2;
    // The same packet drawn twice meets the limit in three ways: the vertex count would pass it on
    // the first draw, the mesh count is already there, and the polygon count lands on it exactly
    // and must then stay on the second draw.
    CRenderPacket* list[2] = {&p, &p};
    CRenderPacket::renderPacketList(list, 2);
    EXPECT_EQ(CMini3D::vertexCount, INT32_MAX);
    EXPECT_EQ(CMini3D::meshCount, INT32_MAX);
    EXPECT_EQ(CMini3D::polyCount, INT32_MAX);
    CMini3D::vertexCount = v;
    CMini3D::meshCount = m;
    CMini3D::polyCount = t;
    CMini3D::newMatrixFlag = savedFlag;
}

TEST_F(RenderPacketTest, PacketListOfNoneChangesNoStatistic) {
    const int v = CMini3D::vertexCount, m = CMini3D::meshCount, t = CMini3D::polyCount;
    // With a count of 0 the list pointer must not be read, so null is acceptable.
    CRenderPacket::renderPacketList(nullptr, 0);
    EXPECT_EQ(CMini3D::vertexCount, v);
    EXPECT_EQ(CMini3D::meshCount, m);
    EXPECT_EQ(CMini3D::polyCount, t);
    // A display-list packet without data is skipped silently.
    CRenderPacket empty;
    CRenderPacket* list[1] = {&empty};
    CRenderPacket::renderPacketList(list, 1);
    EXPECT_EQ(CMini3D::meshCount, m);
}

class MeshTest : public ModelTest {};

// The mesh's own 28 bytes, a version and the box as minimum then maximum, come before an ordinary
// packet header. `version` sets only the mesh's version; the packet inside keeps version 2, so a
// bad value is the mesh's fault alone.
std::vector<uint8_t> meshHeader(int version) {
    std::vector<uint8_t> b(28);
    byteorder::writeLE32(b.data(), uint32_t(version));
    const float box[6] = {-1, -2, -3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) byteorder::writeLEFloat(b.data() + 4 + 4 * i, box[i]);
    // Promises 64 bytes, the default size of displayListBlock, so a test that goes on to loadData
    // must append a block of that size.
    std::vector<uint8_t> p = packetHeader(2, 64, 0, 3, 1);
    b.insert(b.end(), p.begin(), p.end());
    return b;
}

TEST_F(MeshTest, HeaderBoxAndMemoryUsage) {
    std::vector<uint8_t> file = meshHeader(2);
    std::vector<uint8_t> block = displayListBlock(32, 32, 0);
    file.insert(file.end(), block.begin(), block.end());
    CInStreamMemory in(file.data(), int(file.size()));
    CMesh mesh;
    EXPECT_TRUE(mesh.boundingBox.isEmpty());
    mesh.loadHeader(in);
    mesh.loadData(in);
    EXPECT_EQ(mesh.boundingBox.min.y, -2.0f);
    EXPECT_EQ(mesh.boundingBox.max.z, 6.0f);
    EXPECT_EQ(mesh.dataSize, 64);
    // Memory use is the data block plus the object itself.
    EXPECT_EQ(mesh.getMemoryUsage(), 64 + int(sizeof(CMesh)));
    mesh.freeMemory();
    // Freeing a mesh also empties its box, returning it to the state of a new one.
    EXPECT_TRUE(mesh.boundingBox.isEmpty());
    EXPECT_EQ(mesh.data, nullptr);
}

TEST_F(MeshTest, BadVersionIsFatal) {
    // No data block is appended because loading stops at the version in loadHeader.
    std::vector<uint8_t> file = meshHeader(3);
    EXPECT_EXIT(
        {
            CInStreamMemory in(file.data(), int(file.size()));
            CMesh mesh;
            mesh.loadHeader(in);
        },
        testing::ExitedWithCode(10), "CMesh::loadHeader - Bad version 3");
}

}  // namespace
