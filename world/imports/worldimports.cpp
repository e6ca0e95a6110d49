// The world layer's import record (see worldimports.h).
#include "world/imports/worldimports.h"

namespace {
SWorldImports imports;
}  // namespace

const SWorldImports& worldImports() { return imports; }
void setWorldImports(const SWorldImports& record) { imports = record; }
