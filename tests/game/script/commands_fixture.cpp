#include "tests/game/script/commands_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "characters/character/character.h"
#include "game/events/eventlist.h"
#include "runtime/files/stream.h"
#include "world/scene/vorakset.h"

ACTOR_TYPE_DEFINE(ScCharacter, CCharacter, 1);
ACTOR_TYPE_DEFINE(ScProp, CVorakActor, 1);
ACTOR_TYPE_DEFINE(ScDoor, CDoor, 1);
ACTOR_TYPE_DEFINE(ScPlatform, CPlatform, 1);
ACTOR_TYPE_DEFINE(ScTrigger, CTrigger, 1);
ACTOR_TYPE_DEFINE(ScWeapon, CWeapon, 1);

namespace scripttest {

// Emptied only in SetUp, so the orders of several steps in one test add up unless the test clears
// it.
std::string gOrders;

// Orders are joined with "; " in the order they arrive, so two calls read "guard.walkTimer(2);
// guard.openDoor(gate)". A single order longer than 511 characters is cut off.
void order(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (!gOrders.empty()) gOrders += "; ";
    gOrders += line;
}

}  // namespace scripttest

using scripttest::order;

namespace {
// A null actor is logged as "-", which lets a test tell a missing target from a named one.
const char* nameOf(const CVorakActor* a) { return a ? a->name : "-"; }
}  // namespace

void ScCharacter::setScriptWalkDest(CVorakActor* d, float a, float b) { order("%s.walk(%s,%g,%g)", name, nameOf(d), a, b); }
void ScCharacter::setScriptTurnToFace(CVorakActor* t) { order("%s.turnToFace(%s)", name, nameOf(t)); }
void ScCharacter::setScriptWalkTimer(float s) { order("%s.walkTimer(%g)", name, s); }
void ScCharacter::setScriptOpenDoor(CDoor* d) { order("%s.openDoor(%s)", name, nameOf(d)); }
void ScCharacter::scriptLookAtSomething(CVorakActor* t) { order("%s.lookAt(%s)", name, nameOf(t)); }
// The marker kScriptNoVictim is compared before nameOf is called, because nameOf would read a name
// through it. Null is logged as "-", the marker as "disable".
void ScCharacter::scriptSetVictim(CCharacter* v) {
    order("%s.victim(%s)", name, v == kScriptNoVictim ? "disable" : nameOf(v));
}
void ScCharacter::setMouth(int shape, float weight) { order("%s.mouth(%d,%g)", name, shape, weight); }
void ScCharacter::setEye(int eye, int state, float weight) { order("%s.eye(%d,%d,%g)", name, eye, state, weight); }
// Succeeds for "wave" alone, so a test can reach both outcomes by its choice of gesture.
bool ScCharacter::startGesture(const char* g) {
    order("%s.gesture(%s)", name, g);
    return strcmp(g, "wave") == 0;
}
void ScCharacter::dismemberIntoPart(CBodyPart*, int part, int flags, bool hide) {
    order("%s.cut(%d,%d,%d)", name, part, flags, hide);
}
// Without a vector, one "-" takes the place of the three coordinates: "guard.kill(3,-,0.50000)"
// has three fields, where a call with a vector has five.
void ScCharacter::killMe(int type, const CVector* v, float angle) {
    if (v) order("%s.kill(%d,%g,%g,%g,%.5f)", name, type, v->x, v->y, v->z, angle);
    else order("%s.kill(%d,-,%.5f)", name, type, angle);
}
void ScCharacter::hurtMe(int type, float amount) { order("%s.hurt(%d,%g)", name, type, amount); }
void ScPlatform::startMoving(float position, float rate) { order("%s.startMoving(%g,%g)", name, position, rate); }
bool ScWeapon::fire() {
    order("%s.fire", name);
    return true;
}

ScMotions::ScMotions() { strcpy(wave.name, "wave"); }

namespace scripttest {

namespace {

// The dialogue database of the tests: a spoken line, the menu's texts and a
// record without a speaker.
const char kDialogue[] =
    "hello, guard, Hello there, stranger.\n"
    "menu_title, , Choose one\n"
    "opt_a, , The first\n"
    "opt_b, , The second\n"
    "silent, , Nobody says this\n";

}  // namespace

void ScriptCommandTest::SetUp() {
    ScriptTest::SetUp();
    scripttest::gOrders.clear();
    savedPending = gPendingLoadGameState;
    place(guard, "guard");
    place(hero, "hero");
    place(crate, "crate", CVector(1, 2, 3));
    place(post, "post", CVector(11, 2, 3));
    // Kept equal to the post's position, 10 units along x from the crate; move both together.
    post.boundsCentre = CVector(11, 2, 3);
    place(gate, "gate");
    place(lift, "lift");
    place(zone, "zone");
    place(rifle, "rifle");
    makeHero(hero);
    hero.controllerPort = 0;
    // The mission's list is set aside so that this one holds just the eight actors below; TearDown
    // puts it back.
    savedMissionActors = gSit->actorList;
    gSit->actorList = nullptr;
    for (CVorakActor* a : {(CVorakActor*)&guard, (CVorakActor*)&hero, (CVorakActor*)&crate, (CVorakActor*)&post,
                           (CVorakActor*)&gate, (CVorakActor*)&lift, (CVorakActor*)&zone, (CVorakActor*)&rifle})
        a->addToEndOfList(&gSit->actorList);
    // The list behind the name index has just been replaced, so its count is reset; TearDown does
    // likewise.
    gSit->nameIndexCount = -1;
    // The guard's model has an arm and a leg; its motion list a wave.
    model.partCount = 2;
    strcpy(model.parts[0].name, "arm");
    strcpy(model.parts[1].name, "leg");
    strcpy(instance.modelName, "grunt");
    instance.model = &model;
    guard.instance = &instance;
    motion.motionList = &motions;
    guard.motion = &motion;
    // The text has to be on the disc before dbLoad asks for it.
    disc.put("world\\EN\\cmds.txt", std::string(kDialogue));
    gScript->dbLoad("cmds.txt");
    // Starts from the current imports, so entries not replaced below keep their behaviour.
    SGameImports sound = gameImports();
    sound.getWavTime = [](const char* s) {
        order("wavTime(%s)", s);
        return -1.0f;
    };
    sound.startSfx = [](void*, const char* s) {
        order("startSfx(%s)", s);
        return 0;
    };
    sound.pushSfxOptions = [] {};
    sound.setNextSfxChannel = [](int) {};
    sound.popSfxOptions = [] {};
    setGameImports(sound);
}

// The actors leave the list while it is still the fixture's own; only then does the mission's list
// return.
void ScriptCommandTest::TearDown() {
    for (CVorakActor* a : {(CVorakActor*)&crate, (CVorakActor*)&post}) a->detachMe();
    for (CVorakActor* a : {(CVorakActor*)&guard, (CVorakActor*)&hero, (CVorakActor*)&crate, (CVorakActor*)&post,
                           (CVorakActor*)&gate, (CVorakActor*)&lift, (CVorakActor*)&zone, (CVorakActor*)&rifle})
        a->removeFromList();
    gSit->actorList = savedMissionActors;
    gSit->nameIndexCount = -1;
    gPendingLoadGameState = savedPending;
    ScriptTest::TearDown();
}

// The compiled bytes stay alive in this function until loadBinary has read them through the
// stream.
void ScriptCommandTest::useLines(const std::string& text) {
    const std::vector<unsigned char> bytes = compile(text);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    gScript->loadBinary(in);
    gScript->restart();
}

// The added lines give the command something to run on to and a label, "skip", that it can name as
// a target.
int ScriptCommandTest::step(const std::string& line, bool checking) {
    useLines(line + "\nend\n:skip\nend\n");
    return stepLoaded(checking);
}

// Rewinds to the first line, so calling it again repeats the same command without a reload. The
// check mode is static, hence cleared again before returning.
int ScriptCommandTest::stepLoaded(bool checking) {
    gScript->nextCmd = 0;
    CScript::syntaxCheckMode = checking ? 1 : 0;
    int result = 0;
    out = debugOutputOf([&] {
        float budget = 1;
        result = gScript->singleStep(budget);
    });
    CScript::syntaxCheckMode = 0;
    return result;
}

}  // namespace scripttest
