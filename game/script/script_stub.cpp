// Stand-in of the mission script, until the script is built: no script menu
// is ever up.
#include "game/script/script.h"

// TODO: placeholder
CScript mrScript;
CScript* gScript = &mrScript;

int CScript::getLetterboxBorderThickness() {
    // TODO: placeholder (no letterbox until the script is built)
    return 0;
}
