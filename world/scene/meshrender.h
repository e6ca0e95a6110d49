// How the scene's mesh renderer hands its work to the renderer: selecting a
// material, drawing one static mesh, a list of render packets (skinned
// meshes under the bone matrices set before) and an indexed vertex list.
// The mesh renderer itself is CVorakSet's (renderMesh, renderBoneMesh,
// vorakset.h, code in meshrender.cpp); it applies the scene's rules around
// these calls: materials, unlit materials, the second-texture blend, the
// specular pass, the queued spots on a vertex list, aura vision and bare
// geometry while a shadow map is drawn.
//
// Tests bind a recorder that notes the renderer's state at each call and
// put the previous seam back; the default draws through CMaterial, CMesh,
// CRenderPacket and CMini3D.
#pragma once

class CMaterial;
class CMesh;
class CRenderPacket;
struct SVertex;

constexpr int kMaxMeshParts = 100;

struct SMeshDrawSeam {
    void (*selectMaterial)(CMaterial* material);
    void (*mesh)(CMesh* mesh);
    void (*packets)(CRenderPacket** list, int count);
    void (*vertices)(const SVertex* v, int vertexCount, unsigned short* indices, int triangleCount);
};
// Replaces the seam; a null entry falls back to the default drawing.
void setMeshDrawSeam(const SMeshDrawSeam& seam);
const SMeshDrawSeam& meshDrawSeam();
