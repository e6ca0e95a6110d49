// Services of other parts of the engine that movie playback and the editor
// tools use, gathered in one place.
//
//   platform/gx/gx.h       (GX stand-in): GXSetDispCopyGamma with GX_GM_1_0,
//                       GXSetNumChans.
//   render/facade/mini3d.h     (renderer facade): CMini3D::beginScene, endScene,
//                       toggle, clear, setWindow, getWindow, setZoom,
//                       setNearFarClippingPlane, setAmbientLight(float),
//                       setViewOrientation(const CVector&),
//                       setLightVector(const CVector&, int), disableBlend,
//                       disableFog, setOpacity, setValidStates,
//                       resetTextureCache, selectWhiteTexture(int),
//                       constantColorARGB, polyList(const SD3DLVertex*, int,
//                       unsigned short*, int), tempVertexBuffer (2,048
//                       records), checkSphereVis(float*, float),
//                       getPixelHeight(float, float*); SD3DLVertex; PIXX, PIXY.
//   render/gx/gx_backend.h (GX back end, video side): resetLastTextures,
//                       getGCRenderModeObj.
//   render/dispatch.h   (dispatch table): APImode, pAPIDLLpolyListD3DL (the
//                       editor tools' tests record the triangle lists there);
//                       CMini3D::setViewPosition and setOrigin (tests place
//                       the camera).
//   runtime/math/vector.h    (vectors): CVector with x, y, z, its arithmetic,
//                       dot and cross products, length and normalize;
//                       vectorPerpendicularTo.
//   runtime/input/controls.h  (controller input): gController[4] with buttonEvents.
//   runtime/files/discread.h  (disc reads): errorCheckDVDRead, checkDVDStatusCode.
//   runtime/base/console.h   (console layer, present): dvdErrorOccured.
//   sound device (not yet built): closeSoundDeviceGamecube,
//                       openSoundDeviceGamecube, declared below with
//                       placeholder bodies in runtime/movie_placeholders.cpp.
#pragma once
#include "platform/gx/gx.h"
#include "render/dispatch/apidll.h"
#include "render/gx/gx_backend.h"
#include "render/facade/mini3d.h"
#include "runtime/base/console.h"
#include "runtime/input/controls.h"
#include "runtime/files/discread.h"
#include "runtime/math/vector.h"

class SoundDevice;
// Shuts the game's sound device down; returns the index of the device that was open.
int closeSoundDeviceGamecube();
// Opens the sound device of the given index again.
SoundDevice* openSoundDeviceGamecube(int index);
