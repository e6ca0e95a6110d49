// The motion controller's debug text at an actor: drawn with the debug font
// from 35 pixels left of and 33 above the screen point of the top of the
// actor's bounding box, only while the switch is on, outside the shadow
// pass and with that point on the screen. A font whose glyphs are each 10
// pixels wide on their own cell of the page lets the test read the drawn
// lines back from the quads a recording back end receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/motion/motionctrl.h"
#include "anim/skeletal/skeletal.h"
#include "anim/skeletal/skeleton.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/memory/aram.h"
#include "tests/support/files_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/tex_store.h"
#include "tests/support/tex_support.h"
#include "tools/lib/skbwriter.h"
#include "world/actor/actor.h"
#include "world/scene/vorakset.h"

namespace {

// Every glyph 10 wide and 12 high on the cell (c % 16, c / 16) of a 16 x 16
// page; lines 12 apart, shadows 2 right and 1 down.
std::string fontFile() {
    std::string s = "Version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n0,3,12,2,1\nfirst,last\n32,126\n";
    for (int c = 32; c <= 126; ++c) {
        char line[128];
        snprintf(line, sizeof line, "%d,%d, 10,12, 0, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16,
                 (c % 16) / 16.0, (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        s += line;
    }
    return s;
}

struct SGlyph {
    float x, y;
    int c;
};
std::vector<SGlyph> whiteGlyphs, blackGlyphs;

int recordGlyphs(const SD3DTLVertex* v, int count, const unsigned short*, int, int) {
    for (int i = 0; i + 3 < count; i += 4) {
        const int c = int(std::lround(v[i].v * 16)) * 16 + int(std::lround(v[i].u * 16));
        const SGlyph g{v[i].x, v[i].y, c};
        if (v[i].color == 0xFFFFFFFFu) whiteGlyphs.push_back(g);
        else if (v[i].color == 0xFF000000u) blackGlyphs.push_back(g);
    }
    return 1;
}

// A drawn line: its pen position and its text, blanks read from the gaps.
struct SLine {
    int x, y;
    std::string text;
    bool operator==(const SLine& o) const { return x == o.x && y == o.y && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const SLine& l) {
    return os << "(" << l.x << ", " << l.y << ") \"" << l.text << "\"";
}

std::vector<SLine> linesOf(std::vector<SGlyph> glyphs) {
    std::sort(glyphs.begin(), glyphs.end(),
              [](const SGlyph& a, const SGlyph& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::vector<SLine> lines;
    float lastX = 0;
    for (const SGlyph& g : glyphs) {
        // A glyph's quad starts half a pixel up and left of its pen.
        if (lines.empty() || float(lines.back().y) != g.y + 0.5f) {
            lines.push_back({int(g.x + 0.5f), int(g.y + 0.5f), ""});
        } else {
            for (int gap = int(std::lround((g.x - lastX) / 10.0f)); gap > 1; --gap) lines.back().text += ' ';
        }
        lines.back().text += char(g.c);
        lastX = g.x;
    }
    return lines;
}

// States idle, walk, run; motions idle (31 frames) and walk (31 frames).
skb::Skeleton skeleton() {
    skb::Skeleton s;
    s.bones = {{"root", -1}};
    s.states = {"idle", "walk", "run"};
    for (int i = 0; i < 2; ++i) {
        skb::Motion m;
        m.name = i ? "walk" : "idle";
        m.state = i;
        m.frameCount = 31;
        m.exitFrame = 30;
        m.end = {0, 1, i, 0, 0, 0};
        m.tracks.resize(1);
        s.motions.push_back(m);
    }
    return s;
}

class MotionDebug : public Mini3DTest {
protected:
    static void SetUpTestSuite() {
        initSkeletalSystem();
        if (!gScratchMemory) initScratchMemory();
    }
    void SetUp() override {
        Mini3DTest::SetUp();
        texTestBindStore(1);
        pAPIDLLpolyListD3DTL = recordGlyphs;
        disc.put("data\\dbgfont.fnt", fontFile());
        disc.put("art\\dbgfont.tex", texTestFile(texwriter::kCodeRGBA8, 16, 16));
        ASSERT_TRUE(font.loadFnt("dbgfont.fnt"));
        savedFont = gDebugFont;
        savedFlag = motionDebugFlag;
        savedShadow = gSet->shadowRenderMode;
        gDebugFont = &font;
        motionDebugFlag = 1;
        gSet->shadowRenderMode = 0;
        whiteGlyphs.clear();
        blackGlyphs.clear();

        const std::vector<uint8_t> bytes = skb::writeSkeleton(skeleton());
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__skl(0, "debug.skl", in);
        list = findLoadedSkeleton("debug.skl");
        ASSERT_NE(list, nullptr);
        snprintf(actor.name, sizeof actor.name, "%s", "sentry");
    }
    void TearDown() override {
        gDebugFont = savedFont;
        motionDebugFlag = savedFlag;
        gSet->shadowRenderMode = savedShadow;
        resetSkeletonManager();
        CMini3D::resetTextureCache();
        Mini3DTest::TearDown();
    }

    // Draws the controller's text at the actor from inside the actor's
    // instance transform, as a character's render does; the lines drawn.
    std::vector<SLine> drawAt(const CMotionController& mc) {
        CMini3D::instance(actor.dirMat, actor.getPos());
        mc.debug(&actor);
        CMini3D::instanceRestore();
        flushAllFonts();
        EXPECT_EQ(blackGlyphs.size(), whiteGlyphs.size()) << "each glyph has its black shadow";
        return linesOf(whiteGlyphs);
    }

    ScratchDisc disc;
    CBitFont font;
    CSkeleton* list = nullptr;
    CVorakActor actor;

private:
    CBitFont* savedFont = nullptr;
    int savedFlag = 0;
    int savedShadow = 0;
};

// The camera sits at the origin looking along +z; an actor 100 ahead whose
// box top is level with the eye lands on the screen's centre (320, 240).
TEST_F(MotionDebug, TheTextStartsAboveAndLeftOfTheTopOfTheActor) {
    actor.location.setPos(CVector(0, -20, 100));
    actor.boundingBox.max.y = 20;  // the top of the box, not its usual 8
    CMotionController mc;
    mc.setMotionListPtr(list);
    mc.skipToMotion("walk", 12.5f);
    EXPECT_EQ(drawAt(mc), (std::vector<SLine>{{285, 207, "sentry"}, {285, 219, "walk"}, {285, 231, "walk : 12.50"}}));

    // Another state asked for, and a tween between two motions.
    whiteGlyphs.clear();
    blackGlyphs.clear();
    mc.desiredState = 2;
    mc.tweenType = SMotion::kMotionToMotion;
    mc.tweenFraction = 0.25f;
    mc.tweenSourceMotion = 0;
    mc.tweenSourceFrame = 3.0f;
    EXPECT_EQ(drawAt(mc), (std::vector<SLine>{{285, 207, "sentry"},
                                              {285, 219, "walk -> run"},
                                              {285, 231, "walk : 12.50"},
                                              {285, 243, "Tween motion->motion 0.250"},
                                              {285, 255, "From idle  3.00"}}));
}

TEST_F(MotionDebug, NothingIsDrawnWhenSwitchedOffInTheShadowPassOrOffScreen) {
    struct Case {
        const char* what;
        int flag, shadowMode;
        CVector pos;
    } cases[] = {
        {"the switch off", 0, 0, CVector(0, -8, 100)},
        {"the shadow pass", 1, 1, CVector(0, -8, 100)},
        {"behind the camera", 1, 0, CVector(0, -8, -100)},
        {"beyond the right edge", 1, 0, CVector(400, -8, 100)},
        {"above the top edge", 1, 0, CVector(0, 200, 100)},
    };
    CMotionController mc;
    mc.setMotionListPtr(list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        motionDebugFlag = c.flag;
        gSet->shadowRenderMode = c.shadowMode;
        actor.location.setPos(c.pos);
        whiteGlyphs.clear();
        blackGlyphs.clear();
        EXPECT_TRUE(drawAt(mc).empty());
    }
    // The same actor in view is drawn.
    motionDebugFlag = 1;
    gSet->shadowRenderMode = 0;
    actor.location.setPos(CVector(0, -8, 100));
    EXPECT_EQ(drawAt(mc).size(), 3u);
}

}  // namespace
