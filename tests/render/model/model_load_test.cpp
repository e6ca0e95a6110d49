// Static models: the writer's files read back, load checks, keyframes, and
// the model manager with its '_smf' package handler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "render/model/model.h"
#include "tests/support/model_fixture.h"
#include "tools/lib/smbwriter.h"

namespace {

using modeltest::loadFromBytes;
using modeltest::ModelTest;

class ModelLoadTest : public ModelTest {};

// The header and the data are loaded by separate calls on one stream, so the position between them
// can be compared with the offsets the writer put in layout. loadData takes over exactly where
// loadHeader stopped, so the two must run in this order with no other read between them.
TEST_F(ModelLoadTest, WriterRoundTrip) {
    smb::Layout layout;
    std::vector<uint8_t> bytes = smb::writeModel(modeltest::twoPartModel(), &layout);
    CModel model;
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    model.loadHeader(in);
    // The header ends where the first data block begins.
    EXPECT_EQ(size_t(in.tell()), layout.packetData[0]);
    model.loadData(in);
    // Ending on the last byte shows that the reader and the writer agree on the size of every
    // block; a field added to one side only would show up here.
    EXPECT_EQ(size_t(in.tell()), bytes.size());

    ASSERT_EQ(model.partCount, 2);
    ASSERT_EQ(model.collisionPartCount, 1);
    ASSERT_EQ(model.materialCount, 2);
    EXPECT_EQ(model.frameCount, 1);
    // partNames lists the render parts first and the collision parts after them, so with two
    // render parts the only collision part is index 2.
    EXPECT_STREQ(model.partNames[0], "Body");
    EXPECT_STREQ(model.partNames[1], "Lid");
    EXPECT_STREQ(model.partNames[2], "Hull");
    EXPECT_EQ(model.partMaterial[1], 1);
    EXPECT_STREQ(model.materials[0].diffuseTexture.name, "first.tga");
    EXPECT_EQ(model.getMaterial(1)->blendMode, 8);

    // The model's box takes in the collision part: the x of -1.5 and the y of 3 come from Hull, as
    // the two render parts reach only -1 and 2.5.
    EXPECT_EQ(model.boundingBox.min.x, -1.5f);
    EXPECT_EQ(model.boundingBox.max.y, 3.0f);
    EXPECT_EQ(model.boundingBox.min.z, -3.0f);
    const CBoundingBox3D* body = model.getPartBoundingBox(0);
    EXPECT_EQ(body->min.y, -2.0f);
    EXPECT_EQ(body->max.y, 2.0f);
    EXPECT_EQ(model.getPartBoundingBox(2)->max.y, 3.0f);  // the collision part's box
    // Two render parts and one collision part make 0 to 2 the valid indices. One past the end
    // gives null here and does not stop the program.
    EXPECT_EQ(model.getPartBoundingBox(3), nullptr);

    // The two parts are of different kinds, so one file takes the reader through both. The part of
    // kind 1 must come back with an index array.
    EXPECT_EQ(model.parts[0]->kind, 0);
    EXPECT_EQ(model.parts[0]->triangleCount, 12);
    EXPECT_EQ(model.parts[1]->kind, 1);
    EXPECT_EQ(model.parts[1]->vertexCount, 24);
    ASSERT_NE(model.parts[1]->indices, nullptr);

    // An index of -1 asks for the collision part without knowing its number. Any other index
    // counts across all parts, so Hull is 2 (partCount + 0), and 1 gives null because it is a
    // render part.
    CCollisionMesh* hull = model.getCollisionPart(-1);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull, model.getCollisionPart(2));
    EXPECT_EQ(model.getCollisionPart(1), nullptr);
    EXPECT_EQ(hull->vertexCount, 8);
    EXPECT_EQ(hull->triangleCount, 12);

    // Names match whatever their case. The flag decides whether collision parts are searched too:
    // without it Hull is not found and the result is -1, with it the index is counted after the
    // render parts.
    EXPECT_EQ(model.findPartByName("lid", false), 1);
    EXPECT_EQ(model.findPartByName("HULL", false), -1);
    EXPECT_EQ(model.findPartByName("hull", true), 2);
    // The total is the model object and its render meshes. The collision mesh is not part of the
    // sum, so the figure is lower than what the model really holds.
    EXPECT_EQ(model.getMemoryUsage(),
              int(sizeof(CModel)) + model.parts[0]->getMemoryUsage() + model.parts[1]->getMemoryUsage());

    // Freeing returns the frame count to 1, the value of a model at rest, and not to 0. Asking for
    // the collision part stays valid afterwards and gives null.
    model.freeMemory();
    EXPECT_EQ(model.partCount, 0);
    EXPECT_EQ(model.frameCount, 1);
    EXPECT_EQ(model.getCollisionPart(-1), nullptr);
}

// A part's material index at or past the palette stands for part 0's
// material; when part 0 has none either (or there is no palette) the part has
// no material. The model loads in every case.
TEST_F(ModelLoadTest, MaterialIndicesPastThePaletteFallBackToPartZero) {
    // For "index of the count" the palette has entries 0 and 1, so part 1's index 2 is the first
    // bad one and part 0's entry 1 is used instead. For "part 0 past the palette" part 0 gets
    // nothing, while part 1 keeps its own valid entry 1.
    struct Case {
        const char* what;
        int materials;              // palette entries written
        uint16_t index0, index1;    // the parts' material indices
        int expected0, expected1;   // palette entry getMaterial gives, -1 for none
    } cases[] = {
        {"in the palette", 2, 0, 1, 0, 1},
        {"index of the count", 2, 1, 2, 1, 1},
        {"far past the palette", 2, 1, 0xFFFF, 1, 1},
        {"part 0 past the palette", 2, 5, 1, -1, 1},
        {"both past the palette", 2, 5, 9, -1, -1},
        {"no palette", 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smb::Model m = modeltest::twoPartModel();
        m.materials.resize(size_t(c.materials));
        m.parts[0].material = c.index0;
        m.parts[1].material = c.index1;
        CModel model;
        loadFromBytes(model, smb::writeModel(m));
        ASSERT_EQ(model.partCount, 2);
        EXPECT_EQ(model.materialCount, c.materials);
        // The index is kept as it was in the file, even 0xFFFF. The fallback is worked out when
        // getMaterial is called, so code that reads partMaterial directly has to check the range
        // itself.
        EXPECT_EQ(model.partMaterial[1], c.index1);
        // Addresses are compared, not contents: the result must be the palette's own record, since
        // two entries could hold equal values.
        EXPECT_EQ(model.getMaterial(0), c.expected0 < 0 ? nullptr : &model.materials[c.expected0]);
        EXPECT_EQ(model.getMaterial(1), c.expected1 < 0 ? nullptr : &model.materials[c.expected1]);
    }
}

// A frame count of 1 or less is a model at rest: it loads with no keyframes
// and every part's transform is the identity.
TEST_F(ModelLoadTest, FrameCountsOfOneOrLessAreAtRest) {
    for (const int frames : {1, 0, -3}) {
        SCOPED_TRACE(frames);
        smb::Model m = modeltest::twoPartModel();
        m.frameCount = frames;
        const std::vector<uint8_t> bytes = smb::writeModel(m);
        CModel model;
        loadFromBytes(model, bytes);
        // The count is stored as read, so 0 and -3 survive loading. Code that tests for animation
        // must therefore compare with 1 and not look for one particular value.
        EXPECT_EQ(model.frameCount, frames);
        EXPECT_EQ(model.frameRotations, nullptr);
        EXPECT_EQ(model.partParents, nullptr);
        EXPECT_EQ(model.parts[1]->vertexCount, 24);  // the data blocks follow the header directly
        // Three parts are asked for because the collision part, index 2, has a transform as well.
        for (int part = 0; part < 3; ++part) {
            const CXForm x = model.getPartToWorldMatrix(part, 0.5f);
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 4; ++col) EXPECT_EQ(x.m[r][col], r == col ? 1.0f : 0.0f);
        }
        // Read again over itself with the same counts.
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        model.loadHeader(in);
        EXPECT_EQ(model.frameCount, frames);
        model.freeMemory();
        EXPECT_EQ(model.frameCount, 1);
    }
}

// Each case damages one thing in a good file and loads it in a child process, which must exit with
// code 10 and print the message. The offsets come from the writer's layout, so they follow the
// format when it changes, apart from the fixed places of the counts at the start of the header.
TEST_F(ModelLoadTest, BadFilesAreFatal) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    smb::Layout layout;
    const std::vector<uint8_t> good = smb::writeModel(modeltest::twoPartModel(), &layout);
    // Works on a fresh copy each time, so no case inherits another's damage.
    auto patched32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        byteorder::writeLE32(b.data() + at, v);
        return b;
    };
    // Cut where part 1's header would begin, so the data runs out while the header is still being
    // read, before any data block.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(layout.partHeaders[1]));
    // The counts are read as signed numbers: 0xFFFFFFFF arrives as -1, as its message shows.
    // 0x10000000 is 268435456 and still positive, so a check for negative counts alone would let
    // it through to the allocation; an upper limit has to stop it. 65537 shows that the limit on
    // frames is far below that.
    const Case cases[] = {
        {"model version", patched32(0, 6), "CModel::loadHeader - Bad version number : 6"},
        {"material version", patched32(layout.materials[1], 8), "CMaterial::loadBinary - Wrong version 8"},
        {"mesh version", patched32(layout.partHeaders[0], 3), "CMesh::loadHeader - Bad version 3"},
        {"packet version", patched32(layout.partHeaders[1] + 28, 1),
         "CRenderPacket::loadBinary - Unknown version : 1"},
        {"collision version", patched32(layout.collisionParts[0], 0), "CCollisionMesh::loadBinary - Bad version 0"},
        {"negative part count", patched32(4, 0xFFFFFFFF), "CModel::allocMemory - Bad counts: -1 parts"},
        {"huge material count", patched32(12, 0x10000000), "CModel::allocMemory - Bad counts"},
        {"huge frame count", patched32(16, 0x10000000), "CModel::allocMemory - Bad counts"},
        {"more keyframes than allowed", patched32(16, 65537), "CModel::allocMemory - Bad counts"},
        {"truncated", truncated, "Unexpected end of data"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                CModel model;
                loadFromBytes(model, c.bytes);
            },
            testing::ExitedWithCode(10), c.message)
            << c.what;
    }
}

TEST_F(ModelLoadTest, ReadingAgainOverAModelNeedsTheSameCounts) {
    const std::vector<uint8_t> first = smb::writeModel(modeltest::twoPartModel());
    // The same file again keeps the model and reads the materials into a
    // scratch record.
    CModel model;
    loadFromBytes(model, first);
    // Remembered to show that the second header read keeps the mesh objects, so pointers to them
    // stay valid.
    CMesh* part0 = model.parts[0];
    // A marker put in after loading. Had the second read written into the palette, the file's own
    // blend mode would have replaced it.
    model.materials[0].blendMode = 99;
    {
        CInStreamMemory in(first.data(), int(first.size()));
        model.loadHeader(in);
    }
    EXPECT_EQ(model.parts[0], part0);
    EXPECT_EQ(model.materials[0].blendMode, 99);

    smb::Model other = modeltest::twoPartModel();
    // Only the number of collision parts changes, from 1 to 2. The render parts still agree, so
    // this shows that collision parts are compared too.
    other.collisionParts.push_back(other.collisionParts[0]);
    const std::vector<uint8_t> second = smb::writeModel(other);
    EXPECT_EXIT(
        {
            CInStreamMemory in(second.data(), int(second.size()));
            model.loadHeader(in);
        },
        testing::ExitedWithCode(10), "CModel::loadHeader - Streaming, but part counts do not match");
}

// Rotation part of a transform applied to (1, 0, 0).
void rotatedX(const CXForm& x, float* out) {
    // Column 0 of the matrix is where the x axis ends up, so reading it gives the product without
    // a multiplication.
    for (int r = 0; r < 3; ++r) out[r] = x.m[r][0];
}

TEST_F(ModelLoadTest, KeyframesInterpolateAcrossTheFrameRange) {
    CModel model;
    loadFromBytes(model, smb::writeModel(modeltest::keyframedModel(2)));
    ASSERT_EQ(model.frameCount, 2);
    struct Case {
        float frame;
        float tx, ty, tz;
        float angle;  // about y
    };
    // A quarter turn, pi / 2, is the angle at the last key.
    const float q = 1.5707963f;
    // Frames run from 0 to frameCount itself, not to frameCount - 1. With two keys, frame 0.5 lies
    // at 0.5 / 2 = 0.25 of the way, which gives (2.5, 5, 7.5) and a quarter of the angle. Frames
    // -3 and 9 are held at the first and the last key.
    const Case cases[] = {
        {0.0f, 0, 0, 0, 0},           {2.0f, 10, 20, 30, q},     {1.0f, 5, 10, 15, q / 2},
        {0.5f, 2.5f, 5, 7.5f, q / 4}, {-3.0f, 0, 0, 0, 0},       {9.0f, 10, 20, 30, q},
    };
    for (const Case& c : cases) {
        CXForm x = model.getPartToWorldMatrix(0, c.frame);
        CVector t = x.extractPos_L2P();
        EXPECT_NEAR(t.x, c.tx, 1e-4f) << c.frame;
        EXPECT_NEAR(t.y, c.ty, 1e-4f) << c.frame;
        EXPECT_NEAR(t.z, c.tz, 1e-4f) << c.frame;
        float ax[3];
        rotatedX(x, ax);
        // A turn by a about y takes (1, 0, 0) to (cos a, 0, -sin a).
        EXPECT_NEAR(ax[0], std::cos(c.angle), 1e-4f) << c.frame;
        EXPECT_NEAR(ax[1], 0.0f, 1e-4f) << c.frame;
        EXPECT_NEAR(ax[2], -std::sin(c.angle), 1e-4f) << c.frame;
    }
    // The caller supplies the array. This model has a single part, so one slot is enough, and at
    // frame 1 it is half way to y = 20.
    CXForm list[1];
    model.getPartToWorldMatrixList(1.0f, list);
    EXPECT_NEAR(list[0].extractPos_L2P().y, 10.0f, 1e-4f);
}

TEST_F(ModelLoadTest, ManyKeyframesPickTheirInterval) {
    CModel model;
    loadFromBytes(model, smb::writeModel(modeltest::keyframedModel(5)));
    // frame f of 5 maps to position f / 5 * 4 between keys 0..4: frame 2.5 is key 2.
    EXPECT_NEAR(model.getPartToWorldMatrix(0, 2.5f).extractPos_L2P().x, 5.0f, 1e-4f);
    // Frame 5 maps to position 4, the last key itself, so there is no following key to blend with
    // and the result must be that key's value.
    EXPECT_NEAR(model.getPartToWorldMatrix(0, 5.0f).extractPos_L2P().x, 10.0f, 1e-4f);
    // Frame 0.625 maps to 0.625 / 5 * 4 = 0.5, half way between key 0 at x = 0 and key 1 at x =
    // 2.5.
    EXPECT_NEAR(model.getPartToWorldMatrix(0, 0.625f).extractPos_L2P().x, 1.25f, 1e-4f);
}

TEST_F(ModelLoadTest, UnanimatedModelGivesTheIdentity) {
    CModel model;
    loadFromBytes(model, smb::writeModel(modeltest::twoPartModel()));
    // Index 2 is the collision part and 50 is no part at all. Without animation the identity is
    // returned whatever the index, whereas an animated model stops the program on a bad one.
    for (int part : {0, 1, 2, 50}) {
        for (float frame : {0.0f, 0.5f, 3.0f}) {
            CXForm x = model.getPartToWorldMatrix(part, frame);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_EQ(x.m[r][c], r == c ? 1.0f : 0.0f);
        }
    }
}

TEST_F(ModelLoadTest, BadPartIndexAndTooManyAnimatedPartsAreFatal) {
    EXPECT_EXIT(
        {
            CModel model;
            loadFromBytes(model, smb::writeModel(modeltest::keyframedModel(2)));
            model.getPartToWorldMatrix(1, 0.5f);
        },
        testing::ExitedWithCode(10), "Invalid part index 1");
    // With 128 collision parts and one render part the model needs 129 transforms. It loads, and
    // only drawing refuses it. The message counts render parts alone, which is why it speaks of 1
    // part.
    EXPECT_EXIT(
        {
            smb::Model m = modeltest::keyframedModel(2);
            smb::CollisionPart c;
            c.name = "c";
            m.collisionParts.assign(128, c);
            CModel model;
            loadFromBytes(model, smb::writeModel(m));
            model.render(nullptr, 0.5f);
        },
        testing::ExitedWithCode(10), "CModel::render - can't render animated model with 1 parts");
}

// --- Model manager -------------------------------------------------------------

class ModelManagerTest : public ModelTest {};

// A small valid file with one material, one box and no collision part, for tests that care about
// names and slots and not about contents.
std::vector<uint8_t> crateBytes() {
    smb::Model m;
    m.materials.resize(1);
    smb::Part p;
    p.name = "crate";
    smb::addBox(p, -1, -1, -1, 1, 1, 1);
    m.parts = {p};
    return smb::writeModel(m);
}

// Hands the bytes to the handler as a package would; the tag spells '_smf' in ASCII. The stream
// position afterwards tells a chunk that was read from one that was skipped, which leaves it at 0.
void deliverChunk(const char* name, const std::vector<uint8_t>& bytes, int* consumed = nullptr) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__smf(0x5F736D66, name, in);
    if (consumed) *consumed = in.tell();
}

TEST_F(ModelManagerTest, DemoDiscModelsLoadByTheirSourceNames) {
    CModel* crate = modelManager_get("crate.smf");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->partCount, 1);
    EXPECT_EQ(modelManager_modelCount, 1);
    // A name differing only in case is the same model.
    EXPECT_EQ(modelManager_get("CRATE.SMF"), crate);
    EXPECT_EQ(modelManager_modelCount, 1);

    CModel* kiosk = modelManager_get("kiosk.smf");
    EXPECT_EQ(kiosk->materialCount, 3);
    EXPECT_EQ(kiosk->partCount, 3);
    EXPECT_EQ(kiosk->collisionPartCount, 1);
    // The collision part follows the three render parts, so its index is 3 + 0.
    EXPECT_EQ(kiosk->findPartByName("base_coll", true), 3);
    EXPECT_EQ(kiosk->parts[2]->kind, 1);

    CModel* swing = modelManager_get("swing.smf");
    EXPECT_EQ(swing->frameCount, 2);
    EXPECT_NEAR(swing->getPartToWorldMatrix(0, 0).extractPos_L2P().x, -1.0f, 1e-5f);
    EXPECT_NEAR(swing->getPartToWorldMatrix(0, 2).extractPos_L2P().x, 1.0f, 1e-5f);
    EXPECT_EQ(modelManager_modelCount, 3);

    // The reset frees the models, so crate, kiosk and swing must not be used after it. It clears
    // the names as well as the count, so no old name is left in the first slot.
    modelManager_reset();
    EXPECT_EQ(modelManager_modelCount, 0);
    EXPECT_EQ(modelManager_modelList[0], nullptr);
    EXPECT_EQ(modelManager_nameList[0][0], 0);
}

TEST_F(ModelManagerTest, MissingModelIsFatal) {
    // The name's extension is swapped for .smb and the file is sought under models. The expected
    // text is a regular expression inside a string literal, so four backslashes stand for one.
    EXPECT_EXIT(modelManager_get("nothere.smf"), testing::ExitedWithCode(10),
                "Can't load model nothere.smf.  Can't open file models\\\\nothere.smb");
    EXPECT_EXIT(
        {
            CModel model;
            model.load("nothere.smf");
        },
        testing::ExitedWithCode(10), "Error loading model nothere.smf.  Can't open file models\\\\nothere.smb");
}

TEST_F(ModelManagerTest, ChunkIsFoundOnlyUnderItsOwnName) {
    const std::vector<uint8_t> bytes = crateBytes();
    int consumed = 0;
    deliverChunk("packed_box", bytes, &consumed);
    EXPECT_EQ(consumed, int(bytes.size()));
    ASSERT_EQ(modelManager_modelCount, 1);
    CModel* model = modelManager_get("PACKED_BOX");
    EXPECT_EQ(model, modelManager_modelList[0]);
    EXPECT_EQ(model->partCount, 1);
    // The same chunk again is skipped without reading.
    deliverChunk("Packed_Box", bytes, &consumed);
    // A skipped chunk leaves the stream where it was, so a caller cannot count on the handler to
    // move past it.
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(modelManager_modelCount, 1);
    // Another name is looked for on the disc.
    EXPECT_EXIT(modelManager_get("packed_box2"), testing::ExitedWithCode(10),
                "Can't load model packed_box2.  Can't open file models\\\\packed_box2.smb");
}

TEST_F(ModelManagerTest, The257thModelIsFatal) {
    const std::vector<uint8_t> bytes = crateBytes();
    // Every chunk has the same bytes and still takes a slot of its own: models are told apart by
    // name, not by content.
    for (int i = 0; i < 255; ++i) deliverChunk(("model" + std::to_string(i)).c_str(), bytes);
    // The 256th comes from the disc.
    ASSERT_NE(modelManager_get("crate"), nullptr);
    ASSERT_EQ(modelManager_modelCount, 256);
    // Loaded names still resolve.
    EXPECT_EQ(modelManager_get("MODEL17"), modelManager_modelList[17]);
    // A new name fails for want of a slot before any file is opened, so the message is about the
    // manager although kiosk.smf is on the disc.
    EXPECT_EXIT(modelManager_get("kiosk.smf"), testing::ExitedWithCode(10),
                "Can't load model kiosk.smf.  Model manager is full.  \\(Size is 256\\)");
    EXPECT_EXIT(deliverChunk("one_more", bytes), testing::ExitedWithCode(10),
                "Can't load one_more because keyFrame model manager is full.  \\(Size is 256\\)");
    // A loaded name delivered again is still skipped.
    deliverChunk("model3", bytes);
    EXPECT_EQ(modelManager_modelCount, 256);
}

// Collects in a string whatever is written through either of the two output calls, so the report
// can be compared as one text.
class CapturingStream : public COutStream {
public:
    std::string text;
    int putChar(int ch) override {
        text += char(ch);
        return 0;
    }
    int write(const void* data, int n) override {
        text.append(static_cast<const char*>(data), size_t(n));
        return n;
    }
};

TEST_F(ModelManagerTest, MemoryUsageReport) {
    const std::vector<uint8_t> bytes = crateBytes();
    deliverChunk("first", bytes);
    deliverChunk("second", bytes);
    const int each = modelManager_modelList[0]->getMemoryUsage();
    // A mesh counts its data block and its own object, so with one part the total has three terms.
    EXPECT_EQ(each, int(sizeof(CModel)) + modelManager_modelList[0]->parts[0]->dataSize + int(sizeof(CMesh)));
    CapturingStream out;
    modelManager_memoryUsageReport(out);
    char want[256];
    // Names are padded on the right to 20 columns and sizes on the left to 10. The total line adds
    // the number of models.
    snprintf(want, sizeof want, "%-20s%10d\n%-20s%10d\n--------------\n%-20s%10d %d models\n", "first", each,
             "second", each, "Total", 2 * each, 2);
    EXPECT_EQ(out.text, want);
}

}  // namespace
