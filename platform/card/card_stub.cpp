// Stand-in body of the card library's set-up, until the memory-card
// stand-in is built.
#include "platform/card/card.h"

void CARDInit() {
    // TODO: placeholder
}
