// The gun types and their tuning rows. A gun type (0 to 10) selects the
// gun's model, muzzle point, sounds, projectile path and damage from the
// gun-type table, and its row of the tuning table (CWeapInit): damage,
// ammunition cap and start, shots per second, hit factor, spin rate. The
// hero's eight guns are types 0 to 7; 9 and 10 are placed in levels; type 8
// has no values of its own.
//
// The tuning table is filled once, by the first gun that initializes itself,
// and never again. A type without a row of its own (8, or any value outside
// 0 to 10) is given row 8, which keeps the row's defaults, and behaves as
// type 8 in every column of the gun-type table: no caller ever reads a
// missing row.
#pragma once
#include "runtime/math/vector.h"

constexpr int kGunTypeCount = 11;
// The type whose row and columns a type without its own stands in for.
constexpr int kGunTypeBase = 8;

enum EGunType : int {
    kGunMachinegun = 0,
    kGunShotgun = 1,
    kGunSpitfire = 2,
    kGunNailgun = 3,
    kGunGrenadeLauncher = 4,
    kGunMinigun = 5,
    kGunZeus = 6,
    kGunSonic = 7,
    kGunChainsaw = 9,
    kGunKmdc = 10,
};

struct CWeapInit {
    char name[32] = {};
    float damage = 1.0f;
    int maxAmmo = 1;
    int startAmmo = 0;
    float shotsPerSecond = 1.0f;
    float hitFactor = 0.0f;
    float spinRate = 0.0f;

    // Writes the row's name and values for a type; 8, or a type outside
    // 0..10, leaves the row as it is.
    void initVars(int type);
    // The per-row hook after initVars; registers nothing.
    void setupVarTable() {}
};

// One row of the gun-type table.
struct SGunTypeInfo {
    const char* descriptiveName;  // a message tag
    const char* model;
    const char* extraModel;       // also cached at set-up; null none
    const char* shellModel;       // ejected per shot; null none
    const char* soundTag;         // a message tag
    float soundVolume;
    bool loops;
    int ammoType;
    int damageType;
    CVector muzzle;               // model space
    float glowSize;               // 0 none
};

extern CWeapInit gunInitList[kGunTypeCount];
extern bool gunsInitialized;

// The row a gun of the type uses: its own for 0..10, row 8 for any other.
int gunTypeRow(int type);
// The gun-type table's row of a type (row 8 for a type outside 0..10).
const SGunTypeInfo& gunTypeInfo(int type);
// Fills the tuning table the first time; later calls do nothing.
void initializeGunTable();
