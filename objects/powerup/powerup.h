// Powerups: a floating, spinning model under a coloured cone of light that
// the hero takes by walking up to it. Thirty kinds: weapon power, health and
// maximum health, shields and other abilities, three key cards, ammunition
// for seven guns and the guns. Taking one applies it to the hero (the hero
// may refuse: then it stays and is tried again every frame), adds the
// powerup bonus to the score, shows a pickup message with the kind's icon
// and plays the kind's sound; a key card sets a persistent game flag
// instead of the bonus. A taken powerup rises, widens its glow and fades
// out within a second. A weapon container owns one and releases it when
// it breaks.
#pragma once
#include "effects/cone/coneoflight.h"
#include "render/model/modelinstance.h"
#include "render/texture/texture.h"
#include "runtime/math/hudtimer.h"
#include "world/actor/actor.h"

// The kinds, 0 to 29 (what the hero does with each: CMainCharacter's
// performPowerupAdjustment). A kind outside them takes the table's last row,
// the general powerup.
enum EPowerupType : int {
    kPowerupTypeWeaponPower = 0,
    kPowerupTypeHealth = 3,
    kPowerupTypeMaxHealth = 4,
    kPowerupTypeAbsorbShield = 5,
    kPowerupTypeBounceShield = 6,
    kPowerupTypeRedKey = 11,
    kPowerupTypeBlueKey = 12,
    kPowerupTypeGreenKey = 13,
    kPowerupTypeFirstAmmo = 14,
    kPowerupTypeMachineGunAmmo = 16,
    kPowerupTypeFirstGun = 22,
    kPowerupTypeShotgun = 25,
    kPowerupTypeLast = 29,
    kPowerupTypeCount = 30,
};

// A kind's row of the table: the message tag (null: none), model, icon,
// sound (an sfx string) and glow colour (ARGB).
struct SPowerupKind {
    const char* message;
    const char* model;
    const char* icon;
    const char* sound;
    unsigned glow;
};

// The row of a kind; every kind outside 0..29 gets the general row. Cannot
// fail.
const SPowerupKind& powerupKind(int kind);

class CPowerup : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 64;
    // The hero takes a powerup strictly nearer than this.
    static constexpr float kPickupDistance = 1.5f;

    int pickupType = 0;
    char pickupEvent[kTextSize] = "";  // raised on pickup; set by setup
    CModelInstance model;              // "POWERUP.SMF" until setup
    bool available = true;             // false once taken
    textureStruct hudIcon = {13, 0, "", 0};
    int pickupSoundHandle = 0;
    CHUDTimer clock = CHUDTimer(0.0f, 1.0f, 1.0f, kTimerWrap);  // seconds
    CConeOfLight glow;
    float pickupTime = 0.0f;           // the clock's value when taken
    unsigned glowColour = 0xFFFFFFFF;
    char pickupSound[kTextSize] = "";

    CPowerup();

    // Steps the clock (its end kept at 10000, so it runs as seconds) and the
    // glow.
    void process(float dt) override;
    // Draws the model and the glow; false when the box is not in view or the
    // taken powerup has faded out.
    bool render() override;
    // The pickup test; always answers that nothing collided.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    // The base set-up (false when it refuses), then the kind's model, icon,
    // sound, glow and event; weapon power is replaced at the saved level cap
    // of the mission. False when the model cannot be cached.
    bool setup(char* errorText, CStrList& cacheList) override;

    // The kind's pickup message to the HUD (kind 1, this as the actor).
    void displayMessage();
    // The kind's sound, event and icon into the fields.
    void setSfx();
    void setPickupEvent();
    void loadTexture();
    // The fade: 1 while available, then 1 - seconds since the pickup.
    float fade() const;
};
