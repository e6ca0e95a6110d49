// What the character base's later steps build: the creatures' infest record.
#include "characters/character/character.h"

// --- the creatures' infest record --------------------------------------------------

void CCharacter::infestMe(SInfestInfo&) {
    // TODO: placeholder (the infest record comes with the creatures)
}
