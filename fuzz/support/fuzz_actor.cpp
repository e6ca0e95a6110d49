// The archive harness's actor class (see fuzz_actor.h).
#include "fuzz/support/fuzz_actor.h"

#include <new>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "world/actor/damage.h"

ACTOR_TYPE_DEFINE(CFuzzGadget, CVorakActor, 1);
ACTOR_TYPE_DEFINE(CFuzzCreature, CCharacter, 1);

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

void fuzz::loadSaveSetUpAndHit(CVorakActor* actor, const uint8_t* text, size_t length) {
    const bool read = fuzz::run([&] {
        CInStreamMemory in(text, int(length));
        actor->load(in);
    });
    if (!read) return;
    COutStreamMemory out;
    actor->save(out);
    fuzz::run([&] {
        CStrList files;
        char error[256] = "";
        if (!actor->setup(error, files)) return;
        SDamageInfo hit;
        hit.amount = 4.0f;
        for (int i = 0; i < 4; ++i) {
            hit.attackId = SDamageInfo::getNextAttackId();
            actor->getHurt(hit);
            actor->process(1.0f / 30.0f);
        }
    });
}
