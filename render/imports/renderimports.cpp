// The renderer's import record (see renderimports.h).
#include "render/imports/renderimports.h"

namespace {
SRenderImports imports;
}  // namespace

const SRenderImports& renderImports() { return imports; }
void setRenderImports(const SRenderImports& record) { imports = record; }
