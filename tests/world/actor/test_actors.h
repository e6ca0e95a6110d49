// A small actor hierarchy of the world tests, registered like the game's
// classes: TestDoor, TestSwitch, the abstract TestCharacter and TestHero
// derived from it; and recording fakes of the calls the actors make upward.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/world_imports.h"
#include "world/actor/actor.h"
#include "world/actor/archive.h"

class TestDoor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

class TestSwitch : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

class TestCharacter : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

class TestHero : public TestCharacter {
    ACTOR_TYPE_DECLARE()
};

// A door whose set-up fails with a message.
class TestBrokenDoor : public TestDoor {
    ACTOR_TYPE_DECLARE()
public:
    bool setup(char* errorText, CStrList& cacheList) override;
};

namespace actortest {

// What the fakes saw, in order ("raise:<events> this=<name>", "kill:<handle>", ...).
struct Record {
    std::vector<std::string> calls;
    CVorakActor* thisVariable = nullptr;
    int nextHandle = 100;
    bool listenerNear = true;
    // Actors the fake mission knows by name (for actor references).
    std::vector<CVorakActor*> actors;
};
Record& record();

// Binds the recording fakes as the actors' and the archive's calls upward
// (the archive's model names and nested states at their defaults); the
// program's record is put back afterwards.
class ActorTest : public testing::Test {
protected:
    void SetUp() override;

private:
    ScopedWorldImports imports;
};

}  // namespace actortest
