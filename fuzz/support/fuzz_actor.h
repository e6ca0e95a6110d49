// The actor class of the archive harness and its seeds: one value of each
// archived kind above the base properties, so that every value line form of
// the property archive is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A class a harness reads: its version variable, the highest version it
// reads and a fresh actor of it.
struct SReadClass {
    int* version;
    int current;
    CVorakActor* (*make)();
};

// An input of a class byte (which of the classes), a version byte (the
// class's file version, 1 to its current one) and one actor block: read
// into a fresh actor of the class at that version, its base classes at
// their current versions, through loadSaveSetUpAndHit; every version is put
// back and the actor deleted. Inputs under 2 bytes or over 16 KiB do
// nothing.
void readClassBlock(const SReadClass* classes, int count, const uint8_t* data, size_t size);

// The effect caches left out: the props' and the placed objects' effect
// calls cache every effect and start none.
void leaveOutEffects();

// One box part of a model: its name and its corners.
struct SNamedBox {
    const char* part;
    float x0, y0, z0, x1, y1, z1;
};
// A model of the parts, untextured, put on the scratch disc as
// models/NAME.smb under each of the names.
void putBoxModel(const std::vector<SNamedBox>& parts, const std::vector<std::string>& names);

}  // namespace fuzz
