// The overlay: the bar list and its boss-fight side effects, hurt levels,
// pickup expiry, the count-down's life, what paint draws with and without a
// hero and in fall mode, and a freed character's bar.
#include "frontend/overlay/overlay.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "render/model/model.h"
#include "tests/frontend/hud/hud_fixture.h"

namespace {

using hudtest::rec;

class Overlay : public hudtest::HudTest {
protected:
    CCharacter a, b, c, d;
    int passes() const { return rec().passes; }
};

TEST_F(Overlay, ACharacterHasOneBarAndAFourthIsRefused) {
    theOverlay.addHealthBar(&a, 0);
    theOverlay.addHealthBar(&a, 0);
    EXPECT_EQ(theOverlay.barCount, 1);
    EXPECT_EQ(gSound->bossDynamic, 1);
    theOverlay.addHealthBar(&b, 0);
    theOverlay.addHealthBar(&c, 0);
    const std::string warned = debugOutputOf([&] { theOverlay.addHealthBar(&d, 0); });
    EXPECT_EQ(warned, "OVERLAY: **WARNING** Too many health bars\n");
    EXPECT_EQ(theOverlay.barCount, 3);
    EXPECT_EQ(theOverlay.barCharacters[2], &c);
}

TEST_F(Overlay, RemovingTheLastBarEndsTheBossFightOncePerCall) {
    theOverlay.addHealthBar(&a, 0);
    theOverlay.addHealthBar(&b, 0);
    theOverlay.characterHurtEvent(&b, 50);
    theOverlay.removeHealthBar(&a);
    ASSERT_EQ(theOverlay.barCount, 1);
    EXPECT_EQ(theOverlay.barCharacters[0], &b);
    EXPECT_FLOAT_EQ(theOverlay.barHurtLevels[0], 0.65f);  // moved up with its bar
    EXPECT_EQ(gSound->bossDynamic, 1);
    EXPECT_EQ(theScoreManager.getEnemyBonus(), 0);
    theOverlay.removeHealthBar(&b);
    EXPECT_EQ(gSound->bossDynamic, 2);
    EXPECT_EQ(theScoreManager.getEnemyBonus(), 6000);
    // Already empty: each call ends the fight again and adds the bonus again.
    theOverlay.removeHealthBar(&c);
    EXPECT_EQ(theScoreManager.getEnemyBonus(), 12000);
    EXPECT_EQ(theOverlay.barCount, 0);
}

TEST_F(Overlay, AHitRaisesTheBarsHurtLevelWhichFallsWithTime) {
    theOverlay.addHealthBar(&a, 0);
    struct Case {
        CCharacter* who;
        float max, damage, level;
    } cases[] = {
        {&a, 100, 10, 0.25f},   // a tenth and 0.15
        {&a, 100, 5, 0.25f},    // a smaller hit keeps the level
        {&a, 100, 200, 1.0f},   // at most 1
        {&a, 0, 1, 1.0f},       // no maximum: a full hit
        {&a, 100, 0, 0.0f},     // no damage: ignored
        {&a, 100, -3, 0.0f},
        {nullptr, 100, 50, 0.0f},
        {&b, 100, 50, 0.0f},    // no bar
    };
    for (const Case& k : cases) {
        theOverlay.barHurtLevels[0] = 0.0f;
        if (k.damage == 5) theOverlay.barHurtLevels[0] = 0.25f;
        a.maxHitPoints = k.max;
        theOverlay.characterHurtEvent(k.who, k.damage);
        EXPECT_FLOAT_EQ(theOverlay.barHurtLevels[0], k.level) << k.max << " " << k.damage;
    }
    theOverlay.barHurtLevels[0] = 0.25f;
    theOverlay.process(0.1f);
    EXPECT_NEAR(theOverlay.barHurtLevels[0], 0.15f, 1e-6f);
    theOverlay.process(1.0f);
    EXPECT_FLOAT_EQ(theOverlay.barHurtLevels[0], 0.0f);
}

TEST_F(Overlay, TwoPickupsThatExpireTogetherLeaveOnSuccessiveFrames) {
    theMsgDisplay.addMessage(kMsgPowerup, "first", &a);
    theMsgDisplay.addMessage(kMsgPowerup, "second", &b);
    theOverlay.process(4.5f);
    EXPECT_EQ(theMsgDisplay.powerupActors[1], &b);
    // Both run out together, landing exactly on 0, which counts as out.
    theOverlay.process(0.5f);
    EXPECT_EQ(theMsgDisplay.powerupActors[0], &b);
    EXPECT_STREQ(theMsgDisplay.powerupMsgs[0].text, "second");
    EXPECT_EQ(theMsgDisplay.powerupActors[1], nullptr);
    theOverlay.process(0.5f);  // the moved entry counts down from here
    EXPECT_EQ(theMsgDisplay.powerupActors[0], nullptr);
    EXPECT_STREQ(theMsgDisplay.powerupMsgs[0].text, "");
    EXPECT_EXIT(theMsgDisplay.removePowerupMessage(8), testing::ExitedWithCode(10), "removePowerupMessage: Bad Index");
}

TEST_F(Overlay, TheCountDownKeepsItsLastValueUntilTheNextLevel) {
    theOverlay.cueCountDownTimer(42.5f);
    theOverlay.process(1.0f);
    theOverlay.paint(0);
    EXPECT_EQ(theOverlay.countDownActive, 1);
    EXPECT_FLOAT_EQ(theOverlay.countDownValue, 42.5f);
    theOverlay.init();
    EXPECT_EQ(theOverlay.countDownActive, 0);
    EXPECT_FLOAT_EQ(theOverlay.countDownValue, 0.0f);
}

TEST_F(Overlay, PaintBuildsEachGaugeInItsOwnPassAndFadesLast) {
    theOverlay.addHealthBar(&a, 0);
    theOverlay.cueCountDownTimer(10);
    gFadeToWhite = 1;
    gFadeToWhiteTimer = 1.0f;
    theOverlay.paint(0);
    // Without a hero: weapon, health, bars, count-down; no map.
    EXPECT_EQ(passes(), 4);
    EXPECT_EQ(rec().ends, 4);
    EXPECT_EQ(viewSpaceLists(), 4);
    ASSERT_FALSE(rec().drawn.empty());
    const hudtest::SDrawn& fade = rec().drawn.back();
    ASSERT_EQ(fade.tl.size(), 4u);
    EXPECT_FALSE(fade.intoTexture);
    EXPECT_EQ(fade.tl[0].color, 0x7FFFFFFFu);  // half of two seconds
    EXPECT_FLOAT_EQ(fade.tl[2].x, float(PIXX));
    EXPECT_EQ(fade.destBlend, 1);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);
    EXPECT_FLOAT_EQ(CMini3D::winX2, float(PIXX));  // the window is the screen again
}

TEST_F(Overlay, FallModeDrawsOnlyTheFullHealthGauge) {
    CMainCharacter hero;
    hero.gunList = new CGun[kHeroGunCount];
    hero.heroMode = kHeroModeFall;
    hero.hitPoints = 20;
    gHeroList[0] = &hero;
    theOverlay.addHealthBar(&a, 0);
    theOverlay.cueCountDownTimer(10);
    theMsgDisplay.addMessage(kMsgCentre, "hello", nullptr);
    gFadeToWhite = 1;
    gFadeToWhiteTimer = 1.0f;
    theOverlay.paint(0);
    EXPECT_EQ(passes(), 1);
    EXPECT_EQ(viewSpaceLists(), 1);
    for (const hudtest::SDrawn& d : rec().drawn) EXPECT_TRUE(d.intoTexture || d.viewSpace);  // no text, no fade
    // The full bar: no over-health, one fill of the whole height.
    const std::vector<hudtest::SDrawn> bars = drawnWith("HUDHealthBars.tif");
    ASSERT_EQ(bars.size(), 1u);
    gHeroList[0] = nullptr;
}

TEST_F(Overlay, AHeroFillsTheGunInfoAndShowsTheMapCorner) {
    CMainCharacter hero;
    hero.gunList = new CGun[kHeroGunCount];
    for (int i = 0; i < kHeroGunCount; ++i) hero.gunList[i].ammoCount = i == 2 ? 0 : 10 * i;
    hero.gunList[0].ammoCount = kUnlimitedAmmoMarker;
    hero.currentWeapon = 3;
    gHeroList[0] = &hero;
    theOverlay.paint(0);
    EXPECT_EQ(gGunInfo.currentWeapon, 3);
    EXPECT_EQ(gGunInfo.currentAmmo, 30);
    EXPECT_EQ(gGunInfo.hasAmmo[0], 1);  // the unlimited marker
    EXPECT_EQ(gGunInfo.hasAmmo[2], 0);
    EXPECT_EQ(gGunInfo.ammo[5], 50);
    EXPECT_EQ(passes(), 3);  // weapon, health, the mini-map
    gHeroList[0] = nullptr;
}

TEST_F(Overlay, AFreedCharacterLeavesTheBarsQuietly) {
    CCharacter* boss = new CCharacter;
    theOverlay.addHealthBar(&a, 0);
    theOverlay.addHealthBar(boss, 0);
    theOverlay.paint(0);
    delete boss;
    EXPECT_EQ(theOverlay.barCount, 1);
    EXPECT_EQ(theOverlay.barCharacters[0], &a);
    theOverlay.paint(0);
    theOverlay.paint(0);
    EXPECT_EQ(gSound->bossDynamic, 1);  // the fight goes on
    EXPECT_EQ(theScoreManager.getEnemyBonus(), 0);
    CCharacter* last = new CCharacter;
    theOverlay.removeHealthBar(&a);
    theOverlay.addHealthBar(last, 0);
    delete last;
    EXPECT_EQ(theOverlay.barCount, 0);
    EXPECT_EQ(theScoreManager.getEnemyBonus(), 6000);  // only the removal's
}

}  // namespace

namespace {

// The demo disc holds every texture and model the HUD caches.
TEST_F(Overlay, TheDemoDiscHoldsEveryTextureAndModelTheHudCaches) {
    const std::string built = std::string(QUILLOR_BINARY_DIR) + "/disc/";
    auto copy = [&](const std::string& name) {
        std::ifstream in(built + name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        disc.put(name, std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
    };
    for (textureStruct* t : allTextures()) copy("art/" + stem(t->name) + ".tex");
    for (const char* name : {"art/grain.tex", "art/bluespecgrad.tex", "models/HUDBALL.smb", "models/HUDBOX.smb"})
        copy(name);
    gFadeToWhite = 1;
    gFadeToWhiteTimer = 3;
    theOverlay.cacheTextures();
    EXPECT_EQ(gFadeToWhite, 0);
    EXPECT_FLOAT_EQ(gFadeToWhiteTimer, 0.0f);
    EXPECT_NE(modelManager_get("HUDBALL.SMF"), nullptr);
    EXPECT_NE(modelManager_get("HUDBOX.SMF"), nullptr);
    modelManager_reset();
}

}  // namespace
