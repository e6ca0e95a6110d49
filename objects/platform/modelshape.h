// What the level machinery (platforms, elevator cars, spinners, pendulums)
// does alike with the model it is: drawing it in the actor's frame, and
// answering a collision query with its collision parts or its box.
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CCollisionInfo;

// Draws the model in the actor's frame when the actor's box is in view, and
// marks the actor seen outside the shadow pass; whether the box was in view.
bool drawActorModel(CVorakActor& actor, const CModelInstance& model);
// The query against the model's collision parts, or the actor's box when the
// model has none (or is not cached); true on a contact, with the hit's
// ground type set to groundType.
bool collideWithActorModel(CVorakActor& actor, const CModelInstance& model, CCollisionInfo& q, int groundType);
