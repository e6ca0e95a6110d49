// The scene's mesh renderer: static meshes with their materials, skinned
// meshes under their bones, indexed vertex lists with one texture and the
// queued spots over them, the level's light at a vertex, and the screen
// quads of the shadow-map debug view.
#include <string.h>

#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/mesh.h"
#include "render/model/model.h"
#include "runtime/base/gtfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/meshrender.h"
#include "world/scene/scenelights.h"
#include "world/scene/vorakset.h"

namespace {

// Compared with the world's renderViewVisionMode. In this file it changes the indexed vertex list
// alone; static and skinned meshes draw the same in each vision mode.
constexpr int kAuraVision = 2;
// Multi-texture blends, poly types, clamps and destination blends of the
// back end used here.
constexpr int kBlendNone = 0;
constexpr int kBlendAuraGlow = 10;
constexpr int kBlendSpecular = 11;
constexpr int kBlendSecondTexture = 24;
constexpr int kBlendMenuModel = 29;
constexpr int kDestAdd = 1;
constexpr int kPolyDefault = 0xc0;
// The default poly type with bit 0x400 added (0xc0 | 0x400 = 0x4c0). The spot pass sets it for one
// draw and then puts kPolyDefault back.
constexpr int kPolyProjected = 0x4c0;

// The renderer's side goes through the world's record (its mesh-drawing
// seams): a null material or mesh draws nothing.
void selectMaterial(CMaterial* m) {
    if (m) worldImports().selectMaterial(m);
}
void drawMesh(CMesh* m) {
    if (m) worldImports().drawMesh(m);
}
void drawVertices(const SVertex* v, int vertexCount, unsigned short* indices, int triangleCount) {
    worldImports().drawVertices(v, vertexCount, indices, triangleCount);
}
// The packets under the bones; the bones are the caller's for this draw only.
void drawBones(const CXForm* bones, int boneCount, CRenderPacket** packets, int count) {
    // The bone pointer is shared renderer state, so it is set just before the draw and cleared
    // straight after; otherwise it would outlive the caller's array. A mesh drawn in several
    // passes therefore comes through here once for each pass.
    CRenderPacket::setBoneMatrix(bones, boneCount);
    worldImports().drawRenderPackets(packets, count);
    CRenderPacket::setBoneMatrix(nullptr, 0);
}

bool isUnlit(const CMaterial* m) { return m && (m->flags & CMaterial::kUnlit); }
bool hasSecondTexture(const CMaterial* m) { return m && (m->flags & CMaterial::kMultiTexture); }
// An empty texture name means the material has no map of its own. The null test comes first, so
// callers may dereference the material once this has returned true.
bool hasSpecularMap(const CMaterial* m) { return m && m->specularTexture.name[0] != 0; }

// The material's specular map on stage 0, or the game's generic one.
void selectSpecular(CMaterial* m) {
    if (hasSpecularMap(m)) {
        CMini3D::texture(&m->specularTexture, 0);
    } else {
        worldImports().selectGenericSpecularTexture(0);
    }
}

// The additive state of a specular pass, and the state after it.
void beginSpecular() {
    // The pass draws the same geometry again and adds its result to the picture. Fog goes off
    // because a fogged second pass would add the fog colour to pixels that already have it.
    CMini3D::setMultiTextureBlend(kBlendSpecular);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(kDestAdd);
    CMini3D::disableFog();
    CMini3D::setOpacity(1.0f);
}
void endSpecular() {
    // These are fixed values, not the ones found by beginSpecular: blending ends off and fog on. A
    // caller that needs anything else has to set it after this call.
    CMini3D::setMultiTextureBlend(kBlendNone);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::enableFog();
}

// Must be paired with restoreIf for the same arguments. Both make the same test, so a part without
// a transform neither sets nor restores one.
void instanceIf(const CXForm* const* xforms, int i) {
    if (xforms && xforms[i]) CMini3D::instance(*xforms[i]);
}
void restoreIf(const CXForm* const* xforms, int i) {
    if (xforms && xforms[i]) CMini3D::instanceRestore();
}

void setFogFlag(int on) {
    if (on) CMini3D::enableFog();
    else CMini3D::disableFog();
}

// Scratch lists filled by the CModel overload and read by the list overload during the same call.
// They are overwritten by the next model, so no pointer to them may be kept.
CMesh* meshList[kMaxMeshParts];
CMaterial* materialList[kMaxMeshParts];

// Screen corners of the shadow-map debug tiles.
const float debugPos[13][2] = {{384, 0},   {512, 0},   {384, 128}, {512, 128}, {0, 256},   {128, 256}, {256, 256},
                               {384, 256}, {512, 256}, {0, 384},   {128, 384}, {256, 384}, {384, 384}};

}  // namespace

// Draws the parts in list order, each under its own optional transform, then draws them all again
// for the specular pass if gSpecMapFlag is set. While a shadow map is drawn only the geometry goes
// out, with no material, light or blend touched. A null or empty list draws nothing, and null
// entries in materials or xforms are allowed.
void CVorakSet::renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    if (!meshes || count <= 0) return;
    if (shadowRenderMode) {
        for (int i = 0; i < count; ++i) {
            instanceIf(xforms, i);
            drawMesh(meshes[i]);
            restoreIf(xforms, i);
        }
        return;
    }
    const int keptBlend = CMini3D::mtb;
    const int keptLighting = CMini3D::useLighting;
    CMaterial* current = nullptr;
    for (int i = 0; i < count; ++i) {
        CMaterial* m = materials ? materials[i] : nullptr;
        instanceIf(xforms, i);
        // Runs of parts sharing a material select it once. The i == 0 test is needed because
        // current starts as null: a first part without a material would otherwise look unchanged
        // and skip the light setting.
        if (i == 0 || m != current) {
            current = m;
            selectMaterial(m);
            // An unlit material turns lighting off for its parts; the next lit one brings back the
            // caller's setting, not simply on.
            CMini3D::setLightEnable(isUnlit(m) ? 0 : keptLighting);
        }
        if (hasSecondTexture(current)) {
            CMini3D::setMultiTextureBlend(kBlendSecondTexture);
            drawMesh(meshes[i]);
            CMini3D::setMultiTextureBlend(keptBlend);
        } else {
            drawMesh(meshes[i]);
        }
        restoreIf(xforms, i);
    }
    CMini3D::setLightEnable(keptLighting);
    if (!gSpecMapFlag) return;
    // The whole list shares one specular texture, that of the first material, or the generic one
    // when that material is null or has no map.
    selectSpecular(materials ? materials[0] : nullptr);
    beginSpecular();
    for (int i = 0; i < count; ++i) {
        instanceIf(xforms, i);
        drawMesh(meshes[i]);
        restoreIf(xforms, i);
    }
    endSpecular();
}

void CVorakSet::renderMesh(CMesh* mesh, CMaterial* material) { renderMesh(&mesh, &material, 1, nullptr); }

void CVorakSet::renderMesh(const CModel* model) {
    if (!model) return;
    // Checked before the copy, because the scratch lists hold kMaxMeshParts entries: 100 parts
    // fit, 101 stop here.
    if (model->partCount > kMaxMeshParts) GTFO("CVorakSet::renderMesh - CModel has too many parts");
    int count = 0;
    for (int i = 0; i < model->partCount; ++i) {
        meshList[count] = model->parts[i];
        materialList[count] = model->getMaterial(i);
        ++count;
    }
    renderMesh(meshList, materialList, count, nullptr);
}

void CVorakSet::renderMesh(textureStruct* tex, SVertex* verts, int vertCount, unsigned short* indices,
                           int indexCount) {
    // The spot and aura passes below change blend, fog and opacity, so the back end's own shadow
    // mode is refused. The scene's shadowRenderMode is a separate flag and draws bare geometry.
    if (CMini3D::shadowFlag) GTFO("CVorakSet::renderMesh - Called from shadow mode!");
    if (shadowRenderMode) {
        drawVertices(verts, vertCount, indices, indexCount);
        return;
    }
    const int vision = worldImports().renderViewVisionMode();
    if (vision == kAuraVision) {
        const int keptBlendOn = CMini3D::blendFlag;
        const int keptFog = CMini3D::fogFlag, keptLighting = CMini3D::useLighting;
        // The first aura pass lays down the unlit aura texture; each glow then adds one more draw
        // of the same vertices over it. With no glows, only this base remains visible.
        gPortalSet->selectAuraTexture();
        CMini3D::setMultiTextureBlend(kBlendNone);
        CMini3D::setLightEnable(0);
        drawVertices(verts, vertCount, indices, indexCount);
        CMini3D::enableBlend();
        CMini3D::setDestBlend(kDestAdd);
        CMini3D::setTextureClamp(0, 0);
        CMini3D::disableFog();
        CMini3D::setMultiTextureBlend(kBlendAuraGlow);
        if (tex) CMini3D::texture(tex, 0);
        // Glow positions are handed over relative to this point, one view vector behind the view
        // position, not as world coordinates.
        const CVector origin = CMini3D::getViewPosition() - CMini3D::getViewVector();
        for (int g = 0; g < glowCount && g < kMaxGlows; ++g) {
            CVector at = glowList[g].position - origin;
            CMini3D::setOmniLight(&at, glowList[g].farDistance, static_cast<unsigned>(glowList[g].colour));
            drawVertices(verts, vertCount, indices, indexCount);
        }
        CMini3D::setMultiTextureBlend(kBlendNone);
        CMini3D::setDestBlend(0);
        if (keptBlendOn) CMini3D::enableBlend();
        else CMini3D::disableBlend();
        setFogFlag(keptFog);
        CMini3D::setLightEnable(keptLighting);
    } else {
        if (tex) CMini3D::texture(tex, 0);
        drawVertices(verts, vertCount, indices, indexCount);
    }
    // These spots were chosen by the last computeActorDynamicLightList, so that call has to come
    // before the draw. findOmniLightsOnPoint empties the list, and then no spot is drawn here.
    const int spots = dynamicLightCount < kMaxDynamicLights ? dynamicLightCount : kMaxDynamicLights;
    for (int s = 0; s < spots; ++s) {
        CPortalLight* spot = dynamicLightList[s];
        if (!spot) continue;
        spot->setWorldToLightMatrix();
        CMini3D::enableBlend();
        CMini3D::setTextureClamp(3, 0);
        if (dynamicLightTexture[s]) CMini3D::texture(dynamicLightTexture[s], 0);
        CMini3D::setDestBlend(dynamicLightBlend[s]);
        const int keptFog = CMini3D::fogFlag;
        CMini3D::disableFog();
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        // The spot fades out as fog thickens, since fog itself is off for this pass. With opacity
        // 0.8 and a fog value of 0.25 it draws at 0.8 * 0.75 = 0.6.
        CMini3D::setOpacity(spot->opacity * (1.0f - CMini3D::returnFog(origin)));
        CMini3D::setPolyType(kPolyProjected);
        drawVertices(verts, vertCount, indices, indexCount);
        CMini3D::disableBlend();
        CMini3D::setDestBlend(0);
        CMini3D::setPolyType(kPolyDefault);
        // Opacity and poly type return to their defaults after each spot, so one spot's fade
        // doesn't carry into the next draw.
        CMini3D::setOpacity(1.0f);
        setFogFlag(keptFog);
        CMini3D::setLightEnable(1);
    }
}

// Takes one of four paths: bare geometry for a shadow map, the two-layer draw outside the scene, a
// single unlit draw, or a lit draw with an optional specular pass.
void CVorakSet::renderBoneMesh(CMaterial* material, const CXForm* bones, int boneCount, CBonePacket** packets,
                               int packetCount) {
    // A skinned model's packet is a render packet and nothing more.
    CRenderPacket** list = reinterpret_cast<CRenderPacket**>(packets);
    if (shadowRenderMode == 1) {
        drawBones(bones, boneCount, list, packetCount);
        return;
    }
    selectMaterial(material);
    if (!inScene) {
        // Outside the scene the model is drawn twice, first with the menu blend and then plainly
        // at full opacity. Its specular pass needs a map of its own; there is no generic fallback
        // here, unlike in the scene.
        CMini3D::setMultiTextureBlend(kBlendMenuModel);
        drawBones(bones, boneCount, list, packetCount);
        CMini3D::setMultiTextureBlend(kBlendNone);
        CMini3D::setOpacity(1.0f);
        drawBones(bones, boneCount, list, packetCount);
        if (gSpecMapFlag && hasSpecularMap(material)) {
            CMini3D::texture(&material->specularTexture, 0);
            beginSpecular();
            drawBones(bones, boneCount, list, packetCount);
            endSpecular();
        }
        return;
    }
    if (isUnlit(material)) {
        // An unlit skinned mesh returns before the specular pass and leaves lighting switched on.
        CMini3D::setLightEnable(0);
        drawBones(bones, boneCount, list, packetCount);
        CMini3D::setLightEnable(1);
        return;
    }
    drawBones(bones, boneCount, list, packetCount);
    if (!gSpecMapFlag) return;
    selectSpecular(material);
    beginSpecular();
    drawBones(bones, boneCount, list, packetCount);
    endSpecular();
}

// Returns the level's light at the vertex as a packed colour, alpha in the top byte, then red,
// green and blue. With gOpacity 255 and light (300, 127.9, -3) the channels become 255, 127 and 0,
// giving 0xFFFF7F00.
unsigned CVorakSet::lightVertex(SVertex* v) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    gPortalSet->getLightOnVertex(v, &r, &g, &b);
    const auto channel = [](float c) {
        const int i = static_cast<int>(c);  // toward zero
        return static_cast<unsigned>(i < 0 ? 0 : (i > 255 ? 255 : i));
    };
    // Clamped before the shift: an opacity of 256 would otherwise lose its only set bit and come
    // out fully transparent.
    const unsigned a = static_cast<unsigned>(gOpacity < 0 ? 0 : (gOpacity > 255 ? 255 : gOpacity));
    return a << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Fills four vertices of one 128 by 128 tile, clockwise from the top left, with texture
// coordinates running 0 to 1. A null quad is ignored; the index must be 0 to 12.
void CVorakSet::setupVertex(SD3DTLVertex* quad, int index) {
    if (!quad) return;
    if (index < 0 || index >= 13) GTFO("CVorakSet::setupVertex - No debug tile %d", index);
    // The half-pixel shift lines texels up with pixel centres for pretransformed Direct3D
    // vertices. Tile 3 at (512, 128) spans 511.5 to 639.5 across and 127.5 to 255.5 down.
    const float x = debugPos[index][0] - 0.5f, y = debugPos[index][1] - 0.5f;
    const float corner[4][4] = {{x, y, 0, 0}, {x + 128, y, 1, 0}, {x + 128, y + 128, 1, 1}, {x, y + 128, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        quad[k].x = corner[k][0];
        quad[k].y = corner[k][1];
        quad[k].z = 1.0f;
        quad[k].rhw = 1.0f;
        quad[k].color = 0xFFFFFFFFu;
        quad[k].specular = 0;
        quad[k].u = corner[k][2];
        quad[k].v = corner[k][3];
    }
}
