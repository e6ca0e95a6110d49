// What materials, collision meshes, meshes, render packets and static models
// use from the rest of the engine, in one place.
//
//   runtime/files/stream.h    CInStream (read), CInStreamFile (open, close),
//                       COutStream (printf), EFileMode FILE_MODE_BINARY: the
//                       byte streams.
//   runtime/files/strlist.h   CStrList: the string lists (an argument of
//                       CModel::load that it does not read).
//   runtime/math/vector.h    CVector (x, y, z).
//   runtime/math/xform.h     CXForm (identity, setRotationFromQuat, the
//                       translation column m[i][3]), CQuat (w, x, y, z),
//                       slerp: transforms and quaternions.
//   runtime/math/bbox.h      CBoundingBox3D (min, max, empty, add): boxes.
//   runtime/math/spline.h    CWaveformControl (type, base, amplitude, frequency,
//                       phase, compute, reset): the waveform channels.
//   render/facade/mini3d.h     CMini3D (polyFlag, blendFlag, fogFlag, newMatrixFlag,
//                       useLighting, vertexCount, meshCount, polyCount,
//                       tempVertexBuffer, loadMatrix, enableBlend,
//                       disableBlend, setAlphaRef, setPolyType, setLightEnable,
//                       polyList of SD3DLVertex, instance, instanceRestore),
//                       SD3DLVertex, kScratchVertices: the renderer facade.
//   render/texture/texture.h    textureStruct (mode, slot, name), initTexture (tests),
//                       CMini3D::texture,
//                       selectWhiteTexture, setTextureClamp,
//                       setTextureTransform: the texture system.
//   render/gx/gx_backend.h APIDLLpolyListGCPackedVertex,
//                       APIDLLpolyListGCPackedD3DLVertex,
//                       APIDLLpolyListGCPackedD3DLMTVertex,
//                       APIDLLpolyListGCPackedD3DLRGBVertex,
//                       APIDLLpolyListGCPackedSVertex,
//                       APIDLLpolyListGCBoneVertex: the GX back end's
//                       packed-vertex calls.
//   runtime/memory/heap.h      ourMalloc, ourFree: the game heap.
//   runtime/base/gtfo.h      GTFO, debugPrintf.
//   runtime/files/DOSIO.h     splitFilename, kFileNameSize.
//   platform/os/clib.h     stricmp.
#pragma once

#include "platform/os/clib.h"
#include "platform/os/types.h"
#include "render/gx/gx_backend.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/files/DOSIO.h"
#include "runtime/math/bbox.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"
#include "runtime/math/spline.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

// The translation column of a transform (the fourth term of each row).
inline void setXFormTranslation(CXForm& x, const CVector& t) {
    x.m[0][3] = t.x;
    x.m[1][3] = t.y;
    x.m[2][3] = t.z;
}
