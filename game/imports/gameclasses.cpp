// The classes of the layers above, found in the actor type registry (see
// gameclasses.h).
#include "game/imports/gameclasses.h"

#include "runtime/base/gtfo.h"
#include "world/actor/actortype.h"

namespace {

// The class's record, looked up once into *found. The look-up is repeated
// after a fatal report that returned (a harness), never left half done.
const CActorType& registered(const CActorType*& found, const char* name) {
    if (!found) {
        found = findActorTypeByClassName(name);
        if (!found) GTFO("Actor class %s is not registered", name);
    }
    return *found;
}

}  // namespace

const CActorType& characterClass() {
    static const CActorType* type;
    return registered(type, "CCharacter");
}
const CActorType& heroClass() {
    static const CActorType* type;
    return registered(type, "CMainCharacter");
}
const CActorType& weaponClass() {
    static const CActorType* type;
    return registered(type, "CWeapon");
}
const CActorType& alarmClass() {
    static const CActorType* type;
    return registered(type, "CAlarm");
}
const CActorType& doorClass() {
    static const CActorType* type;
    return registered(type, "CDoor");
}
const CActorType& elevatorClass() {
    static const CActorType* type;
    return registered(type, "CElevator");
}
const CActorType& glassClass() {
    static const CActorType* type;
    return registered(type, "CGlass");
}
const CActorType& leverClass() {
    static const CActorType* type;
    return registered(type, "CLever");
}
const CActorType& platformClass() {
    static const CActorType* type;
    return registered(type, "CPlatform");
}
const CActorType& spawnClass() {
    static const CActorType* type;
    return registered(type, "CSpawn");
}
const CActorType& triggerClass() {
    static const CActorType* type;
    return registered(type, "CTrigger");
}
