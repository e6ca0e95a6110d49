// What the HDR glow, the film grain and the vision modes hand the back end:
// a recording back end (bound over the facade's dispatch table) keeps every
// screen-space list with the render target, the render texture and the
// destination blend it was drawn with, and the scene-pass seams of the
// world's record are bound to do-nothing passes, so that only the effect
// under test draws.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "render/dispatch/apidll.h"
#include "render/model/material.h"
#include "runtime/math/mathutil.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/random_draws.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/actor/actortype.h"
#include "world/posteffects/hdr.h"
#include "world/posteffects/visionmodes.h"
#include "world/scene/levelpasses.h"
#include "world/scene/vorakset.h"

// A creature and a hero that note the light they are drawn with.
class PostFxCreature : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    bool render() override;
};
// Its type entry names CMainCharacter as parent, so the aura test can put a hero in the render
// list and show that it gets no light of its own.
class PostFxHero : public CMainCharacter {
    ACTOR_TYPE_DECLARE()
public:
    bool render() override;
};
ACTOR_TYPE_DEFINE(PostFxCreature, CCharacter, 1);
ACTOR_TYPE_DEFINE(PostFxHero, CMainCharacter, 1);

namespace {

// One list drawn.
struct SDrawn {
    std::vector<SD3DTLVertex> vertices;
    std::vector<unsigned short> indices;
    int flags;
    // The last destination blend set before the list, kept even when the list is drawn unblended,
    // so it has meaning only together with the blend bit in `flags`.
    int destBlend;
    int target;   // render texture drawn into; -1 the frame
    int texture;  // render texture sampled; -1 another texture
    int bumpMap;  // gBumpMapFlag while drawing
};

// What an actor saw when the aura re-render drew it.
struct SLit {
    CVorakActor* actor;
    float red, green, blue;
    float ambient;
    // These three must stay adjacent and in this order: the aura test passes the address of dirX
    // as the start of a run of three floats.
    float dirX, dirY, dirZ;
};

// Holds two kinds of data: logs that grow as the code draws, and the current state (target,
// texture, destBlend) that recordTL stamps on each list. It also carries the answers the faked
// world calls give.
struct SRecord {
    std::vector<SDrawn> drawn;
    std::vector<int> begins, selects, copies;
    std::vector<SLit> lit;
    int target = -1, texture = -1, destBlend = 0;
    // An actor not in this map counts as alive (state 0), and one not in the health map as fully
    // healthy (1.0), so a test lists just the exceptions.
    std::map<CVorakActor*, int> dead;
    std::map<CVorakActor*, float> health;
    struct Debris {
        CVector position;
        int type;
        float size, life;
        unsigned colour;
    };
    std::vector<Debris> debris;
};
// The dispatch entries are plain function pointers and cannot carry a fixture, so they reach the
// running test's record through this. The recorders below use it unchecked, so SetUp must set it
// before anything draws.
SRecord* recordTo = nullptr;

// Called from the test actors' render(). A target below 0 means the frame itself is being drawn,
// so only draws into a render texture are noted.
void noteLit(CVorakActor* actor) {
    if (!recordTo || recordTo->target < 0) return;
    const SViewRecord& v = *CMini3D::vptr;
    // Reads light 0 from the facade's current state at the moment the actor draws, which is why
    // the note has to be taken inside render() and not after the pass.
    recordTo->lit.push_back({actor, CMini3D::lightRed[0], CMini3D::lightGreen[0], CMini3D::lightBlue[0],
                         CMini3D::getAmbientLight(), v.lightDir[0][0], v.lightDir[0][1], v.lightDir[0][2]});
}

// Copies the vertices and indices, since the caller's arrays need not outlive the call. The count
// is in triangles, so three indices are taken for each.
int recordTL(const SD3DTLVertex* v, int count, const unsigned short* idx, int triangles, int flags) {
    SDrawn d;
    d.vertices.assign(v, v + count);
    d.indices.assign(idx, idx + triangles * 3);
    d.flags = flags;
    d.destBlend = recordTo->destBlend;
    d.target = recordTo->target;
    d.texture = recordTo->texture;
    d.bumpMap = gBumpMapFlag;
    recordTo->drawn.push_back(d);
    return 1;
}
// The back end's answers: slots 0 to 2 exist, any other is refused.
int recordBegin(int slot) {
    // Logged before the range check, so a request for a slot that does not exist still shows up in
    // the test. The refusal leaves the target alone, and lists drawn after it would be recorded as
    // going into the frame.
    recordTo->begins.push_back(slot);
    if (slot < 0 || slot > 2) return 0;
    recordTo->target = slot;
    return 1;
}
int recordEnd() {
    recordTo->target = -1;
    return 1;
}
// A refused slot leaves the previous texture in place, so a later list would show the wrong source
// and fail the comparison.
int recordSelect(int slot, int) {
    recordTo->selects.push_back(slot);
    if (slot < 0 || slot > 2) return 0;
    recordTo->texture = slot;
    return 1;
}
// Selecting an ordinary texture clears the render texture, so a list drawn afterwards is not taken
// for one that samples slot 0, 1 or 2.
int recordSelectTexture(int, int) {
    recordTo->texture = -1;
    return 1;
}
// Only the request is logged; neither the target nor the selected texture changes.
int recordCopy(int slot) {
    recordTo->copies.push_back(slot);
    return 1;
}
int recordDestBlend(int d) {
    recordTo->destBlend = d;
    return 1;
}

// The random draws the test hands in, repeated.
std::vector<int> recordedDraws;
// Counts draws without wrapping; nextDraw takes the remainder. With {0, 32767, 16384} the fourth
// draw is 0 again, and with an empty list each draw is 0.
size_t nextDrawIndex = 0;
int nextDraw() { return recordedDraws.empty() ? 0 : recordedDraws[nextDrawIndex++ % recordedDraws.size()]; }

// Each test calls an effect directly or through gSet->render(), then reads `rec` to see what was
// drawn, where to and from which texture.
class PostEffectsTest : public leveltest::LevelTest {
protected:
    SRecord rec;
    ScopedWorldImports imports;
    ScopedRuntimeImports randomDraws;
    // The tests change the glow's settings in the shared gHDR object, so its state is copied here
    // in SetUp and put back in TearDown.
    CHDR savedHDR;

    void SetUp() override {
        LevelTest::SetUp();
        bindFake();
        recordTo = &rec;
        // The recording entries go in after bindFake(), so that they are the ones in force while
        // the test runs.
        pAPIDLLpolyListD3DTL = recordTL;
        pAPIDLLbeginRenderToTexture = recordBegin;
        pAPIDLLendRenderToTexture = recordEnd;
        pAPIDLLselectRenderTexture = recordSelect;
        pAPIDLLselectTexture = recordSelectTexture;
        pAPIDLLcopyBackBufferToRenderTexture = recordCopy;
        pAPIDLLsetDestBlend = recordDestBlend;
        savedHDR = *gHDR;
        SWorldImports fakes = sceneCallsAtDefaults();
        // The scene's passes draw nothing.
        fakes.computeVis = [](const CVector*) {};
        // Returns the count already set and leaves the list untouched, so the actors a test put
        // into renderList are the ones drawn.
        fakes.getActorRenderList = [](CVorakActor**) { return gSet->renderCount; };
        fakes.levelApplyFog = [] {};
        fakes.levelRender = [](int, bool) {};
        fakes.levelRenderGlow = [](const CVector&, float, unsigned, int, int) {};
        fakes.levelRenderTransparent = [] {};
        fakes.levelRenderSelfIlluminated = [] {};
        fakes.levelRenderWater = [] {};
        fakes.levelRenderFog = [] {};
        fakes.renderSpot = [](int) {};
        fakes.weatherRender = [] {};
        // Keeps the glow out of gSet->render(); the glow and grain tests call gHDR->render()
        // themselves.
        fakes.hdrRender = [](float, float, float, float) {};
        fakes.renderMirrorView = [](CVorakActor*) { return false; };
        fakes.renderShadowPS2 = [] {};
        // These fakes capture nothing and look the actor up through recordTo, so a test can change
        // the answers in `rec` without binding the imports again.
        fakes.deadState = [](CVorakActor* a) { return recordTo->dead.count(a) ? recordTo->dead[a] : 0; };
        fakes.healthFraction = [](CVorakActor* a) { return recordTo->health.count(a) ? recordTo->health[a] : 1.0f; };
        fakes.createDebris = [](CVector* p, const CVector&, int type, float size, int, float life, unsigned colour,
                                float, int) { recordTo->debris.push_back({*p, type, size, life, colour}); };
        setWorldImports(fakes);
        gSet->renderCount = 0;
        gSet->objectiveActorCount = 0;
        glowCount = 0;
        // The ring position is a global that outlives a test. The ring test counts on starting
        // from 0, which makes its first re-render land in texture 1.
        nextAuraTexture = 0;
        recordedDraws.clear();
        nextDrawIndex = 0;
        useRandomDraws(nextDraw);
        // The expected positions, radii and texture coordinates in the tests are worked out for
        // this 640 x 480 window with its centre at (320, 240).
        gSet->setWindow(0, 0, 640, 480);
        gSet->setView(CVector(0, 2, 0), CVector(0.2f, 0.5f, 0.0f), 24.0f, nullptr);
    }
    void TearDown() override {
        *gHDR = savedHDR;
        // The lists may still point at actors that were local to the test body and are gone by
        // now, so the counts are zeroed before the base class tears down.
        gSet->renderCount = 0;
        gSet->objectiveActorCount = 0;
        glowCount = 0;
        recordTo = nullptr;
        LevelTest::TearDown();
    }
    // The lists drawn into `target` (-1 the frame).
    std::vector<SDrawn> drawnInto(int target) const {
        // Keeps the order of drawing, so index 0 is the first list drawn into that target.
        std::vector<SDrawn> out;
        for (const SDrawn& d : rec.drawn)
            if (d.target == target) out.push_back(d);
        return out;
    }
};

// Reads the low (blue) byte of the first vertex, which stands for the whole list only where red,
// green and blue are equal.
unsigned greyOf(const SDrawn& d) { return d.vertices[0].color & 0xFF; }
bool blended(const SDrawn& d) { return (d.flags & 0x20) != 0; }

// --- the HDR glow ------------------------------------------------------------

TEST_F(PostEffectsTest, TheSoftGlowIsABrightPassAHorizontalAndAVerticalBlurAndOneAddedQuad) {
    recordedDraws = {5};  // every random addition is 5
    // Set to 1 so that both halves can be seen: the flag is 0 during each recorded draw and is
    // back at 1 once render() returns.
    gBumpMapFlag = 1;
    // The rectangle is deliberately not the screen's; the last quad is still expected to reach 640
    // x 480.
    gHDR->render(10, 20, 30, 40);
    EXPECT_EQ(gBumpMapFlag, 1);
    EXPECT_EQ(rec.copies, std::vector<int>{0});  // the frame's small copy into texture 0
    // The passes alternate between two textures: the bright pass fills 0, the horizontal blur
    // reads 0 and writes 1, and the vertical blur reads 1 and writes back to 0, which the
    // composite then samples.
    const std::vector<SDrawn> bright = drawnInto(0), blurred = drawnInto(1), screen = drawnInto(-1);
    ASSERT_EQ(bright.size(), 1u + 9u);  // the bright pass, then the vertical blur
    ASSERT_EQ(blurred.size(), 9u);
    ASSERT_EQ(screen.size(), 1u);  // darkFilter 0: no darkening quad
    for (const SDrawn& d : rec.drawn) EXPECT_EQ(d.bumpMap, 0);

    // Bright pass: 178 subtracted over the 128 x 128 square.
    EXPECT_EQ(bright[0].vertices[0].color, 0xFFB2B2B2u);
    EXPECT_EQ(bright[0].destBlend, 5);
    EXPECT_TRUE(blended(bright[0]));
    EXPECT_EQ(bright[0].vertices[2].x, 128.0f);

    // Horizontal: a black clearing copy, then q = -4..4 without 0, weights
    // 0.2, 0.4, 0.6, 0.8 on each side, added.
    const int offsets[9] = {0, -4, -3, -2, -1, 1, 2, 3, 4};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const SDrawn& h = blurred[size_t(i)];
        const SDrawn& v = bright[size_t(i) + 1];
        EXPECT_EQ(h.texture, 0);
        EXPECT_EQ(v.texture, 1);
        EXPECT_NEAR(h.vertices[0].x, 1.333f * offsets[i], 1e-4f);
        EXPECT_EQ(h.vertices[0].y, 0.0f);
        EXPECT_EQ(v.vertices[0].x, 0.0f);
        EXPECT_NEAR(v.vertices[0].y, 1.5f * offsets[i], 1e-4f);
        // The first copy of each blur is drawn unblended to replace what the target held; the
        // other eight are added on top of it.
        EXPECT_EQ(blended(h), i > 0);
        EXPECT_EQ(blended(v), i > 0);
        if (i > 0) { EXPECT_EQ(h.destBlend, 1); }
        // For an offset of 1 the weight is 0.8: 255 x 0.8 = 204, halved to 102, plus the random 5
        // gives 107. For an offset of 4 the weight 0.2 halves to 25 and gives 30. The centre takes
        // 127 + 5 = 132, except in the horizontal pass, where it is black.
        const unsigned c = i == 0 ? 127u + 5u : unsigned(255.0f * (1.0f - float(std::abs(offsets[i])) / 5.0f)) / 2 + 5;
        EXPECT_EQ(greyOf(h), i == 0 ? 0u : c);
        EXPECT_EQ(greyOf(v), c);
    }

    // Composite: texture 0 added over the whole screen, half a texel in.
    const SDrawn& glow = screen[0];
    EXPECT_EQ(glow.texture, 0);
    EXPECT_EQ(glow.destBlend, 1);
    EXPECT_EQ(glow.vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(glow.vertices[2].x, 640.0f);
    EXPECT_EQ(glow.vertices[2].y, 480.0f);
    // The texture is 128 texels wide, so half a texel is 1/256. Both edges move by the same
    // amount: the picture is shifted, not shrunk.
    EXPECT_FLOAT_EQ(glow.vertices[0].u, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(glow.vertices[2].v, 1.0f + 1.0f / 256.0f);
}

TEST_F(PostEffectsTest, StarShapesDrawTheirCopiesIntoTextureOneAndADarkFilterSubtractsFirst) {
    struct Case {
        int type;
        size_t copies;
        int divisor;
    };
    // The eight-pointed star has both the straight and the diagonal arms, hence 1 + 16 + 16 copies
    // instead of 1 + 16. Its divisor is doubled, so twice as many copies add up to about the same
    // light.
    const Case cases[] = {{kHDRCrossStar, 17, 2}, {kHDRDiagonalStar, 17, 2}, {kHDREightStar, 33, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        rec.drawn.clear();
        gHDR->hdrType = c.type;
        gHDR->darkFilter = 0.5f;
        // No draws were handed in, so each random addition is 0 and the greys below can be exact.
        gHDR->render(0, 0, 640, 480);
        const std::vector<SDrawn> star = drawnInto(1), screen = drawnInto(-1);
        ASSERT_EQ(star.size(), c.copies);
        EXPECT_EQ(greyOf(star[0]), 0u);  // the centre copy clears
        EXPECT_FALSE(blended(star[0]));
        for (size_t i = 1; i < star.size(); ++i) {
            const float dx = star[i].vertices[0].x, dy = star[i].vertices[0].y;
            const bool straight = dx == 0 || dy == 0, diagonal = std::fabs(dx) == std::fabs(dy);
            EXPECT_TRUE(c.type == kHDRDiagonalStar ? diagonal : c.type == kHDRCrossStar ? straight
                                                                                        : straight || diagonal);
            // A copy at distance 1 has a falloff of 3 and, with divisor 2, a grey of (256 - 153) /
            // 2 = 51. From a distance of 4 on it is 0, giving 128, or 64 with divisor 4. The clamp
            // matters for copies 5 or more away, where the difference is negative.
            int falloff = int(4.0f - std::sqrt(dx * dx + dy * dy));
            if (falloff < 0) falloff = 0;
            EXPECT_EQ(greyOf(star[i]), unsigned((256 - 51 * falloff) / c.divisor));
        }
        ASSERT_EQ(screen.size(), 2u);
        EXPECT_EQ(screen[0].destBlend, 5);
        // Half of 255 is 127.5, cut to 127. This quad must come before the glow, or it would
        // darken the light just added.
        EXPECT_EQ(greyOf(screen[0]), 127u);
        EXPECT_EQ(screen[1].texture, 1);
        EXPECT_EQ(screen[1].destBlend, 1);
    }
}

TEST_F(PostEffectsTest, FilmGrainLightensThenDarkensInRandomlyShiftedTiles) {
    gHDR->enableHDR = 0;
    gHDR->enableFilmGrain = 1;
    // The generator's lowest, highest and middle values, which become texture shifts of 0, 1 and
    // about a half.
    recordedDraws = {0, 32767, 16384};
    struct Case {
        float size;
        int columns, rows;
    };
    for (const Case& c : {Case{1.0f, 8, 6}, Case{0.5f, 4, 3}}) {
        SCOPED_TRACE(c.size);
        rec.drawn.clear();
        // Starts the draws over, so that the first tile of this case takes 0 and 1 as well.
        nextDrawIndex = 0;
        gHDR->grainSize = c.size;
        gHDR->render(0, 0, 640, 480);
        const size_t tiles = size_t(c.columns * c.rows);
        // One layer that adds and one that subtracts: 2 x 48 lists at size 1 and 2 x 12 at size
        // 0.5.
        ASSERT_EQ(rec.drawn.size(), 2 * tiles);
        for (size_t i = 0; i < rec.drawn.size(); ++i) {
            const SDrawn& d = rec.drawn[i];
            EXPECT_EQ(d.destBlend, i < tiles ? 1 : 5);
            EXPECT_EQ(greyOf(d), 76u);
            const float s = d.vertices[0].u, t = d.vertices[0].v;
            EXPECT_EQ(d.vertices[2].u, s + 1.0f);
            EXPECT_EQ(d.vertices[2].v, t + 1.0f);
        }
        // The draws go s then t, tile by tile: the first tile takes 0 and 1.
        EXPECT_EQ(rec.drawn[0].vertices[0].u, 0.0f);
        EXPECT_EQ(rec.drawn[0].vertices[0].v, 1.0f);
        // The last tile of a layer ends at the screen's corner.
        const SDrawn& last = rec.drawn[tiles - 1];
        // With 8 columns the last tile starts at 640 x 7 / 8 = 560, with 4 columns at 480.
        EXPECT_EQ(last.vertices[0].x, float(640 * (c.columns - 1) / c.columns));
        EXPECT_EQ(last.vertices[2].x, 640.0f);
        EXPECT_EQ(last.vertices[2].y, 480.0f);
    }
}

// A renderer that cannot draw into textures (here the recording back end
// without those entries) keeps the plain frame rather than stopping.
TEST_F(PostEffectsTest, WithoutRenderTexturesTheGlowAndTheOverlaysLeaveThePlainFrame) {
    // Null entries stand for a renderer without these functions. They are cleared after SetUp has
    // bound the recorders, so polyList would still record anything drawn.
    pAPIDLLbeginRenderToTexture = nullptr;
    pAPIDLLendRenderToTexture = nullptr;
    pAPIDLLselectRenderTexture = nullptr;
    pAPIDLLcopyBackBufferToRenderTexture = nullptr;
    gHDR->render(0, 0, 640, 480);
    gSet->renderZoomVision();
    gSet->renderSlowMo();
    gSet->renderAuraVision();
    EXPECT_TRUE(rec.drawn.empty());
    // The ring must not advance when no picture could be made for it.
    EXPECT_EQ(nextAuraTexture, 0);
}

// --- the vision modes --------------------------------------------------------

int fakeVision = 0;

// The nine rings of a radial overlay: drawn from `source` into the frame.
void expectRings(const std::vector<SDrawn>& screen, int source, float inner, float outer, float step,
                 unsigned innerColour, unsigned outerColour, int destBlend) {
    std::vector<SDrawn> rings;
    for (const SDrawn& d : screen)
        if (d.vertices.size() == 34) rings.push_back(d);
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // checks.
    ASSERT_EQ(rings.size(), 9u);
    for (size_t r = 0; r < rings.size(); ++r) {
        SCOPED_TRACE(r);
        const SDrawn& d = rings[r];
        EXPECT_EQ(d.texture, source);
        EXPECT_EQ(d.destBlend, destBlend);
        EXPECT_EQ(d.indices.size(), 96u);
        EXPECT_EQ(d.flags & 0xC0, 0);
        EXPECT_NEAR(std::hypot(d.vertices[0].x - 320, d.vertices[0].y - 240), inner, 1e-3f);
        // Vertex 9 is odd and so on the outer edge. Starting at 1.1 x 640 = 704, a step of 16 puts
        // the ninth ring's edge at 704 + 8 x 16 = 832.
        EXPECT_NEAR(std::hypot(d.vertices[9].x - 320, d.vertices[9].y - 240), outer + step * float(r), 1e-2f);
        EXPECT_EQ(d.vertices[0].color, innerColour);
        EXPECT_EQ(d.vertices[1].color, outerColour);
        // The outer vertices move, their texture coordinates stay.
        EXPECT_EQ(d.vertices[9].u, rings[0].vertices[9].u);
        EXPECT_EQ(d.vertices[9].v, rings[0].vertices[9].v);
    }
    EXPECT_NEAR(rings[0].vertices[1].u, (320 + outer) / 640.0f, 1e-4f);
    // The re-render fills three quarters of the texture's height, so the bottom of the screen at y
    // = 480 maps to 0.75.
    EXPECT_NEAR(rings[0].vertices[0].v, 0.75f * rings[0].vertices[0].y / 480.0f, 1e-5f);
}

TEST_F(PostEffectsTest, SlowMotionBloodRageAndZoomStretchTheirReRenderInNineRings) {
    // Starts from the imports SetUp bound, so the do-nothing passes stay in place and just the
    // vision mode is replaced. The lambda reads the global, which lets each case switch modes
    // without binding again.
    SWorldImports vision = worldImports();
    vision.renderViewVisionMode = [] { return fakeVision; };
    setWorldImports(vision);
    struct Case {
        int vision;
        float fov;
        int source;
        float inner, step;
        unsigned innerColour, outerColour;
        int destBlend;
    };
    const Case cases[] = {
        {4, 24.0f, 2, 0.35f * 480, 16, 0x00FFFFFFu, 0xFF9B9B9Bu, 0},
        {6, 24.0f, 2, 0.0f, 32, 0x00FF1E1Eu, 0xFFFF1E1Eu, 1},
        {8, 24.0f, 2, 0.0f, 32, 0x00FF1E1Eu, 0xFFFF1E1Eu, 1},
        {3, 24.0f, 1, 10.0f, 16, 0x00FFFFFFu, 0xFF059B37u, 1},
        {3, 14.5f, 1, 1.0f, 16, 0x00FFFFFFu, 0xFF059B37u, 1},  // the inner radius is at least 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vision);
        SCOPED_TRACE(c.fov);
        rec.drawn.clear();
        rec.begins.clear();
        fakeVision = c.vision;
        // Set directly, after SetUp's setView gave 24, because the zoom overlay's inner radius
        // depends on it.
        CVorakSet::camFOV = c.fov;
        gSet->render();
        EXPECT_EQ(rec.begins, std::vector<int>{c.source});
        expectRings(drawnInto(-1), c.source, c.inner, 1.1f * 640, c.step, c.innerColour, c.outerColour, c.destBlend);
        // The overlay has to put back the poly type and the blend flag it changed, or whatever is
        // drawn next would inherit them.
        EXPECT_EQ(CMini3D::polyFlag, 0xC0);
        EXPECT_EQ(CMini3D::blendFlag, 0);
    }
}

TEST_F(PostEffectsTest, TheBloodRageVeilFlickersWithinItsRange) {
    struct Case {
        int draw;
        unsigned alpha, greenBlue;
    };
    // The lowest, highest and middle draws give the ends and the middle of both ranges: alpha 47
    // to 53, green and blue 25 to 35.
    for (const Case& c : {Case{0, 47, 25}, Case{32767, 53, 35}, Case{16384, 50, 30}}) {
        SCOPED_TRACE(c.draw);
        rec.drawn.clear();
        recordedDraws = {c.draw};
        gSet->renderBloodRage();
        ASSERT_FALSE(rec.drawn.empty());
        // The veil is the first list drawn, ahead of the rings.
        const SDrawn& veil = rec.drawn[0];
        ASSERT_EQ(veil.vertices.size(), 4u);
        const unsigned colour = veil.vertices[0].color;
        EXPECT_EQ(colour >> 24, c.alpha);
        EXPECT_EQ((colour >> 16) & 0xFF, 255u);
        EXPECT_EQ((colour >> 8) & 0xFF, c.greenBlue);
        EXPECT_EQ(colour & 0xFF, c.greenBlue);
        EXPECT_EQ(veil.vertices[0].z, 0.5f);
        // The reciprocal of the depth: 1 / 0.5 = 2.
        EXPECT_EQ(veil.vertices[0].rhw, 2.0f);
        EXPECT_EQ(veil.indices, (std::vector<unsigned short>{0, 1, 3, 3, 1, 2}));
        EXPECT_TRUE(blended(veil));
    }
}

// The ring of aura pictures uses render textures that exist: every re-render
// lands in one of them (never in the frame's corner) and every picture drawn
// selects one.
TEST_F(PostEffectsTest, TheAuraRingCyclesOverTheThreeRenderTexturesThatExist) {
    std::vector<int> rendered;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        rec.begins.clear();
        rec.selects.clear();
        rec.drawn.clear();
        gSet->renderAuraVision();
        ASSERT_EQ(rec.begins.size(), 1u);
        const int slot = rec.begins[0];
        rendered.push_back(slot);
        // The index moves on before the re-render, so afterwards it names the picture just made.
        // From 0 the slots run 1, 2, 0, 1.
        EXPECT_EQ(nextAuraTexture, slot);
        // Newest first, then on round the ring, each a step further in.
        EXPECT_EQ(rec.selects, (std::vector<int>{slot, (slot + 1) % 3, (slot + 2) % 3}));
        const std::vector<SDrawn> screen = drawnInto(-1);
        ASSERT_EQ(screen.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const SDrawn& d = screen[size_t(k)];
            EXPECT_EQ(d.texture, (slot + k) % 3);
            EXPECT_EQ(d.destBlend, 1);
            // Red and green are 63 and blue is 255, so the added pictures tint the view blue.
            EXPECT_EQ(d.vertices[0].color, 0x3F3F3FFFu);
            EXPECT_FLOAT_EQ(d.vertices[0].u, float(k) / 128.0f);
            // The inset grows by 1/128 per picture, at the top left and bottom right alike, so the
            // third is drawn slightly magnified, from 2/128 to 0.75 - 2/128.
            EXPECT_FLOAT_EQ(d.vertices[2].v, 0.75f - float(k) / 128.0f);
        }
    }
    EXPECT_EQ(rendered, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(PostEffectsTest, AuraVisionLightsOnlyLivingCreaturesByTheirHealth) {
    PostFxCreature hurt, healthy, dead, hidden;
    PostFxHero hero;
    LevelProbe prop;
    hidden.renderOpaque = 0;
    rec.dead[&dead] = 1;
    rec.health[&hurt] = 0.25f;
    // Two living, visible creatures stand among four actors that must be skipped, each for its own
    // reason: a hero, a dead creature, one with renderOpaque at 0, and a prop that is no creature.
    CVorakActor* list[] = {&hurt, &hero, &dead, &hidden, &prop, &healthy};
    for (CVorakActor* a : list) gSet->renderList[gSet->renderCount++] = a;
    gSet->renderAuraVision();
    ASSERT_EQ(rec.lit.size(), 2u);
    // Last to first: the healthy creature green, the hurt one mostly red.
    EXPECT_EQ(rec.lit[0].actor, &healthy);
    EXPECT_EQ(rec.lit[0].red, 0.0f);
    EXPECT_EQ(rec.lit[0].green, 1.0f);
    EXPECT_EQ(rec.lit[1].actor, &hurt);
    // Red is 1 minus the health fraction and green is the fraction itself, so a health of 0.25
    // gives 0.75 and 0.25.
    EXPECT_EQ(rec.lit[1].red, 0.75f);
    EXPECT_EQ(rec.lit[1].green, 0.25f);
    for (const SLit& l : rec.lit) {
        EXPECT_EQ(l.blue, 0.0f);
        EXPECT_EQ(l.ambient, 0.0f);
        // The light's direction is the third column of the camera's matrix, so it follows the
        // view.
        const CMatrix& m = CVorakSet::camOrient;
        expectNear3(&l.dirX, m.m[0][2], m.m[1][2], m.m[2][2]);
    }
}

TEST_F(PostEffectsTest, AuraVisionShimmersDebrisAtEachObjectiveActorsBoxCentre) {
    LevelProbe target;
    CVector at(10, 0, 5);
    target.setPos(&at, nullptr);
    CBoundingBox3D box;
    box.min = CVector(-1, 0, -2);
    box.max = CVector(3, 4, 2);
    target.setBoundingBox(box);
    gSet->objectiveActorList[0] = &target;
    gSet->objectiveActorCount = 1;
    gSet->renderAuraVision();
    ASSERT_EQ(rec.debris.size(), 1u);
    const SRecord::Debris& d = rec.debris[0];
    // The middle of the box is (1, 2, 0) in the actor's own space: (-1 + 3) / 2, (0 + 4) / 2 and
    // (-2 + 2) / 2. It is turned by the actor's matrix before the position is added.
    const CVector centre = at + target.dirMat.xformB2I(CVector(1, 2, 0));
    expectNear3(&d.position.x, centre.x, centre.y, centre.z);
    EXPECT_EQ(d.type, 19);
    // The box measures 4 on each side, so the size is its diagonal, the root of 48 or about 6.93.
    EXPECT_FLOAT_EQ(d.size, std::sqrt(16.0f + 16.0f + 16.0f));
    EXPECT_EQ(d.life, 3.0f);
    EXPECT_EQ(d.colour, 0xFF1496FFu);
}

}  // namespace

bool PostFxCreature::render() {
    noteLit(this);
    return true;
}
bool PostFxHero::render() {
    // The hero notes its light just as the creature does, so an aura pass that drew it would add a
    // third entry and fail the count of two.
    noteLit(this);
    return true;
}
