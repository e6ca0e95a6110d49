// The archive harness's actor class (see fuzz_actor.h).
#include "fuzz/support/fuzz_actor.h"

#include <new>

ACTOR_TYPE_DEFINE(CFuzzGadget, CVorakActor, 1);

void CFuzzGadget::archive() {
    CVorakActor::archive();
    archiveInt(&count, "count");
    archiveFloat(&speed, "speed");
    archiveBool(&armed, "armed");
    archiveVector(&offset, "offset");
    archiveQuat(&spin, "spin");
    archiveString(label, "label");
    archiveRuleList(&rules, "rules");
    archiveSimBox(&simBox, "simBox");
    archiveLocalizedString(caption, "caption");
    archiveModelName(&staticModel, "model");
    archiveModelName(&skinnedModel, "skinnedModel");
    archiveActorPtr(&target, "target");
    archiveMotionState(&skinnedModel, "motion");
}
