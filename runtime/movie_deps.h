// Services of other parts of the engine that movie playback and the editor
// tools use, gathered in one place.
//
//   platform/gx.h       (GX stand-in): GXSetDispCopyGamma with GX_GM_1_0,
//                       GXSetNumChans.
//   render/mini3d.h     (renderer facade): CMini3D::beginScene, endScene,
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
//   render/gx_backend.h (GX back end, video side): resetLastTextures,
//                       getGCRenderModeObj.
//   render/dispatch.h   (dispatch table): APImode, pAPIDLLpolyListD3DL (the
//                       editor tools' tests record the triangle lists there);
//                       CMini3D::setViewPosition and setOrigin (tests place
//                       the camera).
//   runtime/vector.h    (vectors): CVector with x, y, z, its arithmetic,
//                       dot and cross products, length and normalize;
//                       vectorPerpendicularTo.
//   runtime/controls.h  (controller input): gController[4] with buttonEvents.
//   runtime/discread.h  (disc reads): errorCheckDVDRead, checkDVDStatusCode.
//   runtime/console.h   (console layer, present): dvdErrorOccured.
//   sound device (not yet built): closeSoundDeviceGamecube,
//                       openSoundDeviceGamecube, declared below with
//                       placeholder bodies in runtime/movie_placeholders.cpp.
#pragma once
#include "platform/gx.h"
#include "render/apidll.h"
#include "render/gx_backend.h"
#include "render/mini3d.h"
#include "runtime/console.h"
#include "runtime/controls.h"
#include "runtime/discread.h"
#include "runtime/vector.h"

class SoundDevice;
// Shuts the game's sound device down; returns the index of the device that was open.
int closeSoundDeviceGamecube();
// Opens the sound device of the given index again.
SoundDevice* openSoundDeviceGamecube(int index);
