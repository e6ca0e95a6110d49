// The level tests' fixtures.
#include "tests/world/level/level_fixture.h"

#include <cmath>

#include "render/facade/mini3d.h"
#include "runtime/memory/aram.h"

// Lets level tests run against the real loader with a known view and actors that log what they are
// asked. A level is written to bytes and read back through loadBinary, so each test loads as from
// a file. The portal set is global, so TearDown unloads it and resets its flags before the next
// test.
ACTOR_TYPE_DEFINE(LevelProbe, CVorakActor, 1);
ACTOR_TYPE_DEFINE(LevelWater, CWaterActor, 1);
ACTOR_TYPE_DEFINE(LevelGlass, CGlass, 1);
ACTOR_TYPE_DEFINE(LevelCharacter, CCharacter, 1);

bool LevelProbe::collideWithMe(CCollisionInfo& q) {
    ++queries;
    queryPurposes.push_back(q.purpose);
    return answers && collideWithMyBoundingBox(q);
}

void LevelProbe::getHurt(SDamageInfo& d) {
    // Runs before the push, so the recorded hit already carries the applied amount.
    if (takes > 0) d.appliedAmount = takes;
    hurts.push_back(d);
}

bool LevelCharacter::collideWithMe(CCollisionInfo& q) {
    q.hitPart = 3;
    q.hitPoint = getPos() + CVector(0, 1, 0);
    return true;
}

namespace leveltest {

void loadBytes(const bst::Bytes& bytes) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    gPortalSet->loadBinary(in);
}

void loadLevel(const bst::Level& level) { loadBytes(bst::write(level)); }

bst::Level twoRooms() { return bst::twoRooms(); }

void LevelTest::SetUp() {
    Mini3DTest::SetUp();
    // Scratch memory outlives a test, so only the first SetUp needing it creates it.
    if (!gScratchMemory) initScratchMemory();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setFocalLength(18.0f);
    look(CVector(-5, 0, 0), CVector(0, 1.5707963f, 0));
}

void LevelTest::TearDown() {
    gPortalSet->unload();
    gPortalSet->allRoomsVisible = 0;
    gPortalSet->firstStreamingPass = true;
    CMini3D::fogFlag = 0;
    Mini3DTest::TearDown();
}

void LevelTest::look(const CVector& eye, const CVector& orient) {
    CMini3D::setViewPosition(eye);
    CMini3D::setViewOrientation(orient);
    CMini3D::setOrigin(CVector(0, 0, 0));
}

}  // namespace leveltest
