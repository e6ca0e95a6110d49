// The placed objects' test seams: the calls into the combat effects that a
// breaking object makes and that tests record (the flying mesh chunks and
// the explosions). The placed objects call their peers directly; only these
// go through this record, whose defaults are the real calls (namespace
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
}  // namespace objectscalls

struct SObjectsImports {
    // A flying chunk of a mesh (CFire::createChunk). Cannot fail.
    void (*createChunk)(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, int debrisType, int burning, unsigned colour) = objectscalls::createChunk;
    // An explosion of a radius and strength; kind 0 damages (CFire::createExplosion). Cannot fail.
    void (*createExplosion)(CVector* position, float radius, float strength, float unused, int kind,
                            const CVector& direction) = objectscalls::createExplosion;
};

// The record in force.
const SObjectsImports& objectsImports();
// Replaces the record: tests, through a fixture that puts the previous
// record back.
void setObjectsImports(const SObjectsImports& imports);
