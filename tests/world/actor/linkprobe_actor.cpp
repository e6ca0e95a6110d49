// An actor class that nothing in the program refers to: only its static
// registration brings it in. The registry test finds it, which shows that
// objects are linked whole and no registration is dropped.
#include "world/actor/actor.h"

namespace {

class TestLinkProbe : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

}  // namespace

ACTOR_TYPE_DEFINE(TestLinkProbe, CVorakActor, 1);
