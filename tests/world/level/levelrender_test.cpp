// The level's draw lists and passes: which list a part's flags choose, the
// opaque pass taking every opaque material of an unsorted material list and
// the blended pass the others after it, the order and states of a
// material's seven lists, disabled and culled parts left out, glows on the
// opaque geometry. The meshes the level hands over are recorded through the
// world record's drawing seams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/level/levelrender.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

namespace {

using leveltest::LevelTest;

// One mesh handed to the renderer, with the renderer state copied at that moment. The state has to
// be copied during the call because later lists change it, while the tests look at the draws only
// after the pass has returned.
struct Draw {
    std::string part;  // the part's name, or "brush N"
    int material;      // the part's material (-1 for a brush)
    int multiTexture;
    int lighting;
    CVector origin;    // renderer origin at the draw
};

std::vector<Draw> recordedDraws;

// The view transform holds the eye relative to the origin, so subtracting it from the eye gives
// the origin back: with the eye at x = -5 and the origin at 1, pos is -6 and -5 - (-6) = 1.
CVector currentOrigin() {
    return CMini3D::getViewPosition() - CVector(CMini3D::vptr->pos[0], CMini3D::vptr->pos[1], CMini3D::vptr->pos[2]);
}

// Adds one entry per packet, not per call, so the recorded count is the same however the packets
// are split into batches.
void recordPackets(CRenderPacket** list, int count) {
    for (int i = 0; i < count; ++i) {
        auto* part = static_cast<CRoom::CRenderPart*>(list[i]);
        recordedDraws.push_back({part->name, part->material, CMini3D::mtb, CMini3D::useLighting, currentOrigin()});
    }
}

// Tells brushes from parts by address: a mesh inside the set's hardwareBrushes array is a brush,
// and its offset is its number. The range check has to come before the cast, because a shared
// brush is not a CRenderPart and has neither name nor material of its own.
void recordMesh(CMesh* mesh) {
    const CPortalSet& set = *gPortalSet;
    std::string name;
    int material = -1;
    if (mesh >= set.hardwareBrushes && mesh < set.hardwareBrushes + set.hardwareBrushCount) {
        name = "brush " + std::to_string(int(mesh - set.hardwareBrushes));
    } else {
        auto* part = static_cast<CRoom::CRenderPart*>(mesh);
        name = part->name;
        material = part->material;
    }
    recordedDraws.push_back({name, material, CMini3D::mtb, CMini3D::useLighting, currentOrigin()});
}

class LevelRenderTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // Starts from the current record so that the seams not replaced here keep their functions.
        SWorldImports recorder = worldImports();
        recorder.drawRenderPackets = recordPackets;
        recorder.drawMesh = recordMesh;
        setWorldImports(recorder);
        recordedDraws.clear();
    }
    void TearDown() override {
        // The flag is static and would otherwise carry the collision view into the next test.
        CRoom::renderCollisionPartsFlag = 0;
        LevelTest::TearDown();
    }
    // Every room visible, as the visibility pass would leave them.
    static void allVisible() {
        // Fills the visible list with every room index in order, so what gets listed does not
        // depend on computeVis.
        gPortalSet->visibleRoomCount = gPortalSet->roomCount;
        for (int r = 0; r < gPortalSet->roomCount; ++r) gPortalSet->visibleRooms[r] = r;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Draw& d : recordedDraws) out.push_back(d.part);
        return out;
    }
    // As a member it outlives TearDown, so the recording seams stay bound until the level is
    // unloaded; the record is restored when the fixture is destroyed.
    ScopedWorldImports imports_;
};

// A part in front of the view (the view looks along +x from x = -5).
bst::RenderPart partAt(const std::string& name, int flags, int material = 0, float z = 0) {
    // The box spans x 0 to 2 and y -1 to 1, and reaches one unit either side of z; z = 40 gives 39
    // to 41.
    bst::RenderPart p = bst::boxPart(name, {0, -1, z - 1}, {2, 1, z + 1}, material);
    p.flags = flags;
    // A brush part has no mesh of its own but points at brush 0. That brush is a box of half-size
    // 1, so placing it at x = 1 covers the same space as the box above.
    if (flags & kRoomPartFlagBrush) {
        p.mesh = smb::Part{};
        p.brush = 0;
        p.position = {1, 0, z};
    }
    return p;
}

bst::Level oneRoom(const std::vector<bst::RenderPart>& parts, int materials = 1) {
    bst::Level level;
    bst::Room room;
    room.name = "Hall";
    room.renderParts = parts;
    level.rooms = {room};
    level.materials.assign(size_t(materials), smb::Material{});
    smb::Part brush;
    smb::addBox(brush, -1, -1, -1, 1, 1, 1);
    level.brushes = {brush};
    // The tree is a single leaf that leads to room 0.
    level.bspRoot = 0;
    level.bsp = {bst::leaf(0)};
    return level;
}

// Searches the lists of material 0 only, so -1 also results for a part listed under another
// material.
int listHolding(const char* name) {
    for (int l = 0; l < kLevelDrawLists; ++l)
        for (CRoom::CRenderPart* p = materialRenderList[0][l]; p; p = p->nextInList)
            if (std::string(p->name) == name) return l;
    return -1;
}

}  // namespace

// The flags combine, and the multi flag outranks the unlit one: 0x48000 is 0x40000 | 0x8000 and
// lands in list 3, just as 0x40000 does alone. The no-room-texture flag 0x2000 matters only for a
// part without the other three.
TEST_F(LevelRenderTest, EachPartGoesIntoTheListItsFlagsChoose) {
    struct Case {
        const char* name;
        int flags;
        int list;  // -1: in none
    } cases[] = {
        {"plain", 0, 0},
        {"noRoomTexture", 0x2000, 1},
        {"brush", 0x20000, 2},
        {"brushNoRoomTexture", 0x22000, 2},
        {"multi", 0x40000, 3},
        {"multiNoRoomTexture", 0x42000, 3},
        {"multiBrush", 0x60000, 4},
        {"unlit", 0x8000, 5},
        {"unlitNoRoomTexture", 0xA000, 5},
        {"unlitBrush", 0x28000, 6},
        {"multiUnlit", 0x48000, 3},
        {"multiUnlitBrush", 0x68000, 4},
        {"disabled", 0, -1},  // hidden after the load
        {"disabledBrush", 0x20000, -1},
    };
    std::vector<bst::RenderPart> parts;
    for (const Case& c : cases) parts.push_back(partAt(c.name, c.flags));
    leveltest::loadLevel(oneRoom(parts));
    // Parts are disabled by name pattern, and only after the load, when the room exists.
    gPortalSet->rooms[0]->enableParts("disabled*", 0);
    allVisible();
    gPortalSet->buildRenderPartList(0);
    for (const Case& c : cases) {
        EXPECT_EQ(listHolding(c.name), c.list) << c.name;
        // levelDrawListFor sees flags alone. The part "disabled" has the same flags as "plain",
        // which choose list 0, so its absence can be checked only in the lists.
        if (c.list >= 0) {
            EXPECT_EQ(levelDrawListFor(c.flags), c.list) << c.name;
        }
    }
    // Pushed at the head: a list holds its parts in reverse order of visit.
    ASSERT_NE(materialRenderList[0][5], nullptr);
    EXPECT_STREQ(materialRenderList[0][5]->name, "unlitNoRoomTexture");
    EXPECT_STREQ(materialRenderList[0][5]->nextInList->name, "unlit");
}

TEST_F(LevelRenderTest, PartsOutsideTheViewOrInHiddenRoomsAreNotListed) {
    bst::Level level = oneRoom({partAt("ahead", 0), bst::boxPart("behind", {-20, -1, -1}, {-18, 1, 1})});
    leveltest::loadLevel(level);
    allVisible();
    gPortalSet->buildRenderPartList(0);
    EXPECT_EQ(listHolding("ahead"), 0);
    EXPECT_EQ(listHolding("behind"), -1);
    // With no room visible the rebuild must also empty the lists, or "ahead" would remain from the
    // build before.
    gPortalSet->visibleRoomCount = 0;
    gPortalSet->buildRenderPartList(0);
    EXPECT_EQ(listHolding("ahead"), -1);
}

TEST_F(LevelRenderTest, OpaquePassDrawsEveryOpaqueMaterialOfAnUnsortedListAndTheBlendedPassTheRest) {
    // Materials 0 and 2 blended, 1 and 3 opaque: a blended one stands first
    // and between the opaque ones.
    bst::Level level = oneRoom({partAt("m0", 0, 0, -0.5f), partAt("m1", 0, 1, 0), partAt("m2", 0, 2, 0.5f),
                                partAt("m3", 0, 3, 1)},
                               4);
    // Blend modes are set before loadLevel, which writes the level out. Material 3 keeps its
    // default and material 1 gets mode 1, and both count as opaque; modes 2 and 3 are blended.
    level.materials[0].blendMode = 2;
    level.materials[2].blendMode = 3;
    level.materials[1].blendMode = 1;
    leveltest::loadLevel(level);
    allVisible();
    gPortalSet->render(0, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"m1", "m3"}));
    recordedDraws.clear();
    gPortalSet->renderTransparent();
    EXPECT_EQ(names(), (std::vector<std::string>{"m0", "m2"}));
    // The blended pass draws the lists of the last render: a room hidden
    // since then still draws.
    recordedDraws.clear();
    gPortalSet->visibleRoomCount = 0;
    gPortalSet->renderTransparent();
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(LevelRenderTest, AMaterialDrawsItsListsInOrderWithTheirBlendsAndLighting) {
    leveltest::loadLevel(oneRoom({partAt("plain", 0), partAt("noRoomTexture", 0x2000), partAt("brush", 0x20000),
                                  partAt("multi", 0x40000), partAt("multiBrush", 0x60000),
                                  partAt("unlit", 0x8000), partAt("unlitBrush", 0x28000)}));
    allVisible();
    // 7 matches none of the blends expected below, so a list drawn without setting its own would
    // show it.
    CMini3D::setMultiTextureBlend(7);
    gPortalSet->render(0, false);
    struct Want {
        const char* part;
        int multiTexture;
        int lighting;
    } want[] = {{"noRoomTexture", 18, 1}, {"plain", 18, 1}, {"brush 0", 0, 1}, {"multi", 24, 1},
                {"brush 0", 32, 1},        {"unlit", 0, 0},  {"brush 0", 0, 0}};
    // An assertion, since the loop and the fixed indices below rely on exactly seven entries. List
    // 1 is drawn before list 0, which puts "noRoomTexture" ahead of "plain"; the rest follow in
    // list order.
    ASSERT_EQ(recordedDraws.size(), 7u);
    for (size_t i = 0; i < recordedDraws.size(); ++i) {
        EXPECT_EQ(recordedDraws[i].part, want[i].part) << i;
        EXPECT_EQ(recordedDraws[i].multiTexture, want[i].multiTexture) << i;
        EXPECT_EQ(recordedDraws[i].lighting, want[i].lighting) << i;
    }
    // Brushes draw at their own position, batched parts at the room origin.
    EXPECT_NEAR(recordedDraws[2].origin.x, 1.0f, 1e-4f);
    EXPECT_NEAR(recordedDraws[1].origin.x, 0.0f, 1e-4f);
    // The last lists are unlit, so the pass has to switch lighting back on when it ends.
    EXPECT_EQ(CMini3D::useLighting, 1);
    EXPECT_EQ(gPortalSet->allRoomsVisible, 1);
    EXPECT_FLOAT_EQ(gPortalSet->ambientLight, 0.3f);
}

TEST_F(LevelRenderTest, DisabledPartsAreNeverDrawnByAnyPass) {
    bst::Level level = oneRoom({partAt("shown", 0), partAt("hidden", 0), partAt("hiddenBrush", 0x20000),
                                partAt("hiddenGlass", 0, 1)},
                               2);
    level.materials[1].blendMode = 2;
    leveltest::loadLevel(level);
    gPortalSet->rooms[0]->enableParts("hidden*", 0);
    allVisible();
    gPortalSet->render(0, false);
    gPortalSet->renderTransparent();
    CVector at(1, 0, 0);
    gPortalSet->renderGlow(&at, 5.0f, 0xFFFFFF, 0, 0);
    // A drawn hidden brush would be recorded as "brush 0", so this comparison catches it too.
    for (const Draw& d : recordedDraws) EXPECT_EQ(d.part, "shown");
    EXPECT_EQ(recordedDraws.size(), 2u);  // the opaque pass and the glow
    // Shown again, it draws.
    recordedDraws.clear();
    gPortalSet->rooms[0]->enableParts("hidden*", 1);
    gPortalSet->render(0, false);
    // The shown part, the hidden part and the brush; the glass has a blended material and waits
    // for renderTransparent, which is not called here.
    EXPECT_EQ(recordedDraws.size(), 3u);
}

TEST_F(LevelRenderTest, GlowsLightOpaquePartsNearThePointWhereverTheirMaterialStands) {
    // "glass" and "near" fill the same box around the glow point, so only the material separates
    // them. "far" starts at z = 39, well outside the radius of 3.
    bst::Level level = oneRoom({partAt("glass", 0, 0, 0), partAt("near", 0, 1, 0), partAt("far", 0, 1, 40)}, 2);
    level.materials[0].blendMode = 2;
    leveltest::loadLevel(level);
    allVisible();
    gPortalSet->render(0, false);
    recordedDraws.clear();
    CVector at(1, 0, 0);
    gPortalSet->renderGlow(&at, 3.0f, 0xFF8040, 0, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"near"}));
    EXPECT_EQ(recordedDraws[0].multiTexture, 10);
    // A glow the view cannot see draws nothing.
    recordedDraws.clear();
    CVector behind(-40, 0, 0);
    gPortalSet->renderGlow(&behind, 3.0f, 0xFF8040, 0, 1);
    EXPECT_TRUE(recordedDraws.empty());
}

TEST_F(LevelRenderTest, TheCollisionViewDrawsNoDrawLists) {
    leveltest::loadLevel(oneRoom({partAt("plain", 0)}));
    allVisible();
    CRoom::renderCollisionPartsFlag = 2;
    gPortalSet->render(0, false);
    EXPECT_TRUE(recordedDraws.empty());
    // The lists themselves stay empty, so the part is not merely left undrawn.
    EXPECT_EQ(listHolding("plain"), -1);
}

TEST_F(LevelRenderTest, ManyPartsOfOneMaterialAndRoomWithoutTheRoomTextureDrawInSeveralBatches) {
    std::vector<bst::RenderPart> parts;
    // All the parts share one box in view, so none is culled and the list really exceeds one batch
    // by five.
    for (int i = 0; i < kMaxRenderPackets + 5; ++i) parts.push_back(partAt("p" + std::to_string(i), 0x2000));
    leveltest::loadLevel(oneRoom(parts));
    allVisible();
    gPortalSet->render(0, false);
    EXPECT_EQ(recordedDraws.size(), size_t(kMaxRenderPackets + 5));
}

// Parts without flags go into list 0, whose batch is not split as list 1's is in the test above,
// so a single part over the limit ends the program.
TEST_F(LevelRenderTest, TooManyPartsWithTheRoomTextureInOneBatchIsFatal) {
    std::vector<bst::RenderPart> parts;
    for (int i = 0; i < kMaxRenderPackets + 1; ++i) parts.push_back(partAt("p" + std::to_string(i), 0));
    leveltest::loadLevel(oneRoom(parts));
    allVisible();
    // The render runs in a child process, so its exit with code 10 leaves this process and its
    // portal set running.
    EXPECT_EXIT(gPortalSet->render(0, false), testing::ExitedWithCode(10), "renderPacketCount list overflow");
}
