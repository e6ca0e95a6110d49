// The flame: its life (growing in, burning, dying out, or for ever) as its
// three strips are handed to the renderer, its events and the debug
// display's look of an out flame, the four torch voices all flames share,
// the glow's flicker held to its range, and the archive's second "onEvent".
#include "objects/flame/flame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/written_block.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "world/imports/worldimports.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// The strips handed to the back end: each one's alpha and height.
struct SStrip {
    unsigned alpha;
    float bottom, top;
};
std::vector<SStrip>& strips() {
    static std::vector<SStrip> drawn;
    return drawn;
}
int recordStrip(const SD3DLVertex* v, int, const unsigned short*, int, int) {
    strips().push_back({v[0].color >> 24, v[0].y, v[1].y});
    return 1;
}

// The sounds: started ones play until killed.
struct SSounds {
    std::vector<int> playing;
    std::vector<std::string> started;
    int next = 1;
};
SSounds& sounds() {
    static SSounds s;
    return s;
}
std::vector<std::string>& activeConditions() {
    static std::vector<std::string> c;
    return c;
}

class FlameTest : public Mini3DTest {
protected:
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    int textureSlots = slotCountTotal;
    static int debugDisplay;
    void SetUp() override {
        Mini3DTest::SetUp();
        killTexture();  // the strips' textures are named, never loaded
        bindFake();
        pAPIDLLpolyListD3DL = recordStrip;
        strips().clear();
        sounds() = SSounds();
        activeConditions().clear();
        debugDisplay = 0;
        SWorldImports w = worldImports();
        w.startSfxAt = [](void*, const char* sfx, const CVector&) {
            sounds().started.push_back(sfx);
            sounds().playing.push_back(sounds().next);
            return sounds().next++;
        };
        w.isSfxActive = [](int h) {
            for (int p : sounds().playing)
                if (h && p == h) return true;
            return false;
        };
        w.killSfx = [](int h) { std::erase(sounds().playing, h); };
        w.conditionActive = [](const char* c) {
            for (const std::string& a : activeConditions())
                if (a == c) return true;
            return false;
        };
        w.debugDisplayMode = [] { return debugDisplay; };
        setWorldImports(w);
        for (STorchVoice& v : CFlame::torchVoices) v = STorchVoice();
        CMini3D::fogMax = 1000.0f;
        CMini3D::setViewPosition(CVector(0, 1, -10));
        CMini3D::setViewOrientation(CVector(0, 0, 0));
    }
    void TearDown() override {
        for (STorchVoice& v : CFlame::torchVoices) v = STorchVoice();
        if (textureSlots) initTexture(textureSlots);
        Mini3DTest::TearDown();
    }
    static void setUpFlame(CFlame& f, const CVector& at) {
        objtest::place(f, at);
        CStrList files;
        char error[256] = "";
        f.createStatus = kCreateStatusSetUp;
        ASSERT_TRUE(f.setup(error, files)) << error;
    }
    // The flame processed for `seconds`, then drawn once: its strips.
    static std::vector<SStrip> drawnAfter(CFlame& f, float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) f.process(kFrame);
        strips().clear();
        f.renderTransparent();
        return strips();
    }
};
int FlameTest::debugDisplay = 0;

TEST_F(FlameTest, AFlameGrowsInBurnsAndDiesOutOverItsLastSecondUnlessItIsPerpetual) {
    struct Case {
        const char* what;
        bool perpetual;
        float seconds;
        unsigned alpha;
        float bottom, height;  // of the middle strip, on the flame's 2-high size
    } cases[] = {
        {"growing in", false, 0.5f, 31, 0.0f, 2.0f * 0.625f},
        {"burning", false, 2.0f, 155, 0.0f, 2.0f},
        // Half a second left: the base has risen half the box, the height
        // is three quarters.
        {"dying out", false, 3.5f, 127, -0.1f + 1.1f, 2.0f * 0.75f},
        {"out of life", false, 4.5f, 0, 2.1f, 1.0f},
        {"perpetual", true, 10.0f, 155, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFlame f;
        f.perpetual = c.perpetual;
        setUpFlame(f, CVector(0, 0, 0));
        const std::vector<SStrip> drawn = drawnAfter(f, c.seconds);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_NEAR(float(drawn[1].alpha), float(c.alpha), 1.0f);
        EXPECT_NEAR(drawn[1].bottom, c.bottom, 0.02f);
        EXPECT_NEAR(drawn[1].top - drawn[1].bottom, c.height, 0.02f);
        if (c.perpetual) {
            EXPECT_EQ(f.age, 1.0f);
        }
    }
}

TEST_F(FlameTest, EventsLightAndPutOutTheFlameAndTheDebugDisplayShowsAnOutOne) {
    CFlame f;
    snprintf(f.onEvent, sizeof f.onEvent, "LightIt");
    snprintf(f.offEvent, sizeof f.offEvent, "DouseIt");
    f.perpetual = true;
    setUpFlame(f, CVector(0, 0, 0));
    activeConditions() = {"DouseIt"};
    EXPECT_TRUE(drawnAfter(f, kFrame).empty());
    EXPECT_EQ(f.flameState, 0);
    // Shown in the debug display at alpha 125, full size.
    debugDisplay = 1;
    std::vector<SStrip> drawn = drawnAfter(f, kFrame);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].alpha, 125u);
    debugDisplay = 0;
    // Relit, it grows in again from age 0.
    activeConditions() = {"LightIt"};
    f.process(kFrame);
    EXPECT_EQ(f.flameState, 1);
    EXPECT_FLOAT_EQ(f.age, 0.0f);
    // A strip switch of 3 draws none, but the flame still counts as shown.
    f.whichFlame = 3;
    strips().clear();
    EXPECT_TRUE(f.renderTransparent());
    EXPECT_TRUE(strips().empty());
}

TEST_F(FlameTest, FourTorchVoicesServeTheFlamesAndANearerFlameTakesTheFarthestOnesVoice) {
    // Four flames 1 to 4 units from the listener (the origin, without a
    // view) take the four voices.
    std::vector<CFlame> flames(6);
    for (int i = 0; i < 4; ++i) {
        flames[i].playSound = 1;
        setUpFlame(flames[i], CVector(float(i + 1), 0, 0));
        flames[i].process(kFrame);
        EXPECT_NE(flames[i].torchHandle, 0) << i;
    }
    EXPECT_EQ(sounds().playing.size(), 4u);
    ASSERT_FALSE(sounds().started.empty());
    EXPECT_EQ(sounds().started[0].rfind("torch.wav * ", 0), 0u) << sounds().started[0];
    // A fifth, farther than all, gets none; one out of range neither.
    CFlame& far = flames[4];
    far.playSound = 1;
    setUpFlame(far, CVector(5, 0, 0));
    far.process(kFrame);
    EXPECT_EQ(far.torchHandle, 0);
    // A nearer one takes the voice of the flame 4 units away.
    CFlame& near = flames[5];
    near.playSound = 1;
    setUpFlame(near, CVector(0.5f, 0, 0));
    const int farthestHandle = flames[3].torchHandle;
    near.process(kFrame);
    EXPECT_NE(near.torchHandle, 0);
    EXPECT_EQ(std::count(sounds().playing.begin(), sounds().playing.end(), farthestHandle), 0);
    EXPECT_EQ(sounds().playing.size(), 4u);
    // The sound switched off stops it.
    near.playSound = 0;
    const int nearHandle = near.torchHandle;
    near.process(kFrame);
    EXPECT_EQ(near.torchHandle, 0);
    EXPECT_EQ(std::count(sounds().playing.begin(), sounds().playing.end(), nearHandle), 0);

    CFlame distant;
    distant.playSound = 1;
    for (STorchVoice& v : CFlame::torchVoices) v = STorchVoice();
    setUpFlame(distant, CVector(60, 0, 0));
    distant.process(kFrame);
    EXPECT_EQ(distant.torchHandle, 0) << "beyond 50 units no torch starts";
}

TEST_F(FlameTest, TheGlowFlickersWithinItsRange) {
    CFlame f;
    f.globeScalar = 2.0f;
    f.intensity = 1.5f;
    f.randomness = 5.0f;  // big steps, so the clamp is met
    setUpFlame(f, CVector(0, 0, 0));
    for (int i = 0; i < 200; ++i) {
        f.process(kFrame);
        ASSERT_GE(CFlame::glowSize, 0.45f * 3.0f - 1e-5f);
        ASSERT_LE(CFlame::glowSize, 1.45f * 3.0f + 1e-5f);
    }
}

TEST_F(FlameTest, TheSecondOnEventIsThePutOutConditionAndOldVersionsKeepTheDefaults) {
    const std::string blockText = objtest::writtenActorBlock(
        "mission m\nset demo\nactor CFlame \"torch\"\n  location 1 2 3\n  property onEvent \"LightIt\"\n"
        "  property onEvent#2 \"DouseIt\"\n  property lifeSpan 9\n  property perpetual 1\n"
        "  property playSound 1\n");
    ASSERT_FALSE(blockText.empty());
    CFlame fromTool;
    CInStreamMemory toolIn(blockText.data(), int(blockText.size()));
    fromTool.load(toolIn);
    EXPECT_STREQ(fromTool.onEvent, "LightIt");
    EXPECT_STREQ(fromTool.offEvent, "DouseIt");
    EXPECT_EQ(fromTool.lifeSpan, 9.0f);
    EXPECT_TRUE(fromTool.perpetual);
    EXPECT_EQ(fromTool.playSound, 1);

    CFlame source;
    snprintf(source.onEvent, sizeof source.onEvent, "A");
    snprintf(source.offEvent, sizeof source.offEvent, "B");
    source.perpetual = true;
    source.castShadows = 1;
    for (int version : {3, 4, 9, 11}) {
        SCOPED_TRACE(version);
        CFlame read;
        objtest::roundTripAtVersion(source, read, version);
        EXPECT_STREQ(read.onEvent, "A");
        EXPECT_STREQ(read.offEvent, version >= 4 ? "B" : "");
        EXPECT_EQ(read.perpetual, version >= 9);
        EXPECT_EQ(read.castShadows, version >= 11 ? 1 : 0);
    }
}

}  // namespace
