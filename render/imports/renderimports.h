// What the renderer asks of the layers above it: the scene's mesh renderer,
// through which a model instance draws its shown parts. The renderer never
// includes the scene's headers: it calls through this one record, which the
// composition root (system/wiring/) fills once at start-up. Until then, and
// for every entry it leaves alone, the record's own defaults apply: each
// does nothing and answers "none", so no call site tests an entry for null.
#pragma once

class CMesh;
class CMaterial;
class CXForm;

struct SRenderImports {
    // The scene's mesh renderer: draws count meshes, each with its material,
    // under its transform (xforms null: every mesh in model space). Draws
    // nothing by default.
    void (*renderMesh)(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) =
        [](CMesh**, CMaterial**, int, const CXForm**) {};
};

// The record in force.
const SRenderImports& renderImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setRenderImports(const SRenderImports& imports);
