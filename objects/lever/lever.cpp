// The lever: its value, travel, links, events and sound.
#include "objects/lever/lever.h"

#include "world/scene/vorakset.h"

// Holds a value and passes each change on to the levers linked with it. The value changes by two
// routes: setOnPct jumps to it, and process travels toward moveToPct at a fixed rate. Both store
// the new value first and then call spread, which calls setOnPct on the neighbours, so a change
// can run along a whole chain of links.
ACTOR_TYPE_DEFINE(CLever, CVorakActor, 9);

namespace {
constexpr float kHeldOnAbove = 0.9f;
constexpr float kHeldOffBelow = 0.1f;
}  // namespace

CLever::CLever() { model.setModelName("question.smf"); }

void CLever::archive() {
    CVorakActor::archive();
    // Keys newer than the file are skipped and their fields keep their defaults: a version 1 file
    // leaves momentaryFlag at 1.
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    archiveInt(&leverType, "leverType");
    archiveString(onEvent, "onEvent");
    archiveString(offEvent, "offEvent");
    archiveString(sound, "sound");
    archiveFloat(&param, "param");
    if (v >= 2) archiveInt(&momentaryFlag, "momentaryFlag");
    if (v >= 3) archiveActorPtr(&linkedLever, "linkedLever");
    if (v >= 4) archiveInt(&endVertexIndex, "endVertexIndex");
    if (v >= 5) {
        archiveInt(&moving, "moving");
        archiveFloat(&moveToPct, "moveToPct");
    }
    if (v >= 6) archiveRuleList(&rules, "rules");
    if (v >= 7) archiveInt(&allowedSides, "allowedSides");
    if (v >= 8) archiveInt(&enableCollision, "enableCollision");
    if (v >= 9) archiveInt(&renderInShadowFlag, "renderInShadowFlag");
}

bool CLever::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // A link read from a level names an actor that may be no lever.
    if (linkedLever && !actorCast(linkedLever, registryEntry.nameHash)) linkedLever = nullptr;
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    return true;
}

void CLever::spread(float pct, int silent) {
    if (linkedLever) linkedLever->setOnPct(pct, silent);
    // A link is stored on one side only, so the levers that point here have to be found by
    // searching the whole actor list.
    for (int i = 0; i < gSet->actorCount; ++i) {
        auto* other = static_cast<CLever*>(actorCast(gSet->actorList[i], registryEntry.nameHash));
        if (other && other != this && other->linkedLever == this) other->setOnPct(pct, silent);
    }
}

void CLever::setOnPct(float pct, int silent) {
    // This also ends the recursion. If A and B name each other, A stores 1 and sets B, B stores 1
    // and calls A back, and A returns here.
    if (param == pct) return;
    // The events and the sound compare against the old value, so they must come before the store.
    // Going from 0.5 to 1 raises onEvent; going from 1 to 1.2 does not.
    if (pct <= 0 && param > 0) raiseEvent(offEvent);
    if (pct >= 1 && param < 1) raiseEvent(onEvent);
    if (!silent && sound[0] && leavesAnEnd(param, pct)) startSfx(sound);
    param = pct;
    spread(pct, silent);
}

void CLever::process(float dt) {
    if (moving) {
        const float before = param;
        // The direction is fixed before the step, so that overshoot can be told. At 0.8 heading
        // for 1, a dt of 0.05 adds 0.3, and 1.1 is cut back to 1. A lever already on its target
        // counts as going down and arrives in the same frame.
        const bool up = param < moveToPct;
        param += up ? kTravelRate * dt : -kTravelRate * dt;
        if (up ? param >= moveToPct : param <= moveToPct) {
            param = moveToPct;
            moving = 0;
            // A momentary lever raises its event once, on arrival near an end; stopping at 0.5
            // raises neither.
            if (momentaryFlag) {
                if (up && param > kHeldOnAbove) raiseEvent(onEvent);
                else if (!up && param < kHeldOffBelow) raiseEvent(offEvent);
            }
        }
        if (sound[0] && leavesAnEnd(before, param)) startSfx(sound);
        spread(param, 0);
    }
    // This runs whether or not the lever moved, so a held lever resting within 0.1 of an end keeps
    // its event raised.
    if (!momentaryFlag) {
        if (param < kHeldOffBelow) raiseEvent(offEvent);
        if (param > kHeldOnAbove) raiseEvent(onEvent);
    }
}

bool CLever::render() {
    if (gSet->shadowRenderMode && !renderInShadowFlag) return false;
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible && model.getModelPtr()) model.render(nullptr);
    instanceRestore();
    return visible;
}

bool CLever::collideWithMe(CCollisionInfo& q) { return enableCollision && collideWithMyBoundingBox(q); }
