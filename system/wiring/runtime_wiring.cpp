// What the runtime asks of the layers above it: the runtime's import record
// filled with the sound engine and device, the screens of system/screens,
// the renderer's steps that the movie player and the editor tools' debug
// shapes draw with, and the game's playing port.
#include "system/wiring/wiring.h"

#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/gx/gx_backend.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/math/vector.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "system/screens/disc_status_screen.h"
#include "system/screens/fatal_screen.h"

namespace {

// The sounds stop while a disc problem is shown; the debug output notes both
// changes, so that a run shows when the problem was noticed and when it ended.
void pauseSoundsForDiscProblem(bool pause) {
    debugPrint(pause ? "disc problem: sounds paused\n" : "disc problem over: sounds resumed\n");
    pauseAllSounds(pause);
}

void shutDownDisplay() { die(); }

void reopenSoundDevice(int device) { openSoundDeviceConsole(device); }

// --- the movie player's drawing ---------------------------------------------

void resetRenderState(float left, float top, float right, float bottom) {
    CMini3D::setZoom(1.0f);
    CMini3D::setWindow(left, top, right, bottom);
    CMini3D::setNearFarClippingPlane(1.0f, 2550.0f);
    CMini3D::setAmbientLight(1.0f);
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setLightVector(CVector(-1.0f, -1.0f, 1.0f), 0);
    CMini3D::disableBlend();
    CMini3D::disableFog();
    CMini3D::setOpacity(1.0f);
}

const GXRenderModeObj* renderMode() { return getGCRenderModeObj(); }

void beginClearedFrame() {
    CMini3D::beginScene();
    CMini3D::clear(1);
}

void presentBlankFrame() {
    CMini3D::beginScene();
    CMini3D::setWindow(0.0f, 0.0f, static_cast<float>(PIXX), static_cast<float>(PIXY));
    CMini3D::clear(1);
    CMini3D::endScene();
    CMini3D::toggle();
}

void restoreRenderer() {
    CMini3D::setValidStates();
    resetLastTextures();
}

// --- the editor tools' debug shapes -------------------------------------------

float screenHeightAtOrigin(float length) { return CMini3D::getPixelHeight(length, nullptr); }

// The positions become pre-lit vertices in the renderer's scratch buffer: the
// constant colour, the white texture's centre.
SD3DLVertex* preLit(const CVector* positions, int positionCount) {
    SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::tempVertexBuffer);
    for (int i = 0; i < positionCount; ++i) {
        v[i].x = positions[i].x;
        v[i].y = positions[i].y;
        v[i].z = positions[i].z;
        v[i].color = CMini3D::constantColorARGB;
        v[i].specular = 0;
        v[i].u = 0.5f;
        v[i].v = 0.5f;
    }
    CMini3D::selectWhiteTexture(0);
    return v;
}

void drawSolidTriangles(const CVector* positions, int positionCount, unsigned short* indices, int triangleCount) {
    CMini3D::polyList(preLit(positions, positionCount), positionCount, indices, triangleCount);
}

// The same vertices, joined in pairs.
void drawSolidLines(const CVector* positions, int positionCount) {
    CMini3D::lineList(preLit(positions, positionCount), positionCount, false);
}

int gameControllerPort() { return gGame->controllerPort[0]; }

}  // namespace

void wireRuntime() {
    SRuntimeImports imports;
    imports.pollSound = pollSound;
    imports.pauseAllSounds = pauseSoundsForDiscProblem;
    imports.shutDownDisplay = shutDownDisplay;
    imports.showFatalScreen = showFatalScreen;
    imports.showDiscStatusScreen = showDiscStatusScreen;
    imports.initAudioHeap = initAudioHeap;
    imports.initTextureHeap = initTextureHeap;
    imports.closeSoundDevice = closeSoundDeviceConsole;
    imports.openSoundDevice = reopenSoundDevice;
    imports.renderWindow = CMini3D::getWindow;
    imports.resetRenderState = resetRenderState;
    imports.renderMode = renderMode;
    imports.flushTextureCache = CMini3D::resetTextureCache;
    imports.beginClearedFrame = beginClearedFrame;
    imports.presentFrame = CMini3D::toggle;
    imports.presentBlankFrame = presentBlankFrame;
    imports.restoreRenderer = restoreRenderer;
    imports.sphereVisible = CMini3D::checkSphereVis;
    imports.screenHeightAtOrigin = screenHeightAtOrigin;
    imports.drawSolidTriangles = drawSolidTriangles;
    imports.drawSolidLines = drawSolidLines;
    imports.gameControllerPort = gameControllerPort;
    setRuntimeImports(imports);
}
