// The item: held, dropped, falling as a box for five seconds, resting.
#include "objects/item/item.h"

#include "platform/os/os.h"
#include "render/facade/mini3d.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Keeps a loose prop's actor and its simulated box in step. While a carrier is set, process
// returns at once and the box is left alone. stopBeingCarried rebuilds the box from the actor and
// starts the fall timer; process then steps the box and copies its pose back to the actor until
// the time runs out or the box's mode is 0. warpTo copies the other way, from actor to box.
ACTOR_TYPE_DEFINE(CItem, CVorakActor, 1);

namespace {
constexpr int kPolyMirror = 0x40;
constexpr int kPolyNormal = 0xC0;
}  // namespace

CItem::CItem() { model.setModelName("skully_dome.smf"); }

void CItem::archive() {
    CVorakActor::archive();
    archiveModelName(&model, "modelName");
    archiveActorPtr(&carrier, "carriedByActor");
    archiveFloat(&opacity, "opacity");
    archiveInt(&isLit, "isLit");
    archiveInt(&canDrop, "canDrop");
}

void CItem::setupSimBox() {
    // Without a model or while disabled the box keeps whatever it held before.
    if (!model.getModelPtr() || enableWord != kActorEnabled) return;
    const CVector middle = (boundingBox.min + boundingBox.max) * 0.5f;
    CVector centre = location.pos() + dirMat.xformB2I(middle);
    CVector turn = orient;
    CVector size = boundingBox.max - boundingBox.min;
    // A box with no mass yet gets kBoxWeight; one that has mass passes its mass times kBoxGravity
    // instead.
    simBox.setup(&centre, &turn, &size, simBox.mass > 0.0f ? simBox.mass * kBoxGravity : kBoxWeight);
}

bool CItem::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.cache(errorText, cacheList);
    if (model.getModelPtr()) setBoundingBox(model.getModelPtr()->boundingBox);
    setupSimBox();
    simBox.mode = 0;  // nothing falls until it is dropped
    if (carrier) processPriority = carrier->processPriority + 1;
    return true;
}

void CItem::warpTo(const CVector& pos, const CVector& newOrient) {
    CVorakActor::warpTo(pos, newOrient);
    // The box is placed by its middle, the actor by its origin. With bounds from y 0 to 2 and no
    // turn, an actor at (5, 0, 5) puts the box at (5, 1, 5).
    simBox.position = location.pos() + dirMat.xformB2I((boundingBox.min + boundingBox.max) * 0.5f);
    simBox.orient = orient;
}

void CItem::stopBeingCarried(CVector* velocity) {
    // Saved before carrier is cleared, because process needs it to keep the falling box from
    // colliding with whoever just let go.
    lastCarrier = carrier;
    carrier = nullptr;
    setupSimBox();
    if (velocity) simBox.setVelocity(velocity, nullptr);
    fallTime = kFallSeconds;
}

void CItem::process(float dt) {
    if (carrier) return;
    fallTime -= dt;
    if (simBox.mode != 0 && fallTime > 0.0f) {
        CCollisionInfo q;
        q.ignoreActor(this);
        q.ignoreActor(lastCarrier);
        simBox.process(dt, q);
        // The box holds the middle of the item; the actor stands on its own
        // origin.
        const CVector turn = simBox.orient;
        CMatrix m;
        m.genMatrix(turn);
        // The inverse of the step in warpTo: the turned middle is taken off again to get back to
        // the origin.
        const CVector pos = simBox.position - m.xformB2I((boundingBox.min + boundingBox.max) * 0.5f);
        setPos(&pos, &turn);
    } else {
        simBox.mode = 0;
        // Pinned to zero, so the timer does not run further below it while the item rests.
        fallTime = 0.0f;
        lastCarrier = nullptr;
    }
}

bool CItem::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible && model.getModelPtr()) {
        updateLastFrameNumberVisible();
        CMini3D::setOpacity(opacity);
        CMini3D::enableBlend();
        const bool seeThrough = opacity < 1.0f;
        if (seeThrough) CMini3D::setPolyType(kPolyMirror);
        // The ambient light is shared render state, so it is read here and put back after the
        // draw.
        const float ambient = CMini3D::getAmbientLight();
        if (isLit) {
            // The low 20 bits of the clock over 2^19 give 0 to just under 2, and the next line
            // folds that into a rise and fall between 0 and 1. A count of 786432 gives 1.5, folded
            // to 0.5; with ambient 0.5 the light is 0.4 + 0.5 - 0.3 = 0.6.
            float p = float(u32(OSGetTime()) & 0xFFFFF) / 524288.0f;
            if (p > 1.0f) p = 2.0f - p;
            float lit = 0.8f * p + ambient - 0.3f;
            lit = lit < 0.0f ? 0.0f : lit > 1.0f ? 1.0f : lit;
            CMini3D::setAmbientLight(lit);
        }
        model.render(nullptr);
        if (isLit) CMini3D::setAmbientLight(ambient);
        if (seeThrough) CMini3D::setPolyType(kPolyNormal);
        CMini3D::disableBlend();
    }
    instanceRestore();
    return visible;
}
