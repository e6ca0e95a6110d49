// Helpers of the model tests: small models made by the static-model writer,
// loaded from memory through the model's own readers.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "render/model/model.h"
#include "tools/lib/smbwriter.h"

#include "tests/support/tex_support.h"

namespace modeltest {

// Suites that load models: the arena, the demo disc in the drive (so that a
// fatal report restarts with kind 0) and the texture cache.
class ModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fatal report draws its screen; once the GX back end runs in this
        // process, only a fresh process can do that safely.
        savedDeathTestStyle() = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        OSInit();
        DVDInit();
        // Materials select and cache their textures through the texture cache.
        static bool texturesReady = false;
        if (!texturesReady) {
            // The demo textures are console .tex files: they go to the GX
            // texture store, bound as the back end binds it.
            texTestBindStore(1);
            texturesReady = true;
        }
    }
    static void TearDownTestSuite() { GTEST_FLAG_SET(death_test_style, savedDeathTestStyle()); }
    void TearDown() override { modelManager_reset(); }

private:
    static std::string& savedDeathTestStyle() {
        static std::string style;
        return style;
    }
};

// Two materials, two render parts (a display list and an indexed packet) and
// one collision part.
inline smb::Model twoPartModel() {
    smb::Model m;
    smb::Material a, b;
    a.diffuse = "first.tga";
    b.diffuse = "second.tga";
    b.blendMode = 8;
    b.flags = 0x01;
    m.materials = {a, b};
    smb::Part p0, p1;
    p0.name = "Body";
    p0.material = 0;
    smb::addBox(p0, -1, -2, -3, 1, 2, 3);
    p1.name = "Lid";
    p1.material = 1;
    p1.kind = smb::PacketKind::Indexed;
    smb::addBox(p1, -1, 2, -3, 1, 2.5f, 3);
    m.parts = {p0, p1};
    smb::CollisionPart c;
    c.name = "Hull";
    smb::addCollisionBox(c, -1.5f, -2, -3, 1.5f, 3, 3);
    m.collisionParts = {c};
    return m;
}

// One part moving between keyframes: translation (0,0,0) -> (10,20,30),
// rotation identity -> 90 degrees about y.
inline smb::Model keyframedModel(int frames = 2) {
    smb::Model m;
    m.materials.resize(1);
    smb::Part p;
    p.name = "Arm";
    smb::addBox(p, -1, -1, -1, 1, 1, 1);
    m.parts = {p};
    m.frameCount = frames;
    m.keys.resize(frames);
    for (int f = 0; f < frames; ++f) {
        const float t = frames > 1 ? float(f) / float(frames - 1) : 0.0f;
        const float half = 0.5f * 1.5707963f * t;
        smb::Key k;
        k.w = std::cos(half);
        k.y = std::sin(half);
        k.tx = 10 * t;
        k.ty = 20 * t;
        k.tz = 30 * t;
        m.keys[f] = {k};
    }
    return m;
}

inline void loadFromBytes(CModel& model, const std::vector<uint8_t>& bytes) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    model.loadHeader(in);
    model.loadData(in);
}

}  // namespace modeltest
