// Static models loaded and drawn: an input is one ".smb" model, read from
// memory (header, then the render packets' data blocks), its parts and
// collision parts queried, then drawn whole and at a few keyframes through
// the facade and the GX back end (untextured, so that the input alone
// decides what is drawn), with a frame presented now and then.
#include <cstdint>

#include "fuzz/support/fuzz_render.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/dvd/dvd.h"
#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/model.h"
#include "render/texture/texture.h"
#include "tests/support/mini3d_scene.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
CModel* staticModel;
long inputs = 0;

void draw(const CModel& model) {
    mini3d_scene::beginFrontView(CVector(0.0f, 0.0f, -6.0f), 0.3f, CVector(-0.3f, -0.5f, 1.0f), 0);
    model.render(nullptr);
    for (float frame : {0.0f, 0.5f, 1.0f, 7.25f}) model.render(nullptr, frame);
    CMini3D::endScene();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(fuzz::wireTextureHeaps);
    fuzz::putWhiteTexture();
    initTexture(1024);
    if (!CMini3D::init() || CMini3D::setAcceleration() != 1) return 1;
    gDiffuseMapFlag = 0;
    staticModel = new CModel;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const bool loaded = fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        staticModel->loadHeader(in);
        staticModel->loadData(in);
        (void)staticModel->getMemoryUsage();
        for (int p = 0; p < staticModel->partCount && p < 64; ++p) {
            (void)staticModel->getMaterial(p);
            (void)staticModel->getPartBoundingBox(p);
            (void)staticModel->getPartToWorldMatrix(p, 0.5f);
        }
        for (int c = 0; c < staticModel->collisionPartCount && c < 64; ++c) (void)staticModel->getCollisionPart(c);
        (void)staticModel->findPartByName("Body", true);
    });
    if (loaded) {
        fuzz::run([] { draw(*staticModel); });
        // Presenting costs a frame's worth of work: one input in 64.
        if (++inputs % 64 == 0) fuzz::run([] { CMini3D::toggle(); });
    }
    delete staticModel;
    staticModel = new CModel;
    return 0;
}
