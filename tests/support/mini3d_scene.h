// A small scene drawn through the facade: a lit cube with texture
// coordinates, turned to show three faces, and a 2D box over it.
#pragma once

#include "render/facade/mini3d.h"

namespace mini3d_scene {

// 24 vertices (4 per face) and 12 triangles of a cube of half-size h.
inline void cube(float h, SVertex* v, unsigned short* idx) {
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float t[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        // b = n x t completes the face's frame.
        float b[3] = {n[f][1] * t[f][2] - n[f][2] * t[f][1], n[f][2] * t[f][0] - n[f][0] * t[f][2],
                      n[f][0] * t[f][1] - n[f][1] * t[f][0]};
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            SVertex& o = v[f * 4 + k];
            o.x = h * (n[f][0] + su[k] * t[f][0] + sv[k] * b[0]);
            o.y = h * (n[f][1] + su[k] * t[f][1] + sv[k] * b[1]);
            o.z = h * (n[f][2] + su[k] * t[f][2] + sv[k] * b[2]);
            o.nx = n[f][0];
            o.ny = n[f][1];
            o.nz = n[f][2];
            o.u = su[k] > 0 ? 1.0f : 0.0f;
            o.v = sv[k] > 0 ? 1.0f : 0.0f;
        }
        unsigned short base = (unsigned short)(f * 4);
        const unsigned short tri[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) idx[f * 6 + k] = (unsigned short)(base + tri[k]);
    }
}

// Begins a cleared frame seen from eye, looking along +z with the origin at
// 0, one white light from lightDir over the grey ambient, the cull mode given
// and the white texture selected: the view every model drawing check uses.
inline void beginFrontView(const CVector& eye, float ambient, const CVector& lightDir, int cullMode) {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::clear(3);
    CMini3D::setViewPosition(eye);
    CMini3D::setZoom(1.0f);
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setAmbientLight(ambient);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    CMini3D::setLightVector(lightDir, 0);
    CMini3D::setCullMode(cullMode);
    CMini3D::selectWhiteTexture(0);
}

// One frame of the scene, cleared first; the caller presents it. The cube
// takes cubeTexture when one is given (the software rasteriser reads its
// texels from texture_base and texturePal), else the white texture.
inline void draw(textureStruct* cubeTexture = nullptr) {
    beginFrontView(CVector(0.0f, 0.0f, -6.0f), 0.2f, CVector(-1.0f, -1.0f, 1.0f), 2);
    if (cubeTexture) CMini3D::texture(cubeTexture, 0);

    static SVertex v[24];
    static unsigned short idx[36];
    cube(1.0f, v, idx);
    CMini3D::instance(CVector(0.5f, 0.6f, 0.0f), CVector(0.0f, 0.0f, 0.0f));
    CMini3D::polyList(v, 24, idx, 12);
    CMini3D::instanceRestore();

    CMini3D::setARGB(0xFFE03020u);
    CMini3D::boxFill(20, 20, 119, 59);
    CMini3D::setCullMode(0);
    CMini3D::endScene();
}

}  // namespace mini3d_scene
