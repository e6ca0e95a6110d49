/*
 * Stands in for the engine around a game view: collision, water, camera jumps and drawing counters
 * are answered from one static world object. The import record takes plain functions, so they
 * reach that object through viewWorld(), which the fixture's world member also refers to. It
 * outlives each test, so SetUp and TearDown both assign it afresh. SetUp saves the game's globals
 * before changing them, and TearDown puts them back.
 */
#include "tests/game/views/view_fixture.h"

#include "runtime/math/mathutil.h"

ACTOR_TYPE_DEFINE(ViewHero, CMainCharacter, 1);
ACTOR_TYPE_DEFINE(ViewProp, CVorakActor, 1);
ACTOR_TYPE_DEFINE(ViewElevator, CElevator, 1);

namespace viewtest {

SViewWorld& viewWorld() {
    static SViewWorld w;
    return w;
}

namespace {
bool collide(CCollisionInfo& q) { return viewWorld().triangles.answer(q); }
float water(const CVector&) { return viewWorld().water; }
void jump() { ++viewWorld().cameraJumps; }
void counters(int* out) {
    const int k = viewWorld().counterReads++;
    // Slot i rises by i + 1 between successive reads: reads 0 and 1 give slot 2 the values 0 and
    // 3.
    for (int i = 0; i < kGameViewRenderCounters; ++i) out[i] = k * (i + 1);
}
int midDraw() { return 16384; }  // every random draw in the middle: no jitter
}  // namespace

void place(CVorakActor* a, const CVector& p, const CVector& o) {
    CBoundingBox3D box;
    box.min = CVector(-1, -1, -1);
    box.max = CVector(1, 1, 1);
    a->setBoundingBox(box);
    a->setPos(&p, &o);
}

void expectVec(const CVector& v, float x, float y, float z, float eps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void GameViewTest::SetUp() {
    savedGame = ourGame;
    for (int i = 0; i < kMaxHeroes; ++i) savedHeroes[i] = gHeroList[i];
    savedHeroCount = gHeroCount;
    savedCameraHeight = cameraHeight;
    savedRenderView = gRenderView;
    world = SViewWorld();
    SGameImports fake = gameImports();
    fake.collisionDetection = collide;
    fake.getWaterHeight = water;
    fake.setCameraJump = jump;
    fake.readDrawingCounters = counters;
    setGameImports(fake);
    useRandomDraws(midDraw);
    ourGame.cameraMode = kCameraModeNormal;
    ourGame.letterboxMode = 0;
    ourGame.resetTimeFactor();
    static int testIndex = 0;
    heroPos = CVector(1000.0f * (float)++testIndex, 0.0f, 0.0f);
    hero = new ViewHero;
    place(hero, heroPos);
    gHeroList[0] = hero;
    gHeroList[1] = nullptr;
    gHeroCount = 1;
    view.reset(hero);
    // The reset above reports a camera jump itself, so the count is cleared last and tests start
    // from zero.
    world.cameraJumps = 0;
}

void GameViewTest::TearDown() {
    // The slot is emptied first so that the list never points at a deleted hero.
    gHeroList[0] = nullptr;
    delete hero;
    for (int i = 0; i < kMaxHeroes; ++i) gHeroList[i] = savedHeroes[i];
    gHeroCount = savedHeroCount;
    ourGame = savedGame;
    cameraHeight = savedCameraHeight;
    gRenderView = savedRenderView;
    world = SViewWorld();
}

}  // namespace viewtest
