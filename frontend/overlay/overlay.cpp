// The HUD overlay: the health-bar list with its hurt levels, the count-down,
// the fade to white, the message times and the order in which paint draws
// the gauges and the messages.
#include "frontend/overlay/overlay.h"

#include <algorithm>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/overlay/gauges.h"
#include "frontend/overlay/msgdisplay.h"
#include "frontend/score/score.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "sound/manager/sound.h"
#include "world/actor/actortype.h"
#include "world/posteffects/hdr.h"

namespace {

// Runs the in-game HUD: holds the health-bar list, the count-down value and the fade clock, and
// once per painted frame calls the gauges and messages in a fixed order. process ages the timed
// state, while paint copies the hero's weapons and ammunition into gGunInfo and draws from it.
// Bars occupy the first barCount places of two parallel arrays, which are changed together. The
// textures below are only named at start-up; cacheTextures hands them to the renderer.
textureStruct hudTexture(const char* name) {
    textureStruct t{};
    t.mode = 13;
    snprintf(t.name, sizeof t.name, "%s", name);
    return t;
}

CModelInstance hudBall, hudBox;
CMaterial blueSpecMaterial;

}  // namespace

textureStruct HUDWeaponButtons = hudTexture("WpnHUD.tif");
textureStruct HUDHealth = hudTexture("HUDHealthFrames.tif");
textureStruct HUDHealthBars = hudTexture("HUDHealthBars.tif");
textureStruct HUDStatic = hudTexture("HUDStatic.tif");
textureStruct infinityTex = hudTexture("infinity.tif");
textureStruct heatMeter = hudTexture("hud__weapon_bar.tif");
textureStruct powerupAlpha = hudTexture("powerupAlpha.tif");
textureStruct powerupMask = hudTexture("powerupMask.tif");
textureStruct msgIconTrain = hudTexture("Msg_Icon_Train.tif");
textureStruct msgIconExclaim = hudTexture("Msg_Icon_Exclaim.tif");
textureStruct msgIconMap = hudTexture("Msg_Icon_Map.tif");
textureStruct HUDWpnFrame = hudTexture("HUD_Border.tif");
textureStruct HUDWpnLvlOn = hudTexture("hud_weapon_levels_on.tif");
textureStruct HUDWpnLvlOff = hudTexture("HUDWpnLvlOff.tif");
textureStruct HUDWpnTex[kGunSlots] = {
    hudTexture("machine_gun.tif"), hudTexture("shotgun.tif"),    hudTexture("flame_thrower.tif"),
    hudTexture("nail_gun.tif"),    hudTexture("grenade_gun.tif"), hudTexture("mini_gun.tif"),
    hudTexture("zeus.tif"),        hudTexture("sonic_gun.tif"),
};

// Grows in process only while gFadeToWhite is set; cacheTextures sets both back to 0.
float gFadeToWhiteTimer = 0.0f;

// Slot i starts out holding weapon type i with that type's cell of the button image.
SGunInfo::SGunInfo() {
    for (int i = 0; i < kGunSlots; ++i) {
        weaponType[i] = i;
        getUV(i, &cells[i]);
    }
}

void SGunInfo::getUV(int gunType, SGunTextureUV* out) {
    if (gunType < 0 || gunType >= kGunSlots) {
        *out = {0, 0, 0, 0};
        return;
    }
    const float third = 1.0f / 3.0f;
    // Cells run left to right, then down: type 5 has column 2 and row 1, so u goes from 2/3 to 1
    // and v from 1/3 to 2/3.
    const int col = gunType % 3, row = gunType / 3;
    *out = {col * third, (col + 1) * third, row * third, (row + 1) * third};
}

SGunInfo gGunInfo;

COverlay theOverlay;
COverlay* gOverlay = &theOverlay;

COverlay::COverlay() { theMsgDisplay.clear(); }

void COverlay::init() {
    theMsgDisplay.clear();
    gLevelMap->initMap();
    // Clearing the flag is what hides the gauge, since paint tests it and not the value.
    countDownActive = 0;
    countDownValue = 0.0f;
}

// Only the count is reset. The old pointers stay in the array but are not read, because the loops
// over the bars stop at barCount.
void COverlay::resetObjectives() { barCount = 0; }

void cacheHudTextures() {
    gOverlay->cacheTextures();
    gLevelMap->cacheTextures();
}

void COverlay::cacheTextures() {
    // Flag and clock are cleared together; a clock left running high would make the next fade
    // start partly or fully white.
    gFadeToWhiteTimer = 0.0f;
    gFadeToWhite = 0;
    textureStruct* order[] = {&HUDWeaponButtons, &HUDHealth,     &HUDHealthBars,  &HUDStatic,  &powerupAlpha,
                              &powerupMask,      &grainTexture, &infinityTex, &heatMeter,  &msgIconTrain,
                              &msgIconExclaim,   &msgIconMap,    &HUDWpnFrame};
    for (textureStruct* t : order) CMini3D::texture(t, 0);
    for (textureStruct& t : HUDWpnTex) CMini3D::texture(&t, 0);
    CMini3D::texture(&HUDWpnLvlOn, 0);
    CMini3D::texture(&HUDWpnLvlOff, 0);
    hudBall.setModelName("HUDBALL.SMF");
    hudBall.cache();
    hudBox.setModelName("HUDBOX.SMF");
    hudBox.cache();
    blueSpecMaterial.setDefaults();
    snprintf(blueSpecMaterial.diffuseTexture.name, sizeof blueSpecMaterial.diffuseTexture.name, "%s",
             "bluespecgrad.tif");
    blueSpecMaterial.cache();
}

// A character that already has a bar returns early, so its hurt level is kept and the boss music
// and timer are not started again. Each new bar does start them, not just the first.
void COverlay::addHealthBar(CCharacter* character, int) {
    for (int i = 0; i < barCount; ++i)
        if (barCharacters[i] == character) return;
    if (barCount >= kMaxHealthBars) {
        debugPrintf("OVERLAY: **WARNING** Too many health bars\n");
        return;
    }
    barCharacters[barCount] = character;
    barHurtLevels[barCount] = 0.0f;
    ++barCount;
    gSound->setBossDynamicMusic();
    gScore->startBossTimer();
}

// Compacts both arrays in place. kept never passes i, so no entry is overwritten before it has
// been read. With A, B, C, forgetting B moves C and its hurt level to place 1 and leaves a count
// of 2; an unknown character changes nothing.
void COverlay::forgetCharacter(CCharacter* character) {
    int kept = 0;
    for (int i = 0; i < barCount; ++i) {
        if (barCharacters[i] == character) continue;
        barCharacters[kept] = barCharacters[i];
        barHurtLevels[kept] = barHurtLevels[i];
        ++kept;
    }
    barCount = kept;
}

void COverlay::removeHealthBar(CCharacter* character) {
    forgetCharacter(character);
    // While other bars remain the fight goes on: with two bosses, removing the first only shortens
    // the list, and removing the second ends the music and timer and gives the bonus.
    if (barCount > 0) return;
    gSound->endBossDynamicMusic();
    gScore->endBossTimer();
    gScore->addEventBonus(kScoreBoss);
}

void COverlay::characterHurtEvent(CCharacter* character, float damage) {
    // Written as a negated test so that a NaN damage is turned away too.
    if (!character || !(damage > 0.0f)) return;
    for (int i = 0; i < barCount; ++i) {
        if (barCharacters[i] != character) continue;
        // A maximum health of 0 reads as a full hit.
        const float share = character->maxHitPoints > 0.0f ? damage / character->maxHitPoints : 1.0f;
        // The 0.15 makes small hits visible, and the maximum keeps a weak hit from cutting short a
        // strong one. 20 damage of 100 gives 0.35; a following hit of 5 gives 0.20 and changes
        // nothing while the level is still above that.
        barHurtLevels[i] = std::max(barHurtLevels[i], std::min(1.0f, share + 0.15f));
    }
}

// Sets what paint shows; process does not count this value down.
void COverlay::cueCountDownTimer(float seconds) {
    countDownValue = seconds;
    countDownActive = 1;
}

void COverlay::process(float frameTime) {
    if (gFadeToWhite) gFadeToWhiteTimer += frameTime;
    // An expired message keeps its text in the slot; paint skips it because its time is no longer
    // above 0.
    for (CTextMsg& m : theMsgDisplay.slots)
        if (m.remaining > 0.0f) m.remaining -= frameTime;
    theMsgDisplay.processPowerupMsgs(frameTime);
    // Hurt levels drain by 1 per second and stop at 0, so a level of 0.35 lasts 0.35 s.
    for (int i = 0; i < barCount; ++i) barHurtLevels[i] = std::max(0.0f, barHurtLevels[i] - frameTime);
}

void COverlay::paint(int) {
    CMainCharacter* hero = hudHero();
    // In the fall mode a full health gauge is all that is drawn: the return also skips the
    // messages, the font flush and the fade.
    if (hero && hero->heroMode == kHeroModeFall) {
        renderHealth(1.0f, 0.0f, 0.0f);
        return;
    }
    CMini3D::clear(2);
    if (hero) {
        gGunInfo.currentWeapon = hero->getCurrentWeaponType();
        gGunInfo.currentAmmo = hero->getWeaponAmmoRemaining(gGunInfo.currentWeapon);
        for (int i = 0; i < kGunSlots; ++i) {
            const int ammo = hero->getWeaponAmmoRemaining(gGunInfo.weaponType[i]);
            gGunInfo.ammo[i] = ammo;
            // The marker for unlimited ammunition is negative, so it needs its own test beside
            // ammo > 0.
            gGunInfo.hasAmmo[i] = ammo > 0 || ammo == kUnlimitedAmmoMarker;
        }
        renderWeaponSelection(gGunInfo);
        // 100 hit points are a full gauge: 150 gives 1.5, shown as over-health, and anything below
        // 0 is held at 0.
        renderHealth(std::max(0.0f, hero->hitPoints / 100.0f), 0.0f, 0.0f);
        renderMap();
    } else {
        gGunInfo.currentWeapon = 0;
        gGunInfo.currentAmmo = -1;
        renderWeaponSelection(gGunInfo);
        renderHealth(1.0f, 0.0f, 0.0f);
    }
    if (barCount > 0) renderEnemyHealth(barCount);
    if (countDownActive) renderCountDownTimer(countDownValue);
    for (int k = 0; k < kMsgSlots; ++k) {
        // Pickups keep their times in their own list and addMessage leaves slot 1 untouched, so
        // that kind has to get past the test on the slot's time.
        if (!(theMsgDisplay.slots[k].remaining > 0.0f) && k != kMsgPowerup) continue;
        if (k == kMsgGame) theMsgDisplay.drawGameMsg();
        else if (k == kMsgPowerup) theMsgDisplay.drawPowerupMsg();
        else theMsgDisplay.drawPlainMsg(k);
    }
    // The fonts queue their text; flushing before the fade puts it beneath the white quad, so the
    // fade covers the whole HUD.
    flushAllFonts();
    if (gFadeToWhite) fadeToWhite();
}

void COverlay::fadeToWhite() {
    // The screen is fully white after 2 s; at 1 s alpha is 127. The cap keeps alpha within its
    // byte, as 3 s would otherwise give 382.
    const float alpha = 255.0f * std::min(1.0f, gFadeToWhiteTimer * 0.5f);
    const unsigned int colour = (unsigned(alpha) << 24) | 0x00FFFFFFu;
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
    const float w = float(PIXX), h = float(PIXY);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 1.0f, 1.0f, colour, 0, 0.5f, 0.5f};
    // Two triangles share the diagonal from the top left corner to the bottom right.
    static unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    // With a white texture the vertex colour alone decides what is drawn.
    CMini3D::selectWhiteTexture(0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::polyList(v, 4, indices, 2);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
}
