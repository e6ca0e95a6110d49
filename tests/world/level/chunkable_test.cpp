// The portal set's pool of 200 flying chunks: empty after a level loads and
// after a reset; a chunk placed in it flies under gravity, spins, finds its
// room, is drawn with its mesh while its room is seen, and dies when its life
// runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/model/material.h"
#include "render/model/mesh.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/level/chunkable.h"
#include "world/level/portalset.h"

namespace {

using leveltest::LevelTest;

std::vector<std::string> drawn;
CMesh chunkMesh;

class ChunkableTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        drawn.clear();
        SWorldImports fakes = sceneCallsAtDefaults();
        fakes.drawMesh = [](CMesh* m) { drawn.push_back(m == &chunkMesh ? "chunk" : "other"); };
        fakes.selectMaterial = [](CMaterial*) {};
        setWorldImports(fakes);
        leveltest::loadLevel(leveltest::twoRooms());
    }
    static bool poolEmpty() {
        for (const CChunkable& c : gPortalSet->chunkables)
            if (c.alive) return false;
        return true;
    }
    ScopedWorldImports imports;
    CMaterial material;
};

TEST_F(ChunkableTest, APlacedChunkFliesSpinsIsSeenInItsRoomAndDies) {
    EXPECT_TRUE(poolEmpty());
    CChunkable& c = gPortalSet->chunkables[kMaxChunkables - 1];
    c.alive = true;
    c.position = CVector(-5, 5, 0);
    c.velocity = CVector(2, 4, 0);
    c.spin = CVector(0, 4, 0);
    c.orientation = CVector(0, 3, 0);
    c.life = 1.0f;
    c.mesh = &chunkMesh;
    c.material = &material;

    processChunkables(gPortalSet->chunkables, 0.25f);
    EXPECT_FLOAT_EQ(c.velocity.y, 4.0f - kChunkableGravity * 0.25f);
    EXPECT_FLOAT_EQ(c.position.x, -4.5f);
    EXPECT_FLOAT_EQ(c.position.y, 5.0f + (4.0f - 8.0f) * 0.25f);
    EXPECT_NEAR(c.orientation.y, 4.0f - 2.0f * 3.14159265f, 1e-5f);  // kept in -pi..pi
    EXPECT_EQ(c.room, gPortalSet->findRoomByName("West"));
    EXPECT_TRUE(c.alive);

    // Seen in its room; not outside every room; a dead chunk never.
    gPortalSet->computeVis(nullptr);
    renderChunkables(gPortalSet->chunkables);
    EXPECT_EQ(drawn, std::vector<std::string>{"chunk"});
    drawn.clear();
    c.room = -1;
    renderChunkables(gPortalSet->chunkables);
    EXPECT_TRUE(drawn.empty());

    processChunkables(gPortalSet->chunkables, 0.8f);
    EXPECT_FALSE(c.alive);
    c.room = gPortalSet->findRoomByName("West");
    renderChunkables(gPortalSet->chunkables);
    EXPECT_TRUE(drawn.empty());

    // A reset empties the pool.
    c.alive = true;
    c.life = 5.0f;
    gPortalSet->resetState();
    EXPECT_TRUE(poolEmpty());
    EXPECT_EQ(c.mesh, nullptr);
}

}  // namespace
