// Whether the renderer can draw into its render textures: the GX back end
// can; a renderer without the entries (a bare facade, a back end that was
// never started) cannot, and the screen effects then leave the plain frame
// as it is instead of failing on their first off-screen pass.
#pragma once
#include "render/dispatch/apidll.h"

inline bool renderTexturesAvailable() {
    return pAPIDLLbeginRenderToTexture && pAPIDLLendRenderToTexture && pAPIDLLselectRenderTexture &&
           pAPIDLLcopyBackBufferToRenderTexture;
}
