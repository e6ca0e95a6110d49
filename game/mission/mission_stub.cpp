// Stand-in bodies of the mission's start-up and shutdown steps, until the
// missions are built.
#include "game/mission/mission.h"

#include "anim/rigid/rigidbody.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

CVorakMission ourMission;
CVorakMission* gSit = &ourMission;

void CVorakMission::init() {
    // TODO: placeholder
}

void CVorakMission::kill() {
    // TODO: placeholder
    // The actors go: the rigid bodies' shared query forgets the box actors
    // it ignores.
    CRigidBody::resetCollisionInfo();
}

CVorakActor* CVorakMission::findActorByName(const char* name) {
    // TODO: placeholder
    (void)name;
    return nullptr;
}

void CVorakMission::enableActor(CVorakActor* actor, bool enable) {
    // TODO: placeholder
    (void)actor;
    (void)enable;
}

CVorakActor* CVorakMission::loadActorPtr(CInStream& s, const char* ownerName, const char* description) {
    // TODO: placeholder
    // No actor is known yet: the reference's line is read and gives null; a
    // reference missing at the end of the text is the reader's own error.
    if (s.eof())
        GTFO("Error reading actor pointer.\nOwner: %s\nDescription: %s\n", ownerName ? ownerName : "(unknown)",
             description ? description : "(unknown)");
    s.skipLine();
    return nullptr;
}

void CVorakMission::saveActorPtr(CVorakActor* actor, COutStream& s, const char* ownerName,
                                 const char* description) {
    // TODO: placeholder
    (void)actor;
    (void)s;
    (void)ownerName;
    (void)description;
}
