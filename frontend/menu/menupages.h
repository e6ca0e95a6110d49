// The page builders and the page sounds (frontend/menu/menupages.cpp).
#pragma once
#include "frontend/save/savescreen.h"

// Builds the items of gCurrentMenu (after buildMenu emptied the page).
void buildMenuPage(bool newPage);
// The file names of the save list's rows ("" for the new-save row), and the
// card of each row of the card pages.
extern char loadSaveFilenames[kSaveListRows][kSaveNameSize];
extern int menuStorageDeviceId[kSaveListRows];
// The device list's change counter when a card page was last built.
extern int menuStorageDeviceListState;
// The tally sounds at a point of the tally (0 to 1); stop, or t outside 0
// to 1, ends them (the closing sting plays when the loop was on).
void playScoreSound(float t, int stop);
