// The powerup: its table of kinds, archive, set-up with the level-cap
// substitution, the pickup, the message and the drawing under its cone.
#include "objects/powerup/powerup.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/model.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/message.h"
#include "world/scene/vorakset.h"

// Puts a pickup on the play plane, draws it and hands it to the hero once. The archived kind
// number drives it: setup() first settles the kind, then derives model, icon, sound, glow colour
// and event from that kind's table row. After that process() advances the clock, collideWithMe()
// clears the available flag and notes the clock's value, and fade() turns these two into the
// 1-to-0 factor that render() uses for light, rise and cone width. Whatever depends on the kind
// has to come after the substitution in setup().
ACTOR_TYPE_DEFINE(CPowerup, CVorakActor, 3);

namespace {

constexpr float kPi = 3.14159265f;
constexpr unsigned kOrange = 0xFF963C00;
constexpr unsigned kGreen = 0xFF3C963C;
constexpr const char* kAmmoIcon = "powerup_ammo_machinegun.tif";

// Rows 0 to 29 by kind, then the general row that every other kind takes.
constexpr SPowerupKind kKinds[kPowerupTypeCount + 1] = {
    {"Weapon Power Increased", "POWER_ALL_LEVEL.SMF", "powerup_power.tif", "powerup_power.wav @ 3.0", kOrange},
    {nullptr, "POWERUP.SMF", "powerup_rate.tif", "powerup_rate.wav @ 3.0", kOrange},
    {nullptr, "POWERUP.SMF", "powerup_guide.tif", "powerup_guide.wav @ 3.0", kOrange},
    {"Full Health Restored", "POWERUP.SMF", "powerup_health.tif", "powerup_health.wav @ 4.0", kGreen},
    {"Max Health Increased", "POWERUP.SMF", "powerup_max_health.tif", "powerup_max_health.wav @ 4.0", kGreen},
    {"Absorb Shield Activated", "POWERUP.SMF", "powerup_absorb.tif", "powerup_absorb.wav @ 3.0", kGreen},
    {"Bounce Shield Activated", "POWERUP.SMF", "powerup_bounce.tif", "powerup_bounce.wav @ 3.0", kGreen},
    {"Counter Shield Activated", "POWERUP.SMF", "powerup_counter.tif", "powerup_counter.wav @ 3.0", kGreen},
    {"Stealth Mode Activated", "POWERUP.SMF", "powerup_stealth.tif", "powerup_stealth.wav @ 3.0", kOrange},
    {"Addrenaline Activated", "POWERUP.SMF", "powerup_speed.tif", "powerup_speed.wav @ 3.0", kOrange},
    {"Visor Installed", "POWERUP.SMF", "powerup_visor.tif", "powerup_visor.wav @ 3.0", kOrange},
    {"RED Key Obtained", "POWERUP.SMF", "powerup_key_red.tif", "powerup_key_red.wav @ 3.0", 0xFFFF0000},
    {"BLUE Key Obtained", "POWERUP.SMF", "powerup_key_blue.tif", "powerup_key_blue.wav @ 3.0", 0xFF0000FF},
    {"GREEN Key Obtained", "POWERUP.SMF", "powerup_key_green.tif", "powerup_key_green.wav @ 3.0", 0xFF00FF00},
    {"AMMO - FLAMETHROWER", "FLAME_AMMO.SMF", kAmmoIcon, "weapSfxFlamethrower-load.wav @ 3.0", kOrange},
    {"AMMO - MINIGUN", "MINIGUN_SHELLS.SMF", kAmmoIcon, "weapSfxMinigun-load.wav @ 3.0", kOrange},
    {"AMMO - MACHINE GUN", "POWERUP.SMF", kAmmoIcon, "weapSfxsmg-load.wav @ 3.0", kOrange},
    {"AMMO - SHOTGUN", "SHOTGUN_SHELLS.SMF", kAmmoIcon, "weapSfxshotgun-load.wav @ 3.0", kOrange},
    {"AMMO - GRENADE LAUNCHER", "GRENADES.SMF", kAmmoIcon, "weapSfxGrenadeLauncher-load.wav @ 3.0", kOrange},
    {"AMMO - ROCKET LAUNCHER", "ROCKET_SHELLS.SMF", kAmmoIcon, "weapSfxRocketLauncher-load.wav @ 3.0", kOrange},
    {"AMMO - SONIC CANNON", "SONIC_AMMO.SMF", kAmmoIcon, "weapSfxSonic-load.wav @ 3.0", kOrange},
    {"AMMO - NAIL GUN", "NAILS.SMF", kAmmoIcon, "weapSfxFlamethrower-load.wav @ 3.0", kOrange},
    {"FLAMETHROWER", "WEAP_SPITFIRE.SMF", kAmmoIcon, "weapSfxFlamethrower-load.wav @ 3.0", kOrange},
    {"MINIGUN", "WEAP_MINIGUN.SMF", kAmmoIcon, "weapSfxMinigun-load.wav @ 3.0", kOrange},
    {"MACHINE GUN", "WEAP_MACHINEGUN.SMF", kAmmoIcon, "weapSfxsmg-load.wav @ 3.0", kOrange},
    {"SHOTGUN", "WEAP_SHOTGUN.SMF", kAmmoIcon, "weapSfxshotgun-load.wav @ 3.0", kOrange},
    {"GRENADE LAUNCHER", "WEAP_G79.SMF", kAmmoIcon, "weapSfxGrenadeLauncher-load.wav @ 3.0", kOrange},
    {"ROCKET LAUNCHER", "WEAP_ZEUS.SMF", kAmmoIcon, "weapSfxRocketLauncher-load.wav @ 3.0", kOrange},
    {"SONIC CANNON", "WEAP_SONIC.SMF", kAmmoIcon, "weapSfxSonic-load.wav @ 3.0", kOrange},
    {"NAIL GUN", "WEAP_NAILGUN.SMF", kAmmoIcon, "weapSfxFlamethrower-load.wav @ 3.0", kOrange},
    {"POWERUP COLLECTED", "POWERUP.SMF", "white.tif", "powerup_key_blue.wav @ 3.0", 0xFFFFFFFF},
};

// Weapon power in a mission whose saved weapon level has reached the cap
// becomes another kind: by mission index, the level that triggers it and
// the kind it becomes.
struct SLevelCap {
    // Both mission bounds are inclusive, and a saved level above the listed one triggers the row
    // as well.
    int firstMission, lastMission, level, kind;
};
// The mission ranges must not overlap, because setup() goes through the whole table without
// stopping at a match. In mission 5 a saved level of 3 turns weapon power into the absorb shield,
// while level 2 leaves it alone. Missions from 10 on have no row and keep weapon power.
constexpr SLevelCap kLevelCaps[] = {
    {0, 1, 1, kPowerupTypeMaxHealth},      {2, 3, 2, kPowerupTypeBounceShield},
    {4, 5, 3, kPowerupTypeAbsorbShield},   {6, 7, 4, kPowerupTypeMaxHealth},
    {8, 8, 4, kPowerupTypeBounceShield},   {9, 9, 4, kPowerupTypeAbsorbShield},
};

// Relies on the three key kinds being consecutive, 11 to 13; setPickupEvent() indexes its names on
// the same assumption.
bool isKey(int kind) { return kind >= kPowerupTypeRedKey && kind <= kPowerupTypeGreenKey; }

// The icon material: the model drawn with the kind's icon as its texture.
CMaterial& iconMaterial(const textureStruct& icon) {
    // One material serves all powerups. Its texture is overwritten on each call, so the reference
    // is good for the current draw and must not be kept for later.
    static CMaterial material;
    material.diffuseTexture = icon;
    return material;
}

// (r, g, b) of an ARGB colour, each 0..1, scaled.
void colourOf(unsigned c, float scale, float* r, float* g, float* b) {
    *r = float((c >> 16) & 0xFF) / 255.0f * scale;
    *g = float((c >> 8) & 0xFF) / 255.0f * scale;
    *b = float(c & 0xFF) / 255.0f * scale;
}

}  // namespace

// The table has one row more than there are kinds, so index 30 is valid and holds the general row.
// Kinds -1 and 30 both end there.
const SPowerupKind& powerupKind(int kind) {
    return kind >= 0 && kind < kPowerupTypeCount ? kKinds[kind] : kKinds[kPowerupTypeCount];
}

CPowerup::CPowerup() { model.setModelName("POWERUP.SMF"); }

// The event joins the record at version 2 and the model name at version 3; the version tests keep
// older records readable. setup() rewrites both from the kind, so a stored value does not outlast
// set-up.
void CPowerup::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveInt(&pickupType, "pickupType");
    if (v >= 2) archiveString(pickupEvent, "pickupEvent");
    if (v >= 3) archiveModelName(&model, "modelName");
}

// Must run after the kind is final. Health in the credits mission takes its own sound string
// instead of the table's. The copy is bounded by the field's size, so a longer string would be
// cut, not overrun.
void CPowerup::setSfx() {
    const char* sound = powerupKind(pickupType).sound;
    if (pickupType == kPowerupTypeHealth && gGame->inCreditsMission()) sound = "powerup_health.wav @ 2.0";
    snprintf(pickupSound, sizeof pickupSound, "%s", sound);
}

// The key's offset from the red key picks the name: blue is 12 - 11 = 1, which gives "HasBlueKey".
// collideWithMe() uses this text as the name of the game flag.
void CPowerup::setPickupEvent() {
    static const char* const kKeyEvents[] = {"HasRedKey", "HasBlueKey", "HasGreenKey"};
    snprintf(pickupEvent, sizeof pickupEvent, "%s", isKey(pickupType) ? kKeyEvents[pickupType - kPowerupTypeRedKey] : "");
}

void CPowerup::loadTexture() {
    // The record is rebuilt whole before the name goes in, so nothing from an earlier icon stays
    // in it when the texture is requested.
    hudIcon = {13, 0, "", 0};
    snprintf(hudIcon.name, sizeof hudIcon.name, "%s", powerupKind(pickupType).icon);
    // Cached with the level's textures: the icon is drawn on the model and
    // in the pickup message.
    CMini3D::texture(&hudIcon, 0);
}

bool CPowerup::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    const int mission = gGame->getCurrentMissionIndex();
    // The replacement is written into pickupType itself, so pickup, drawing and message later see
    // the new kind. It has to happen before the row is looked up below. A negative mission index
    // skips it.
    if (pickupType == kPowerupTypeWeaponPower && mission >= 0) {
        for (const SLevelCap& cap : kLevelCaps)
            if (mission >= cap.firstMission && mission <= cap.lastMission && gAutoSaveState.weaponLevel >= cap.level)
                pickupType = cap.kind;
    }
    const SPowerupKind& kind = powerupKind(pickupType);
    // The name must be set before the cache call, or the constructor's default model would be
    // cached.
    model.setModelName(kind.model);
    if (!model.cache(errorText, cacheList)) return false;
    // The powerup stands on the hero's play plane.
    CVector pos = location.pos();
    pos.z = 4.0f;
    location.setPos(pos);
    pickupSoundHandle = 0;
    loadTexture();
    setSfx();
    glowColour = kind.glow;
    setPickupEvent();
    // The box is 2 wide and deep and 4 high, standing on the powerup's position. render() tests it
    // for visibility; the pickup itself goes by distance to the hero.
    CBoundingBox3D box;
    box.min = CVector(-1, 0, -1);
    box.max = CVector(1, 4, 1);
    setBoundingBox(box);
    simDistance = 48.0f;
    clock.reset(false);
    // The cone in the powerup's own frame: from its foot up 4 units.
    glow.apex = CVector(0, 0, 0);
    // The target, the lengths and the speeds stay as set here, whereas render() writes the apex,
    // both radii and the colour again for its passes.
    glow.target = CVector(0, 4, 0);
    glow.baseRadius = 4.0f;
    glow.apexRadius = 2.0f;
    glow.colour = glowColour;
    glow.pulseSpeed = 0.0f;
    glow.minLength = 1.0f;
    glow.maxLength = 1.0f;
    glow.scrollSpeed = 0.1f;
    glow.cache();
    return true;
}

void CPowerup::process(float) {
    clock.update();
    clock.end = 10000.0f;
    // The glow gets the clock's own step instead of the argument, so the cone and the model's
    // motion run on the same time. The clock must be updated first.
    glow.process(clock.lastDt);
}

// Falls below 0 after a second, which render() takes as the sign to stop drawing. Taken at 12.0,
// the powerup has 0.75 at 12.25 and -0.5 at 13.5.
float CPowerup::fade() const { return available ? 1.0f : 1.0f - (clock.value - pickupTime); }

// The collision query is ignored; what counts is the distance to the hero. The available flag is
// the latch: once it is false the first line leaves, so the reward, message and sound come a
// single time.
bool CPowerup::collideWithMe(CCollisionInfo&) {
    if (!available || !heroIsWithinDistance(location.pos(), kPickupDistance)) return false;
    // The class is checked by its name hash before the pointer is used as the main character,
    // since the hero list holds plain characters.
    CMainCharacter* hero =
        static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
    if (!hero) return false;
    // Keys do not go through performPowerupAdjustment(), so the hero cannot refuse them.
    if (isKey(pickupType)) {
        gEventList->setGameFlag(pickupEvent, 1);
        available = false;
    } else if (hero->performPowerupAdjustment(pickupType)) {
        available = false;
        if (pickupEvent[0]) raiseEvent(pickupEvent);
        gameImports().scoreAddEventBonus(4);
    }
    // Reached with the flag cleared only in the call that took the powerup, because a taken one
    // left at the top. A refused one skips this block.
    if (!available) {
        // A falling hero gets no message, but the sound and the fade still start.
        if (hero->heroMode != kHeroModeFall) displayMessage();
        // fade() reads this time as soon as the flag is false, so the two have to change together
        // before the next render.
        pickupTime = clock.value;
        pickupSoundHandle = startSfx(pickupSound);
    }
    return false;
}

void CPowerup::displayMessage() {
    const char* tag = powerupKind(pickupType).message;
    // Kinds 1 and 2 have no tag in the table. They leave here, before the null pointer could reach
    // messageLookup().
    if (!tag) {
        debugPrint("I don't do anything!!!!\n Remove me please\n");
        gameImports().addHudMessage(1, "", this);
        return;
    }
    gameImports().addHudMessage(1, messageLookup(tag), this);
}

// Draws in three stages: save and replace the light state, draw the model by one of three
// branches, then restore the state and draw the cone. Each matrix pushed on the way has to be
// popped on the path that leaves.
bool CPowerup::render() {
    const float t = clock.value;
    const float f = fade();
    if (f < 0.0f) return false;
    // Tested before the frame is pushed, so this exit has nothing to restore.
    if (!model.getModelPtr()) return false;
    // Everything below is drawn in the powerup's own frame.
    instance();
    // The box is in the powerup's own coordinates, so the test needs the frame pushed above, and
    // this exit must pop it.
    if (!gSet->isBoxVisible(boundingBox)) {
        instanceRestore();
        return false;
    }
    updateLastFrameNumberVisible();

    // The model's light: the glow colour from above, a little yellow from
    // the side.
    float saved[3][3], ambient[3];
    // Lights 0 to 2 are the ones changed below. Their colours, the ambient light, the lighting
    // switch and the bump flag are global, so they are kept here and put back after the model is
    // drawn.
    for (int n = 0; n < 3; ++n) CMini3D::getLightColor(&saved[n][0], &saved[n][1], &saved[n][2], n);
    CMini3D::getAmbientLight(&ambient[0], &ambient[1], &ambient[2]);
    const int lightingWas = CMini3D::useLighting;
    const int bumpWas = gBumpMapFlag;
    float r, g, b;
    // Scaling by the fade dims the light as the powerup goes. Orange has red 150, so 150 / 255 =
    // 0.59 while available and 0.29 at half fade.
    colourOf(glowColour, f, &r, &g, &b);
    CMini3D::setLightEnable(1);
    CMini3D::setLightColor(r, g, b, 0);
    CMini3D::setLightColor(0.3f * f, 0.3f * f, 0.0f, 1);
    // Black switches off what the level's third light would add.
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 2);
    CMini3D::setLightVector(CVector(0, 1, 0.3f), 0);
    CMini3D::setLightVector(CVector(1, 0, -0.2f), 1);
    CMini3D::setLightVector(CVector(-1, 0, 0.2f), 2);
    CMini3D::setAmbientLight(0.4f * f);
    CMini3D::enableBlend();
    // Holds for the icon kinds. The other two branches raise the opacity to 1 and so fade through
    // the lights alone.
    CMini3D::setOpacity(0.4f * f);
    gBumpMapFlag = 0;

    // Bobbing, spinning once every 2 seconds, rising once taken.
    CVector at(0, 2.75f - 0.25f * std::sin(t), 0);
    // The rise is quadratic, slow at first: 0.75 units after half a second and 3 after a full one.
    if (!available) at.y += 3.0f * (1.0f - f) * (1.0f - f);
    const float half = 0.5f * t;
    // The fraction of half the time is the part of a turn done. At 3 seconds half is 1.5, the
    // fraction 0.5 and the heading pi.
    float heading = 2.0f * kPi * (half - std::floor(half));
    const bool iconKind = pickupType <= kPowerupTypeGreenKey || pickupType > kPowerupTypeLast;
    // Adds up to 0.6 radians and returns to 0 at whole seconds, so the spin speeds up and slows
    // down without a jump where the turn starts over.
    if (pickupType < 0 || iconKind) heading += 0.6f * std::fabs(std::sin(kPi * t));
    CMatrix turn;
    turn.genMatrix(CVector(0, heading, 0));
    const CBoundingBox3D& box = *model.getBoundingBox();
    const CVector centre = (box.min + box.max) * 0.5f;
    if (pickupType == kPowerupTypeWeaponPower) {
        // The size swings between 0.5 and 1.5.
        const float s = 0.5f + std::fabs(std::sin(t));
        CMatrix scaled = turn;
        for (auto& row : scaled.m)
            for (float& e : row) e *= s;
        // Scaling works about the model's origin, so the shift keeps its centre still. With the
        // centre at height 1 and s = 1.5, the scaled centre is at 1.5 and the shift of -0.5 brings
        // it back to 1.
        CMini3D::instance(scaled, at + turn.xformB2I(centre * (1.0f - s)));
        CMini3D::setOpacity(1.0f);
        model.render(nullptr);
        CMini3D::instanceRestore();
    } else if (iconKind) {
        CMini3D::instance(turn, at);
        CMaterial& icon = iconMaterial(hudIcon);
        // The icon model is drawn twice in the same place, the second time with destination blend
        // 1. The mode goes back to 0 before the branch ends.
        model.render(&icon);
        CMini3D::setDestBlend(1);
        model.render(&icon);
        CMini3D::setDestBlend(0);
        CMini3D::instanceRestore();
    } else {
        // Guns move back half their length along their own z axis. One whose box runs from z = 0
        // to 2 shifts by -1 and so turns about its middle instead of its end.
        if (pickupType >= kPowerupTypeFirstGun) at = at + turn.xformB2I(CVector(0, 0, -0.5f * (box.max.z - box.min.z)));
        CMini3D::instance(turn, at);
        CMini3D::setOpacity(1.0f);
        model.render(nullptr);
        CMini3D::instanceRestore();
    }

    for (int n = 0; n < 3; ++n) CMini3D::setLightColor(saved[n][0], saved[n][1], saved[n][2], n);
    CMini3D::setAmbientLight(ambient[0], ambient[1], ambient[2]);
    CMini3D::setLightEnable(lightingWas);
    gBumpMapFlag = bumpWas;
    CMini3D::setOpacity(1.0f);

    // The cone, three passes from the glow colour toward white.
    CMini3D::setCullMode(2);
    // Spreads the cone by up to 6 units while the powerup fades.
    const float widen = available ? 0.0f : 6.0f * (1.0f - f);
    for (int k = 0; k < 3; ++k) {
        // Gives 1, 0.5 and 0 for k = 0, 1 and 2, so the first pass is white and the last has the
        // plain glow colour.
        const float toWhite = float(2 - k) / 2.0f;
        // The brightness peaks at 145 / 255. The pulse grows with k: the white pass is steady and
        // the last one dips to 115 / 255.
        const float scale = f * (145.0f - 30.0f * std::fabs(std::sin(1.5f * t)) * float(k) / 2.0f) / 255.0f;
        unsigned c = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            const float base = float((glowColour >> shift) & 0xFF);
            // With orange's green value 60, k = 1 and no dip, this is 157.5 * 145 / 255, about 89.
            // The next line clamps before the conversion, as a value over 255 would spill into the
            // neighbouring channel.
            const float v = (base + (255.0f - base) * toWhite) * scale;
            c |= unsigned(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
        }
        glow.colour = c;
        glow.apex = CVector(0, 0.05f, 0);
        glow.baseRadius = 2.5f + 0.4f * float(k + 1) / 3.0f + widen;
        glow.apexRadius = 1.0f + widen;
        glow.render();
        // The white pass draws a second cone whose base radius starts at -1 and grows with the
        // spread. The next pass sets the radius afresh.
        if (k == 0) {
            glow.baseRadius = -1.0f + widen;
            glow.render();
        }
    }
    CMini3D::setCullMode(0);
    CMini3D::setDestBlend(0);
    instanceRestore();
    return true;
}
