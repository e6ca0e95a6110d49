// The actor class of the archive harness and its seeds: one value of each
// archived kind above the base properties, so that every value line form of
// the property archive is read.
#pragma once
#include "anim/model/instance.h"
#include "anim/rigid/box.h"
#include "game/events/rulelist.h"
#include "render/model/modelinstance.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"

class CFuzzGadget : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    int count = 0;
    float speed = 0;
    bool armed = false;
    CVector offset = CVector(0, 0, 0);
    CQuat spin = CQuat(1, 0, 0, 0);
    char label[16] = {};
    CRuleList rules = {};
    CBox simBox;
    char caption[64] = {};
    CModelInstance staticModel;
    CDeformableModelInstance skinnedModel;  // its name and its motion state
    CVorakActor* target = nullptr;
    void archive() override;
};
