// Materials: record decoding, the state that select sets, and the animated
// texture matrix of rotate, scroll, scale and flip-book channels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/os/byteorder.h"
#include "render/model/material.h"
#include "tests/support/model_fixture.h"
#include "tools/lib/smbwriter.h"

namespace {

using modeltest::ModelTest;

// Follows a material from its record through to the render state. withVersion builds a loadable
// record from an smb::Material, and the loading tests compare fields or expect exit code 10. The
// animation tests skip the record: they set flags and channels directly and compare the eight
// floats from computeTransform. The select test reads shared CMini3D state and map flags, which it
// puts back at the end.
class MaterialTest : public ModelTest {};

// The version word goes in front because loadBinary reads it before the fields. Version 7 loads
// and 6 is refused.
std::vector<uint8_t> withVersion(const smb::Material& m, uint32_t version = 7) {
    std::vector<uint8_t> b(4);
    byteorder::writeLE32(b.data(), version);
    std::vector<uint8_t> r = smb::materialRecord(m);
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

// In the matrix cases below, type 0 yields the base, type 1 a sawtooth rising from 0 to 1 and type
// 3 a sine. The wave is multiplied by the amplitude and added to the base.
void setWave(CWaveformControl& w, int type, float base, float amplitude, float frequency, float phase) {
    w.type = type;
    w.base = base;
    w.amplitude = amplitude;
    w.frequency = frequency;
    w.phase = phase;
}

// Compares as many elements as the list holds, so got must have at least that many. Elements 0 to
// 3 produce u and 4 to 7 produce v, with the offsets in 3 and 7.
void expectMatrix(const float* got, std::initializer_list<float> want, const char* what) {
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-5f) << what << " element " << i;
        ++i;
    }
}

TEST_F(MaterialTest, DefaultsAreTheIdentityAnimation) {
    CMaterial m;
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.blendMode, 0);
    EXPECT_EQ(m.frameColumns, 1);
    EXPECT_EQ(m.frameRows, 1);
    EXPECT_EQ(m.diffuseTexture.name[0], 0);
    // Only an animation bit makes select build a matrix; bit 0x40 alone gives
    // the identity.
    m.flags = 0x40;
    float out[8];
    m.computeTransform(12.5f, out);
    expectMatrix(out, {1, 0, 0, 0, 0, 1, 0, 0}, "0x40 only");
    // setDefaults restores a changed material.
    m.blendMode = 1;
    m.frameColumns = 9;
    m.scaleUChannel.base = 7;
    m.setDefaults();
    EXPECT_EQ(m.blendMode, 0);
    EXPECT_EQ(m.frameColumns, 1);
    // A scale rests at 1, since 0 would collapse the texture to a line.
    EXPECT_EQ(m.scaleUChannel.base, 1.0f);
    EXPECT_EQ(m.flags, 0);
}

TEST_F(MaterialTest, RecordRoundTripKeepsGridWordsAndClearsTheSlot) {
    smb::Material s;
    s.blendMode = 8;
    s.diffuse = "rock.tga";
    s.specular = "shine.tga";
    s.clampMode = 3;
    s.flags = 0x1D;
    s.rotate = {3, 1.5f, 2.5f, 0.25f, 0.75f};
    s.scrollV = {1, -1, 4, 2, 0.5f};
    s.frameColumns = 4;
    s.frameRows = 2;
    std::vector<uint8_t> b = withVersion(s);
    // The first 4 skips the version word. A slot number from the file means nothing in this run,
    // so loading must reset it to 0.
    b[4 + 0x004 + 7] = 5;  // a stale cache slot in the diffuse record
    CInStreamMemory in(b.data(), int(b.size()));
    CMaterial m;
    m.loadBinary(in);
    // The version word and the record together are 360 bytes. Reading exactly that many leaves the
    // stream at whatever follows.
    EXPECT_EQ(in.tell(), 360);
    EXPECT_EQ(m.blendMode, 8);
    EXPECT_STREQ(m.diffuseTexture.name, "rock.tga");
    EXPECT_EQ(m.diffuseTexture.slot, 0);
    EXPECT_EQ(m.diffuseTexture.mode, 13);
    EXPECT_STREQ(m.specularTexture.name, "shine.tga");
    EXPECT_EQ(m.secondTexture.name[0], 0);
    EXPECT_EQ(m.clampMode, 3);
    EXPECT_EQ(m.flags, 0x1D);
    EXPECT_EQ(m.rotateChannel.type, 3);
    EXPECT_EQ(m.rotateChannel.base, 1.5f);
    EXPECT_EQ(m.rotateChannel.amplitude, 2.5f);
    EXPECT_EQ(m.rotateChannel.frequency, 0.25f);
    EXPECT_EQ(m.rotateChannel.phase, 0.75f);
    EXPECT_EQ(m.scrollVChannel.type, 1);
    EXPECT_EQ(m.scrollVChannel.base, -1.0f);
    EXPECT_EQ(m.frameColumns, 4);
    EXPECT_EQ(m.frameRows, 2);
}

TEST_F(MaterialTest, WrongVersionAndShortRecordAreFatal) {
    std::vector<uint8_t> b = withVersion(smb::Material(), 6);
    EXPECT_EXIT(
        {
            CInStreamMemory in(b.data(), int(b.size()));
            CMaterial m;
            m.loadBinary(in);
        },
        testing::ExitedWithCode(10), "CMaterial::loadBinary - Wrong version 6");
    // The version is right and 200 of the 360 bytes are there, so the failure must come from the
    // missing data.
    const std::vector<uint8_t> full = withVersion(smb::Material());
    const std::vector<uint8_t> shortRecord(full.begin(), full.begin() + 200);
    EXPECT_EXIT(
        {
            CInStreamMemory in(shortRecord.data(), int(shortRecord.size()));
            CMaterial m;
            m.loadBinary(in);
        },
        testing::ExitedWithCode(10), "CMaterial::loadBinary - Unexpected end of data");
}

// The texture matrix at chosen times, one case per animation.
TEST_F(MaterialTest, AnimatedTextureMatrixAtChosenTimes) {
    // Each flag bit turns on one animation: 0x04 rotate, 0x08 scroll, 0x10 flip-book and 0x20
    // scale. setUp is a plain function pointer, so its lambdas can't capture anything.
    struct Case {
        const char* what;
        int flags;
        void (*setUp)(CMaterial&);
        float time;
        float want[8];
    };
    // Rotation turns about the texture's centre. At 90 degrees u becomes 1 - v and v becomes u,
    // which leaves (0.5, 0.5) where it is.
    const Case cases[] = {
        {"rotate 90 constant", 0x04, [](CMaterial& m) { m.rotateChannel.base = 90; }, 0.0f,
         {0, -1, 0, 1, 1, 0, 0, 0}},
        // Sawtooth 0..360 degrees over 4 seconds: 90 degrees at t = 1.
        {"rotate sawtooth at 1 s", 0x04,
         [](CMaterial& m) { setWave(m.rotateChannel, 1, 0, 360, 0.25f, 0); }, 1.0f, {0, -1, 0, 1, 1, 0, 0, 0}},
        {"rotate sawtooth at 2 s", 0x04,
         [](CMaterial& m) { setWave(m.rotateChannel, 1, 0, 360, 0.25f, 0); }, 2.0f, {-1, 0, 0, 1, 0, -1, 0, 1}},
        // Scroll: sawtooth over 2 seconds: a quarter at 0.5 s, wrapped at 2 s.
        {"scroll at 0.5 s", 0x08,
         [](CMaterial& m) {
             // 0.5 cycles per second for 0.5 s is a quarter cycle, so the u offset is 0.25.
             setWave(m.scrollUChannel, 1, 0, 1, 0.5f, 0);
             setWave(m.scrollVChannel, 0, -0.5f, 0, 1, 0);
         },
         0.5f, {1, 0, 0, 0.25f, 0, 1, 0, -0.5f}},
        {"scroll at 2 s", 0x08, [](CMaterial& m) { setWave(m.scrollUChannel, 1, 0, 1, 0.5f, 0); }, 2.0f,
         {1, 0, 0, 0, 0, 1, 0, 0}},
        // Scale about the centre: u doubled, v halved.
        {"scale", 0x20,
         [](CMaterial& m) {
             // Keeping the centre fixed needs an offset of 0.5 - 0.5 * scale: -0.5 for a scale of
             // 2 and 0.25 for 0.5.
             m.scaleUChannel.base = 2;
             m.scaleVChannel.base = 0.5f;
         },
         3.0f, {2, 0, 0, -0.5f, 0, 0.5f, 0, 0.25f}},
        // Scale with a sine: 1 + sin(2 pi t), 2 at t = 0.25.
        {"scale sine", 0x20, [](CMaterial& m) { setWave(m.scaleUChannel, 3, 1, 1, 1, 0); }, 0.25f,
         {2, 0, 0, -0.5f, 0, 1, 0, 0}},
        // Flip-book 4 x 2, frame channel 0.6: frame 4 (row 1, column 0).
        {"flip-book frame 4", 0x10,
         [](CMaterial& m) {
             m.frameColumns = 4;
             m.frameRows = 2;
             // 0.6 of 8 frames is 4.8, which is cut to 4. That is row 1, so v moves by one frame
             // height, 0.5.
             setWave(m.frameChannel, 0, 0.6f, 0, 1, 0);
         },
         0.0f, {0.25f, 0, 0, 0, 0, 0.5f, 0, 0.5f}},
        // Flip-book driven by a sawtooth over 8 seconds: frame 3 at t = 3.5.
        {"flip-book sawtooth", 0x10,
         [](CMaterial& m) {
             m.frameColumns = 4;
             m.frameRows = 2;
             // 3.5 * 0.125 * 8 = 3.5 is cut to frame 3, the last column of row 0, so u moves by 3
             // * 0.25 = 0.75.
             setWave(m.frameChannel, 1, 0, 1, 0.125f, 0);
         },
         3.5f, {0.25f, 0, 0, 0.75f, 0, 0.5f, 0, 0}},
        // Flip-book with scroll counts in frame widths and heights.
        {"flip-book with scroll", 0x18,
         [](CMaterial& m) {
             m.frameColumns = 4;
             m.frameRows = 2;
             // Scrolling by 1 moves one frame width, 0.25 and not a whole texture; 0.5 of a frame
             // height is also 0.25.
             m.scrollUChannel.base = 1;
             m.scrollVChannel.base = 0.5f;
         },
         0.0f, {0.25f, 0, 0, 0.25f, 0, 0.5f, 0, 0.25f}},
        // Frames past the grid leave the 0..1 range.
        {"flip-book past the grid", 0x10,
         [](CMaterial& m) {
             m.frameColumns = 2;
             m.frameRows = 2;
             // 1.0 of 4 frames is frame 4, one past the last. It gives row 2 and an offset of 1.0,
             // with no wrap or clamp.
             m.frameChannel.base = 1.0f;
         },
         0.0f, {0.5f, 0, 0, 0, 0, 0.5f, 0, 1.0f}},
        // A grid of 0 columns and rows is taken as one frame.
        {"flip-book of a 0 x 0 grid", 0x10,
         [](CMaterial& m) {
             m.frameColumns = 0;
             m.frameRows = 0;
             m.frameChannel.base = 0.5f;
         },
         0.0f, {1, 0, 0, 0, 0, 1, 0, 0}},
        {"flip-book of a negative grid", 0x10,
         [](CMaterial& m) {
             // Only the bad dimension is replaced by 1; the two rows still halve v.
             m.frameColumns = -3;
             m.frameRows = 2;
         },
         0.0f, {1, 0, 0, 0, 0, 0.5f, 0, 0}},
        // Rotation and scale together, then the centring.
        {"rotate and scale", 0x24,
         [](CMaterial& m) {
             // The scale applies to the rotated u, giving -2v. The offset of 1.5 then brings the
             // centre back to 0.5.
             m.rotateChannel.base = 90;
             m.scaleUChannel.base = 2;
         },
         0.0f, {0, -2, 0, 1.5f, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CMaterial m;
        m.flags = c.flags;
        c.setUp(m);
        float out[8];
        m.computeTransform(c.time, out);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-5f) << c.what << " element " << i;
    }
}

// Values this large, infinite or NaN don't fit an integer frame number. The test doesn't fix which
// frame is chosen, only that the offsets stay finite and the frame size stays a third.
TEST_F(MaterialTest, HugeFrameValuesStayDefined) {
    CMaterial m;
    m.flags = 0x10;
    m.frameColumns = 3;
    m.frameRows = 3;
    for (float v : {1e30f, -1e30f, INFINITY, NAN}) {
        m.frameChannel.base = v;
        float out[8];
        m.computeTransform(0, out);
        EXPECT_NEAR(out[0], 1.0f / 3, 1e-6f);
        EXPECT_TRUE(std::isfinite(out[3])) << v;
        EXPECT_TRUE(std::isfinite(out[7])) << v;
    }
}

TEST_F(MaterialTest, SelectSetsBlendAndAlphaReference) {
    struct Case {
        int blendMode;
        int diffuseFlag;
        int blendBefore;
        int wantBlend;
        int wantAlphaRef;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 248},
        {8, 1, 0, 1, 0},
        {0, 1, 1, 1, 0},  // mode 0 leaves an earlier blend on; only the reference resets
        {0, 1, 0, 0, 0},
        {1, 0, 0, 0, 77},  // no diffuse maps: neither texture nor blend state
    };
    for (const Case& c : cases) {
        CMaterial m;
        m.blendMode = c.blendMode;
        gDiffuseMapFlag = c.diffuseFlag;
        // Set in every case, so the check below proves that select clears it even when diffuse
        // maps are off.
        gBumpMapFlag = 1;
        if (c.blendBefore)
            CMini3D::enableBlend();
        else
            CMini3D::disableBlend();
        // 77 is none of the values select sets here, so finding it afterwards means that the
        // reference wasn't touched.
        CMini3D::setAlphaRef(77);
        m.select();
        EXPECT_EQ(CMini3D::blendFlag, c.wantBlend) << "blend mode " << c.blendMode;
        EXPECT_EQ(CMini3D::alphaRef, c.wantAlphaRef) << "blend mode " << c.blendMode;
        EXPECT_EQ(gBumpMapFlag, 0);
    }
    // These are shared globals, so they go back to values that later tests can start from.
    gDiffuseMapFlag = 1;
    CMini3D::disableBlend();
    CMini3D::setAlphaRef(0);
}

}  // namespace
