// Helpers of the soft-body tests: the demo disc's figure (skeleton and
// model from their descriptions in data/, its values from
// data/softbody/figure.txt), a seventeen-bone biped with the role names
// the soft body looks for, values lists made by the ".sbs" writer and read
// by the game's own reader, and a flat floor bound through the animation
// layer's collision seam that counts what the body asks of it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "world/imports/worldimports.h"
#include "anim/model/instance.h"
#include "anim/softbody/softbody.h"
#include "runtime/files/stream.h"
#include "tests/support/anim_fixture.h"
#include "tests/support/flat_floor.h"
#include "tests/support/imports_fixture.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/sbswriter.h"
#include "tools/lib/skbwriter.h"
#include "world/collision/collisioninfo.h"

namespace sbtest {

inline std::string sourceText(const char* relative) {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A values list read by the game's reader from the writer's text; owns its
// entries.
struct SValues {
    SSoftBsimValuesList list{};
    explicit SValues(const sbs::Values& v) {
        const std::string text = sbs::writeValues(v);
        CInStreamMemory in(text.data(), int(text.size()));
        list.load(in);
    }
    ~SValues() { list.freeEntries(); }
    SValues(const SValues&) = delete;
    SValues& operator=(const SValues&) = delete;
};

inline sbs::Bone bone(const char* name, int index, std::array<float, 3> vector, float radius = 0.1f) {
    sbs::Bone b;
    b.name = name;
    b.index = index;
    for (int i = 0; i < 3; ++i) b.vector[i] = b.springVector[i] = vector[size_t(i)];
    b.radius = radius;
    return b;
}

// The figure's description, as makesbs reads it.
inline sbs::SoftBody figureSoftBody() {
    sbs::SoftBody body;
    std::string error;
    EXPECT_TRUE(sbs::parseSoftBodyText(sourceText("data/softbody/figure.txt"), &body, &error)) << error;
    return body;
}

// The seventeen-bone biped: a spine chain of pelvis, Spine, Spine1, Neck
// and Head; clavicles off the neck, each with upper arm, forearm and hand;
// thighs off the pelvis, each with its calf. Every bone's end is its first
// child's joint.
struct SBipedBone {
    const char* name;
    int parent;
    std::array<float, 3> origin;  // in the parent's frame
    std::array<float, 3> vector;
};
inline const std::vector<SBipedBone>& bipedBones() {
    static const std::vector<SBipedBone> bones = {
        {"Bip01 Pelvis", -1, {0, 3, 0}, {0, 0.3f, 0}},
        {"Bip01 Spine", 0, {0, 0.3f, 0}, {0, 0.6f, 0}},
        {"Bip01 Spine1", 1, {0, 0.6f, 0}, {0, 0.6f, 0}},
        {"Bip01 Neck", 2, {0, 0.6f, 0}, {0, 0.3f, 0}},
        {"Bip01 Head", 3, {0, 0.3f, 0}, {0, 0.5f, 0}},
        {"Bip01 L Clavicle", 3, {-0.15f, 0, 0}, {-0.4f, 0, 0}},
        {"Bip01 L UpperArm", 5, {-0.4f, 0, 0}, {0, -1.0f, 0}},
        {"Bip01 L Forearm", 6, {0, -1.0f, 0}, {0, -1.0f, 0}},
        {"Bip01 L Hand", 7, {0, -1.0f, 0}, {0, -0.3f, 0}},
        {"Bip01 R Clavicle", 3, {0.15f, 0, 0}, {0.4f, 0, 0}},
        {"Bip01 R UpperArm", 9, {0.4f, 0, 0}, {0, -1.0f, 0}},
        {"Bip01 R Forearm", 10, {0, -1.0f, 0}, {0, -1.0f, 0}},
        {"Bip01 R Hand", 11, {0, -1.0f, 0}, {0, -0.3f, 0}},
        {"Bip01 L Thigh", 0, {-0.3f, -0.2f, 0}, {0, -1.4f, 0}},
        {"Bip01 L Calf", 13, {0, -1.4f, 0}, {0, -1.4f, 0}},
        {"Bip01 R Thigh", 0, {0.3f, -0.2f, 0}, {0, -1.4f, 0}},
        {"Bip01 R Calf", 15, {0, -1.4f, 0}, {0, -1.4f, 0}},
    };
    return bones;
}

inline sbs::Values bipedValues() {
    sbs::Values v;
    for (size_t i = 0; i < bipedBones().size(); ++i) {
        const SBipedBone& b = bipedBones()[i];
        v.bones.push_back(bone(b.name, int(i), b.vector, 0.12f));
    }
    return v;
}

class SoftBodyTest : public animtest::AnimTest {
protected:
    void SetUp() override { queries() = 0; }
    void TearDown() override {
        resetSoftBSimManager();
        animtest::AnimTest::TearDown();
    }

    // The worst stretch or squash of a constraint against its rest length,
    // as a share of it.
    static float worstStretch(const CSoftBsimList& list) {
        float worst = 0.0f;
        for (int i = 0; i < list.cons.count; ++i) {
            const CCon& c = list.cons.cons[i];
            worst = std::max(worst, std::fabs((c.a->pos - c.b->pos).length() - c.rest) / c.rest);
        }
        return worst;
    }

    // The figure bound to an instance (skeleton and model through the
    // package handlers).
    void loadFigure(CDeformableModelInstance* inst) {
        skb::Skeleton skeleton;
        bfm::Model model;
        std::string error;
        ASSERT_TRUE(skb::parseSkeletonText(sourceText("data/skeletons/figure.txt"), &skeleton, &error)) << error;
        ASSERT_TRUE(bfm::parseModelText(sourceText("data/skinned/figure.txt"), &model, &error)) << error;
        ASSERT_NE(animtest::loadSkeleton(skeleton, "figure.skl"), nullptr);
        ASSERT_NE(animtest::loadModel(model, "figure.dfm"), nullptr);
        inst->setModelName("figure.dfm");
        inst->preCache();
    }

    void loadBiped(CDeformableModelInstance* inst) {
        skb::Skeleton s;
        std::vector<std::array<float, 3>> origins;
        for (const SBipedBone& b : bipedBones()) {
            s.bones.push_back({b.name, b.parent});
            origins.push_back(b.origin);
        }
        s.states = {"stand"};
        skb::Motion m;
        m.name = "stand";
        m.frameCount = 2;
        m.exitFrame = 1;
        m.end = {0, 1, 0, 0, 0, 0};
        m.tracks.resize(s.bones.size());
        s.motions = {m};
        ASSERT_NE(animtest::loadSkeleton(s, "biped.skl"), nullptr);
        ASSERT_NE(animtest::loadModel(animtest::boxModel("biped.skl", origins), "biped.dfm"), nullptr);
        inst->setModelName("biped.dfm");
        inst->preCache();
    }

    // The floor: the plane y = height over |x|, |z| <= half, two triangles
    // facing up, handed to every triangle search whose sphere reaches down
    // to it; every query counted. The body's moving spheres meet them
    // through the collision record's own test.
    static float& floorHeight() {
        static float h = 0.0f;
        return h;
    }
    static int& queries() {
        static int n = 0;
        return n;
    }
    static bool findFloor(CCollisionInfo& q) {
        ++queries();
        return answerFlatFloor(q, floorHeight());
    }
    void bindFloor(float height) {
        floorHeight() = height;
        SWorldImports fake = worldImports();
        fake.levelCollision = findFloor;
        setWorldImports(fake);
    }

    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
};

}  // namespace sbtest
