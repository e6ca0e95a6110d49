// Helpers of the animation tests: small skeletons, skinned models and
// lip-sync tracks made by the tools' writers and loaded through the
// package handlers, with the managers emptied after every test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/lipsync/lipsync.h"
#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "anim/skeletal/skeletal.h"
#include "anim/skeletal/skeleton.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tests/support/model_fixture.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"

namespace animtest {

class AnimTest : public modeltest::ModelTest {
protected:
    static void SetUpTestSuite() {
        ModelTest::SetUpTestSuite();
        initSkeletalSystem();
        if (!gScratchMemory) initScratchMemory();
    }
    void TearDown() override {
        resetSkeletonManager();
        resetLipSyncCache();
        ModelTest::TearDown();
    }
};

inline skb::VectorKey vkey(int frame, float x, float y, float z) { return skb::VectorKey{frame, x, y, z}; }
inline skb::RotationKey rkey(int frame, float pitch, float bank, float heading) {
    return skb::RotationKey{int16_t(frame), skb::angle(pitch), skb::angle(bank), skb::angle(heading)};
}

// Four bones: root, arm (child of root), hand (child of arm), leg (child of
// root). States "stand" and "walk"; motions "stand" (11 frames, looping) and
// "walk" (21 frames, looping), each with a track for every bone.
inline skb::Skeleton fourBoneSkeleton() {
    skb::Skeleton s;
    s.bones = {{"root", -1}, {"arm", 0}, {"hand", 1}, {"leg", 0}};
    s.states = {"stand", "walk"};
    skb::Motion stand;
    stand.name = "stand";
    stand.state = 0;
    stand.frameCount = 11;
    stand.exitFrame = 10;
    stand.end = {0, 1, 0, 0, 0, 0};
    stand.tracks.resize(4);
    skb::Motion walk;
    walk.name = "walk";
    walk.state = 1;
    walk.frameCount = 21;
    walk.exitFrame = 20;
    walk.end = {0, 1, 1, 0, 0, 0};
    walk.tracks.resize(4);
    walk.tracks[1].rotation = {rkey(0, 0, 0, 0), rkey(20, 0, 0, 90)};
    walk.displacement = {vkey(0, 0, 0, 0), vkey(20, 0, 0, 10)};
    s.motions = {stand, walk};
    return s;
}

// Loads a skeleton through the '_skl' handler and returns it.
inline CSkeleton* loadSkeleton(const std::vector<uint8_t>& bytes, const char* name) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__skl(0, name, in);
    return findLoadedSkeleton(name);
}
inline CSkeleton* loadSkeleton(const skb::Skeleton& s, const char* name) {
    return loadSkeleton(skb::writeSkeleton(s), name);
}

// One part per bone, a unit box a part, bound rigidly; rest origins given.
inline bfm::Model boxModel(const char* skeleton, const std::vector<std::array<float, 3>>& origins) {
    bfm::Model m;
    m.skeleton = skeleton;
    m.materials.resize(1);
    m.boneOrigins = origins;
    bfm::Lod lod;
    for (size_t b = 0; b < origins.size(); ++b) {
        bfm::Part p;
        p.name = "part" + std::to_string(b);
        p.bone = int32_t(b);
        p.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        m.parts.push_back(p);
        bfm::Packet packet;
        packet.part = int32_t(b);
        bfm::addRigidBox(packet, int(b), p.box);
        lod.packets.push_back(packet);
    }
    m.lods = {lod};
    return m;
}

// Loads a model through the '_dfm' handler (its skeleton must be loaded or
// on the disc) and returns it.
inline CDeformableModel* loadModel(const std::vector<uint8_t>& bytes, const char* name) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__dfm(0, name, in);
    for (CDeformableModel* m : deformableModelList)
        if (m && std::string(m->modelName) == name) return m;
    return nullptr;
}
inline CDeformableModel* loadModel(const bfm::Model& m, const char* name) {
    return loadModel(bfm::writeModel(m), name);
}

inline void patchLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
    bytes[at + 2] = uint8_t(v >> 16);
    bytes[at + 3] = uint8_t(v >> 24);
}

inline void expectNear(const CVector& v, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// q and -q are one rotation.
inline void expectSameRotation(const CQuat& a, const CQuat& b, float eps = 1e-4f) {
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    const float s = dot < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.w, s * b.w, eps);
    EXPECT_NEAR(a.x, s * b.x, eps);
    EXPECT_NEAR(a.y, s * b.y, eps);
    EXPECT_NEAR(a.z, s * b.z, eps);
}

}  // namespace animtest
