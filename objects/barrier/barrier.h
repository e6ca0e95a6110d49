// Barriers: invisible boxes that block movement, of every moving actor or
// only of those whose class matches a class expression (to keep one kind of
// creature in an area while the hero passes). Nothing but movement stops on
// one, and it is never drawn.
#pragma once
#include "world/actor/actor.h"

class CBarrier : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kClassListSize = 200;

    CVector size = CVector(5.0f, 5.0f, 5.0f);  // width, height, depth
    // The classes it blocks (a class expression); empty: every actor.
    char effectClassNameList[kClassListSize] = "";

    bool renderTransparent() override { return false; }
    // Movement queries (and purpose 7) against the box, unless the actor
    // being moved is not of the listed classes; every other query passes.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;
};
