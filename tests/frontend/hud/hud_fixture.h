// The HUD's test bench: the facade on a recording back end, the HUD's
// textures as small ".tex" files on a scratch disc, a plain bitmap font in
// place of the title and fire fonts, and the overlay, messages, score, hero
// list and frame clock put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "frontend/overlay/gauges.h"
#include "frontend/overlay/msgdisplay.h"
#include "frontend/overlay/overlay.h"
#include "frontend/score/score.h"
#include "platform/host/host.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/gx/gx_backend.h"
#include "sound/manager/sound.h"
#include "tests/support/files_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/tex_store.h"
#include "tests/support/tex_support.h"

namespace hudtest {

// One list the back end received and the state it was drawn in.
struct SDrawn {
    // Left empty for a view-space list, since recordL keeps no vertices. Check viewSpace before
    // reading tl[0].
    std::vector<SD3DTLVertex> tl;  // screen-space lists only
    std::string texture;           // the stage-0 texture, or "render N"
    // Copied from CMini3D's statics at the moment of the call, so a test sees the state in force
    // during the draw even when the code changes it straight afterwards.
    int blend, srcBlend, destBlend;
    bool intoTexture;              // drawn while composing a render texture
    bool viewSpace;                // an SD3DLVertex list (a shown gauge)
};

// What the back end has received since the last reset. Lists pile up in drawn until a test clears
// it. An empty stage0 means that an ordinary texture is selected, to be looked up through the slot
// list.
struct SRecord {
    std::vector<SDrawn> drawn;
    std::string stage0;
    int passes = 0;  // render-texture passes begun
    int ends = 0;
    bool inPass = false;
};
// The static inside an inline function is one object for the whole program, so the recorders and
// the tests that include this header share the same record.
inline SRecord& rec() {
    static SRecord r;
    return r;
}

// A render texture selected on stage 0 wins over the slot list, because selecting one leaves
// currentSlot as it was. Before a slot list exists the name is empty.
inline std::string currentTexture() {
    if (!rec().stage0.empty()) return rec().stage0;
    return slotList ? std::string(slotList[currentSlot[0]].name) : std::string();
}
// Copies the n vertices, so the record stays valid once the caller's array is gone or refilled.
inline int recordTL(const SD3DTLVertex* v, int n, const unsigned short*, int, int) {
    rec().drawn.push_back({std::vector<SD3DTLVertex>(v, v + n), currentTexture(), CMini3D::blendFlag, CMini3D::srcBlend,
                           CMini3D::destBlendFlag, rec().inPass, false});
    return 1;
}
// Notes only that a view-space list was drawn, with its texture and blend state.
inline int recordL(const SD3DLVertex*, int, const unsigned short*, int, int) {
    rec().drawn.push_back({{}, currentTexture(), CMini3D::blendFlag, CMini3D::srcBlend, CMini3D::destBlendFlag,
                           rec().inPass, true});
    return 1;
}
// Clears the render-texture name, so that currentTexture falls back to the slot, then passes the
// call on. It calls APIDLLselectTexture by name: the pointer pAPIDLLselectTexture leads back here
// during a test and would recurse.
inline int recordSelectTexture(int handle, int stage) {
    if (stage == 0) rec().stage0.clear();
    return APIDLLselectTexture(handle, stage);
}
// Not passed on: the selection lives only in stage0, so slot 1 reads as "render 1" until the next
// ordinary selection on stage 0.
inline int recordSelectRender(int slot, int stage) {
    if (stage == 0) rec().stage0 = "render " + std::to_string(slot);
    return 1;
}
// Passes and ends are counted apart, so a test can tell a pass that was begun but not ended. Lists
// recorded in between carry intoTexture.
inline int recordBegin(int) {
    ++rec().passes;
    rec().inPass = true;
    return 1;
}
inline int recordEnd() {
    ++rec().ends;
    rec().inPass = false;
    return 1;
}

// Every glyph 10 wide and 12 high.
inline std::string plainFontFile() {
    std::string s = "Version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n0,3,12,2,1\nfirst,last\n32,126\n";
    // Each character sits in the cell of a 16 by 16 page given by its code: 'A' is 65, so column
    // 1, row 4, pixel (16, 64), u 0.0625 and v 0.25. Tests turn a glyph's u and v back into its
    // character this way, so the layout must stay in step with them. The space has no height.
    for (int c = 32; c <= 126; ++c) {
        char line[128];
        snprintf(line, sizeof line, "%d,%d, 10,%d, 0, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16, c == ' ' ? 0 : 12,
                 (c % 16) / 16.0, (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        s += line;
    }
    return s;
}

// Swaps the HUD's globals and back-end pointers for test ones in SetUp and puts them back in
// TearDown. A derived fixture that overrides SetUp has to call this one first, then make its own
// changes.
class HudTest : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        // The globals are saved before anything below touches them. One that a new test changes
        // needs a line here and its partner in TearDown, or it leaks into the next test.
        savedOverlay_ = theOverlay;
        savedMsgs_ = new CMsgDisplay(theMsgDisplay);
        savedScore_ = theScoreManager;
        savedGunInfo_ = gGunInfo;
        savedTitle_ = gTitleFont;
        savedFire_ = gFireFont;
        savedHero_ = gHeroList[0];
        savedFade_ = gFadeToWhite;
        savedFadeTimer_ = gFadeToWhiteTimer;
        savedLookup_ = powerupIconLookup;
        savedBossMusic_ = gSound->bossDynamic;
        bindFake();
        texTestBindStore();
        // Read after bindFake and texTestBindStore, so TearDown returns to the pointers in force
        // once those two have run.
        saved_.select = pAPIDLLselectTexture;
        saved_.selectRender = pAPIDLLselectRenderTexture;
        saved_.begin = pAPIDLLbeginRenderToTexture;
        saved_.end = pAPIDLLendRenderToTexture;
        pAPIDLLpolyListD3DTL = recordTL;
        pAPIDLLpolyListD3DL = recordL;
        pAPIDLLselectTexture = recordSelectTexture;
        pAPIDLLselectRenderTexture = recordSelectRender;
        pAPIDLLbeginRenderToTexture = recordBegin;
        pAPIDLLendRenderToTexture = recordEnd;
        // The extension is replaced: "HUDHealthBars.tif" is stored as "HUDHealthBars.tex". The
        // tests still look lists up under the ".tif" name.
        for (textureStruct* t : allTextures()) disc.put(std::string("art\\") + stem(t->name) + ".tex", texFile());
        for (const char* t : {"WHITE", "grain", "gtfont"}) disc.put(std::string("art\\") + t + ".tex", texFile());
        for (const char* t : {"01_airlock_port_map_left", "01_airlock_port_map_right", "BorderFade", "mapHeroIcon",
                              "mapHeroIconPulse"})
            disc.put(std::string("art\\") + t + ".tex", texFile());
        disc.put("data\\gtfont.fnt", plainFontFile());
        font.loadFnt("gtfont.fnt");
        // Both globals point into this fixture object, which is destroyed after the test, so
        // TearDown must put the old fonts back.
        gTitleFont = gFireFont = &font;
        savedScale2D_ = CMini3D::scale2D;
        CMini3D::scale2D = 1.0f;  // the console's 2D scale: screen pixels as they are
        CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
        theOverlay.resetObjectives();
        theOverlay.init();
        theScoreManager.init();
        gHeroList[0] = nullptr;
        gFadeToWhite = 0;
        gFadeToWhiteTimer = 0;
        // Comes last, so that nothing selected or drawn during the set-up counts in a test.
        rec() = SRecord();
    }
    void TearDown() override {
        CMini3D::resetTextureCache();
        pAPIDLLselectTexture = saved_.select;
        pAPIDLLselectRenderTexture = saved_.selectRender;
        pAPIDLLbeginRenderToTexture = saved_.begin;
        pAPIDLLendRenderToTexture = saved_.end;
        theOverlay = savedOverlay_;
        theMsgDisplay = *savedMsgs_;
        delete savedMsgs_;
        theScoreManager = savedScore_;
        gGunInfo = savedGunInfo_;
        gTitleFont = savedTitle_;
        gFireFont = savedFire_;
        gHeroList[0] = savedHero_;
        gFadeToWhite = savedFade_;
        gFadeToWhiteTimer = savedFadeTimer_;
        powerupIconLookup = savedLookup_;
        gSound->bossDynamic = savedBossMusic_;
        CMini3D::scale2D = savedScale2D_;
        // The base class is taken down last, the reverse of SetUp.
        Mini3DTest::TearDown();
    }

    static std::vector<textureStruct*> allTextures() {
        std::vector<textureStruct*> all = {&HUDWeaponButtons, &HUDHealth,     &HUDHealthBars, &HUDStatic,
                                           &infinityTex,      &heatMeter,     &powerupAlpha,  &powerupMask,
                                           &msgIconTrain,     &msgIconExclaim, &msgIconMap,   &HUDWpnFrame,
                                           &HUDWpnLvlOn,      &HUDWpnLvlOff};
        // The weapon textures are taken from the array itself, so a longer array needs no change
        // here.
        for (textureStruct& t : HUDWpnTex) all.push_back(&t);
        return all;
    }
    static std::string stem(const char* name) {
        std::string s = name;
        // Cuts at the last dot. Without a dot rfind gives npos and the whole name is kept.
        return s.substr(0, s.rfind('.'));
    }
    // One small image serves every texture, since the tests look at the recorded lists and not at
    // pixels.
    static Bytes texFile() { return texTestFile(texwriter::kCodeRGBA8, 8, 8); }

    // The debug output of body.
    template <class F>
    static std::string debugOutputOf(F body) {
        // Switches the debug output on only around body and then restores the caller's setting.
        const bool saved = hostOptions().debugOutput;
        hostOptions().debugOutput = true;
        testing::internal::CaptureStderr();
        body();
        std::string text = testing::internal::GetCapturedStderr();
        hostOptions().debugOutput = saved;
        return text;
    }

    // The lists drawn with a texture (its file name as loaded).
    static std::vector<SDrawn> drawnWith(const std::string& texture) {
        // Returns copies in draw order, so the result outlives a later clear of the record. The
        // name must match exactly, extension included.
        std::vector<SDrawn> out;
        for (const SDrawn& d : rec().drawn)
            if (d.texture == texture) out.push_back(d);
        return out;
    }
    static int viewSpaceLists() {
        int n = 0;
        for (const SDrawn& d : rec().drawn) n += d.viewSpace;
        return n;
    }

    // GoogleTest builds a new fixture object for each test, so the disc, the font and the clock
    // guard start afresh. They exist before SetUp and last until after TearDown.
    ScratchDisc disc;
    CBitFont font;
    ScopedFrameClock clock_;

private:
    struct {
        APIDLL_selectTexture_t select;
        APIDLL_selectRenderTexture_t selectRender;
        APIDLL_beginRenderToTexture_t begin;
        APIDLL_endRenderToTexture_t end;
    } saved_{};
    COverlay savedOverlay_;
    // A heap copy made in SetUp; TearDown assigns it back and then deletes it.
    CMsgDisplay* savedMsgs_ = nullptr;
    CScore savedScore_;
    SGunInfo savedGunInfo_;
    CBitFont* savedTitle_ = nullptr;
    CBitFont* savedFire_ = nullptr;
    CCharacter* savedHero_ = nullptr;
    unsigned char savedFade_ = 0;
    float savedFadeTimer_ = 0;
    FPowerupIconLookup savedLookup_ = nullptr;
    int savedBossMusic_ = 0;
    float savedScale2D_ = 1.0f;
};

}  // namespace hudtest
