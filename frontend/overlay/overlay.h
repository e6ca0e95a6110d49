// The overlay: the in-game heads-up display. It owns the enemy and boss
// health-bar list, the count-down display and the fade to white, and draws
// the gauges (frontend/overlay/gauges.h: weapon, health, enemy bars,
// count-down, mini-map) and the messages (frontend/overlay/msgdisplay.h)
// once per rendered game frame. The game loop initialises it at a level's
// start or a load, advances it once per simulated frame and paints it after
// the scene unless a full-screen page covers the game.
#pragma once
#include <cstdint>

#include "game/loop/menustate.h"
#include "render/texture/texture.h"

class CCharacter;

constexpr int kMaxHealthBars = 3;
constexpr int kGunSlots = 8;
// The ammunition of a weapon that heats instead of running dry.
constexpr int kUnlimitedAmmoMarker = -999999;

// What the weapon gauge shows, copied into it each frame.
struct SGunInfo {
    // A cell of the 3 x 3 weapon-button image: left u, right u, top v, bottom v.
    struct SGunTextureUV {
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    };
    int32_t weaponType[kGunSlots];
    int32_t ammo[kGunSlots] = {};
    int32_t hasAmmo[kGunSlots] = {};
    int32_t currentWeapon = 0;
    int32_t currentAmmo = 0;
    SGunTextureUV cells[kGunSlots];

    SGunInfo();
    // The cell of a weapon type 0..7; all zeros for any other. Cannot fail.
    static void getUV(int gunType, SGunTextureUV* out);
};
extern SGunInfo gGunInfo;

class COverlay {
public:
    int32_t barCount = 0;
    CCharacter* barCharacters[kMaxHealthBars] = {};
    float barHurtLevels[kMaxHealthBars] = {};
    int32_t countDownActive = 0;
    float countDownValue = 0;

    // Clears the messages of theMsgDisplay, as init does.
    COverlay();

    // Adds the character's bar unless it has one; a fourth is refused with
    // "OVERLAY: **WARNING** Too many health bars\n" on the debug output. A
    // new bar starts the boss music and the boss timer. The integer is not
    // used.
    void addHealthBar(CCharacter* character, int unused);
    // Removes the character's bar, later bars moving up. Once the list is
    // empty (also when it was already) the boss music and boss timer end
    // and the boss bonus is added, once per call. Cannot fail.
    void removeHealthBar(CCharacter* character);
    // A character that is going away: its bar entry dropped quietly (no
    // music, timer or bonus), so no paint ever reads it. Cannot fail.
    void forgetCharacter(CCharacter* character);
    // A hit on a character: its bar's hurt level rises. Null or damage of 0
    // or less is ignored.
    void characterHurtEvent(CCharacter* character, float damage);
    // Empties the bar list (a mission reset or a freed mission).
    void resetObjectives();
    // A level's start or a load: messages cleared, the map's start, the
    // count-down hidden at 0; the bars are kept.
    void init();
    // The fade cleared, then every HUD texture, the two HUD models and the
    // blue material cached.
    void cacheTextures();
    // One simulated frame: fade clock, message times, expired pickups,
    // hurt levels.
    void process(float frameTime);
    // Draws the HUD over the scene; the integer is not used.
    void paint(int unused);
    // Shows the count-down with this many seconds; it stays until init.
    void cueCountDownTimer(float seconds);
    // The count-down gauge.
    void renderCountDownTimer(float seconds);
    // The white quad over the whole screen, alpha from gFadeToWhiteTimer.
    void fadeToWhite();
};

// gFadeToWhite, set while the self-destruct count-down fades the screen to
// white: game/loop/menustate.h. Seconds since the fade began:
extern float gFadeToWhiteTimer;

extern COverlay theOverlay;
extern COverlay* gOverlay;  // &theOverlay

// The HUD's textures and the level map's (the mini-map is drawn in the HUD),
// cached together wherever a level's or the front end's textures are
// cached. Cannot fail (a missing file is the texture system's own warning).
void cacheHudTextures();

// The HUD's textures (mode 13), loaded on first use or by cacheTextures.
extern textureStruct HUDWeaponButtons, HUDHealth, HUDHealthBars, HUDStatic, infinityTex, heatMeter, powerupAlpha,
    powerupMask, msgIconTrain, msgIconExclaim, msgIconMap, HUDWpnFrame, HUDWpnLvlOn, HUDWpnLvlOff;
extern textureStruct HUDWpnTex[kGunSlots];
