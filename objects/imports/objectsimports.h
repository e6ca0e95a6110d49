// The placed objects' test seams: the calls into the combat effects that a
// breaking object makes and that tests record (the flying mesh chunks and
// the explosions, and the sounds whose channel or volume they set). The
// placed objects call their peers directly; only these go through this
// record, whose defaults are the real calls (namespace
// objectscalls), so the default-constructed record behaves as the program
// does. A test installs a record of its own through a fixture that puts the
// previous one back (tests/support/imports_fixture.h); the composition root
// leaves it as it is.
#pragma once
#include "runtime/math/vector.h"

class CMaterial;
class CMesh;

namespace objectscalls {
// CFire::createChunk with the debris kind as an int.
void createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                 float size, int debrisType, int burning, unsigned colour);
// CFire::createExplosion.
void createExplosion(CVector* position, float radius, float strength, float unused, int kind,
                     const CVector& direction);
// The sound string without a position, started on a channel of its own.
int startSfxOnChannel(void* owner, int channel, const char* sfx);
// The sound engine's setSfxVol.
void setSfxVolume(int handle, float volume);
}  // namespace objectscalls

struct SObjectsImports {
    // A flying chunk of a mesh (CFire::createChunk). Cannot fail.
    void (*createChunk)(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, int debrisType, int burning, unsigned colour) = objectscalls::createChunk;
    // An explosion of a radius and strength; kind 0 damages (CFire::createExplosion). Cannot fail.
    void (*createExplosion)(CVector* position, float radius, float strength, float unused, int kind,
                            const CVector& direction) = objectscalls::createExplosion;
    // A sound string without a position on the sfx channel; the handle, 0
    // when nothing started.
    int (*startSfxOnChannel)(void* owner, int channel, const char* sfx) = objectscalls::startSfxOnChannel;
    // A playing sound's volume. Cannot fail (a stale handle does nothing).
    void (*setSfxVolume)(int handle, float volume) = objectscalls::setSfxVolume;
};

// The record in force.
const SObjectsImports& objectsImports();
// Replaces the record: tests, through a fixture that puts the previous
// record back.
void setObjectsImports(const SObjectsImports& imports);
