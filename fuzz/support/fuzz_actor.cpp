// The archive harness's actor class (see fuzz_actor.h).
#include "fuzz/support/fuzz_actor.h"

#include <new>

#include "fuzz/support/fuzz_support.h"
#include "objects/breakable/breakable.h"
#include "objects/imports/objectsimports.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tools/lib/smbwriter.h"
#include "world/actor/damage.h"

// Drives actors through untrusted text: a block is loaded, saved back, set up and hit, with file
// versions chosen by the input. The version variables outlive a single input, so they are saved
// before a block is read and put back afterwards, even when a fatal report cuts the load short.
// The remaining helpers prepare the surroundings, replacing effect calls and putting box models on
// the scratch disc, which needs fuzz::setUp first.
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
    // Saving runs outside fuzz::run, so a fatal report raised here does not jump back as one
    // during the load does.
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

void fuzz::readClassBlock(const SReadClass* classes, int count, const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14) || count < 1) return;
    // The modulo keeps any byte in range: with 3 classes, byte 5 picks index 2. Likewise a version
    // byte of 7 with a current version of 3 gives 1 + 7 % 3 = 2.
    const SReadClass& c = classes[data[0] % count];
    const int savedClass = *c.version;
    CVorakActor* actor = c.make();
    // The bases' versions, held at their current ones while the block reads.
    constexpr int kMostBases = 8;
    int* bases[kMostBases] = {};
    int savedBases[kMostBases] = {};
    int n = 0;
    // The walk starts at the parent because the class's own version comes from the input. Types
    // without a version variable take no slot.
    for (CActorType* t = actor->getActorType()->parent; t && n < kMostBases; t = t->parent) {
        if (!t->fileVersion) continue;
        bases[n] = t->fileVersion;
        savedBases[n] = *t->fileVersion;
        *t->fileVersion = t->currentFileVersion;
        ++n;
    }
    *c.version = 1 + data[1] % c.current;
    loadSaveSetUpAndHit(actor, data + 2, size - 2);
    delete actor;
    *c.version = savedClass;
    // Newest first, so that a variable shared by two bases ends at its first saved value: 2 raised
    // to 5 is saved as 2, then 5, and restored as 5, then 2.
    for (int i = n - 1; i >= 0; --i) *bases[i] = savedBases[i];
}

void fuzz::leaveOutEffects() {
    // Edits a copy of the current record, so its other entries stay bound.
    SPropEffects effects = propEffects();
    effects.cacheEffect = [](const char*) { return 1; };
    effects.startEffect = [](const char*, const CVector&, const CVector&, float) -> unsigned { return 0; };
    setPropEffects(effects);
    SObjectsImports calls = objectsImports();
    calls.cacheEffect = [](const char*) { return 1; };
    calls.startEffect = [](const char*, const CVector&, const CVector&, float) -> uint32_t { return 0; };
    setObjectsImports(calls);
}

void fuzz::putBoxModel(const std::vector<SNamedBox>& parts, const std::vector<std::string>& names) {
    smb::Model model;
    model.materials.resize(1);
    model.materials[0].diffuse.clear();
    for (const SNamedBox& b : parts) {
        smb::Part part;
        part.name = b.part;
        smb::addBox(part, b.x0, b.y0, b.z0, b.x1, b.y1, b.z1);
        model.parts.push_back(part);
    }
    const std::vector<uint8_t> bytes = smb::writeModel(model);
    for (const std::string& name : names) putFile("models/" + name + ".smb", bytes);
}
