// The scene's mesh renderer: what it draws at most at once. The mesh
// renderer itself is CVorakSet's (renderMesh, renderBoneMesh, vorakset.h,
// code in meshrender.cpp); it hands its work to the renderer (selecting a
// material, drawing one static mesh, a list of render packets, an indexed
// vertex list) through the world's record (world/imports/worldimports.h:
// selectMaterial, drawMesh, drawRenderPackets, drawVertices), and applies
// the scene's rules around these calls: materials, unlit materials, the
// second-texture blend, the specular pass, the queued spots on a vertex
// list, aura vision and bare geometry while a shadow map is drawn.
//
// Tests bind recorders there that note the renderer's state at each call;
// the defaults draw through CMaterial, CMesh, CRenderPacket and CMini3D.
#pragma once

// Parts of one mesh list.
constexpr int kMaxMeshParts = 100;
