// Stand-in bodies of the mission script, until scripts are built: no script
// is ever loaded or run.
#include "game/script/script.h"

CScript mrScript;
CScript* gScript = &mrScript;

bool CScript::load(const char* name) {
    // TODO: placeholder
    (void)name;
    return true;
}

void CScript::restart() {
    // TODO: placeholder
}

void CScript::runInitSection() {
    // TODO: placeholder
}

void CScript::freeMemory() {
    // TODO: placeholder
}
