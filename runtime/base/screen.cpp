// The virtual screen's size (see screen.h).
#include "runtime/base/screen.h"

int PIXX = 640, PIXY = 480;
