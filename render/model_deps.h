// What materials, collision meshes, meshes, render packets and static models
// use from the rest of the engine, in one place.
//
//   runtime/stream.h    CInStream (read), CInStreamFile (open, close),
//                       COutStream (printf), EFileMode FILE_MODE_BINARY: the
//                       byte streams.
//   runtime/strlist.h   CStrList: the string lists (an argument of
//                       CModel::load that it does not read).
//   runtime/vector.h    CVector (x, y, z).
//   runtime/xform.h     CXForm (identity, setRotationFromQuat, the
//                       translation column m[i][3]), CQuat (w, x, y, z),
//                       slerp: transforms and quaternions.
//   runtime/bbox.h      CBoundingBox3D (min, max, empty, add): boxes.
//   runtime/spline.h    CWaveformControl (type, base, amplitude, frequency,
//                       phase, compute, reset): the waveform channels.
//   render/mini3d.h     CMini3D (polyFlag, blendFlag, fogFlag, newMatrixFlag,
//                       useLighting, vertexCount, meshCount, polyCount,
//                       tempVertexBuffer, loadMatrix, enableBlend,
//                       disableBlend, setAlphaRef, setPolyType, setLightEnable,
//                       polyList of SD3DLVertex, instance, instanceRestore),
//                       SD3DLVertex, kScratchVertices: the renderer facade.
//   render/texture.h    textureStruct (mode, slot, name), initTexture (tests),
//                       CMini3D::texture,
//                       selectWhiteTexture, setTextureClamp,
//                       setTextureTransform: the texture system.
//   render/gx_backend.h APIDLLpolyListGCPackedVertex,
//                       APIDLLpolyListGCPackedD3DLVertex,
//                       APIDLLpolyListGCPackedD3DLMTVertex,
//                       APIDLLpolyListGCPackedD3DLRGBVertex,
//                       APIDLLpolyListGCPackedSVertex,
//                       APIDLLpolyListGCBoneVertex: the GX back end's
//                       packed-vertex calls.
//   runtime/heap.h      ourMalloc, ourFree: the game heap.
//   runtime/gtfo.h      GTFO, debugPrintf.
//   runtime/DOSIO.h     splitFilename, kFileNameSize.
//   platform/clib.h     stricmp.
#pragma once

#include "platform/clib.h"
#include "platform/types.h"
#include "render/gx_backend.h"
#include "render/mini3d.h"
#include "render/texture.h"
#include "runtime/DOSIO.h"
#include "runtime/bbox.h"
#include "runtime/gtfo.h"
#include "runtime/heap.h"
#include "runtime/spline.h"
#include "runtime/stream.h"
#include "runtime/strlist.h"
#include "runtime/vector.h"
#include "runtime/xform.h"

// The translation column of a transform (the fourth term of each row).
inline void setXFormTranslation(CXForm& x, const CVector& t) {
    x.m[0][3] = t.x;
    x.m[1][3] = t.y;
    x.m[2][3] = t.z;
}
