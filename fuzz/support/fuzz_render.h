// What the harnesses that start the renderer (CMini3D::init) need of the
// wiring: the renderer's init starts ARAM, whose set-up creates the texture
// heaps through the runtime's import record, which the program's wiring binds.
// A harness that links no layer above the renderer binds that one entry
// itself; the sound's sample store is not linked, so its entry stays empty.
#pragma once
#include "fuzz/support/fuzz_support.h"
#include "render/texture/gxtexstore.h"
#include "runtime/imports/runtimeimports.h"
#include "tests/support/tex_store.h"

namespace fuzz {

// For fuzz::setUp: the ARAM set-up creates the texture heaps.
inline void wireTextureHeaps() {
    SRuntimeImports imports = runtimeImports();
    imports.initTextureHeap = initTextureHeap;
    setRuntimeImports(imports);
}

// The GX texture store bound as the back end binds it, the screen-space
// batches taken and drawn nowhere, and the white texture of untextured
// drawing on the scratch disc: what the harnesses that draw text need.
inline void drawTextIntoNothing() {
    texTestBindStore(1);
    pAPIDLLpolyListD3DTL = [](const SD3DTLVertex*, int, const unsigned short*, int, int) { return 1; };
    putWhiteTexture();
}

}  // namespace fuzz
