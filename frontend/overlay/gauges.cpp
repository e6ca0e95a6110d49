// The HUD's gauges: each composed in render texture 1 and shown on a tilted
// square in view space (weapon, health with over-health and the score, the
// enemy and boss bars, the count-down).
#include "frontend/overlay/gauges.h"

#include <algorithm>
#include <cmath>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "frontend/hud/hudpoly.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/score/score.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/message.h"
#include "runtime/math/hudtimer.h"
#include "world/actor/actortype.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr unsigned kTextColour = 0xFF508CC8u;
constexpr unsigned kFrameColour = 0xFF3C4678u;
constexpr unsigned kRedColour = 0xFFB4503Cu;
// Edges of the bar picture in texels of 256: u from 184 to 238, bottom at 202.
constexpr float kBarLeftU = 0.71875f, kBarRightU = 0.9296875f, kBarBottomV = 0.7890625f;

CHUDTimer healthFlash(1.0f, 0.0f, -2.0f, kTimerHold);
float lastHealth = 1.0f;
// One timer serves the enemy bars for its rate and last time step only; the flashes themselves are
// kept per bar in enemyFlashValue.
CHUDTimer enemyFlash(1.0f, 0.0f, -2.0f, kTimerHold);
float enemyFlashValue[kMaxHealthBars] = {};
// Raw hit points by bar position, not by character: a bar that passes to a character with other
// hit points flashes too.
float lastEnemyHealth[kMaxHealthBars] = {1.0f, 1.0f, 1.0f};
CHUDTimer weaponFlash(1.0f, 0.0f, -2.0f, kTimerHold);
int lastWeapon = 0;
// Wraps instead of holding, so an overheated gun pulses for as long as it stays over its
// threshold.
CHUDTimer heatFlash(0.0f, 1.0f, 2.0f, kTimerWrap);

// A flash that restarts when the shown value changes, else runs out.
float flashOf(CHUDTimer& timer, bool changed) {
    if (changed) timer.reset(false);
    else timer.update();
    return timer.value;
}


void blackFill(textureStruct* tex) {
    // Stands in for a clear: being opaque, it wipes what the last gauge left in the shared
    // texture, so it must come before the additive drawing.
    CHUDPoly::at(64, 64, kGaugeSize, kGaugeSize, kPolyAlignCenter, 0xFF000000u, tex).draw(kPolyBlendOpaque);
}

// A frame strip of width w at y, with its texture's top and bottom v.
void frameStrip(float w, float y, float vTop, float vBottom) {
    // The quarter turn lays the strip on its side: w runs down the texture and kGaugeSize across
    // it. Callers swap vTop and vBottom to mirror the frame.
    CHUDPoly p = CHUDPoly::at(85.333f + w, y, w, kGaugeSize, kPolyAlignLowerLeft, kFrameColour, &HUDHealth);
    p.uMin = 0.66f;
    p.uMax = 1.0f;
    p.vMin = vTop;
    p.vMax = vBottom;
    p.angle = -kPi / 2;
    p.draw(kPolyBlendOpaque);
}

// The top v and height of a bar that shows a fraction.
float barTopV(float fraction) { return (186.0f * (1.0f - fraction) + 15.0f) / 256.0f; }
// The height follows the v range cut out, so the picture is cropped and not squeezed as the bar
// shrinks.
float barHeight(float topV) { return kGaugeSize * (kBarBottomV - topV) + 0.5f; }


// Where a gauge's unit square stands in view space and how it is turned; inset trims 1% off the
// texture's left and top edges.
struct SPlacement {
    CVector position;
    CVector orientation;
    bool inset;
};
const SPlacement weaponPlace{CVector(-1.9f, -1.3f, 4.0f), CVector(0.9f, -0.9f, -0.3f), false};
const SPlacement healthPlace{CVector(1.9f, -1.3f, 4.0f), CVector(0.9f, 0.9f, 0.3f), false};
const SPlacement enemyPlace{CVector(-1.9f, 1.3f, 4.0f), CVector(-0.9f, -0.9f, 0.3f), true};
const SPlacement timerPlace{CVector(-1.9f, 1.3f, 4.0f), CVector(-0.9f, -0.9f, 0.3f), true};
const SPlacement mapPlace{CVector(1.9f, 1.3f, 4.0f), CVector(-0.7f, 0.9f, -0.2f), false};

// Shows render texture 1 on the unit square of a placement.
void showGauge(const SPlacement& at) {
    // With the view at the origin and unturned, the placement is relative to the eye, and the
    // gauge stays put as the camera moves. The scene's view is saved to be put back below.
    const CVector savedOrientation = CMini3D::getViewOrientation();
    const CVector savedPosition = CMini3D::getViewPosition();
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    CMini3D::setViewPosition(CVector(0, 0, 0));
    const float u0 = at.inset ? 0.01f : 0.0f, v1 = at.inset ? 0.01f : 0.0f;
    SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
    const float corners[4][4] = {{-0.5f, -0.5f, u0, 1}, {0.5f, -0.5f, 1, 1}, {0.5f, 0.5f, 1, v1}, {-0.5f, 0.5f, u0, v1}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 0.0f, 0, 0xFFFFFFFFu, 0, corners[i][2], corners[i][3]};
    static unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::selectRenderTexture(kGaugeSlot, 0);
    CMini3D::setPolyType(0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setCullMode(2);
    CMini3D::setOrigin(at.position);
    CMini3D::instance(at.orientation, CVector(0, 0, 0));
    CMini3D::polyList(v, 4, indices, 2);
    CMini3D::instanceRestore();
    // These states go back to fixed values, not to the caller's; only the view is restored from
    // saved copies.
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    CMini3D::setViewOrientation(savedOrientation);
    CMini3D::setViewPosition(savedPosition);
    CMini3D::setCullMode(0);
    CMini3D::setFillMode(2);
}

// The level every gun of the hero carries (0 without guns).
int heroWeaponLevel(CMainCharacter* hero) {
    for (int i = 0; i < kGunSlots; ++i)
        if (CGun* g = hero->heroGun(i)) return int(g->level);
    return 0;
}

}  // namespace

// The result may be null; buildSelectionTexture tests for it before it reads the guns.
CMainCharacter* hudHero() {
    return static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
}

// Moves each colour channel towards 255 by t and leaves alpha alone: 0xFFB4503C at 0.5 gives
// 0xFFD9A79D. The clamp comes before the cast, since a negative float has no defined unsigned
// value.
unsigned int flashColour(unsigned int base, float t) {
    unsigned int out = base & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float c = float((base >> shift) & 0xFF);
        const float v = c + (255.0f - c) * t;
        out |= unsigned(std::clamp(v, 0.0f, 255.0f)) << shift;
    }
    return out;
}

void formatAmmo(int ammo, char* out, size_t size) {
    if (ammo >= -999 && ammo <= 999) snprintf(out, size, "%d", ammo);
    else snprintf(out, size, "999");
}

void formatScore(int score, char* out, size_t size) { snprintf(out, size, "%d", std::min(score, 9999999)); }

// Each part is cut down, not rounded, so 0.999 shows 99 hundredths and not 100. 75.5 gives 1
// minute, 15 seconds and 50 hundredths: 1:15:50.
void formatCountDown(float s, char* out, size_t size) {
    const int minutes = int(s / 60.0f);
    const int seconds = int(s - 60.0f * float(minutes));
    const int hundredths = int(100.0f * (s - 60.0f * float(minutes) - float(seconds)));
    snprintf(out, size, "%d:%.2d:%.2d", minutes, seconds, hundredths);
}

// Must be paired with endGaugeTexture. In between, drawing goes to the gauge texture in its own 0
// to kGaugeSize coordinates.
void beginGaugeTexture() {
    CMini3D::beginRenderToTexture(kGaugeSlot);
    CMini3D::setWindow(0, 0, kGaugeSize, kGaugeSize);
}

void endGaugeTexture() {
    // Fonts queue their text, so it has to be flushed while the texture is still the target; later
    // it would land on the screen.
    flushAllFonts();
    CMini3D::endRenderToTexture();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
}

// --- the weapon ---------------------------------------------------------------------

void buildSelectionTexture(SGunInfo info) {
    const int w = info.currentWeapon >= 0 && info.currentWeapon < kGunSlots ? info.currentWeapon : 0;
    const float t = flashOf(weaponFlash, w != lastWeapon);
    lastWeapon = w;
    const unsigned textColour = flashColour(kTextColour, t);
    blackFill(&whiteTexture);
    CHUDPoly::at(0, 64, 128, 64, kPolyAlignUpperLeft, kFrameColour, &HUDWpnFrame).draw(kPolyBlendAdditive);
    CHUDPoly::at(0, 64, 128, 64, kPolyAlignUpperLeft, textColour, &HUDWpnTex[w]).draw(kPolyBlendAdditive);
    char text[16];
    formatAmmo(info.currentAmmo, text, sizeof text);
    CMainCharacter* hero = hudHero();
    // Unlimited ammunition has no number to show: the gun's heat takes its place, and the text is
    // emptied below.
    if (info.currentAmmo == kUnlimitedAmmoMarker) {
        if (!hero) GTFO("This better not happen.");
        CGun* gun = hero->getCurrentWeaponPtr();
        const float g = gun ? 1.0f - gun->getHeatSoakPct() : 1.0f;
        const bool overheated = gun && gun->thresholdReached;
        if (!overheated) heatFlash.reset(false);
        else heatFlash.update();
        // Runs from the text colour at g 0 (80, 140, 200) to white at g 1; at 0.5 the channels are
        // 167, 197 and 227.
        const unsigned colour =
            overheated ? flashColour(kRedColour, heatFlash.value)
                       : 0xFF000000u | unsigned(80 + 175 * g) << 16 | unsigned(140 + 115 * g) << 8 | unsigned(200 + 55 * g);
        CHUDPoly meter = CHUDPoly::at(81.333f, 74.833f, 0.6f * 64.0f * (g - 0.01f), 43.4f, kPolyAlignUpperLeft, colour, &heatMeter);
        meter.uMin = meter.vMin = 0.01f;
        meter.uMax = g;
        meter.vMax = 1.0f;
        if (meter.width > 0.0f) meter.draw(kPolyBlendAdditive);
        text[0] = 0;
    } else {
        heatFlash.reset(false);
    }
    withTitleFont(0.475f, [&](CBitFont& f) {
        f.drawTextC(101, int(96.0f - 0.5f * float(f.getCharHeight('J'))), textColour, 0, text);
    });
    if (!hero) return;
    const int level = heroWeaponLevel(hero);
    // Marks are filled from y 110 in steps of -11.5; level 2 lights those at 110 and 98.5 and
    // leaves 87 and 75.5 unlit.
    for (int k = 0; k < 4; ++k) {
        const float y = 110.0f - 11.5f * float(k);
        if (k < level) CHUDPoly::at(69, y, 10, 10, kPolyAlignUpperLeft, kRedColour, &HUDWpnLvlOn).draw(kPolyBlendAdditive);
        else CHUDPoly::at(69, y, 10, 10, kPolyAlignUpperLeft, 0xFFFFFFFFu, &HUDWpnLvlOff).draw(kPolyBlendSubtractive);
    }
}

void renderWeaponSelection(SGunInfo info) {
    beginGaugeTexture();
    buildSelectionTexture(info);
    endGaugeTexture();
    showGauge(weaponPlace);
}

// --- the hero's health and the score -----------------------------------------------

void buildHealthTexture(float h, float, float) {
    // h is 1 at full health, and what exceeds 1 is over-health. lastHealth is updated only after
    // the comparison, or no change would be seen.
    const float t = flashOf(healthFlash, h != lastHealth);
    lastHealth = h;
    const bool over = h > 1.0f;
    const unsigned barColour = over ? kRedColour : flashColour(kRedColour, t);
    const unsigned overColour = over ? flashColour(kTextColour, t) : kTextColour;
    blackFill(&HUDHealth);
    frameStrip(45.1667f, 128.0f, 0.0f, 1.0f);
    frameStrip(45.1667f, 85.333f, 0.0f, 1.0f);
    auto bar = [&](float topV, float height, unsigned colour, EPolyBlend blend) {
        CHUDPoly p = CHUDPoly::at(105, 121.5f, kGaugeSize * (kBarRightU - kBarLeftU) + 3.0f, height, kPolyAlignLowerLeft, colour,
                            &HUDHealthBars);
        p.uMin = kBarLeftU;
        p.uMax = kBarRightU;
        p.vMin = topV;
        p.vMax = kBarBottomV;
        p.angle = -kPi / 2;
        p.draw(blend);
    };
    // The literal is barTopV(1): a full bar under the over-health.
    if (over) bar(0.05859375f, barHeight(0.05859375f), barColour, kPolyBlendAdditive);
    const float f = over ? h - 1.0f : h;
    const float topV = barTopV(f);
    if (!over) {
        bar(topV, barHeight(topV), barColour, kPolyBlendAdditive);
    } else {
        // White is subtracted first to take out the red underneath; adding the blue straight on
        // would mix the two. With h 1.25 the second bar shows 0.25, its top at v 154.5 / 256.
        bar(topV, barHeight(topV), 0xFFFFFFFFu, kPolyBlendSubtractive);
        bar(topV, barHeight(topV), overColour, kPolyBlendAdditive);
    }
    char score[16];
    formatScore(gScore->getScore(), score, sizeof score);
    withTitleFont(0.325f, [&](CBitFont& font) { font.drawText(92, 56, kTextColour, 0xFF000000u, messageLookup("cr")); });
    withTitleFont(0.5f, [&](CBitFont& font) { font.drawTextR(90, 56, kTextColour, 0xFF000000u, score); });
}

void renderHealth(float health, float a, float b) {
    beginGaugeTexture();
    buildHealthTexture(health, a, b);
    endGaugeTexture();
    showGauge(healthPlace);
}

// --- the enemy and boss bars ------------------------------------------------------

void buildEnemyHealthTexture(int n) {
    enemyFlash.update();
    n = std::clamp(n, 0, std::min(kMaxHealthBars, int(theOverlay.barCount)));
    for (int i = 0; i < n; ++i) {
        CCharacter* c = theOverlay.barCharacters[i];
        const float r = 42.6667f * float(i);
        const float health = c->hitPoints;
        const float fraction = c->maxHitPoints > 0.0f ? health / c->maxHitPoints : 0.0f;
        // A change lights the bar fully; after that it fades by rate times time step: 1 becomes
        // 0.8 at -2 and 0.1.
        if (health != lastEnemyHealth[i]) enemyFlashValue[i] = 1.0f;
        else enemyFlashValue[i] = std::max(0.0f, enemyFlashValue[i] + enemyFlash.rate * enemyFlash.lastDt);
        lastEnemyHealth[i] = health;
        const unsigned colour = flashColour(kFrameColour, enemyFlashValue[i]);
        // Filling again for a later bar would wipe the ones before it.
        if (i == 0) blackFill(&HUDHealth);
        frameStrip(45.1667f, 42.6667f + r, 1.0f, 0.0f);
        const float v = barTopV(fraction);
        CHUDPoly p = CHUDPoly::at(28, 36.1667f + r, 30, barHeight(v), kPolyAlignUpperLeft, colour, &HUDHealthBars);
        p.uMin = kBarLeftU;
        // The v limits run opposite to those of the hero's bar, so this one is drawn mirrored.
        p.vMin = kBarBottomV;
        p.uMax = kBarRightU;
        p.vMax = v;
        p.angle = -kPi / 2;
        p.draw(kPolyBlendAdditive);
        withTitleFont(0.5f, [&](CBitFont& f) {
            f.drawText(44, int(12.8f + r), kTextColour, 0, messageLookup("BOSS"));
            f.flush();
        });
    }
}

void renderEnemyHealth(int bars) {
    beginGaugeTexture();
    buildEnemyHealthTexture(bars);
    endGaugeTexture();
    showGauge(enemyPlace);
}

// --- the count-down and the map -----------------------------------------------------

void buildTimerTexture(float s) {
    blackFill(&HUDHealth);
    frameStrip(47.6667f, 85.333f, 1.0f, 0.0f);
    char text[32];
    formatCountDown(s, text, sizeof text);
    withTitleFont(0.5f, [&](CBitFont& f) { f.drawText(39, 55, kTextColour, 0, text); });
}

void COverlay::renderCountDownTimer(float seconds) {
    beginGaugeTexture();
    buildTimerTexture(seconds);
    endGaugeTexture();
    showGauge(timerPlace);
}

void renderMap() {
    gLevelMap->processMiniMap();
    // The level map composes its own picture, without the begin and end pair used above; it has to
    // be in the gauge texture before showGauge reads it.
    gLevelMap->buildMapTexture();
    showGauge(mapPlace);
}
