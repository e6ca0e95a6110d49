// The actor class of the archive harness and its seeds: one value of each
// archived kind above the base properties, so that every value line form of
// the property archive is read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "anim/model/instance.h"
#include "anim/rigid/box.h"
#include "characters/character/character.h"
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

// The character harness's creature: a character with two carry hands.
class CFuzzCreature : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    CFuzzCreature() { allocCarryHandList(2); }
};

namespace fuzz {

// The actor's block read from text under fuzz::run; one that reads is
// written back, set up and, when set up, hit four times (each hit a new
// attack of 4 points) and processed a frame after each hit. A fatal report
// ends the step it stops in; the actor stays the caller's to delete.
void loadSaveSetUpAndHit(CVorakActor* actor, const uint8_t* text, size_t length);

}  // namespace fuzz
