// The gun types and their tuning rows (see weapinit.h).
#include "characters/weapon/weapinit.h"

#include <cstdio>

// Keeps the fixed data of the gun types in two constant tables and copies the tuning one into
// writable rows. initializeGunTable passes each row through initVars and then raises
// gunsInitialized, so changes made to gunInitList afterwards survive later calls. Before that
// first call the rows hold only the struct's defaults. The second table is not copied: gunTypeInfo
// returns a reference straight into it, after gunTypeRow has made the index valid.
CWeapInit gunInitList[kGunTypeCount];
bool gunsInitialized = false;

namespace {

// The rows below fill these fields by position, so moving or inserting a field shifts their
// values. hitFactor has no column because initVars sets it to 1 for each row it fills.
struct STuning {
    const char* name;
    float damage;
    int maxAmmo;
    int startAmmo;
    float shotsPerSecond;
    float spinRate;
};

// Rows 0 to 10; row 8 has no values (its name is null).
const STuning kTuning[kGunTypeCount] = {
    {"Machinegun", 2.5f, 5000, -999999, 10.0f, 0.0f},
    {"Shotgun", 5.0f, 64, 10, 1.0f, 0.0f},
    {"Spitfire", 1.0f, 80, 20, 30.0f, 0.0f},
    {"Nailgun", 25.0f, 250, 50, 3.25f, 0.0f},
    {"Grenade Launcher", 37.5f, 25, 8, 0.5f, 0.0f},
    {"Minigun", 1.5f, 500, 50, 35.0f, 0.0f},
    {"Zeus", 200.0f, 16, 8, 0.5f, 0.0f},
    {"Sonic", 25.0f, 10, 1, 0.75f, 0.0f},
    {nullptr, 0, 0, 0, 0, 0},
    {"Chainsaw", 7.5f, 0, 0, 3.25f, 12.0f},
    {"KMDC", 80.0f, 12, 0, 0.5f, 0.0f},
};

const SGunTypeInfo kGunTypes[kGunTypeCount] = {
    {"Machinegun", "WEAP_MACHINEGUN.SMF", "SHELL_MG.SMF", "SHELL_MG.SMF", "weapSfxSmg", 3, true, 12, 101,
     CVector(0, 0.1f, 1.9f), 10},
    {"B-B Gun", "WEAP_SHOTGUN.SMF", "SHELL_S.SMF", "SHELL_S.SMF", "weapSfxShotgun", 3, false, 14, 101,
     CVector(0, 0, 1.75f), 25},
    {"Spitfire", "WEAP_SPITFIRE.SMF", "GRENADE.SMF", "GRENADE.SMF", "weapSfxFlameThrower", 3, true, 5, 102,
     CVector(0, -0.1f, 1.82f), 0},
    {"Piece Maker", "WEAP_NAILGUN.SMF", nullptr, nullptr, "weapSfxAssaultRifle", 6, false, 18, 104,
     CVector(0, 0, 0.85f), 0},
    {"G79", "WEAP_G79.SMF", nullptr, nullptr, "weapSfxGrenadeLauncher", 3, false, 15, 112, CVector(0, 0.44f, 1.9f),
     0},
    {"Six-shooter", "WEAP_MINIGUN.SMF", "SHELL_M.SMF", "SHELL_M.SMF", "weapSfxMinigun", 3, true, 11, 101,
     CVector(0.5f, 0.06f, 2.0f), 10},
    {"Zeus", "WEAP_ZEUS.SMF", nullptr, nullptr, "weapSfxZeus", 3, false, 10, 112, CVector(0, -0.42f, 2.8f), 0},
    {"SonIC", "WEAP_SONIC.SMF", nullptr, nullptr, "weapSfxSonic", 3, false, 19, 125, CVector(0, 0, 1.45f), 0},
    {"BaseClass Weapon", "WEAP_CHAINSAW.SMF", nullptr, nullptr, "45", 3, false, 0, 100, CVector(0, 0, 1), 0},
    {"Saws-all", "WEAP_CHAINSAW.SMF", nullptr, nullptr, "weapSfxChainsaw", 3, false, -1, 103,
     CVector(0, 0, 2.18f), 0},
    {"KMDC", "WEAP_KMDC.SMF", nullptr, nullptr, "weapSfxKmdc", 3, false, 20, 126, CVector(0, 0.1f, 3.93f), 0},
};

}  // namespace

void CWeapInit::initVars(int type) {
    // The range test must come first, since kTuning is indexed right after it. A null name marks a
    // row to leave alone, so row 8 keeps damage 1, maxAmmo 1 and hitFactor 0.
    if (type < 0 || type >= kGunTypeCount || !kTuning[type].name) return;
    const STuning& t = kTuning[type];
    snprintf(name, sizeof name, "%s", t.name);
    damage = t.damage;
    maxAmmo = t.maxAmmo;
    startAmmo = t.startAmmo;
    shotsPerSecond = t.shotsPerSecond;
    spinRate = t.spinRate;
    hitFactor = 1.0f;
}

// For example, 10 gives 10, while -1 and 11 both give 8.
int gunTypeRow(int type) { return type >= 0 && type < kGunTypeCount ? type : kGunTypeBase; }

const SGunTypeInfo& gunTypeInfo(int type) { return kGunTypes[gunTypeRow(type)]; }

void initializeGunTable() {
    if (gunsInitialized) return;
    for (int t = 0; t < kGunTypeCount; ++t) {
        gunInitList[t].initVars(t);
        gunInitList[t].setupVarTable();
    }
    gunsInitialized = true;
}
