// Which passes draw the level machinery: the shadow pass only with each
// machine's own shadow flag (never for the pendulum), the spinner that goes
// see-through only in the transparent pass and there at full opacity, and a
// platform hidden past its one-shot end not at all.
#include <gtest/gtest.h>

#include <functional>

#include "objects/pendulum/pendulum.h"
#include "objects/platform/platform.h"
#include "objects/spinner/spinner.h"
#include "render/facade/mini3d.h"
#include "render/imports/renderimports.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/support/imports_fixture.h"
#include "world/scene/vorakset.h"

namespace {

using machinestest::MachinesTest;

int meshDraws = 0;

class DrawingTest : public MachinesTest {
protected:
    ScopedImports<SRenderImports, renderImports, setRenderImports> savedRender;
    // These members are initialised when the fixture is constructed, before SetUp changes the
    // globals, so they hold the values from before the test. Reading gSet here means it must
    // already exist by then.
    float savedFog = CMini3D::fogMax;
    CVector savedEye = CMini3D::getViewPosition(), savedLook = CMini3D::getViewOrientation();
    int savedShadow = gSet->shadowRenderMode;
    void SetUp() override {
        MachinesTest::SetUp();
        provideBox("shape.smf", -1, -1, -1, 1, 1, 1);
        SRenderImports r = renderImports();
        r.renderMesh = [](CMesh**, CMaterial**, int, const CXForm**) { ++meshDraws; };
        setRenderImports(r);
        // The machines stay at the origin, 20 units from the eye, so a limit of 1000 keeps fog
        // distance from deciding whether they are drawn.
        CMini3D::fogMax = 1000.0f;
        CMini3D::setViewPosition(CVector(0, 0, -20));  // looking at the origin along +z
        CMini3D::setViewOrientation(CVector(0, 0, 0));
    }
    void TearDown() override {
        CMini3D::fogMax = savedFog;
        CMini3D::setViewPosition(savedEye);
        CMini3D::setViewOrientation(savedLook);
        gSet->shadowRenderMode = savedShadow;
        MachinesTest::TearDown();
    }
    // Whether the call drew the model in the pass.
    static bool draws(int shadowPass, const std::function<bool()>& render) {
        // The pass is chosen and the count zeroed right before the call, so that only this call's
        // meshes are counted.
        gSet->shadowRenderMode = shadowPass;
        meshDraws = 0;
        const bool answered = render();
        // The answer must agree with the count in both directions. For the see-through spinner the
        // answer also includes the opacity being back at 1, so an opacity left at 0.25 fails here
        // even though the mesh was drawn.
        EXPECT_EQ(answered, meshDraws > 0) << "the answer says whether it drew";
        return meshDraws > 0;
    }
};

TEST_F(DrawingTest, EachPassDrawsOnlyTheMachinesItShould) {
    CSpinner fan;
    CPlatform raft;
    CPendulum swing;
    // The three types differ, so each pointer is cast to the common base to fit in one list.
    for (CVorakActor* a : {static_cast<CVorakActor*>(&fan), static_cast<CVorakActor*>(&raft),
                           static_cast<CVorakActor*>(&swing)})
        snprintf(a->name, sizeof a->name, "machine");
    fan.model.setModelName("shape.smf");
    raft.model.setModelName("shape.smf");
    swing.model.setModelName("shape.smf");
    setUpActor(fan);
    setUpActor(raft);
    setUpActor(swing);

    // The order of the rows matters, because flags carry over from one to the next. The plain
    // shadow pass rows set nothing and rely on the 0 stored by the row before, and the transparent
    // pass row needs the see-through flag set just above it. Moving or removing a row can change
    // what a later one tests.
    const struct Case {
        const char* what;
        std::function<void()> set;
        int shadowPass;
        std::function<bool()> render;
        bool drawn;
    } cases[] = {
        {"spinner", [&] { fan.plotInShadowFlag = 0; fan.renderTransparentFlag = 0; }, 0, [&] { return fan.render(); }, true},
        {"spinner, shadow pass", [] {}, 1, [&] { return fan.render(); }, false},
        {"spinner, shadow pass with its flag", [&] { fan.plotInShadowFlag = 1; }, 1, [&] { return fan.render(); }, true},
        {"see-through spinner", [&] { fan.renderTransparentFlag = 1; }, 0, [&] { return fan.render(); }, false},
        {"see-through spinner, transparent pass", [&] { CMini3D::setOpacity(0.25f); }, 0,
         [&] { return fan.renderTransparent() && CMini3D::opacity == 1.0f; }, true},
        {"platform", [&] { raft.plotInShadowFlag = 0; raft.oneShot = 2; }, 0, [&] { return raft.render(); }, true},
        {"platform, shadow pass", [] {}, 1, [&] { return raft.render(); }, false},
        {"platform, shadow pass with its flag", [&] { raft.plotInShadowFlag = 1; }, 1, [&] { return raft.render(); },
         true},
        {"platform hidden past its one-shot end", [&] { raft.oneShot = 3; }, 0, [&] { return raft.render(); }, false},
        {"pendulum", [] {}, 0, [&] { return swing.render(); }, true},
        {"pendulum, shadow pass", [] {}, 1, [&] { return swing.render(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's change is made before the pass is drawn; the lambdas hold the machines by
        // reference, so it reaches the same objects that are then rendered.
        c.set();
        EXPECT_EQ(draws(c.shadowPass, c.render), c.drawn);
    }
    // TearDown restores the fog, the view and the shadow mode but not the opacity, so the test
    // resets it here in case the transparent draw left it changed.
    CMini3D::setOpacity(1.0f);
}

}  // namespace
