// Stand-in body of the soft-body cache, until soft bodies are built.
#include "anim/softbody/softbody.h"

void resetSoftBSimManager() {
    // TODO: placeholder
}
