// The control record (see controlrecord.h).
#include "game/controls/controlrecord.h"

#include <cstring>

void SControls::reset() { memset(this, 0, sizeof *this); }
