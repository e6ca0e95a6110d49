// The gauges as the back end receives them: the texts they write (read
// back from the glyphs of a plain font), the health bars with over-health,
// the enemy bars, the weapon's heat meter and pips, and the fatal of a heat
// meter without the hero's class.
#include "frontend/overlay/gauges.h"

#include <cmath>
#include <string>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "tests/frontend/hud/hud_fixture.h"

namespace {

using hudtest::rec;
using hudtest::SDrawn;

class Gauges : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        deltaT = 65536;  // a second a frame: a flash runs out in one
    }
    // The text queued in a colour since the record was cleared, decoded
    // from the glyphs' texture cells (16 x 16 characters on the page).
    std::string textIn(unsigned rgb) {
        flushAllFonts();
        std::string out;
        for (const SDrawn& d : rec().drawn)
            for (size_t i = 0; d.texture == "gtfont.tif" && i + 3 < d.tl.size(); i += 4)
                if ((d.tl[i].color & 0xFFFFFFu) == rgb)
                    out += char(std::lround(d.tl[i].u * 16) + 16 * std::lround(d.tl[i].v * 16));
        return out;
    }
    // Builds a gauge three times so that its flash has run out, recording
    // only the last.
    template <class F>
    void settled(F build) {
        build();
        build();
        flushAllFonts();
        rec().drawn.clear();
        build();
    }
    // The length of a bar drawn rotated a quarter turn: its extent in x.
    static float extentX(const SDrawn& d) {
        float lo = 1e9f, hi = -1e9f;
        for (const SD3DTLVertex& v : d.tl) lo = std::fmin(lo, v.x), hi = std::fmax(hi, v.x);
        return hi - lo;
    }
};

TEST_F(Gauges, TheTextsAreCappedAndFormatted) {
    char s[32];
    struct {
        int ammo;
        const char* text;
    } ammo[] = {{1000, "999"}, {999, "999"}, {-5, "-5"}, {-999, "-999"}, {-1000, "999"}, {0, "0"}};
    for (const auto& c : ammo) {
        formatAmmo(c.ammo, s, sizeof s);
        EXPECT_STREQ(s, c.text) << c.ammo;
    }
    formatScore(12345678, s, sizeof s);
    EXPECT_STREQ(s, "9999999");
    formatScore(9999999, s, sizeof s);
    EXPECT_STREQ(s, "9999999");
    struct {
        float seconds;
        const char* text;
    } times[] = {{125.5f, "2:05:50"}, {0, "0:00:00"}, {59.25f, "0:59:25"}, {3600, "60:00:00"}};
    for (const auto& c : times) {
        formatCountDown(c.seconds, s, sizeof s);
        EXPECT_STREQ(s, c.text) << c.seconds;
    }
    EXPECT_EQ(flashColour(0xFF3C4678u, 0), 0xFF3C4678u);
    EXPECT_EQ(flashColour(0x803C4678u, 1), 0x80FFFFFFu);
    EXPECT_EQ(flashColour(0xFF000000u, 0.5f), 0xFF7F7F7Fu);
}

TEST_F(Gauges, TheGaugesWriteTheirTextsIntoTheTexture) {
    gGunInfo.currentWeapon = 0;
    gGunInfo.currentAmmo = 1000;
    settled([] { buildSelectionTexture(gGunInfo); });
    EXPECT_EQ(textIn(0x508CC8), "999");
    rec().drawn.clear();
    gGunInfo.currentAmmo = -5;
    settled([] { buildSelectionTexture(gGunInfo); });
    EXPECT_EQ(textIn(0x508CC8), "-5");
    rec().drawn.clear();
    theScoreManager.enemyBonus = 12345678;
    settled([] { buildHealthTexture(1, 0, 0); });
    EXPECT_EQ(textIn(0x508CC8), "cr9999999");  // the label through the message table, then the score
    rec().drawn.clear();
    buildTimerTexture(125.5f);
    EXPECT_EQ(textIn(0x508CC8), "2:05:50");
}

TEST_F(Gauges, HealthShowsOverHealthAsASecondBar) {
    struct Case {
        float health;
        std::vector<int> blends;      // of the bar lists, in order
        std::vector<float> lengths;
    } cases[] = {
        {1.0f, {2}, {94.0f}},
        {1.5f, {2, 3, 2}, {94.0f, 47.5f, 47.5f}},  // full bar, then the half twice
        {0.0f, {2}, {1.0f}},
        {0.5f, {2}, {47.5f}},
    };
    for (const Case& c : cases) {
        settled([&] { buildHealthTexture(c.health, 0, 0); });
        const std::vector<SDrawn> bars = drawnWith("HUDHealthBars.tif");
        ASSERT_EQ(bars.size(), c.blends.size()) << c.health;
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].destBlend, c.blends[i] == 3 ? 5 : 1) << c.health << " bar " << i;
            EXPECT_NEAR(extentX(bars[i]), c.lengths[i], 0.01f) << c.health << " bar " << i;
        }
        // Settled: the bar in its own colour; over-health in the over colour.
        EXPECT_EQ(bars[0].tl[0].color, 0xFFB4503Cu) << c.health;
        if (c.health > 1) {
            EXPECT_EQ(bars[1].tl[0].color, 0xFFFFFFFFu);
            EXPECT_EQ(bars[2].tl[0].color, 0xFF508CC8u);
        }
        rec().drawn.clear();
    }
    // A change flashes toward white.
    buildHealthTexture(0.25f, 0, 0);
    const std::vector<SDrawn> flashed = drawnWith("HUDHealthBars.tif");
    ASSERT_EQ(flashed.size(), 1u);
    EXPECT_EQ(flashed[0].tl[0].color, 0xFFFFFFFFu);
}

TEST_F(Gauges, EnemyBarsShowEachCharactersShareOfItsMaximum) {
    CCharacter a, b;
    a.hitPoints = 50;
    a.maxHitPoints = 100;
    b.hitPoints = 10;
    b.maxHitPoints = 0;  // reads as 0
    theOverlay.addHealthBar(&a, 0);
    theOverlay.addHealthBar(&b, 0);
    settled([] { buildEnemyHealthTexture(2); });
    const std::vector<SDrawn> bars = drawnWith("HUDHealthBars.tif");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(extentX(bars[0]), 47.5f, 0.01f);
    EXPECT_NEAR(extentX(bars[1]), 1.0f, 0.01f);
    EXPECT_EQ(bars[0].tl[0].color, 0xFF3C4678u);
    EXPECT_EQ(textIn(0x508CC8), "BOSSBOSS");
    // More bars asked for than the list holds: only the list's.
    rec().drawn.clear();
    buildEnemyHealthTexture(3);
    EXPECT_EQ(drawnWith("HUDHealthBars.tif").size(), 2u);
}

TEST_F(Gauges, AHeatingGunShowsItsMeterAndTheHeroItsLevelPips) {
    CMainCharacter hero;
    hero.gunList = new CGun[kHeroGunCount];
    for (int i = 0; i < kHeroGunCount; ++i) hero.gunList[i].level = 2;
    hero.currentWeapon = 0;
    hero.gunList[0].heat = 2.5f;  // half its capacity
    gHeroList[0] = &hero;
    gGunInfo.currentWeapon = 0;
    gGunInfo.currentAmmo = kUnlimitedAmmoMarker;
    settled([] { buildSelectionTexture(gGunInfo); });
    const std::vector<SDrawn> meter = drawnWith("hud__weapon_bar.tif");
    ASSERT_EQ(meter.size(), 1u);
    EXPECT_NEAR(meter[0].tl[1].x - meter[0].tl[0].x, 0.6f * 64 * 0.49f, 1e-3f);
    EXPECT_EQ(meter[0].tl[0].color, 0xFF000000u | unsigned(80 + 87.5f) << 16 | unsigned(140 + 57.5f) << 8 | 227u);
    EXPECT_EQ(textIn(0x508CC8), "");  // no count for a heating gun
    const std::vector<SDrawn> on = drawnWith("hud_weapon_levels_on.tif"), off = drawnWith("HUDWpnLvlOff.tif");
    ASSERT_EQ(on.size(), 2u);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(on[0].destBlend, 1);
    EXPECT_EQ(off[0].destBlend, 5);
    // Cold: no meter. Overheated: the red flash.
    rec().drawn.clear();
    hero.gunList[0].heat = 0;
    settled([] { buildSelectionTexture(gGunInfo); });
    EXPECT_TRUE(drawnWith("hud__weapon_bar.tif").empty());
    hero.gunList[0].heat = 5;
    hero.gunList[0].thresholdReached = 1;
    rec().drawn.clear();
    buildSelectionTexture(gGunInfo);
    const std::vector<SDrawn> hot = drawnWith("hud__weapon_bar.tif");
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_EQ(hot[0].tl[0].color, 0xFFB4503Cu);  // the flash at its start
    gHeroList[0] = nullptr;
}

TEST_F(Gauges, AHeatMeterForAHeroOfAnotherClassIsFatal) {
    CCharacter stranger;
    gHeroList[0] = &stranger;
    SGunInfo info;
    info.currentAmmo = kUnlimitedAmmoMarker;
    EXPECT_EXIT(renderWeaponSelection(info), testing::ExitedWithCode(10), "This better not happen.");
    gHeroList[0] = nullptr;
    // Without a hero the pass ends, and the next gauge builds.
    info.currentAmmo = -1;
    renderWeaponSelection(info);
    renderHealth(1, 0, 0);
    EXPECT_EQ(rec().passes, 2);
    EXPECT_EQ(rec().ends, 2);
}

}  // namespace
