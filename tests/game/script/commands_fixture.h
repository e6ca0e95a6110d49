// The script command tests' shared fixture: the script fixture with a small
// cast whose orders are written into a log (two characters, one the hero, a
// prop and a post, a door, a platform, a trigger and a weapon), a dialogue
// database, a recording fake of the script's sound services, and a way to
// run one line in play or in a checking pass.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "anim/motion/motion.h"
#include "anim/motion/motionctrl.h"
#include "characters/weapon/weapon.h"
#include "frontend/save/savegame.h"
#include "game/mission/mission.h"
#include "objects/door/door.h"
#include "objects/platform/platform.h"
#include "objects/trigger/trigger.h"
#include "tests/game/script/script_fixture.h"

namespace scripttest {

// The orders the cast was given, "; " between them.
extern std::string gOrders;
void order(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace scripttest

// A character that writes every order it is given into the log.
class ScCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    int deadState = 0;
    bool doorOpened = false;
    CDeformableModelInstance* instance = nullptr;
    CMotionController* motion = nullptr;
    int getDeadState() override { return enableWord == kActorEnabled ? deadState : 2; }
    CDeformableModelInstance* getModelInstance() override { return instance; }
    CMotionController* getMotionController() override { return motion; }
    void setScriptWalkDest(CVorakActor* d, float a, float b) override;
    void setScriptTurnToFace(CVorakActor* t) override;
    void setScriptWalkTimer(float s) override;
    void setScriptOpenDoor(CDoor* d) override;
    bool scriptDoorOpened() override { return doorOpened; }
    void scriptLookAtSomething(CVorakActor* t) override;
    void scriptSetVictim(CCharacter* v) override;
    void setMouth(int shape, float weight) override;
    void setEye(int eye, int state, float weight) override;
    bool startGesture(const char* name) override;
    void dismemberIntoPart(CBodyPart*, int part, int flags, bool hide) override;
    void killMe(int type, const CVector* v, float angle) override;
    void hurtMe(int type, float amount) override;
};

class ScProp : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};
class ScDoor : public CDoor {
    ACTOR_TYPE_DECLARE()
};
class ScPlatform : public CPlatform {
    ACTOR_TYPE_DECLARE()
public:
    void startMoving(float position, float rate) override;
};
class ScTrigger : public CTrigger {
    ACTOR_TYPE_DECLARE()
};
class ScWeapon : public CWeapon {
    ACTOR_TYPE_DECLARE()
public:
    bool fire() override;
};

// A motion list of one motion, "wave".
class ScMotions : public CMotionList {
public:
    SMotion wave;
    ScMotions();
    int getMotionCount() const override { return 1; }
    const SMotion* motion(int) const override { return &wave; }
};

namespace scripttest {

class ScriptCommandTest : public ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The lines become the script (nothing is read from the disc).
    static void useLines(const std::string& text);
    // Runs the first line of the text (with "end" and a label "skip" after
    // it) once with a budget of a second, in play or in a checking pass; its
    // result. The debug output is captured into out.
    int step(const std::string& line, bool checking = false);
    // The same for the first line of what useLines loaded.
    int stepLoaded(bool checking = false);
    // The step's error text.
    static std::string errorText() { return CScript::syntaxError; }

    ScCharacter guard, hero;
    ScProp crate, post;
    ScDoor gate;
    ScPlatform lift;
    ScTrigger zone;
    ScWeapon rifle;
    CDeformableModel model;
    CDeformableModelInstance instance;
    ScMotions motions;
    CMotionController motion;
    std::string out;

private:
    CVorakActor* savedMissionActors = nullptr;
    SSaveGameState savedPending;
};

}  // namespace scripttest
