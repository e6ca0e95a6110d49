// What the harnesses that start the renderer (CMini3D::init) need of the
// wiring: the renderer's init starts ARAM, whose set-up creates the texture
// heaps through the runtime's import record, which the program's wiring binds.
// A harness that links no layer above the renderer binds that one entry
// itself; the sound's sample store is not linked, so its entry stays empty.
#pragma once
#include "render/texture/gxtexstore.h"
#include "runtime/imports/runtimeimports.h"

namespace fuzz {

// For fuzz::setUp: the ARAM set-up creates the texture heaps.
inline void wireTextureHeaps() {
    SRuntimeImports imports = runtimeImports();
    imports.initTextureHeap = initTextureHeap;
    setRuntimeImports(imports);
}

}  // namespace fuzz
