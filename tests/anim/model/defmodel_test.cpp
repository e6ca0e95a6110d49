// Skinned models: the writer's files through the loader and its checks, the
// manager of 32 with its '_dfm' handler, the skeleton link, pose sampling,
// boxes and ray tests over posed parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "anim/model/defmodel.h"
#include "tests/support/anim_fixture.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"

namespace {

using animtest::AnimTest;
using animtest::boxModel;
using animtest::expectNear;
using animtest::expectSameRotation;
using animtest::fourBoneSkeleton;
using animtest::loadModel;
using animtest::loadSkeleton;
using animtest::patchLE32;
using animtest::rkey;
using animtest::vkey;

class DeformableModelTest : public AnimTest {};

const std::vector<std::array<float, 3>> kOrigins = {{0, 3, 0}, {1, 0, 0}, {0, -1, 0}, {0, -2, 0}};

TEST_F(DeformableModelTest, WriterRoundTrip) {
    loadSkeleton(fourBoneSkeleton(), "four.skl");
    bfm::Model src = boxModel("four.skl", kOrigins);
    src.parts[2].material = 1;
    src.materials.resize(2);
    src.materials[1].diffuse = "skin.tga";
    src.lods[0].maxPixelHeight = 240;
    src.lods[0].packets[3].alternatePart = 1;
    src.modelVector = {1, 2, 3};
    src.boneWordsA = {5, 6, 7, 8};
    bfm::Layout layout;
    const std::vector<uint8_t> bytes = bfm::writeModel(src, &layout);
    CDeformableModel m;
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    m.loadHeader(in, "four.dfm");
    EXPECT_EQ(size_t(in.tell()), layout.packetData[0]);
    m.loadData(in);
    EXPECT_EQ(size_t(in.tell()), bytes.size());
    EXPECT_STREQ(m.modelName, "four.dfm");
    EXPECT_STREQ(m.skeletonName, "four.skl");
    EXPECT_EQ(m.lodCount, 1);
    EXPECT_EQ(m.lods[0].maxPixelHeight, 240);
    EXPECT_EQ(m.lods[0].disabled, 0);
    ASSERT_EQ(m.getPartCount(), 4);
    EXPECT_STREQ(m.part(2).name, "part2");
    EXPECT_EQ(m.part(2).bone, 2);
    EXPECT_EQ(m.part(2).material, 1);
    EXPECT_EQ(m.part(0).box.min.x, -0.5f);
    EXPECT_EQ(m.part(0).box.max.z, 0.5f);
    ASSERT_EQ(m.materialCount, 2);
    EXPECT_STREQ(m.palette[1].diffuseTexture.name, "skin.tga");
    EXPECT_EQ(m.boneCount, 4);
    expectNear(m.getDefaultBoneOrg(3), 0, -2, 0);
    expectNear(m.modelVector, 1, 2, 3);
    EXPECT_EQ(m.boneWordA[3], 8);
    ASSERT_EQ(m.packetCount[0], 4);
    EXPECT_EQ(m.packets[0][3].part, 3);
    EXPECT_EQ(m.packets[0][3].alternatePart, 1);
    EXPECT_EQ(m.packets[0][0].kind, 4);
    EXPECT_EQ(m.packets[0][0].vertexCount, 24);
    EXPECT_EQ(m.packets[0][0].triangleCount, 12);
    EXPECT_NE(m.packets[0][0].data, nullptr);
    EXPECT_EQ(m.findPartByName("PART1", 0), 1);
    EXPECT_EQ(m.findPartByName("tail", 0), -1);
    EXPECT_EXIT(m.findPartByName("tail", 1), testing::ExitedWithCode(10), "Can't find part tail in model four.dfm");
    EXPECT_EXIT(m.getSkeletonPtr(), testing::ExitedWithCode(10),
                "Tried to do something with the skeleton, but skeleton ptr not set!");
    m.linkSkeleton();
    EXPECT_EQ(m.getSkeletonPtr(), findLoadedSkeleton("four.skl"));
}

TEST_F(DeformableModelTest, TheTextDescriptionBuildsAModel) {
    const char* text =
        "skeleton four.skl\nmaterial - flags=1\nlod 500\norigin 0 0 3 0\norigin 1 1 0 0\n"
        "part body 0 0 -1 -1 -1 1 1 1\npart arm 1 0 0 -0.2 -0.2 2 0.2 0.2 joint=0\n";
    bfm::Model m;
    std::string error;
    ASSERT_TRUE(bfm::parseModelText(text, &m, &error)) << error;
    ASSERT_EQ(m.parts.size(), 2u);
    ASSERT_EQ(m.lods[0].packets.size(), 2u);
    // The arm's top face (y = 0.2) is bound half to the body, at the arm's
    // positions shifted by its rest origin.
    int joined = 0;
    for (const bfm::Vertex& v : m.lods[0].packets[1].vertices)
        if (v.bindings.size() == 2) {
            ++joined;
            EXPECT_EQ(v.bindings[1].bone, 0);
            EXPECT_EQ(v.bindings[1].weight, 0.5f);
            EXPECT_FLOAT_EQ(v.bindings[1].x, v.bindings[0].x + 1);
        }
    EXPECT_EQ(joined, 12);  // the top quad and the top corners of the four sides
    EXPECT_FALSE(bfm::parseModelText("part a 0 0 0 0 0 1 1 1\n", &m, &error));
    EXPECT_FALSE(bfm::parseModelText("lod 5\npart a 0 0 0 0 0 1 1 1 joint=0\n", &m, &error));
}

// Counts past their capacity, indices out of range and bad versions are
// refused with the loader's message, naming the model and the limit.
TEST_F(DeformableModelTest, DamagedFilesAreFatal) {
    bfm::Layout L;
    const std::vector<uint8_t> good = bfm::writeModel(boxModel("four.skl", kOrigins), &L);
    const size_t partBone = L.parts + 30;
    struct Case {
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {0, 4, "Incorrect .BFM version"},
        {L.counts + 12, 0, "CDeformableModel::allocMemory - must have one texture"},
        {L.counts + 4, 101, "Too many parts in CDeformableModel::allocMemory.  Max is 100, requested 101."},
        {L.counts, 2, "Too many LODs in CDeformableModel::allocMemory.  Max is 1, requested 2."},
        {L.counts + 8, 121, "bad.dfm: 121 bones, the limit is 120"},
        {L.packetCounts, 301, "bad.dfm: 301 packets in a level of detail, the limit is 300"},
        {partBone, 4, "bad.dfm: part 0 \\(part0\\) is bound to bone 4; the model has 4 bones"},
        {partBone, uint32_t(-2), "bad.dfm: part 0 \\(part0\\) is bound to bone -2"},
        {L.packetHeaders[1] + 4, 4, "bad.dfm: packet 1 of level 0 names parts 4 and -1; the model has 4 parts"},
        {L.packetHeaders[1] + 4, uint32_t(-1), "packet 1 of level 0 names parts -1 and -1"},
        {L.packetHeaders[2] + 8, 9, "packet 2 of level 0 names parts 2 and 9"},
        {L.packetHeaders[2], 3, "CBonePacket::loadHeader - Bad version 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<uint8_t> bad = good;
        patchLE32(bad, c.at, c.value);
        EXPECT_EXIT(
            {
                CDeformableModel m;
                CInStreamMemory in(bad.data(), int(bad.size()));
                m.loadHeader(in, "bad.dfm");
                m.loadData(in);
            },
            testing::ExitedWithCode(10), c.message);
    }
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(L.parts + 10));
    EXPECT_EXIT(
        {
            CDeformableModel m;
            CInStreamMemory in(cut.data(), int(cut.size()));
            m.loadHeader(in, "cut.dfm");
        },
        testing::ExitedWithCode(10), "cut.dfm: Unexpected end of data");
}

// A part bound to a bone its skeleton does not have is refused when the
// skeleton is linked; a part without a bone stays in body space.
TEST_F(DeformableModelTest, PartsWithoutABoneUseTheIdentity) {
    skb::Skeleton two;
    two.bones = {{"root", -1}, {"arm", 0}};
    two.states = {"s"};
    two.motions.resize(1);
    two.motions[0].name = "m";
    loadSkeleton(two, "two.skl");
    EXPECT_EXIT(loadModel(boxModel("two.skl", kOrigins), "four.dfm"), testing::ExitedWithCode(10),
                "four.dfm: part part2 is bound to bone 2; skeleton two.skl has 2 bones");

    bfm::Model src = boxModel("two.skl", {{0, 0, 0}, {0, 0, 0}});
    src.parts[1].bone = -1;
    src.parts[1].box = {10, 10, 10, 11, 12, 13};
    CDeformableModel* m = loadModel(src, "free.dfm");
    ASSERT_NE(m, nullptr);
    // Bone 0 carries part 0 far away; part 1 has no bone and stays put.
    CXForm bones[2];
    bones[0].identity();
    bones[0].m[0][3] = 100;
    bones[1].identity();
    bones[1].m[1][3] = -50;  // must not move the unbound part
    const bool onlyFree[2] = {false, true};
    CBoundingBox3D box;
    m->calcBoundingBox(&box, bones, onlyFree);
    expectNear(box.min, 10, 10, 10);
    expectNear(box.max, 11, 12, 13);
    CVector start(10.5f, 20, 11), delta(0, -20, 0);
    EXPECT_NEAR(m->approxRayTrace(&start, &delta, bones, onlyFree), 0.4f, 1e-5);
    EXPECT_EQ(CDeformableModel::intersectedPart, 1);
    expectNear(CDeformableModel::intersectionNormal, 0, 1, 0);
}

TEST_F(DeformableModelTest, BoxesAndRaysOverPosedParts) {
    loadSkeleton(fourBoneSkeleton(), "four.skl");
    CDeformableModel* m = loadModel(boxModel("four.skl", kOrigins), "four.dfm");
    ASSERT_NE(m, nullptr);
    CXForm bones[4];
    for (CXForm& b : bones) b.identity();
    // Part 1 a quarter turn about y (exactly), then moved to x = 5.
    const float turn[3][4] = {{0, 0, 1, 5}, {0, 1, 0, 0}, {-1, 0, 0, 0}};
    memcpy(bones[1].m, turn, sizeof turn);
    bool shown[4] = {false, true, false, false};
    CBoundingBox3D box;
    m->calcBoundingBox(&box, bones, shown);
    expectNear(box.min, 4.5f, -0.5f, -0.5f);
    expectNear(box.max, 5.5f, 0.5f, 0.5f);
    bool none[4] = {false, false, false, false};
    m->calcBoundingBox(&box, bones, none);
    expectNear(box.min, -1, -1, -1);
    expectNear(box.max, 1, 1, 1);
    // A segment ending exactly on the face hits at 1.0; starting inside (0)
    // does not count; missing gives 1.01.
    struct Case {
        CVector start, delta;
        float t;
        int part;
    } cases[] = {
        {{5, 0, -4.5f}, {0, 0, 4}, 1.0f, 1},
        {{5, 0, -4.5f}, {0, 0, 8}, 0.5f, 1},
        {{5, 0, 0}, {0, 0, 8}, 1.01f, -1},
        {{0, 9, 0}, {0, 1, 0}, 1.01f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        CDeformableModel::intersectedPart = -1;
        CVector s = c.start, d = c.delta;
        EXPECT_NEAR(m->approxRayTrace(&s, &d, bones, shown), c.t, 1e-5);
        EXPECT_EQ(CDeformableModel::intersectedPart, c.part);
    }
    CVector s(5, 0, -4.5f), d(0, 0, 8);
    m->approxRayTrace(&s, &d, bones, shown);
    expectNear(CDeformableModel::intersectionNormal, 0, 0, -1);
    EXPECT_EQ(CDeformableModel::intersectedLod, -1);
    EXPECT_EQ(CDeformableModel::intersectedFace, -1);
    EXPECT_NEAR(m->approxRayTrace(&s, &d, bones, none), 1.01f, 1e-6);
}

// Poses sampled from a motion are offsets from the rest pose; bones the
// motion has no track for start at the home pose; sampling past the last
// frame of a motion that jumps on blends the two.
TEST_F(DeformableModelTest, PosesAgainstHandComputedValues) {
    skb::Skeleton sk = fourBoneSkeleton();
    skb::Motion& stand = sk.motions[0];
    stand.end = {0, 1, 1, 0, 0, 0};  // stand jumps into walk at frame 0
    stand.tracks.resize(2);          // no tracks for the hand and the leg
    stand.tracks[0].origin = {vkey(0, 0, 0, 0), vkey(10, 2, 0, 0)};
    stand.tracks[1].rotation = {rkey(0, 0, 0, 0), rkey(10, 0, 0, 90)};
    stand.tracks[1].scale = {vkey(0, 1, 1, 1), vkey(10, 3, 3, 3)};
    sk.motions[1].tracks[0].origin = {vkey(0, 4, 0, 0)};
    loadSkeleton(sk, "four.skl");
    CDeformableModel* m = loadModel(boxModel("four.skl", kOrigins), "four.dfm");
    ASSERT_NE(m, nullptr);
    SPoseBone pose[4];
    for (SPoseBone& p : pose) {
        p.orientation = CQuat(0.1f, 0.2f, 0.3f, 0.4f);  // any leftovers
        p.scale = CVector(7, 7, 7);
        p.origin = CVector(9, 9, 9);
    }
    const float d = 3.14159265f / 180;
    m->getPoseFrame(pose, 0, 5.0f);
    expectNear(pose[0].origin, 1, 3, 0);  // offset (1, 0, 0) on the rest origin (0, 3, 0)
    expectSameRotation(pose[1].orientation, CQuat(std::cos(22.5f * d), 0, std::sin(22.5f * d), 0));
    expectNear(pose[1].scale, 2, 2, 2);
    expectNear(pose[1].origin, 1, 0, 0);
    for (int b : {2, 3}) {
        SCOPED_TRACE(b);
        expectSameRotation(pose[b].orientation, CQuat(1, 0, 0, 0), 0);
        expectNear(pose[b].scale, 1, 1, 1, 0);
        expectNear(pose[b].origin, kOrigins[b][0], kOrigins[b][1], kOrigins[b][2], 0);
    }
    // Frame 10.25: stand's last frame (origin offset 2) blended a quarter
    // into walk's frame 0 (offset 4): 2.5.
    m->getPoseFrame(pose, 0, 10.25f);
    expectNear(pose[0].origin, 2.5f, 3, 0);
    // Walk has no scale keys for bone 1; stand's 3 blends with 1: 2.5.
    expectNear(pose[1].scale, 2.5f, 2.5f, 2.5f);
    SPoseBone one;
    m->getOneBonePoseFrame(&one, 0, 10.25f, 0);
    expectNear(one.origin, 2.5f, 3, 0);
    m->getOneBonePoseFrame(&one, 0, 5.0f, 3);
    expectNear(one.origin, 0, -2, 0);
    EXPECT_EXIT(m->getPoseFrame(pose, 7, 0), testing::ExitedWithCode(10), "CSkeleton::motion - invalid index 7");
    EXPECT_EXIT(m->getOneBonePoseFrame(&one, 0, 0, 4), testing::ExitedWithCode(10),
                "CSkeleton::getOneBonePoseFrame - bogus bone 4 requested from skeelton 'four.skl'");
}

TEST_F(DeformableModelTest, TheManagerLoadsEachModelOnce) {
    ScratchDisc disc;
    disc.put("data\\four.skb", skb::writeSkeleton(fourBoneSkeleton()));
    disc.put("models\\four.bfm", bfm::writeModel(boxModel("four.skl", kOrigins)));
    CDeformableModel* m = getDeformableModel("four.dfm");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getSkeletonPtr(), findLoadedSkeleton("four.skl"));
    // The second request reads nothing: the file may be gone by then.
    disc.put("models\\four.bfm", std::vector<unsigned char>{1, 2, 3});
    EXPECT_EQ(getDeformableModel("FOUR.dfm"), m);
    // A chunk of a loaded model reads nothing from its stream.
    const std::vector<uint8_t> bytes = bfm::writeModel(boxModel("four.skl", kOrigins));
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__dfm(0, "four.dfm", in);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EXIT(getDeformableModel("ghost.dfm"), testing::ExitedWithCode(10), "CDeformableModel::load - Can't open ghost.bfm");
    // Resetting the models keeps the skeletons; resetting the skeletons
    // takes both.
    disc.put("models\\four.bfm", bytes);
    resetDeformableModelManager();
    EXPECT_EQ(deformableModelList[0], nullptr);
    EXPECT_NE(findLoadedSkeleton("four.skl"), nullptr);
    getDeformableModel("four.dfm");
    resetSkeletonManager();
    for (CDeformableModel* d : deformableModelList) EXPECT_EQ(d, nullptr);
    EXPECT_EQ(findLoadedSkeleton("four.skl"), nullptr);
}

TEST_F(DeformableModelTest, TheManagerHoldsThirtyTwo) {
    loadSkeleton(fourBoneSkeleton(), "four.skl");
    const std::vector<uint8_t> bytes = bfm::writeModel(boxModel("four.skl", kOrigins));
    for (int i = 0; i < kDeformableModelManagerSize; ++i)
        ASSERT_NE(loadModel(bytes, ("m" + std::to_string(i) + ".dfm").c_str()), nullptr);
    EXPECT_EXIT(loadModel(bytes, "extra.dfm"), testing::ExitedWithCode(10),
                "Can't load extra.dfm because deformable model manager is full.  \\(Size is 32\\)");
    char info[128];
    getSkeletonModelMemoryInfo(info);
    const std::string text = info;
    EXPECT_EQ(text.rfind("1 skeletons, ", 0), 0u) << text;
    EXPECT_NE(text.find(" bytes, 32 models, "), std::string::npos) << text;
    COutStreamMemory out;
    skeletalModelMemoryUsageReport(out);
    const std::string report(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    EXPECT_NE(report.find("four.skl"), std::string::npos);
    EXPECT_NE(report.find("1 skeletons\n\n"), std::string::npos);
    EXPECT_NE(report.find("32 skeletal models\n\n"), std::string::npos);
}

}  // namespace
