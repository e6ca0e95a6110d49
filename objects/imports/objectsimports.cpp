// The placed objects' test seams (see objectsimports.h) and the real calls
// they default to.
#include "objects/imports/objectsimports.h"

#include "effects/fire/fire.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"

namespace {
constinit SObjectsImports imports;
}  // namespace

const SObjectsImports& objectsImports() { return imports; }
void setObjectsImports(const SObjectsImports& record) { imports = record; }

namespace objectscalls {

void createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                 float size, int debrisType, int burning, unsigned colour) {
    gFire->createChunk(origin, orientation, mesh, material, velocity, size, EDebrisType(debrisType), burning, colour);
}

void createExplosion(CVector* position, float radius, float strength, float unused, int kind,
                     const CVector& direction) {
    gFire->createExplosion(position, radius, strength, unused, kind, direction);
}

int startSfxOnChannel(void* owner, int channel, const char* sfx) {
    setNextSfxChannel(channel);
    return gSound->startSfx(owner, sfx);
}

void setSfxVolume(int handle, float volume) { setSfxVol(handle, volume); }

}  // namespace objectscalls
