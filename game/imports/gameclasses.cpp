// The classes of the layers above, found in the actor type registry (see
// gameclasses.h).
#include "game/imports/gameclasses.h"

#include "runtime/base/gtfo.h"
#include "world/actor/actortype.h"

namespace {

const CActorType& registered(const char* name) {
    const CActorType* type = findActorTypeByClassName(name);
    if (!type) GTFO("Actor class %s is not registered", name);
    return *type;
}

}  // namespace

const CActorType& characterClass() {
    static const CActorType& type = registered("CCharacter");
    return type;
}
const CActorType& heroClass() {
    static const CActorType& type = registered("CMainCharacter");
    return type;
}
const CActorType& weaponClass() {
    static const CActorType& type = registered("CWeapon");
    return type;
}
const CActorType& alarmClass() {
    static const CActorType& type = registered("CAlarm");
    return type;
}
const CActorType& doorClass() {
    static const CActorType& type = registered("CDoor");
    return type;
}
const CActorType& elevatorClass() {
    static const CActorType& type = registered("CElevator");
    return type;
}
const CActorType& glassClass() {
    static const CActorType& type = registered("CGlass");
    return type;
}
const CActorType& leverClass() {
    static const CActorType& type = registered("CLever");
    return type;
}
const CActorType& platformClass() {
    static const CActorType& type = registered("CPlatform");
    return type;
}
const CActorType& spawnClass() {
    static const CActorType& type = registered("CSpawn");
    return type;
}
const CActorType& triggerClass() {
    static const CActorType& type = registered("CTrigger");
    return type;
}
