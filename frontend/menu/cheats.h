// The cheat pages as the menus use them: the cheats page's rows, the code
// entry's position, and a code checked (frontend/menu/cheats_stub.cpp).
#pragma once

// The rows of the cheats page. Cannot fail.
void buildCheatsPage();
// The entry page's field; a new page starts the entry again. Cannot fail.
void buildCheatEntryPage(bool newPage);
// The answer page's rows. Cannot fail.
void buildCheatResultPage();
// The letter of the code being entered (0 to 3). Cannot fail.
int cheatEntryPosition();
// One control on a cheat row or the entry field: the action's code. Cannot
// fail.
int processCheatAction(int id, int control);
// Checks an entered code: 1 when accepted. The answer is put into the menus'
// message. Cannot fail.
int checkCheatString(const char* code);
