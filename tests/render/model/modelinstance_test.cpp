// Model instances: caching, shown parts, part lookups, the keyframe position,
// the box of the shown parts and what is handed to the mesh renderer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/imports/renderimports.h"
#include "render/model/modelinstance.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

using modeltest::ModelTest;

// What one call to the mesh renderer received. The arrays are copied, so a test can look at them
// after the caller's own arrays are gone.
struct DrawCall {
    std::vector<CMesh*> meshes;
    std::vector<CMaterial*> materials;
    bool withTransforms = false;
};
// The import is a plain function pointer with no room for a context, so the recorder and the tests
// share this list. SetUp empties it, or calls from an earlier test would be counted.
std::vector<DrawCall>& draws() {
    static std::vector<DrawCall> d;
    return d;
}
void recordRenderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms) {
    DrawCall call;
    call.meshes.assign(meshes, meshes + count);
    call.materials.assign(materials, materials + count);
    call.withTransforms = xforms != nullptr;
    draws().push_back(call);
}

class ModelInstance : public ModelTest {
protected:
    void SetUp() override {
        // Starts from the current imports and replaces one entry, so the others keep working.
        SRenderImports fake = renderImports();
        fake.renderMesh = recordRenderMesh;
        setRenderImports(fake);
        draws().clear();
    }
    // Puts a model into the manager under a name, as a package chunk does;
    // its materials draw untextured, so caching loads no texture.
    static void provide(const char* name, smb::Model m) {
        // The model was passed by value, so clearing the texture names leaves the caller's copy
        // alone.
        for (smb::Material& material : m.materials) material.diffuse.clear();
        const std::vector<uint8_t> bytes = smb::writeModel(m);
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__smf(0x5F736D66, name, in);
    }
    // As a member it exists before SetUp changes the imports and lasts until the fixture is
    // destroyed.
    ScopedImports<SRenderImports, renderImports, setRenderImports> imports;
};

TEST_F(ModelInstance, CachingShowsEveryPartAndRenamingForgetsTheModel) {
    provide("box.smf", modeltest::twoPartModel());
    CModelInstance mi;
    EXPECT_TRUE(mi.boxDirty);
    EXPECT_TRUE(mi.matricesInvalid);
    CStrList list;
    char error[CModel::kErrorTextSize] = {};
    // This form of cache reports failure through its result and the error text; the form without
    // arguments stops the program instead.
    EXPECT_FALSE(mi.cache(error, list));
    EXPECT_STREQ(error, "No model name specified");
    mi.setModelName("BOX.SMF");
    ASSERT_TRUE(mi.cache(error, list));
    // Caching marks all three parts as shown, the collision part included.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(mi.getPartStatus(i)) << i;
    EXPECT_EQ(mi.getCurrentMatrixList(), nullptr);  // not animated
    EXPECT_EQ(mi.findPartByName("lid", 0), 1);
    // With 0 as the second argument a name that is not found gives -1. A collision part counts as
    // not found here, as it has a lookup of its own.
    EXPECT_EQ(mi.findPartByName("Hull", 0), -1);
    EXPECT_EQ(mi.findCollisionPartByName("hull", 0), 2);  // partCount + 0
    EXPECT_EQ(mi.findCollisionPartByName("Body", 0), -1);
    const std::string longName(80, 'm');
    mi.setModelName(longName.c_str());
    // The 80 characters are cut to 63 and still end in a terminator, so names that differ only
    // after that point become the same.
    EXPECT_EQ(strlen(mi.modelName), 63u);
    // A new name drops the model pointer, so cache has to be called again before the instance is
    // used.
    EXPECT_EQ(mi.modelPtr, nullptr);
}

TEST_F(ModelInstance, TheBoxCoversTheShownPartsOnly) {
    provide("box.smf", modeltest::twoPartModel());
    CModelInstance mi;
    mi.setModelName("box.smf");
    mi.cache();
    CBoundingBox3D* box = mi.getBoundingBox();
    EXPECT_EQ(box->min, CVector(-1.5f, -2, -3));  // the hull is the widest
    EXPECT_EQ(box->max, CVector(1.5f, 3, 3));
    // Hiding a part only marks the box as out of date; the next getBoundingBox works it out again.
    // Without Hull the width shrinks from 1.5 to 1.
    mi.setPartStatus(2, false);
    EXPECT_TRUE(mi.boxDirty);
    box = mi.getBoundingBox();
    EXPECT_EQ(box->min, CVector(-1, -2, -3));
    EXPECT_EQ(box->max, CVector(1, 2.5f, 3));
    mi.setPartStatus(0, false);
    box = mi.getBoundingBox();
    // Only Lid is left, and it starts at y = 2, where Body ends.
    EXPECT_EQ(box->min, CVector(-1, 2, -3));
    mi.setPartStatus(1, false);
    box = mi.getBoundingBox();
    // With nothing shown there is no box to join, so a cube from -1 to 1 stands in and callers
    // still get a usable box.
    EXPECT_EQ(box->min, CVector(-1, -1, -1));
    EXPECT_EQ(box->max, CVector(1, 1, 1));
    mi.render(nullptr);
    EXPECT_TRUE(draws().empty());
}

TEST_F(ModelInstance, DrawsTheShownRenderPartsWithTheirOrAReplacementMaterial) {
    provide("box.smf", modeltest::twoPartModel());
    CModelInstance mi;
    mi.setModelName("box.smf");
    mi.cache();
    CModel* model = mi.getModelPtr();
    mi.render(nullptr);
    ASSERT_EQ(draws().size(), 1u);
    // Hull is marked as shown too but is not handed over, since only render parts are drawn.
    EXPECT_EQ(draws()[0].meshes, (std::vector<CMesh*>{model->parts[0], model->parts[1]}));
    EXPECT_EQ(draws()[0].materials, (std::vector<CMaterial*>{&model->materials[0], &model->materials[1]}));
    EXPECT_FALSE(draws()[0].withTransforms);
    mi.setPartStatus(0, false);
    CMaterial replacement;
    mi.render(&replacement);
    ASSERT_EQ(draws().size(), 2u);
    // The arrays are packed: with part 0 hidden, part 1 moves to the front and leaves no gap. The
    // replacement takes the place of the part's own material.
    EXPECT_EQ(draws()[1].meshes, (std::vector<CMesh*>{model->parts[1]}));
    EXPECT_EQ(draws()[1].materials, (std::vector<CMaterial*>{&replacement}));
}

TEST_F(ModelInstance, TheKeyframePositionIsClampedAndMovesTheBox) {
    provide("arm.smf", modeltest::keyframedModel(3));
    provide("box.smf", modeltest::twoPartModel());
    CModelInstance arm;
    arm.setModelName("arm.smf");
    arm.cache();
    const int frames = arm.getModelPtr()->frameCount;
    // The position is held between 0 and frameCount: -3 becomes 0, and 3 + 5 = 8 becomes 3.
    arm.setToFrame(-3);
    EXPECT_EQ(arm.frame, 0.0f);
    arm.setToFrame(float(frames) + 5);
    EXPECT_EQ(arm.frame, float(frames));
    // The percentage is a fraction of 1, so 0.5 of three frames is frame 1.5.
    arm.setToPercent(0.5f);
    EXPECT_FLOAT_EQ(arm.frame, 0.5f * float(frames));
    arm.setToFrame(0);
    const CBoundingBox3D atStart = *arm.getBoundingBox();
    EXPECT_NEAR(atStart.min.x, -1, 1e-4);
    arm.setToFrame(float(frames - 1));
    EXPECT_TRUE(arm.matricesInvalid);
    const CBoundingBox3D atEnd = *arm.getBoundingBox();
    CBoundingBox3D expected;
    // The expected box is worked out from the model directly, so a matrix left over from frame 0
    // in the instance would show as a difference.
    expected.setToTransformedBox(*arm.getModelPtr()->getPartBoundingBox(0),
                                 arm.getModelPtr()->getPartToWorldMatrix(0, float(frames - 1)));
    EXPECT_EQ(atEnd.min, expected.min);
    EXPECT_EQ(atEnd.max, expected.max);
    EXPECT_GT(atEnd.min.y, atStart.min.y + 5);  // the arm has moved up
    ASSERT_NE(arm.getCurrentMatrixList(), nullptr);
    arm.render(nullptr);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_TRUE(draws()[0].withTransforms);

    CModelInstance still;
    still.setModelName("box.smf");
    still.cache();
    // A model at rest stays at frame 0; the position is not held at its frameCount of 1.
    still.setToFrame(5);
    EXPECT_EQ(still.frame, 0.0f);
}

TEST_F(ModelInstance, AFullManagerFailsTheCacheWithItsReason) {
    CModelInstance mi;
    mi.setModelName("missing.smf");
    const int saved = modelManager_modelCount;
    // Raising the count imitates a full manager without loading 256 models. It is put back
    // straight after the call, before the checks, because the slots it claims are not really
    // filled.
    modelManager_modelCount = kModelManagerSize;  // no slot free
    CStrList list;
    char error[CModel::kErrorTextSize] = {};
    const bool cached = mi.cache(error, list);
    modelManager_modelCount = saved;
    EXPECT_FALSE(cached);
    EXPECT_STREQ(error, "Model manager is full.  (Size is 256)");
    // The failure comes before the part flags are allocated, so the instance is left without them.
    EXPECT_EQ(mi.partStatus, nullptr);
}

using ModelInstanceDeath = ModelInstance;

TEST_F(ModelInstanceDeath, MisuseStopsTheProgramWithItsMessage) {
    provide("box.smf", modeltest::twoPartModel());
    // Indices 0 to 2 are valid, as the collision part has a flag as well, so 3 is the first bad
    // one. The message counts render parts only.
    EXPECT_EXIT(
        {
            CModelInstance mi;
            mi.setModelName("box.smf");
            mi.cache();
            mi.setPartStatus(3, true);
        },
        testing::ExitedWithCode(10), "Invalid part index 3.\n Model only has 2 parts.");
    EXPECT_EXIT(
        {
            CModelInstance mi;
            mi.setPartStatus(0, true);
        },
        testing::ExitedWithCode(10), "Part status list not yet allocated.");
    EXPECT_EXIT(
        {
            CModelInstance mi;
            mi.setModelName("box.smf");
            mi.getBoundingBox();
        },
        testing::ExitedWithCode(10),
        "Tried to do something with model box.smf, but modelPtr not set.  \\(CModelInstance::cache not called.\\)");
    // The second argument of 1 makes a missing part fatal, where 0 would give -1.
    EXPECT_EXIT(
        {
            CModelInstance mi;
            mi.setModelName("box.smf");
            mi.cache();
            mi.findPartByName("Wheel", 1);
        },
        testing::ExitedWithCode(10), "Can't find part Wheel in model box.smf");
    EXPECT_EXIT(
        {
            CModelInstance mi;
            mi.setModelName("no_such_model.smf");
            mi.cache();
        },
        testing::ExitedWithCode(10), "Can't cache model no_such_model.smf.  ");
}

}  // namespace
