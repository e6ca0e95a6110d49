// Stand-in bodies of the cheat pages, until the cheat entry is built: the
// cheats page holds only its entry row and every code is refused.
#include "frontend/menu/cheats.h"

#include "frontend/menu/menumodel.h"
#include "runtime/files/message.h"
#include "runtime/input/menucontrols.h"

// TODO: placeholder (the cheat entry owns this)
int gCheatUnlockMask = 0;

namespace {
int lastCodeAccepted = 0;
}  // namespace

void buildCheatsPage() {
    // TODO: placeholder
    addMenuItem_text(39, messageLookup("Enter cheat code"), nullptr);
}

void buildCheatEntryPage(bool newPage) {
    // TODO: placeholder
    if (newPage) clearInput();
    addMenuItem_text(40, "", nullptr);
}

void buildCheatResultPage() {
    // TODO: placeholder
    if (lastCodeAccepted) {
        addMenuItem_text(41, messageLookup("OK"), nullptr);
    } else {
        addMenuItem_text(42, messageLookup("Try again"), nullptr);
        addMenuItem_text(41, messageLookup("Exit Cheat Menu"), nullptr);
    }
}

int cheatEntryPosition() {
    // TODO: placeholder (no letters are entered)
    return 3;
}

int processCheatAction(int id, int control) {
    // TODO: placeholder (the entry field checks the empty code on select)
    if (id == 40 && control == MC_SELECT) {
        checkCheatString("");
        callMenu(MENU_CHEAT_RESULT);
    }
    return 0;
}

int checkCheatString(const char* code) {
    // TODO: placeholder
    (void)code;
    lastCodeAccepted = 0;
    copyMenuText(theMessage, sizeof theMessage, messageLookup("Cheat Invalid"));
    return 0;
}
