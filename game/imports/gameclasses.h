// The actor classes of the layers above that the game names: the class
// checks of its commands and conditions ("this command requires an actor of
// type CCharacter") and its casts. The game does not include those classes'
// headers; it finds their records in the actor type registry by name, once,
// at the first use. Each answers the class's own record, the very one its
// registryEntry is. Fatal when the class is not registered, which a program
// linked whole never sees.
#pragma once

class CActorType;

const CActorType& characterClass();  // CCharacter
const CActorType& heroClass();       // CMainCharacter, the hero's class
const CActorType& weaponClass();     // CWeapon
const CActorType& alarmClass();      // CAlarm
const CActorType& doorClass();       // CDoor
const CActorType& elevatorClass();   // CElevator
const CActorType& glassClass();      // CGlass
const CActorType& leverClass();      // CLever
const CActorType& platformClass();   // CPlatform
const CActorType& spawnClass();      // CSpawn
const CActorType& triggerClass();    // CTrigger
