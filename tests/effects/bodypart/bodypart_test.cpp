// Severed body parts: taking slots, the launch speed, moving parts in (and
// the refusals), explosion pushes, blood suppression, falling off a hidden
// piece and the thuds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "effects/bodypart/bodypart.h"
#include "effects/fire/firecalls.h"
#include "effects/gore/gore.h"
#include "game/loop/game.h"
#include "runtime/base/frametime.h"
#include "tests/support/anim_fixture.h"
#include "tests/support/debug_text.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/random_draws.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

namespace {

using animtest::boxModel;
using animtest::fourBoneSkeleton;
using animtest::loadModel;
using animtest::loadSkeleton;

// The seed is global because the draw is handed over as a plain function. SetUp puts it back to 1,
// so a test sees the same draws whichever tests ran before it.
unsigned seed = 1;
int seededDraw() {
    // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on. From
    // seed 1 the first step gives 1103527590.
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 30 are kept, so a draw lies in 0..32767. The first one after a reset is
    // 1103527590 >> 16 = 16838.
    return int((seed >> 16) & 0x7FFF);
}
std::vector<std::string> sounds;

// Reports no hit for both level and scene queries, so pieces fly freely and land only where a test
// calls hit itself.
bool noLevel(CCollisionInfo&) { return false; }

// A fixture with a fixed random sequence, no collision and recorded sounds. The pool of pieces is
// global, so it is emptied on both sides of a test.
class BodyPartTest : public animtest::AnimTest {
protected:
    ScopedFrameClock clock;
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    ScopedImports<SFireCalls, fireCalls, setFireCalls> calls;
    ScopedRuntimeImports runtime;
    // Read when the fixture is constructed, before SetUp and the test body, so TearDown can put
    // back the value from before the test.
    int savedSuppressed = gGame->bloodSuppressed;

    void SetUp() override {
        seed = 1;
        useRandomDraws(seededDraw);
        // The current table is copied, two entries are changed and the whole is set again, so the
        // other imports stay as they were.
        SWorldImports w = worldImports();
        w.levelCollision = noLevel;
        w.sceneCollision = noLevel;
        setWorldImports(w);
        SFireCalls c = fireCalls();
        // A lambda without captures converts to a function pointer, which is why the names go to a
        // global list. The returned handle is the list's new size, so the first sound gets 1 and
        // no handle is 0.
        c.startSfx = [](void*, const char* name, const CVector*) {
            sounds.emplace_back(name);
            return int(sounds.size());
        };
        c.killSfx = [](int) { return true; };
        setFireCalls(c);
        sounds.clear();
        resetBodyParts();
        frameSeconds = 0.1f;
    }
    void TearDown() override {
        // Pieces refer to the models they were cut from, so they are emptied before the base
        // fixture is torn down.
        resetBodyParts();
        ourGore.reset();
        gGame->bloodSuppressed = savedSuppressed;
        AnimTest::TearDown();
    }
    // A null velocity asks for a random throw; a pointer to a zero vector asks for a piece that
    // stays still. The two are not interchangeable.
    CBodyPart* make(const CVector& at, const CVector* v = nullptr, int blood = kBloodRed) {
        return createBodyPart(at, CVector(0, 0, 0), v, nullptr, blood);
    }
    // The skeleton is loaded first because the model refers to it by name. The four boxes sit on
    // the four bones, so part indices 0 to 3 are valid. Each model needs its own names to count as
    // a different one.
    static const CDeformableModel* model(const char* skeleton, const char* name) {
        loadSkeleton(fourBoneSkeleton(), skeleton);
        return loadModel(boxModel(skeleton, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}}), name);
    }
};

// A launch slower than 3 keeps its direction and is scaled up: length 1 becomes 3. A speed of 8 is
// already enough and passes unchanged. A zero vector has no direction to stretch, so it stays
// zero.
TEST_F(BodyPartTest, LaunchSpeedIsStretchedToThreeExceptForZero) {
    struct Case {
        CVector given, launched;
    } const cases[] = {
        {CVector(0, 1, 0), CVector(0, 3, 0)},
        {CVector(0, 0, 0), CVector(0, 0, 0)},
        {CVector(0, 0, 8), CVector(0, 0, 8)},
    };
    for (const Case& c : cases) {
        CBodyPart* b = make(CVector(1, 2, 3), &c.given);
        EXPECT_FLOAT_EQ(b->launchVelocity.y, c.launched.y);
        EXPECT_FLOAT_EQ(b->launchVelocity.z, c.launched.z);
        EXPECT_FLOAT_EQ(b->position.x, 1.0f);
    }
    // With no velocity given the throw is random, but its speed is 10 and it climbs at 45 degrees
    // or more, so y is at least about 7.07.
    CBodyPart* thrown = make(CVector(0, 0, 0));
    EXPECT_NEAR(thrown->launchVelocity.length(), 10.0f, 1e-3f);
    EXPECT_GE(thrown->launchVelocity.y, 10.0f * std::sin(3.14159265f / 4.0f) - 1e-3f);
}

TEST_F(BodyPartTest, AFullPoolReplacesARandomPiece) {
    for (int i = 0; i < kMaxBodyParts; ++i) make(CVector(float(i), 0, 0));
    EXPECT_EQ(bodyPartsTaken(), kMaxBodyParts);
    // The filling pieces have x from 0 upwards, so -7 can only belong to the new one.
    CBodyPart* extra = make(CVector(-7, 0, 0));
    EXPECT_EQ(bodyPartsTaken(), kMaxBodyParts);
    // The returned pointer must lie inside the pool: a full pool reuses one of its slots and does
    // not allocate.
    EXPECT_GE(extra, bodyPartSlots());
    EXPECT_LT(extra, bodyPartSlots() + kMaxBodyParts);
    EXPECT_FLOAT_EQ(extra->position.x, -7.0f);
}

TEST_F(BodyPartTest, PartsOfOneModelShareAPieceAndAnotherModelIsRefused) {
    const CDeformableModel* a = model("cut_a.skl", "cut_a.dfm");
    const CDeformableModel* b = model("cut_b.skl", "cut_b.dfm");
    ASSERT_TRUE(a && b);
    CDeformableModelInstance first, second;
    first.setModelPtr(a);
    second.setModelPtr(b);
    CBodyPart* piece = make(CVector(0, 5, 0));
    // The first part ties the piece to its model and skeleton; later parts of that model are added
    // to the same piece.
    piece->dismemberIntoMe(first, 1);
    piece->dismemberIntoMe(first, 2);
    EXPECT_TRUE(piece->partIncluded[1] && piece->partIncluded[2]);
    EXPECT_FALSE(piece->partIncluded[0]);
    EXPECT_FALSE(first.getPartStatus(1));
    EXPECT_EQ(piece->boneCount, 4);

    const std::string text = debugTextOf([&] { piece->dismemberIntoMe(second, 3); });
    EXPECT_EQ(text, "BODYPART WARNING: Tried to dismember from model 'cut_b.dfm',\n  but body part was already setup "
                    "with model 'cut_a.dfm'\n");
    // The character loses the part even when the piece refuses it.
    EXPECT_FALSE(second.getPartStatus(3));  // hidden on its character
    EXPECT_FALSE(piece->partIncluded[3]);

    // A part index of 100 or more is refused with a warning naming the model.
    CBodyPart* other = make(CVector(0, 5, 0));
    const std::string bad = debugTextOf([&] { other->dismemberIntoMe(first, 100); });
    EXPECT_NE(bad.find("'cut_a.dfm'"), std::string::npos);
    EXPECT_EQ(other->model, nullptr);

    // A skeleton past the piece's 120 bones: the part is hidden, no piece.
    CDeformableModelInstance big;
    big.setModelPtr(a);
    const int realBones = big.boneCount;
    // The count is faked as 121 for this one call and put back straight after, so the instance is
    // never otherwise used with a count that its four bones don't match.
    big.boneCount = kBodyPartMaxBones + 1;
    const std::string tooMany = debugTextOf([&] { other->dismemberIntoMe(big, 0); });
    big.boneCount = realBones;
    EXPECT_NE(tooMany.find("'cut_a.dfm'"), std::string::npos);
    EXPECT_EQ(other->model, nullptr);
    EXPECT_FALSE(big.getPartStatus(0));
    // Both refusals left the piece without a model, so finalize has nothing to launch and life
    // stays 0.
    other->finalize();
    EXPECT_FLOAT_EQ(other->life, 0.0f);  // nothing launched

    // The held parts are centred on the piece: its box is around its origin.
    piece->finalize();
    // A minimum and maximum that cancel out mean the box is centred on the origin. The piece's
    // position takes up the shift, so the parts stay where they were in the world.
    EXPECT_NEAR(piece->bounds.min.y + piece->bounds.max.y, 0.0f, 1e-4f);
    // Arm at 1 and hand at 1 + 2 above the root, unit boxes: centre 2 up.
    EXPECT_NEAR(piece->position.y, 5.0f + 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(piece->life, 10.0f);
}

TEST_F(BodyPartTest, AnExplosionThrowsPiecesUpAndAway) {
    // An explicit zero keeps the random throw out, so the velocities measured below come from the
    // explosion alone.
    CVector still(0, 0, 0);
    // This piece is 5 from the centre, half the radius, in direction (0.6, 0.8) on the ground. The
    // other one is 30 away, three times the radius.
    CBodyPart* inside = make(CVector(3, 0, 4), &still);
    CBodyPart* outside = make(CVector(30, 0, 0), &still);
    // Set to a non-zero value so that the check for 0 below proves the explosion cleared it.
    inside->restTime = 1.0f;
    checkForBodyPartsInExplosion(CVector(0, 0, 0), 10.0f);
    EXPECT_GE(inside->velocity.y, 20.0f);
    EXPECT_LE(inside->velocity.y, 25.0f);
    const float out = std::hypot(inside->velocity.x, inside->velocity.z);
    EXPECT_GE(out, 10.5f - 1e-3f);
    EXPECT_LE(out, 12.5f + 1e-3f);
    EXPECT_GT(inside->velocity.x, 0.0f);  // away from the centre
    EXPECT_GT(inside->velocity.z, 0.0f);
    // Neither piece was finalized, so a life of 10 is given by the explosion itself, while the one
    // out of reach keeps 0.
    EXPECT_FLOAT_EQ(inside->life, 10.0f);
    EXPECT_FLOAT_EQ(inside->restTime, 0.0f);
    EXPECT_FLOAT_EQ(outside->life, 0.0f);
}

TEST_F(BodyPartTest, SuppressedRedBloodIsNotSteppedAndFlightsEnd) {
    const CDeformableModel* a = model("cut_c.skl", "cut_c.dfm");
    CDeformableModelInstance inst;
    inst.setModelPtr(a);
    CVector up(0, 5, 0);
    CBodyPart* piece = make(CVector(0, 10, 0), &up);
    piece->dismemberIntoMe(inst, 0);
    piece->finalize();
    // Taken after finalize, which moves the position to the centre of the held parts.
    const CVector start = piece->position;
    gGame->bloodSuppressed = 1;
    processBodyParts(0.1f);
    EXPECT_FLOAT_EQ(piece->position.y, start.y);
    gGame->bloodSuppressed = 0;
    processBodyParts(0.1f);
    EXPECT_GT(piece->position.y, start.y);
    // 120 frames of 0.1 s are 12 s, which outlasts the 10 s of life with room for rounding.
    for (int f = 0; f < 120; ++f) processBodyParts(0.1f);
    EXPECT_FLOAT_EQ(piece->life, 0.0f);  // 10 s of flight
}

TEST_F(BodyPartTest, ThudsPickTheSoundOfTheGround) {
    // (ground type, sound or empty)
    struct Case {
        int ground;
        const char* sound;
    } const cases[] = {{0, "bodypart-"}, {1, ""}, {6, ""}, {13, "bodypart-"}, {18, ""}};
    for (const Case& c : cases) {
        sounds.clear();
        // A piece outside the pool, new for each case, so no bounce time or earlier thud carries
        // over.
        CBodyPart piece;
        piece.bloodType = kBloodRed;
        piece.bounds.min = CVector(-1, -1, -1);
        piece.bounds.max = CVector(1, 1, 1);
        piece.velocity = CVector(0, -10, 0);
        piece.position = CVector(0, 0, 0);
        // The rest point is 5 away from the position, so this hit does not count as bouncing in
        // place.
        piece.restPoint = CVector(0, 5, 0);
        piece.hitGroundType = c.ground;
        CVector n(0, 1, 0);
        EXPECT_EQ(piece.hit(&n), 0);
        if (*c.sound) {
            // Stops here if no sound was recorded, since the next lines read the first entry.
            ASSERT_EQ(sounds.size(), 1u) << c.ground;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The middle of the name is left open.
            EXPECT_EQ(sounds[0].rfind("bodypart-", 0), 0u);
            EXPECT_NE(sounds[0].find(".wav @ 1.450000"), std::string::npos) << sounds[0];
        } else {
            EXPECT_TRUE(sounds.empty()) << c.ground;
        }
    }
    // Bouncing in place for more than 2/3 s brings it to rest.
    CBodyPart piece;
    piece.restPoint = piece.position = CVector(0, 0, 0);
    CVector n(0, 1, 0);
    // Seven hits at 0.1 s a frame make 0.7 s, just over 2/3 s; six would make only 0.6 s.
    for (int i = 0; i < 7; ++i) piece.hit(&n);
    EXPECT_EQ(piece.moving, 0);
}

TEST_F(BodyPartTest, APieceOnAPartThatIsHiddenFallsFromRest) {
    const CDeformableModel* a = model("cut_d.skl", "cut_d.dfm");
    CDeformableModelInstance inst;
    inst.setModelPtr(a);
    CVector still(0, 0, 0);
    CBodyPart* piece = make(CVector(0, 10, 0), &still);
    piece->dismemberIntoMe(inst, 0);
    piece->finalize();
    piece->moving = 0;  // at rest on room 0's collision part 1
    piece->hitRoom = 0;
    piece->hitRoomPart = 1;
    // Neither the 10 of a launch nor the 5 of a relaunch, so the check at the end can tell that
    // the relaunch happened.
    piece->life = 3.0f;

    CPortalSet& set = *gPortalSet;
    CRoom room;
    room.collisionPartCount = 2;
    room.collisionParts = new CRoom::CCollisionPart[2];
    CRoom* savedRoom = set.rooms[0];
    const int savedCount = set.roomCount;
    set.rooms[0] = &room;
    // Room 0 must be inside the count to be looked up, even if no level is loaded.
    if (set.roomCount < 1) set.roomCount = 1;
    processBodyParts(0.1f);
    // Kept in a variable so that the portal set is restored before the checks. With the part still
    // enabled, a frame must leave the piece at rest.
    const bool stayed = piece->moving == 0;
    room.collisionParts[1].flags |= kRoomPartFlagDisabled;
    processBodyParts(0.1f);
    // The room is a local, so its pointer must leave the global set before the test returns.
    set.rooms[0] = savedRoom;
    set.roomCount = savedCount;
    EXPECT_TRUE(stayed);
    EXPECT_EQ(piece->moving, 1);
    EXPECT_FLOAT_EQ(piece->life, 5.0f);  // 5 s after a relaunch
    EXPECT_FLOAT_EQ(piece->velocity.length(), 0.0f);
}

}  // namespace
