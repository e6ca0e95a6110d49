// The scene camera: what the view about to render hands the scene, and how
// the scene hands it on to the renderer.
#include "render/facade/mini3d.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {
constexpr float kNearPlane = 0.25f;
constexpr float kFarPlane = 2550.0f;
}  // namespace

CVector CVorakSet::camPos(0.0f, 0.0f, 0.0f);
CMatrix CVorakSet::camOrient = [] {
    CMatrix m;
    m.identity();
    return m;
}();
CVector CVorakSet::camVisPos(0.0f, 0.0f, 0.0f);
float CVorakSet::camFOV = 24.0f;
float CVorakSet::camPosX = 0.0f;
float CVorakSet::camPosY = 0.0f;
float CVorakSet::camSizeX = 640.0f;  // the whole 640 x 480 screen until a view sets it
float CVorakSet::camSizeY = 480.0f;

void CVorakSet::setView(const CVector& eye, const CVector& orient, float focalLength, const CVector* visPosition) {
    camPos = eye;
    camOrient.genMatrix(orient);
    camFOV = focalLength;
    camVisPos = visPosition ? *visPosition : eye;
}

void CVorakSet::setWindow(float left, float top, float right, float bottom) {
    camPosX = left;
    camPosY = top;
    camSizeX = right - left;
    camSizeY = bottom - top;
}

void CVorakSet::setCameraView() {
    CMini3D::setNearFarClippingPlane(kNearPlane, kFarPlane);
    CMini3D::setWindow(camPosX, camPosY, camPosX + camSizeX, camPosY + camSizeY);
    CMini3D::setViewPosition(camPos);
    CMini3D::setFocalLength(camFOV);
    CMini3D::setViewOrientation(camOrient);
    CMini3D::fogFlag = (gPortalSet->fogEnabled && gPortalSet->fogAllowed) ? 1 : 0;
}
