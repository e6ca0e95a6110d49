// Stand-in bodies of the motion controller's state, until the motions are
// built.
#include "anim/motion/motioncontroller.h"

void CMotionController::load(CInStream& s) {
    // TODO: placeholder
    (void)s;
}

void CMotionController::save(COutStream& s, const char* indentation) {
    // TODO: placeholder
    (void)s;
    (void)indentation;
}
