// The mirror pass: the room of a mirror pane drawn from the camera reflected
// in the pane; and the copy of the frame drawn so far into render texture 0.
#include <math.h>

#include "render/facade/mini3d.h"
#include "world/actor/actor.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/mirror/mirror.h"
#include "world/scene/vorakset.h"

namespace {

constexpr float kCameraVisWeight = 0.5001f;
constexpr float kReflectedVisWeight = 0.4999f;
constexpr int kCullFront = 1;
constexpr int kCullBack = 0;
constexpr int kClearColourAndDepth = 10;
// The render texture the reflected view is kept in: the half-size copy of
// the whole frame.
constexpr int kReflectionSlot = 2;

CVector unitOrZero(const CVector& v) {
    const float len = v.length();
    if (!(len > 0.0f)) return CVector(0.0f, 0.0f, 0.0f);
    return CVector(v.x / len, v.y / len, v.z / len);
}

CXForm translation(const CVector& t) {
    CXForm x = xformIdentity;
    x.m[0][3] = t.x;
    x.m[1][3] = t.y;
    x.m[2][3] = t.z;
    return x;
}

// The depth of the pane's nearest bounding-box corner along the scene
// camera's view axis, at least the usual near plane.
float paneDepth(CVorakActor* glass) {
    const CVector forward(CVorakSet::camOrient.m[0][2], CVorakSet::camOrient.m[1][2], CVorakSet::camOrient.m[2][2]);
    const CBoundingBox3D& b = glass->boundingBox;
    float nearest = 1e30f;
    for (int i = 0; i < 8; ++i) {
        const CVector local((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
        const float d = (glass->getPos() + glass->dirMat.xformB2I(local) - CVorakSet::camPos) * forward;
        if (d < nearest) nearest = d;
    }
    return nearest > CMini3D::nearClip ? nearest : CMini3D::nearClip;
}

}  // namespace

CXForm mirrorReflection(const CVector& g, const CVector& n) {
    // A basis of the pane: a and b in its plane, n across it.
    const float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
    const CVector h = (ay > ax && ay > az) ? CVector(0.0f, 0.0f, 1.0f) : CVector(0.0f, 1.0f, 0.0f);
    const CVector a = unitOrZero(h.crossProduct(n));
    const CVector b = unitOrZero(n.crossProduct(a));

    const CXForm toPane = translation(CVector(-g.x, -g.y, -g.z));
    CXForm rotate = xformIdentity;
    const CVector rows[3] = {a, b, n};
    for (int r = 0; r < 3; ++r) {
        rotate.m[r][0] = rows[r].x;
        rotate.m[r][1] = rows[r].y;
        rotate.m[r][2] = rows[r].z;
    }
    CXForm flip = xformIdentity;
    flip.m[2][2] = -1.0f;
    return toPane * rotate * flip * inverse(rotate) * inverse(toPane);
}

bool CVorakSet::renderMirrorView(CVorakActor* glass) {
    if (!glass) return false;
    const CVector n(glass->dirMat.m[0][2], glass->dirMat.m[1][2], glass->dirMat.m[2][2]);
    const CVector g = glass->getPos();
    if ((camPos - g) * n <= 0.0f) return false;

    glass->instance();
    const int visible = CMini3D::setClippingWithFog(glass->boundingBox.min, glass->boundingBox.max);
    glass->instanceRestore();
    if (!visible) return false;

    const CVector savedPos = camPos;
    const CMatrix savedOrient = camOrient;
    const CVector savedVisPos = camVisPos;

    const CXForm m = mirrorReflection(g, n);
    camPos = savedPos * m;
    for (int c = 0; c < 3; ++c) {
        const CVector axis(savedOrient.m[0][c], savedOrient.m[1][c], savedOrient.m[2][c]);
        const CVector reflected = (savedPos + axis) * m - camPos;
        camOrient.m[0][c] = reflected.x;
        camOrient.m[1][c] = reflected.y;
        camOrient.m[2][c] = reflected.z;
    }
    inMirrorView = glass;
    camVisPos = savedPos * kCameraVisWeight + camPos * kReflectedVisWeight;

    // The reflection turns every triangle over, so front faces are culled.
    // What lies behind the pane would stand between the reflected camera and
    // the pane: the near plane is moved up to the pane's nearest corner.
    setCameraView();
    CMini3D::setNearFarClippingPlane(paneDepth(glass), CMini3D::farClip);
    CMini3D::setWindow(camPosX, camPosY, camPosX + camSizeX, camPosY + camSizeY);
    CMini3D::setCullMode(kCullFront);
    const SWorldImports& passes = worldImports();
    passes.computeVis(&camVisPos);
    gPortalSet->clear();
    passes.levelRender(0, false);

    // The main view's list is put back after: the scene walks it while it
    // runs the mirrors, and another pane further down must still be found.
    static CVorakActor* mainList[kMaxSceneActors];
    const int mainCount = renderCount < 0 ? 0 : (renderCount > kMaxSceneActors ? kMaxSceneActors : renderCount);
    for (int i = 0; i < mainCount; ++i) mainList[i] = renderList[i];

    renderCount = 0;
    for (int i = 0; i < actorCount && i < kMaxSceneActors; ++i) {
        CVorakActor* actor = actorList[i];
        if (actor && actor->centreRoom == glass->centreRoom) renderList[renderCount++] = actor;
    }
    renderActorList();
    passes.levelRenderSelfIlluminated();
    for (int i = 0; i < mainCount; ++i) renderList[i] = mainList[i];
    renderCount = mainCount;

    // The clear below wipes the reflection from the window: it is kept in a
    // render texture first, which the pane then shows (CGlass).
    CMini3D::endScene();
    CMini3D::copyBackBufferToRenderTexture(kReflectionSlot);
    CMini3D::beginScene();
    mirrorCopied = glass;

    camVisPos = savedVisPos;
    camPos = savedPos;
    camOrient = savedOrient;
    setCameraView();
    CMini3D::setCullMode(kCullBack);
    CMini3D::disableBlend();
    CMini3D::clear(kClearColourAndDepth);
    inMirrorView = nullptr;
    return true;
}

void CVorakSet::renderReflectionMap() {}

void CVorakSet::selectBackBufferTexture() {
    CMini3D::endScene();
    CMini3D::copyBackBufferToRenderTexture(0);
    CMini3D::beginScene();
    setCameraView();
    CMini3D::selectRenderTexture(0, 0);
}
