// Services of the stand-in's presentation that the facade calls; they belong
// to other modules.
#include "render/mini3d.h"

// TODO: placeholder (stand-in: shows and dumps a software-drawn frame).
void hostPresentSoftwareFrame(const u32*, u32, u32) {}
