// The fire's kinds still to come: a chunk makes nothing yet.
#include "effects/fire/fire.h"

void CFire::createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, EDebrisType type, int burning, unsigned colour) {
    // TODO: placeholder
    (void)origin;
    (void)orientation;
    (void)mesh;
    (void)material;
    (void)velocity;
    (void)size;
    (void)type;
    (void)burning;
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
