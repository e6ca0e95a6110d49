// The sound layer's import record (see soundimports.h).
#include "sound/imports/soundimports.h"

namespace {
SSoundImports imports;
}  // namespace

const SSoundImports& soundImports() { return imports; }
void setSoundImports(const SSoundImports& record) { imports = record; }
