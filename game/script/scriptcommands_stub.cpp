// Stand-in for the script's commands, until they are built: every command
// takes the rest of its line as its arguments, does nothing and is done, so
// a script runs through them.
#include <cstring>

#include "game/script/script.h"

namespace {

bool placeholderCommand() {
    CScript::parms += strlen(CScript::parms);
    return true;
}

}  // namespace

bool CScript::doCmd_dbConversation() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_dbSay() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_dbStartSay() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_dbTimedDisplay() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_display() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_fade() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_letterbox() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_menuReset() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_menuAddItem() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_menuRun() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_raise() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_say() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_setMissionDescription() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_setSayTimeOverride() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_setSkipLabel() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_setSpeaker() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_shutUp() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_startSay() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_wait() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_waitFor() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_chainToMission() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_queueVideo() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_setDeathAltitude() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_setIniInt() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_startSpecialCredits() {
    // TODO: placeholder
    return placeholderCommand();
}

bool CScript::doCmd_endSpecialCredits() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_addCharacterHealthBar() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_allowEnemyAttack() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_allowHeroControls() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_allowHeroDamage() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_attachActorToActor() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_attachActorToPlatform() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_cacheVcrFile() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_cancelWalkTo() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_detachActorFromActor() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_dismember() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_fireweapon() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_gesture() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_getIniInt() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_getTriggerActor() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_lookAt() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_movePlatform() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_openDoor() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_removeCharacterHealthBar() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setActorVariable() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setAmbientSound() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setCharacterHealth() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setEyes() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setHero() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setMouth() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setSwitchmap() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setTimeFactor() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setVictim() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_setWalkTimeout() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_snapToFace() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_timedDisplay() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_turnToFace() {
    // TODO: placeholder
    return placeholderCommand();
}

bool doCmd_walkTo() {
    // TODO: placeholder
    return placeholderCommand();
}
