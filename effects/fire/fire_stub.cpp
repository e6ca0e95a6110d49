// Stand-in body of the fire, until combat effects are built: its pools are
// always empty.
#include "effects/fire/fire.h"

CFire ourFire;
CFire* gFire = &ourFire;

void CFire::reset() {
    // TODO: placeholder
}

void CFire::process() {
    // TODO: placeholder
}

void CFire::createExplosion(CVector* position, float strength, float radius, float, int kind, CVector) {
    // TODO: placeholder
    (void)position;
    (void)strength;
    (void)radius;
    (void)kind;
}

void CFire::createDebris(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                         float life, unsigned colour, float, int variant) {
    // TODO: placeholder
    (void)position;
    (void)velocity;
    (void)type;
    (void)size;
    (void)emitTrail;
    (void)life;
    (void)colour;
    (void)variant;
}

void CFire::roomPartsChanged() {
    // TODO: placeholder
}

void CFire::createBullet(CVector* start, CVector* direction, SDamageInfo* damage, unsigned colourHead,
                         unsigned colourTail, float width) {
    // TODO: placeholder
    (void)start;
    (void)direction;
    (void)damage;
    (void)colourHead;
    (void)colourTail;
    (void)width;
}

void CFire::createGrenade(CVector* position, CVector* velocity, SDamageInfo* damage, float fuse, int style) {
    // TODO: placeholder
    (void)position;
    (void)velocity;
    (void)damage;
    (void)fuse;
    (void)style;
}

void CFire::createShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model) {
    // TODO: placeholder
    (void)position;
    (void)orientation;
    (void)velocity;
    (void)model;
}

void CFire::createMuzzleFlash(CVector* position, CMatrix* direction, CWeapon* weapon) {
    // TODO: placeholder
    (void)position;
    (void)direction;
    (void)weapon;
}

void CFire::createSplash(CVector* position, float size) {
    // TODO: placeholder
    (void)position;
    (void)size;
}

void CFire::createChunk(CVector* position, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, EDebrisType type, int flag, unsigned colour) {
    // TODO: placeholder
    (void)position;
    (void)orientation;
    (void)mesh;
    (void)material;
    (void)velocity;
    (void)size;
    (void)type;
    (void)flag;
    (void)colour;
}

EDebrisType getDebrisType(int groundType) {
    // TODO: placeholder
    static const int kTypes[] = {28, 28, 2, 1, 1, 4, 17, 1, 2, 1, 28, 7, 5, 2, 1, 2, 7};
    const int count = int(sizeof kTypes / sizeof kTypes[0]);
    return static_cast<EDebrisType>(groundType >= 0 && groundType < count ? kTypes[groundType] : 28);
}

// TODO: placeholder
CVector gGrenadePos[kMaxGrenades];
int gGrenadeCount = 0;
