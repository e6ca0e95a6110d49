// The item: still until dropped, the drop from rest or with a velocity, the
// five seconds of fall that end even in mid-air, who holds it, and the
// polygon type of its draw by opacity.
#include "objects/item/item.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/facade/mini3d.h"
#include "render/imports/renderimports.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/support/imports_fixture.h"

namespace {

using machinestest::MachinesTest;

// Carries, drops and throws items by direct calls, steps them at 30 frames a second and checks
// their position, their simulation mode and who holds them. startBeingCarried has to come before
// stopBeingCarried, which remembers the carrier and starts the fall. The last test swaps the mesh
// drawing import for a recorder to learn which polygon type is set at the moment of the draw.
constexpr float kFrame = 1.0f / 30.0f;

class ItemTest : public MachinesTest {
protected:
    void SetUp() override {
        MachinesTest::SetUp();
        provideBox("skully_dome.smf", -0.5f, 0, -0.5f, 0.5f, 1, 0.5f);
    }
    // What set-up should already find, such as a carrier or an opacity, has to be assigned before
    // this call.
    static void place(CItem& item, const CVector& at) {
        snprintf(item.name, sizeof item.name, "skull");
        item.location.setPos(at);
        setUpActor(item);
    }
};

TEST_F(ItemTest, NothingFallsUntilDroppedAndADropFromRestFallsStraightDown) {
    CItem item;
    place(item, CVector(0, 30, 0));
    // A free item answers 3, a carried one 0.
    EXPECT_EQ(item.getPickupType(nullptr), 3);
    for (int i = 0; i < 30; ++i) item.process(kFrame);
    EXPECT_FLOAT_EQ(item.location.pos().y, 30.0f);
    EXPECT_EQ(item.simBox.mode, 0);

    CItem holder;
    item.startBeingCarried(&holder);
    EXPECT_EQ(item.whoIsCarryingMe(), &holder);
    EXPECT_EQ(item.getPickupType(nullptr), 0);
    // No velocity is passed, so the item falls from rest; a pointer to one would throw it.
    item.stopBeingCarried(nullptr);
    EXPECT_EQ(item.lastCarrier, &holder);
    EXPECT_EQ(item.whoIsCarryingMe(), nullptr);
    EXPECT_FLOAT_EQ(item.fallTime, 5.0f);
    EXPECT_FLOAT_EQ(item.simBox.velocity.length(), 0.0f);
    for (int i = 0; i < 10; ++i) item.process(kFrame);
    EXPECT_LT(item.location.pos().y, 30.0f);
    EXPECT_FLOAT_EQ(item.location.pos().x, 0.0f);
    EXPECT_FLOAT_EQ(item.location.pos().z, 0.0f);

    // Thrown: the velocity carries it.
    CItem thrown;
    place(thrown, CVector(0, 30, 0));
    thrown.startBeingCarried(&holder);
    CVector toss(6, 0, 0);
    thrown.stopBeingCarried(&toss);
    for (int i = 0; i < 10; ++i) thrown.process(kFrame);
    // A third of a second at 6 units a second gives about 2 units, so 1 leaves room for some
    // slowing.
    EXPECT_GT(thrown.location.pos().x, 1.0f);
}

TEST_F(ItemTest, TheFallStopsAfterFiveSecondsEvenInMidAir) {
    CItem item;
    place(item, CVector(0, 4000, 0));  // nothing below: it never lands
    CItem holder;
    item.startBeingCarried(&holder);
    item.stopBeingCarried(nullptr);
    // 149 frames are 4.97 s, just short of the five seconds. The two frames after the check go
    // past the end, the second making up for rounding in the summed 1/30.
    for (int i = 0; i < 149; ++i) item.process(kFrame);
    EXPECT_NE(item.simBox.mode, 0);
    item.process(kFrame);
    item.process(kFrame);
    EXPECT_EQ(item.simBox.mode, 0);
    EXPECT_FLOAT_EQ(item.fallTime, 0.0f);
    // The end of the fall also clears the last carrier, which the drop had set to holder.
    EXPECT_EQ(item.lastCarrier, nullptr);
    const float y = item.location.pos().y;
    EXPECT_LT(y, 4000.0f);
    for (int i = 0; i < 10; ++i) item.process(kFrame);
    EXPECT_FLOAT_EQ(item.location.pos().y, y);
}

TEST_F(ItemTest, ADroppableFlagAndANamedCarrierProcessedFirst) {
    CItem item;
    EXPECT_FALSE(item.canDropItem());
    item.canDrop = 1;
    EXPECT_TRUE(item.canDropItem());
    CItem holder;
    holder.processPriority = 7;
    item.carrier = &holder;
    place(item, CVector(0, 0, 0));
    // One more than the carrier's 7, so that the carrier is processed first and the item after it.
    EXPECT_EQ(item.processPriority, 8);
    for (int i = 0; i < 10; ++i) item.process(kFrame);  // held: nothing moves
    EXPECT_EQ(item.simBox.mode, 0);
}

std::vector<int>& drawnTypes() {
    // Static, so the lambda that stands in for the mesh drawing can reach it without a capture.
    static std::vector<int> types;
    return types;
}

TEST_F(ItemTest, BelowFullOpacityItDrawsWithTheMirrorPolygonType) {
    ScopedImports<SRenderImports, renderImports, setRenderImports> saved;
    SRenderImports r = renderImports();
    // Notes the type while the mesh is being drawn; after render the old type is back, so a later
    // look would miss the change.
    r.renderMesh = [](CMesh**, CMaterial**, int, const CXForm**) { drawnTypes().push_back(CMini3D::polyFlag); };
    setRenderImports(r);
    // A view 10 back from the item, looking at it.
    const float savedFog = CMini3D::fogMax;
    // The view is global, so its values are kept here and put back at the end for the tests that
    // follow.
    const CVector savedEye = CMini3D::getViewPosition(), savedLook = CMini3D::getViewOrientation();
    CMini3D::fogMax = 1000.0f;
    CMini3D::setViewPosition(CVector(0, 0.5f, -10));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    for (float opacity : {1.0f, 0.5f}) {
        SCOPED_TRACE(opacity);
        drawnTypes().clear();
        CItem item;
        item.opacity = opacity;
        place(item, CVector(0, 0, 0));
        CMini3D::setPolyType(0xC0);
        const bool drawn = item.render();
        EXPECT_TRUE(drawn);
        ASSERT_EQ(drawnTypes().size(), 1u);
        // At opacity 0.5 the draw uses 0x40; at 1.0 it keeps the 0xC0 set before. Either way 0xC0
        // is in force afterwards.
        EXPECT_EQ(drawnTypes()[0], opacity < 1.0f ? 0x40 : 0xC0);
        EXPECT_EQ(CMini3D::polyFlag, 0xC0);
    }
    CMini3D::fogMax = savedFog;
    CMini3D::setViewPosition(savedEye);
    CMini3D::setViewOrientation(savedLook);
}

}  // namespace
