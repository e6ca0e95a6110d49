// Memory cards (CARD library stand-in): the two card slots.
#pragma once

// Sets the card library up; called once at the program's entry. Cannot fail.
void CARDInit();
