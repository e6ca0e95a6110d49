// The animation layer's import record (see animimports.h).
#include "anim/imports/animimports.h"

namespace {
SAnimImports imports;
}  // namespace

const SAnimImports& animImports() { return imports; }
void setAnimImports(const SAnimImports& record) { imports = record; }
