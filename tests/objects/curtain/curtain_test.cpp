// The curtain: its grid (the patch doubled to 1,000 vertices at most, and
// sizes that give no cells at all), its pins, its tears and what refuses
// one, the queries that pass it, the let-go event, the settling on the
// floor, a character pushing through it, the snap back to rest out of view,
// its two faces drawn, and the archive's old records.
#include "objects/curtain/curtain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/written_block.h"
#include "tests/support/mini3d_fixture.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

using machinestest::recorder;

// One step of a thirtieth of a second, so 30 calls of process() make a second.
constexpr float kFrame = 1.0f / 30.0f;

// The triangle lists handed to the renderer: their count and the first
// vertex's normal.
struct SDrawnMesh {
    int triangles;
    float nz;
};
// The drawing hook in SetUp captures nothing, so it reaches the list through this function. The
// list outlives a test, which is why SetUp clears it.
std::vector<SDrawnMesh>& meshes() {
    static std::vector<SDrawnMesh> m;
    return m;
}

// A curtain over a floor at height 0.
class CFloorCurtain : public CCurtain {
public:
    // A fixed answer, so the falling cloth has a floor to settle on without any level geometry.
    float getFloorHeight() override { return 0.0f; }
};

// Each test builds a curtain with make(), drives it with steps(), process() or getHurt(), then
// reads its vertices directly. Drawing ends in the replaced drawVertices hook, so a test sees the
// triangle count and one normal instead of pixels. The frame number, the character count and the
// texture slots are globals, put back in TearDown.
class CurtainTest : public machinestest::MachinesTestOn<Mini3DTest> {
protected:
    // Read when the fixture is constructed, before SetUp calls killTexture(), so it holds the slot
    // count to bring back.
    int textureSlots = slotCountTotal;
    u32 savedFrame = 0;
    int savedCharacters = 0;
    void SetUp() override {
        MachinesTestOn<Mini3DTest>::SetUp();
        killTexture();  // the cloth's texture is named, never loaded
        bindFake();
        meshes().clear();
        // The current imports are copied and one hook is replaced, so the others stay as the base
        // fixture left them.
        SWorldImports w = worldImports();
        w.drawVertices = [](const SVertex* v, int, unsigned short* indices, int triangles) {
            meshes().push_back({triangles, v[indices[0]].nz});
        };
        setWorldImports(w);
        savedFrame = u32(gFrameNumber);
        // Well above 0, so that a test can put a curtain out of view by setting lastFrameVisible
        // to 0.
        gFrameNumber = 1000;
        savedCharacters = gSet->characterCount;
        // With no characters listed nothing pushes the cloth, unless a test adds a walker itself.
        gSet->characterCount = 0;
        // A view 10 back from the origin looking along +z.
        CMini3D::fogMax = 1000.0f;
        CMini3D::setViewPosition(CVector(0, 2, -10));
        CMini3D::setViewOrientation(CVector(0, 0, 0));
    }
    void TearDown() override {
        gSet->characterCount = savedCharacters;
        gFrameNumber = savedFrame;
        if (textureSlots) initTexture(textureSlots);
        MachinesTestOn<Mini3DTest>::TearDown();
    }
    // The size and the patch must be set before setUpActor, which lays out the grid and pins from
    // them. Flags such as cinchedTop or transp therefore have to be set before calling make(). At
    // the origin, body and world coordinates agree: the default cloth spans x -2 to 2 and y 0 to
    // 4.
    static void make(CCurtain& c, const CVector& size = CVector(4, 4, 0.1f), float patch = 1.0f) {
        snprintf(c.name, sizeof c.name, "curtain");
        c.curtainSize = size;
        c.patchSize = patch;
        objtest::place(c, CVector(0, 0, 0));
        setUpActor(c);
    }
    static void seen(CCurtain& c) { c.updateLastFrameNumberVisible(); }
    // Marks the curtain as seen before every step, which keeps the out-of-view path from being
    // taken. Tests of that path call process() directly.
    static void steps(CCurtain& c, int n) {
        for (int i = 0; i < n; ++i) {
            seen(c);
            c.process(kFrame);
        }
    }
    static SDamageInfo shotAt(const CVector& body) {
        SDamageInfo hit;
        hit.hitPoint = body;
        hit.push = CVector(0, 0, 5);
        // Starts as true so that a test can tell that getHurt() cleared it.
        hit.stopped = true;
        return hit;
    }
    // How far the vertex is from its rest position.
    static float offRest(const CCurtain& c, int i) {
        // Measured in the body's own frame, so where the curtain stands makes no difference.
        return (c.clothVertices[i].bodyPosition - c.clothVertices[i].restPosition).length();
    }
};

TEST_F(CurtainTest, GridTable) {
    struct Case {
        const char* what;
        CVector size;
        float patch;
        int columns, rows;
        // The patch size after any doubling, which setup writes back to the curtain.
        float keptPatch;
        int triangles;
    };
    // A grid has one vertex more than cells each way. 8 / 0.25 gives 32 cells and 33 x 33 = 1,089
    // vertices, over the limit, so the patch doubles to 0.5 and leaves 17 x 17 = 289. 39 x 24
    // cells make 40 x 25 = 1,000, which is still allowed. The vast cloth doubles from 1 until 1e30
    // / 3.96e28 gives 25 cells and 676 vertices; one doubling fewer would give 51 x 51 = 2,601.
    const Case cases[] = {
        {"the default", {4, 4, 0.1f}, 1.0f, 4, 4, 1.0f, 32},
        {"a width of 4.5", {4.5f, 4, 0.1f}, 1.0f, 4, 4, 1.0f, 32},
        {"33 x 33 doubles once", {8, 8, 0.1f}, 0.25f, 16, 16, 0.5f, 512},
        {"exactly 1,000", {39, 24, 0.1f}, 1.0f, 39, 24, 1.0f, 39 * 24 * 2},
        {"narrower than a patch", {0.5f, 4, 0.1f}, 1.0f, 0, 0, 1.0f, 0},
        {"shorter than a patch", {4, 0.5f, 0.1f}, 1.0f, 0, 0, 1.0f, 0},
        {"a patch of 0", {4, 4, 0.1f}, 0.0f, 0, 0, 0.0f, 0},
        {"a negative patch", {4, 4, 0.1f}, -1.0f, 0, 0, -1.0f, 0},
        {"a negative size", {-4, 4, 0.1f}, 1.0f, 0, 0, 1.0f, 0},
        {"a vast cloth", {1e30f, 1e30f, 0.1f}, 1.0f, 25, 25, 3.96e28f, 25 * 25 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCurtain curtain;
        make(curtain, c.size, c.patch);
        EXPECT_EQ(curtain.cellColumns, c.columns);
        EXPECT_EQ(curtain.cellRows, c.rows);
        // The tolerance is a tenth of the expected size, as 3.96e28 is a rounded figure. For a
        // patch of 0 it is 0, so the match must be exact, and fabs keeps it positive for the patch
        // of -1.
        EXPECT_NEAR(curtain.patchSize, c.keptPatch, std::fabs(c.keptPatch) * 0.1f);
        EXPECT_EQ(curtain.triangleCount, c.triangles);
        // Without the test on columns, a grid of no cells would count as (0 + 1) * (0 + 1) = 1
        // vertex.
        const int grid = c.columns ? (c.columns + 1) * (c.rows + 1) : 0;
        EXPECT_EQ(curtain.clothVertexCount, grid);
        EXPECT_LE(grid, 1000);
        // Ten places are kept beyond the grid for the copies that tears add, so the default 25
        // vertices get room for 35. A curtain without cells reserves nothing.
        EXPECT_EQ(curtain.clothVertexCapacity, grid ? grid + 10 : 0);
        // Nothing to step, tear or draw without cells.
        seen(curtain);
        curtain.process(kFrame);
        SDamageInfo hit = shotAt(CVector(0, 2, 0));
        curtain.getHurt(hit);
        meshes().clear();
        curtain.render();
        // One list for each face. The hit just before may have torn the cloth, and that must not
        // change the number of lists.
        EXPECT_EQ(meshes().size(), grid ? 2u : 0u);
    }
    // The default's columns and the 4.5 wide one's.
    CCurtain wide;
    make(wide, CVector(4.5f, 4, 0.1f));
    // 4.5 / 1 gives four whole columns, and these are stretched to fill the width: 4.5 / 4 = 1.125
    // each.
    EXPECT_FLOAT_EQ(wide.clothVertices[1].restPosition.x - wide.clothVertices[0].restPosition.x, 1.125f);
}

TEST_F(CurtainTest, TheDefaultHangsFromItsPinnedTopRow) {
    CCurtain c;
    make(c);
    // Vertices are numbered row by row from the top left, five to a row here, so 0 to 4 are the
    // top row and 12 (2 * 5 + 2) is the middle.
    for (int i = 0; i < c.clothVertexCount; ++i) EXPECT_EQ(c.clothVertices[i].pinned, i < 5 ? 1 : 0) << i;
    // Links: left, right, above; none below.
    const SCurtainVertex& middle = c.clothVertices[12];
    ASSERT_EQ(middle.linkCount, 3);
    EXPECT_EQ(middle.links[0], 11);
    EXPECT_EQ(middle.links[1], 13);
    EXPECT_EQ(middle.links[2], 7);
    // The top left corner has nothing to its left or above it, which leaves the link to its right.
    EXPECT_EQ(c.clothVertices[0].linkCount, 1);
    EXPECT_FLOAT_EQ(c.clothVertices[0].u, 1.0f / 128.0f);
    // The last row ends at 254/256 and the first column starts at 2/256, so the coordinates stay a
    // little inside the texture's edges.
    EXPECT_FLOAT_EQ(c.clothVertices[24].v, 252.0f / 256.0f + 1.0f / 128.0f);
    // At rest and seen, nothing moves: the step is not taken.
    steps(c, 10);
    EXPECT_EQ(c.stepActive, 0);
    EXPECT_FLOAT_EQ(c.inverseStep, 59.999996f);
}

TEST_F(CurtainTest, CinchedEdgesTable) {
    struct Case {
        int top, bottom, left, right;
        // Ascending vertex numbers. The top row is 0 to 2, the bottom row 6 to 8, the left column
        // 0, 3, 6 and the right column 2, 5, 8.
        std::vector<int> pinned;  // of the 3 x 3 grid of a 2 x 2 cloth
    };
    const Case cases[] = {
        {0, 1, 0, 0, {6, 7, 8}},
        {0, 0, 1, 0, {0, 3, 6}},
        {1, 0, 0, 1, {0, 1, 2, 5, 8}},
    };
    for (const Case& k : cases) {
        CCurtain c;
        c.cinchedTop = k.top;
        c.cinchedBottom = k.bottom;
        c.cinchedLeft = k.left;
        c.cinchedRight = k.right;
        make(c, CVector(2, 2, 0.1f));
        std::vector<int> pinned;
        for (int i = 0; i < c.clothVertexCount; ++i)
            if (c.clothVertices[i].pinned) pinned.push_back(i);
        // A corner shared by two cinched edges appears once: top and right together give 0, 1, 2,
        // 5, 8, with 2 belonging to both.
        EXPECT_EQ(pinned, k.pinned);
    }
}

TEST_F(CurtainTest, TearsTable) {
    // The default 5 x 5 grid: vertex 12 is the middle, 7 above it, 5 on the
    // left column, 2 on the top row.
    struct Case {
        const char* what;
        CVector at;
        bool tears;
    };
    const Case cases[] = {
        {"the top row", {0, 4, 0}, false},
        {"the left column", {-2, 2, 0}, false},
        {"the right column", {2, 2, 0}, false},
        {"the middle", {0, 2, 0}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new curtain for each hit, since an earlier tear or its waiting time would refuse the
        // next one.
        CCurtain c;
        make(c);
        SDamageInfo hit = shotAt(k.at);
        c.getHurt(hit);
        EXPECT_FALSE(hit.stopped) << "every hit passes the cloth";
        // A tear splits one vertex in two, so it shows as exactly one vertex more.
        EXPECT_EQ(c.clothVertexCount, k.tears ? 26 : 25);
    }
    CCurtain c;
    make(c);
    SDamageInfo hit = shotAt(CVector(0, 2, 0));
    c.getHurt(hit);
    ASSERT_EQ(c.clothVertexCount, 26);
    // The copy is appended after the grid, so the first tear of a 25-vertex cloth gets number 25
    // and the grid's own numbers stay valid.
    const SCurtainVertex& copy = c.clothVertices[25];
    EXPECT_EQ(copy.linkCount, 2) << "the copy lets go of the vertex above";
    EXPECT_EQ(copy.torn, 1);
    // Vertex 17 is one row below 12, and its third link is the one going up. It led to 12 before
    // the tear.
    EXPECT_EQ(c.clothVertices[17].links[2], 25) << "the vertex below hangs from the copy";
    EXPECT_EQ(c.clothVertices[17].torn, 1);
    // The hit's push, 5 along z, becomes the velocity of the copy.
    EXPECT_FLOAT_EQ(copy.velocity.z, 5.0f);
    // Cells below the torn vertex's row use the copy; those above keep it.
    int above = 0, below = 0;
    // Six indices a cell, two triangles of three. An inner vertex is used six times in the whole
    // grid, and the tear shares these out as three for the old vertex and three for the copy.
    for (int i = 0; i < c.cellColumns * c.cellRows * 6; ++i) {
        above += c.frontIndices[i] == 12;
        below += c.frontIndices[i] == 25;
    }
    EXPECT_EQ(above, 3);
    EXPECT_EQ(below, 3);
    // Within 0.5 s nothing more; a neighbour of the tear never tears.
    SDamageInfo soon = shotAt(CVector(0, 1, 0));
    c.getHurt(soon);
    EXPECT_EQ(c.clothVertexCount, 26);
    EXPECT_FALSE(soon.stopped);
    // One long step uses up the waiting time, so that only the rule about neighbours is left to
    // refuse the next hit. That hit is on vertex 11, directly left of the torn 12.
    c.process(0.5f);
    SDamageInfo neighbour = shotAt(CVector(-1, 2, 0));
    c.getHurt(neighbour);
    EXPECT_EQ(c.clothVertexCount, 26);
}

TEST_F(CurtainTest, AtMostTenTears) {
    CCurtain c;
    // 21 x 7 = 147 vertices, with a capacity of 157.
    make(c, CVector(20, 6, 0.1f));  // 21 x 7: room for many apart
    int tears = 0;
    for (int row = 1; row <= 5; row += 2)
        for (int col = 1; col <= 19; col += 2) {
            // Hitting every other row and column keeps the 30 targets from being neighbours, so
            // none is refused for lying next to a tear.
            SDamageInfo hit = shotAt(c.clothVertices[row * 21 + col].bodyPosition);
            c.getHurt(hit);
            // Clears the wait between tears, leaving the limit of ten as the only thing that can
            // stop them.
            c.tearCooldown = 0.0f;
            tears = c.clothVertexCount - 21 * 7;
        }
    EXPECT_EQ(tears, 10);
    // 147 + 10 = 157: the tenth copy takes the last reserved place, so an eleventh would have
    // nowhere to go.
    EXPECT_EQ(c.clothVertexCount, c.clothVertexCapacity);
}

TEST_F(CurtainTest, OnlyMovementSightAndCameraPass) {
    CCurtain c;
    make(c);
    for (int purpose : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(purpose);
        // A new query each time, so that no hit is carried over from the purpose before.
        CCollisionInfo q;
        q.purpose = purpose;
        q.setupRay(CVector(0, 2, -5), CVector(0, 2, 5));
        // Purposes 0, 1 and 4 go through the cloth. The others in the list meet it where the ray
        // crosses z = 0.
        const bool blocks = purpose != 0 && purpose != 1 && purpose != 4;
        EXPECT_EQ(c.collideWithMe(q), blocks);
        if (blocks) {
            EXPECT_EQ(q.hitGroundType, 10);
        }
    }
}

// With no edge cinched only the unmet event holds the cloth up. It is set up by hand rather than
// with make(), because it has to stand at height 3 to have somewhere to fall.
TEST_F(CurtainTest, ALetGoEventHoldsItStillUntilItHoldsThenItFallsOutOfViewAndSettles) {
    CFloorCurtain c;
    snprintf(c.letGoEvent, sizeof c.letGoEvent, "DROP_IT");
    c.cinchedTop = 0;
    c.hitFloor = 1;
    snprintf(c.name, sizeof c.name, "curtain");
    c.curtainSize = CVector(4, 4, 0.1f);
    objtest::place(c, CVector(0, 3, 0));
    setUpActor(c);
    steps(c, 30);
    EXPECT_FLOAT_EQ(c.clothVertices[24].worldPosition.y, 3.0f) << "it hangs still";
    recorder().active.insert("DROP_IT");
    c.process(kFrame);
    EXPECT_EQ(c.falling, 1);
    // The event is withdrawn at once: having started to fall, the cloth no longer needs it.
    recorder().active.clear();
    c.lastFrameVisible = 0;  // out of view: it falls all the same
    // Stops the loop after 600 steps, 20 seconds, so a cloth that never settles fails the check
    // below instead of hanging the test.
    int n = 0;
    while (c.simulateMe && n < 600) c.process(kFrame), ++n;
    EXPECT_EQ(c.simulateMe, 0) << "settled on the floor";
    for (int i = 0; i < c.clothVertexCount; ++i) EXPECT_LE(c.clothVertices[i].worldPosition.y, 0.1f + 1e-4f);
}

TEST_F(CurtainTest, ACharacterWalkingIntoItPushesTheClothAside) {
    CCurtain c;
    make(c);
    objtest::Walker walker;
    walker.radius = 1.0f;
    walker.height = 6.0f;
    objtest::place(walker, CVector(0.2f, 0, -0.5f));
    // The set holds a plain pointer to this local walker, so the count has to return to 0 before
    // the test ends.
    gSet->characterList[0] = &walker;
    gSet->characterCount = 1;
    // It walks through the cloth along +z.
    for (int i = 0; i < 40; ++i) {
        // 0.05 a frame takes the walker's centre from z = -1.5 to 0.45 over the 40 frames, through
        // the cloth's plane at z = 0.
        walker.location.setPos(CVector(0.2f, 0, -1.5f + i * 0.05f));
        steps(c, 1);
    }
    EXPECT_GT(c.stepActive, 0);
    // The middle of the cloth is carried ahead of it; the pinned top stays.
    for (int i : {11, 12, 13, 16, 17, 18}) EXPECT_GT(c.clothVertices[i].worldPosition.z, 0.2f) << i;
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(c.clothVertices[i].worldPosition.z, 0.0f) << i;
    // A dead one passes unnoticed.
    walker.dead = 1;
    CCurtain still;
    make(still);
    // The dead walker stands right in the new cloth, where a living one would set it moving.
    walker.location.setPos(CVector(0, 0, 0));
    steps(still, 5);
    EXPECT_EQ(still.stepActive, 0);
    gSet->characterCount = 0;
}

TEST_F(CurtainTest, OutOfViewItSnapsBackToRestOnThe121stStep) {
    CCurtain c;
    make(c);
    c.render();
    EXPECT_FLOAT_EQ(c.viewTimer, 2.0f) << "drawn: the timer is set";
    // The tear and its push are there only to move vertex 12 away from rest.
    SDamageInfo hit = shotAt(CVector(0, 2, 0));
    c.getHurt(hit);
    steps(c, 20);
    // Stops here if the cloth has not moved, as the checks for snapping back would then prove
    // nothing.
    ASSERT_GT(offRest(c, 12), 0.05f);
    c.lastFrameVisible = 0;
    // Called without seen(), so each of these steps counts as out of view.
    for (int i = 0; i < 120; ++i) c.process(kFrame);
    EXPECT_GT(offRest(c, 12), 0.05f) << "still as it was after 120 steps";
    c.process(kFrame);
    EXPECT_FLOAT_EQ(offRest(c, 12), 0.0f);
    EXPECT_FLOAT_EQ(c.viewTimer, 0.0f);
}

TEST_F(CurtainTest, BothFacesAreDrawnWithOppositeNormalsInTheirPass) {
    CCurtain opaque;
    make(opaque);
    EXPECT_TRUE(opaque.render());
    ASSERT_EQ(meshes().size(), 2u);
    EXPECT_EQ(meshes()[0].triangles, 32);
    EXPECT_EQ(meshes()[1].triangles, 32);
    EXPECT_FLOAT_EQ(meshes()[0].nz, -meshes()[1].nz);
    // Needed beside the line above, because two normals of 0 would also count as opposite.
    EXPECT_NE(meshes()[0].nz, 0.0f);
    EXPECT_FALSE(opaque.renderTransparent());
    meshes().clear();
    CCurtain blended;
    // Set before make(), since setup derives renderTransparentFlag from it. That flag moves the
    // drawing from render() to renderTransparent().
    blended.transp = 1;
    blended.opacity = 0.5f;
    make(blended);
    EXPECT_EQ(blended.renderTransparentFlag, 1);
    EXPECT_FALSE(blended.render());
    EXPECT_TRUE(meshes().empty());
    EXPECT_TRUE(blended.renderTransparent());
    EXPECT_EQ(meshes().size(), 2u);
    EXPECT_EQ(CMini3D::blendFlag, 0) << "the blend is put back";
    // Out of view nothing is drawn.
    meshes().clear();
    CCurtain away;
    snprintf(away.name, sizeof away.name, "away");
    // Behind the viewer, who stands at z = -10 and looks along +z.
    objtest::place(away, CVector(0, 0, -50));
    setUpActor(away);
    away.lastFrameVisible = 0;
    EXPECT_FALSE(away.render());
    EXPECT_TRUE(meshes().empty());
}

TEST_F(CurtainTest, OldRecords) {
    // Version 3: "cinched" 6 pins the bottom and the left, not the top.
    CCurtain source;
    source.cinchedTop = 0;
    source.cinchedBottom = 1;
    source.cinchedLeft = 1;
    source.opacity = 0.25f;
    CCurtain v3;
    objtest::roundTripAtVersion(source, v3, 3);
    EXPECT_EQ(v3.cinchedTop, 0);
    EXPECT_EQ(v3.cinchedBottom, 1);
    EXPECT_EQ(v3.cinchedLeft, 1);
    EXPECT_EQ(v3.cinchedRight, 0);
    // Version 3 carries no opacity, so the source's 0.25 is lost and the reader keeps 1.
    EXPECT_FLOAT_EQ(v3.opacity, 1.0f);
    const std::string block = save(source, &CCurtain::fileVersion, 3);
    const size_t line = block.find("// cinched");
    ASSERT_NE(line, std::string::npos);
    // The value comes first on its line and the label after it, so the search goes back from the
    // label to the line's start. Were it the first line, rfind would give npos and adding 1 would
    // wrap to 0, still the right place.
    EXPECT_EQ(block[block.rfind('\n', line) + 1], '6');
    // Version 6: an integer "opacity" read and dropped.
    CCurtain v6;
    load(v6, save(source, &CCurtain::fileVersion, 6), &CCurtain::fileVersion, 6);
    // The source's 0.25 must not come through at this version.
    EXPECT_FLOAT_EQ(v6.opacity, 1.0f);
    CCurtain v10;
    source.specFlag = 2.0f;
    source.zigZag = 1;
    objtest::roundTripAtVersion(source, v10, 10);
    EXPECT_FLOAT_EQ(v10.opacity, 0.25f);
    EXPECT_FLOAT_EQ(v10.specFlag, 2.0f);
    EXPECT_EQ(v10.zigZag, 1);
}

}  // namespace
