// CVorakActor: construction and destruction, placing and turning, set-up,
// BSP filing, frame numbers, sounds, events and debug drawing.
#include "world/actor/actor.h"

#include <cstddef>
#include <cstring>

#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/strlist.h"
#include "runtime/math/mathutil.h"
#include "world/actor/attach.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

// The force-link routine's result, stored by the composition root's statics
// (system/forcelink.cpp).
int CVorakActor::kludgeDelux = 0;
int CVorakActor::fileVersion = 14;
// The entry is given the address of fileVersion as well as the number 14, so it can follow later
// changes of the variable.
CActorType CVorakActor::registryEntry("CVorakActor", nullptr, &CVorakActor::fileVersion, 14, nullptr, 0);

namespace {

// The position as a vector the sound can follow: x, y, z lead the location.
static_assert(offsetof(CLocation, x) == 0 && offsetof(CLocation, y) == 4 && offsetof(CLocation, z) == 8,
              "a location starts with its position");
// The cast relies on the offsets asserted above. The result points into the location itself, so it
// shows later moves and is valid only as long as the location exists.
const CVector* positionAddress(const CLocation& l) { return reinterpret_cast<const CVector*>(&l); }

}  // namespace

CVorakActor::CVorakActor() {
    memset(name, 0, sizeof name);
    location.x = location.y = location.z = 0.0f;
    location.index = 0;
    orient = CVector(0, 0, 0);
    dirMat.identity();
    processPriority = 100;
    simDistance = 70.0f;
    boundingBox.min = CVector(-4, 0, -4);
    boundingBox.max = CVector(4, 8, 4);
    lastFrameVisible = 0;
    lastFrameProcessed = 0;
    // Has to be set before computeDirMat below, which reaches computeBoundsCenter; a node of 0 or
    // more there would file the half-built actor into the BSP.
    bspNode = -1;
    bspPrevLink = nullptr;
    bspNext = nullptr;
    centreRoom = -1;
    polysDrawn = vertsDrawn = 0;
    roomCount = 0;
    memset(rooms, 0, sizeof rooms);
    enableWord = kActorEnabled;
    createStatus = kCreateStatusNone;
    memset(group, 0, sizeof group);
    restingOn = restingHead = restingNext = nullptr;
    renderOpaque = 1;
    renderTransparentFlag = 0;
    selfIlluminated = 0;
    collisionOff = 0;
    neverProcess = 0;
    harpoonedBy = nullptr;
    lastAttackId = 0;
    attachHead = attachNext = attachParent = nullptr;
    attachXForm.identity();
    missionNext = nullptr;
    missionPrevLink = nullptr;
    boundingRadius = boundingBox.computeBoundingSphereRadiusFromCenter();
    computeDirMat();
}

// Every link other objects hold to this actor is undone before its memory goes. By now the derived
// parts are already destroyed, so a virtual call on this object would run the base version.
CVorakActor::~CVorakActor() {
    removeFromBsp();
    detachMe();
    while (attachHead) attachHead->detachMe();
    stopRestingOnActor();
    for (CVorakActor* r = restingHead; r;) {
        // The next link is read first because the notice, or the stop after it, may take r out of
        // the list.
        CVorakActor* next = r->restingNext;
        SRestingOnActorNotify notice;
        memset(&notice, 0, sizeof notice);
        notice.kind = kRestingSupportDestroyed;
        r->restingOnActorNotify(notice);
        // An actor whose handler did not let go is unlinked here, so none keeps a pointer to the
        // dead support.
        if (r->restingOn == this) r->stopRestingOnActor();
        r = next;
    }
    restingHead = nullptr;
    removeFromList();
    enableWord = kActorDestroyed;
    createStatus = kCreateStatusNone;
    if (gSet) gSet->removeActor(this);
}

void deleteActor(CVorakActor* actor) { delete actor; }

// --- virtual defaults ------------------------------------------------------------

void CVorakActor::process(float dt) {
    (void)dt;
    moveAttachedActors();
}

void CVorakActor::stopProcessing(EStopProcessingReason reason) {
    if (reason == kStopProcessingDisabled) worldImports().killAllSfxFor(this);
}

bool CVorakActor::amIVisible() {
    if (!renderOpaque && !renderTransparentFlag) return false;
    return gPortalSet->isActorVisible(this);
}

int CVorakActor::startSfx(const char* sfx) {
    return worldImports().startSfxAt(this, sfx, location.pos());
}

int CVorakActor::startSfxTracked(const char* sfx) {
    return worldImports().startSfxFollowing(this, sfx, positionAddress(location));
}

int CVorakActor::queueSfx(const char* sfx, float delay) {
    return worldImports().queueSfxAt(this, sfx, location.pos(), delay);
}

int CVorakActor::queueSfxTracked(const char* sfx, float delay) {
    return worldImports().queueSfxFollowing(this, sfx, positionAddress(location), delay);
}

void CVorakActor::debugAimPoints() {
    CVector points[kActorMaxAimPoints];
    int count = getAimPoint(points);
    // This bounds only the reading; an override of getAimPoint must itself write no more than 20
    // points.
    if (count > kActorMaxAimPoints) count = kActorMaxAimPoints;
    const unsigned int saved = CMini3D::constantColorARGB;
    CMini3D::setARGB(0xFFFF0000u);
    for (int i = 0; i < count; ++i) gEd->drawAnX3D(points[i], 2);
    CMini3D::setARGB(saved);
}

// The stored angles are wrapped, the given ones need not be. A heading of 4.0 is stored as about
// -2.28, so a second warp with 4.0 counts as different and turns the actor again, to the same
// angle.
void CVorakActor::warpTo(const CVector& pos, const CVector& newOrient) {
    const CVector here = location.pos();
    const bool orientDiffers = orient != newOrient;
    if (here != pos) setPos(&pos, orientDiffers ? &newOrient : nullptr);
    else if (orientDiffers) setPos(nullptr, &newOrient);
}

void CVorakActor::setPos(const CVector* pos, const CVector* newOrient) {
    if (pos) {
        location.setPos(*pos);
        // With a new orientation this is skipped, since computeDirMat below ends by computing the
        // centre from the new position and matrix.
        if (!newOrient) computeBoundsCenter();
    }
    if (newOrient) {
        orient = *newOrient;
        computeDirMat();
    }
    // Comes last because attached actors are placed from this actor's finished position and
    // matrix.
    moveAttachedActors();
}

void CVorakActor::spawn(const CLocation& at, const CVector& newOrient, int) {
    worldImports().enableActor(this, true);
    // Only the coordinates are taken over; the location index of the spawn place is not copied.
    warpTo(at.pos(), newOrient);
}

void CVorakActor::raiseEvent(const char* events) {
    if (!events || !events[0]) return;
    const SWorldImports& imports = worldImports();
    // Kept so that a raise made inside another one gives the outer its "@this" back.
    CVorakActor* previous = imports.lookupActorVariable("@this");
    imports.setActorVariable("@this", this);
    imports.raiseEvent(events);
    imports.setActorVariable("@this", previous);
}

CActorType* CVorakActor::getActorType() const {
    GTFO("CVorakActor::getActorType called for %s.  Should never be called for this base class!", name);
}

bool CVorakActor::setup(char* errorText, CStrList& cacheList) {
    (void)errorText;
    (void)cacheList;
    // Brings the matrix and centre up to date in case the angles were written straight into
    // orient, without setPos.
    computeDirMat();
    if (attachParent) attachParent->attachActor(this);
    return true;
}

// --- set-up, placing and bookkeeping ------------------------------------------

bool CVorakActor::setupGracefully(char* errorText, CStrList& cacheList) {
    createStatus = kCreateStatusSettingUp;
    if (setup(errorText, cacheList)) {
        createStatus = kCreateStatusSetUp;
        // Filed only after setup has succeeded, when the bounds are settled. A failed actor is not
        // filed here, and setBoundingBox below refiles only one that already was.
        gPortalSet->putActorIntoBsp(this);
        return true;
    }
    createStatus = kCreateStatusFailed;
    CBoundingBox3D fallback;
    fallback.min = CVector(-3, -3, -3);
    fallback.max = CVector(3, 3, 3);
    setBoundingBox(fallback);
    return false;
}

void CVorakActor::setupUngracefully() {
    CStrList cacheList;
    char errorText[256];
    // Starts as an empty string, so the fatal message is well formed even if setup gives no
    // reason; the last byte is cleared again below in case setup filled the buffer.
    errorText[0] = 0;
    if (!setupGracefully(errorText, cacheList)) {
        errorText[sizeof errorText - 1] = 0;
        GTFO("Cant' setup actor %s.  %s", name, errorText);
    }
}

void CVorakActor::computeDirMat() {
    orient.x = wrapPi(orient.x);
    orient.y = wrapPi(orient.y);
    orient.z = wrapPi(orient.z);
    dirMat.genMatrix(orient);
    computeBoundsCenter();
}

// The box is in the actor's own frame, so its middle is turned before the position is added. The
// default box has its middle at (0, 4, 0); unturned at (10, 0, 5) the centre is (10, 4, 5).
void CVorakActor::computeBoundsCenter() {
    const CVector middle = (boundingBox.min + boundingBox.max) * 0.5f;
    boundsCentre = location.pos() + dirMat.xformB2I(middle);
    // A filed actor is refiled whenever its centre is recomputed; an unfiled one stays out until
    // insertIntoBsp or setupGracefully files it.
    if (bspNode >= 0) gPortalSet->putActorIntoBsp(this);
}

// Use this rather than assigning boundingBox, which would leave the radius and centre those of the
// old box.
void CVorakActor::setBoundingBox(const CBoundingBox3D& box) {
    boundingBox = box;
    boundingRadius = box.computeBoundingSphereRadiusFromCenter();
    computeBoundsCenter();
}

void CVorakActor::insertIntoBsp() { gPortalSet->putActorIntoBsp(this); }

// bspPrevLink points at whichever pointer leads to this actor, so the first in a list needs no
// special case. Calling this on an unfiled actor is harmless, as both links are null.
void CVorakActor::removeFromBsp() {
    if (bspPrevLink) *bspPrevLink = bspNext;
    if (bspNext) bspNext->bspPrevLink = bspPrevLink;
    bspNode = -1;
    centreRoom = -1;
    bspPrevLink = nullptr;
    bspNext = nullptr;
    roomCount = 0;
}

bool CVorakActor::processedLastFrame() const {
    const u32 now = u32(gFrameNumber);
    // At frame 100 both 100 and 99 pass, 98 does not. The counters start at 0, so a new actor also
    // passes during frames 0 and 1.
    return lastFrameProcessed == now || lastFrameProcessed == now - 1;
}

bool CVorakActor::wasVisible() const {
    const u32 now = u32(gFrameNumber);
    return lastFrameVisible == now || lastFrameVisible == now - 1;
}

void CVorakActor::updateLastFrameNumberProcessed() { lastFrameProcessed = u32(gFrameNumber); }
void CVorakActor::updateLastFrameNumberVisible() { lastFrameVisible = u32(gFrameNumber); }

void CVorakActor::instance() const {
    CMini3D::setOrigin(location.pos());
    CMini3D::instance(dirMat, CVector(0, 0, 0));
}

void CVorakActor::instanceRestore() const { CMini3D::instanceRestore(); }

bool CVorakActor::isOfType(const char* expression) const {
    // Only exactly 1 is a match; another nonzero result does not pass as true.
    return evaluateClassExpression(getActorType(), expression) == 1;
}

void CVorakActor::removeFromList() {
    if (missionPrevLink) *missionPrevLink = missionNext;
    if (missionNext) missionNext->missionPrevLink = missionPrevLink;
    missionNext = nullptr;
    missionPrevLink = nullptr;
}

void CVorakActor::addToEndOfList(CVorakActor** head) {
    // Leaving first lets an actor be appended to the list it is already in: adding A again to A,
    // B, C gives B, C, A.
    removeFromList();
    CVorakActor** link = head;
    while (*link) link = &(*link)->missionNext;
    *link = this;
    // For a first entry this is the address of the caller's head pointer, which must stay in place
    // while the actor is listed.
    missionPrevLink = link;
    missionNext = nullptr;
}

void CVorakActor::drawBoxSolid(int r, int g, int b, int a) const {
    instance();
    const unsigned int saved = CMini3D::constantColorARGB;
    // Packed as alpha, red, green, blue from the top byte: r 255, g 128, b 0, a 64 gives
    // 0x40FF8000. Each value is cut to its low 8 bits, so 256 becomes 0.
    CMini3D::setARGB((unsigned(a & 0xFF) << 24) | (unsigned(r & 0xFF) << 16) | (unsigned(g & 0xFF) << 8) |
                     unsigned(b & 0xFF));
    CMini3D::enableBlend();
    gEd->drawBoxSolid(boundingBox.min, boundingBox.max);
    CMini3D::setARGB(saved);
    instanceRestore();
}

// --- collision with the actor's own shapes ---------------------------------------

namespace {
// The purpose of a query that actors answer with their bounding box.
constexpr int kPurposeBoundingBox = 7;
// Differs from the bounding-box purpose, so an actor with the base collideWithMe does not answer a
// floor probe.
constexpr int kPurposeFloor = 8;
}  // namespace

bool CVorakActor::collideWithMe(CCollisionInfo& q) {
    return q.purpose == kPurposeBoundingBox && collideWithMyBoundingBox(q);
}

float CVorakActor::getFloorHeight() {
    CCollisionInfo q;
    q.ignoreActor(this);
    q.purpose = kPurposeFloor;
    return gSet->getFloorHeight(location.pos(), 0.0f, &q);
}

bool CVorakActor::collideWithMyBoundingBox(CCollisionInfo& q) {
    CCollisionInfo local;
    // Moving the query into the actor's frame lets the box be tested unturned. The hit is carried
    // back into q only on contact; after a miss the local copy is dropped.
    q.instance(location.pos(), dirMat, &local);
    if (!local.intersectBox(boundingBox)) return false;
    q.instanceRestore(location.pos(), dirMat, local);
    return true;
}

bool CVorakActor::collideWithMyCollisionMesh(CCollisionInfo& q, const CCollisionMesh* mesh) {
    CCollisionInfo local;
    q.instance(location.pos(), dirMat, &local);
    if (!local.intersectCollisionMesh(mesh)) return false;
    q.instanceRestore(location.pos(), dirMat, local);
    return true;
}
