// Stand-in body of the ambient rubbish, until it is built.
#include "effects/rubbish/rubbish.h"

CRubbish ourRubbish;
CRubbish* gRubbish = &ourRubbish;

void CRubbish::setCount(int count) {
    // TODO: placeholder
    (void)count;
}
