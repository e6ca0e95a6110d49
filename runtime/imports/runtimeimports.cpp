// The runtime's import record (see runtimeimports.h).
#include "runtime/imports/runtimeimports.h"

namespace {
constinit SRuntimeImports imports;
}  // namespace

const SRuntimeImports& runtimeImports() { return imports; }
void setRuntimeImports(const SRuntimeImports& record) { imports = record; }
