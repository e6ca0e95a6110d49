// The test actor classes and the recording fakes.
#include "tests/world/actor/test_actors.h"

#include <cstdio>
#include <cstring>

#include "platform/os/clib.h"
#include "runtime/files/stream.h"

// Registers a small actor hierarchy and stands in for the calls actors make upward. Calls for
// variables, events, enabling and sound go to fakes that append a line of text to one shared
// Record, so a test can read back what happened and in what order. The same Record feeds answers
// to the actors: the current variable, the next sound handle, whether the listener is near, and
// the actors that names resolve to. SetUp empties it before installing the fakes, so a test must
// fill in its actors and answers after that.
ACTOR_TYPE_DEFINE(TestDoor, CVorakActor, 3);
ACTOR_TYPE_DEFINE(TestSwitch, CVorakActor, 3);
ACTOR_TYPE_DEFINE_ABSTRACT(TestCharacter, CVorakActor, 19);
ACTOR_TYPE_DEFINE(TestHero, TestCharacter, 2);
ACTOR_TYPE_DEFINE(TestBrokenDoor, TestDoor, 1);

// Fails whatever the base set-up returns, and overwrites any message it left. The caller's buffer
// needs at least 10 bytes: nine characters and the terminator.
bool TestBrokenDoor::setup(char* errorText, CStrList& cacheList) {
    CVorakActor::setup(errorText, cacheList);
    strcpy(errorText, "no hinges");
    return false;
}

namespace actortest {

Record& record() {
    static Record r;
    return r;
}

namespace {

std::string nameOf(const CVorakActor* a) { return a ? a->name : "(null)"; }

// The name goes only into the log; whichever variable is asked for, the answer is the actor last
// set.
CVorakActor* fakeLookup(const char* name) {
    record().calls.push_back(std::string("lookup:") + name);
    return record().thisVariable;
}
void fakeSetVariable(const char* name, CVorakActor* actor) {
    record().calls.push_back(std::string("set:") + name + "=" + nameOf(actor));
    record().thisVariable = actor;
}
// Logs the variable as it stands at the moment of the raise, which shows whether it was set
// beforehand.
void fakeRaise(const char* events) {
    record().calls.push_back(std::string("raise:") + events + " this=" + nameOf(record().thisVariable));
}
void fakeEnable(CVorakActor* actor, bool enable) {
    record().calls.push_back("enable:" + nameOf(actor) + (enable ? "=1" : "=0"));
}
void fakeKillAll(void* owner) {
    record().calls.push_back("killAll:" + nameOf(static_cast<CVorakActor*>(owner)));
}
int fakeStartAt(void* owner, const char* sfx, const CVector& at) {
    char text[256];
    snprintf(text, sizeof text, "start:%s:%s@%g,%g,%g", nameOf(static_cast<CVorakActor*>(owner)).c_str(), sfx,
             double(at.x), double(at.y), double(at.z));
    record().calls.push_back(text);
    // The four start and queue fakes share this counter, so handles run 100, 101, 102 across them
    // and a later "kill:101" names one sound.
    return record().nextHandle++;
}
int fakeStartFollowing(void* owner, const char* sfx, const CVector* at) {
    record().calls.push_back("follow:" + nameOf(static_cast<CVorakActor*>(owner)) + ":" + sfx);
    (void)at;
    return record().nextHandle++;
}
int fakeQueueAt(void* owner, const char* sfx, const CVector& at, float delay) {
    (void)at;
    char text[256];
    snprintf(text, sizeof text, "queue:%s:%s+%g", nameOf(static_cast<CVorakActor*>(owner)).c_str(), sfx,
             double(delay));
    record().calls.push_back(text);
    return record().nextHandle++;
}
int fakeQueueFollowing(void* owner, const char* sfx, const CVector* at, float delay) {
    (void)at;
    (void)delay;
    record().calls.push_back("queueFollow:" + nameOf(static_cast<CVorakActor*>(owner)) + ":" + sfx);
    return record().nextHandle++;
}
void fakeKillSfx(int handle) { record().calls.push_back("kill:" + std::to_string(handle)); }
bool fakeNear(float, float, float, float d) {
    // The distance is cut to a whole number: 12.9 is logged as "near?12".
    record().calls.push_back("near?" + std::to_string(int(d)));
    return record().listenerNear;
}

// Actor references as the mission writes them: a quoted name or "(none)".
bool fakeLoadActorPtr(CInStream& s, const char*, const char*, CVorakActor** out) {
    char text[64] = {};
    int c;
    do c = s.getChar();
    while (c == ' ' || c == '\t');
    // Storing stops at 63 characters, so the zero-filled array keeps its terminator.
    int n = 0;
    if (c == '"') {
        while ((c = s.getChar()) >= 0 && c != '"' && n < 63) text[n++] = char(c);
    }
    while (c >= 0 && c != '\n') c = s.getChar();
    *out = nullptr;
    // Case is ignored and the first match wins. An unknown name gives null, yet the load still
    // succeeds.
    for (CVorakActor* a : record().actors)
        if (stricmp(a->name, text) == 0) {
            *out = a;
            break;
        }
    return true;
}
void fakeSaveActorPtr(CVorakActor* actor, COutStream& s, const char*, const char* description) {
    // A null actor is written as a quoted "(none)", which loads back as null as long as no listed
    // actor has that name.
    s.printf("\"%s\"    // %s\n", actor ? actor->name : "(none)", description ? description : "");
}

}  // namespace

void ActorTest::SetUp() {
    // The Record is static and outlives each test, so calls left by the previous one must go
    // first.
    record() = Record();
    // A default-constructed set of imports, used below to put the model name, sim box and motion
    // state entries back to their defaults.
    const SWorldImports none;
    SWorldImports fakes = worldImports();
    fakes.lookupActorVariable = fakeLookup;
    fakes.setActorVariable = fakeSetVariable;
    fakes.raiseEvent = fakeRaise;
    fakes.enableActor = fakeEnable;
    fakes.killAllSfxFor = fakeKillAll;
    fakes.startSfxAt = fakeStartAt;
    fakes.startSfxFollowing = fakeStartFollowing;
    fakes.queueSfxAt = fakeQueueAt;
    fakes.queueSfxFollowing = fakeQueueFollowing;
    fakes.killSfx = fakeKillSfx;
    fakes.soundIsWithinDistance = fakeNear;
    fakes.loadActorPtr = fakeLoadActorPtr;
    fakes.saveActorPtr = fakeSaveActorPtr;
    fakes.setDeformableModelName = none.setDeformableModelName;
    fakes.deformableModelName = none.deformableModelName;
    fakes.loadSimBox = none.loadSimBox;
    fakes.saveSimBox = none.saveSimBox;
    fakes.loadMotionState = none.loadMotionState;
    fakes.saveMotionState = none.saveMotionState;
    setWorldImports(fakes);
}

}  // namespace actortest
