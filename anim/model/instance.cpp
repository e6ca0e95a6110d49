/*
 * Holds one character's pose over a shared model and turns it into body-space bone matrices on
 * demand. Controller hooks and pose setters write the pose array and then call poseChanged, which
 * marks matrices and the bounding box stale; queries and drawing bring them up to date first. The
 * matrix cache has three states: -1 means nothing is valid, 0 means the per-bone flags decide, and
 * 1 means everything is current. A model must be bound through preCache or setModelPtr before
 * poses or matrices are used. Code here relies on a parent bone having a lower index than its
 * children.
 */
#include "anim/model/instance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "anim/imports/animimports.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/aram.h"

// Shared by all instances: goes up by one for each bone matrix built, which shows how much work
// the cache saves.
long long CDeformableModelInstance::matrixComputeCount = 0;

CDeformableModelInstance::CDeformableModelInstance()
    : displacement(0.0f, 0.0f, 0.0f),
      pose(nullptr),
      sourcePoseFlag(0),
      sourcePose(nullptr),
      matrixCacheState(-1),
      boxStale(1),
      boneMatrices(nullptr),
      curLod(0),
      model(nullptr),
      boneCount(0) {
    modelBox.setToCenteredBoxWithRadius(1.0f);
    cachedBox.setToCenteredBoxWithRadius(1.0f);
    memset(boneStale, kStale, sizeof boneStale);
    for (bool& shown : partShown) shown = true;
    modelName[0] = 0;
}

CDeformableModelInstance::~CDeformableModelInstance() { freeArrays(); }

// Clearing the pointers makes a second call harmless; setModelPtr calls this before it allocates
// for a new skeleton.
void CDeformableModelInstance::freeArrays() {
    delete[] pose;
    delete[] sourcePose;
    delete[] boneMatrices;
    pose = sourcePose = nullptr;
    boneMatrices = nullptr;
}

// ---------------------------------------------------------------------------
// Controller hooks

float CDeformableModelInstance::findPatchToFrame(int, float, int) { return 0.0f; }

void CDeformableModelInstance::cancelTween() {
    // Without this, setToMotion could go on blending from a stored pose that belongs to the
    // cancelled tween.
    sourcePoseFlag = 0;
    CMotionController::cancelTween();
}

// Adds the root movement between two frames to the running displacement. If the motion's
// displacement is 2 at the first frame and 5 at the second, a weight of 0.5 adds 1.5. Nothing is
// reset here, so successive calls accumulate.
void CDeformableModelInstance::processFrames(int motion, float fromFrame, float toFrame, float weight) {
    const CSkeletalAnimation* m = getSkeletonPtr()->motion(motion);
    if (fromFrame < 0.0f) fromFrame = 0.0f;
    if (toFrame > float(m->frameCount)) toFrame = float(m->frameCount);
    const CVector a = m->displacement.vector(fromFrame, kHomePoseBonePos);
    const CVector b = m->displacement.vector(toFrame, kHomePoseBonePos);
    displacement += (b - a) * weight;
}

void CDeformableModelInstance::aboutToBeginTween(const SMotion::STransition&) {
    if (tweenFraction >= 0.0f && tweenType >= SMotion::kPoseToPose && tweenType <= SMotion::kMotionToMotion && pose) {
        // Rebuilds the current, perhaps half-blended, pose and freezes it as the source of the
        // next tween. The copy must come second, because setToMotion may itself still be reading
        // sourcePose for the tween in progress.
        setToMotion();
        memcpy(sourcePose, pose, sizeof(SPoseBone) * size_t(boneCount));
        sourcePoseFlag = 1;
    } else {
        sourcePoseFlag = 0;
    }
}

// ---------------------------------------------------------------------------
// Model

void CDeformableModelInstance::setModelName(const char* name) {
    snprintf(modelName, sizeof modelName, "%s", name ? name : "");
    // Only the link is dropped; the pose arrays stay until the next setModelPtr. Until then
    // getModelPtr is fatal, so a new name has to be followed by preCache.
    model = nullptr;
    for (bool& shown : partShown) shown = true;
    invalidateMatrices();
}

void CDeformableModelInstance::preCache() { setModelPtr(getDeformableModel(modelName)); }

const CDeformableModel* CDeformableModelInstance::getModelPtr() const {
    if (!model) {
        if (modelName[0])
            GTFO("Tried to do something with model %s, but modelPtr not set.  (CDeformableModelInstance::preCache "
                 "not called.",
                 modelName);
        GTFO("CDeformableModelInstance::getModelPtr - modelPtr=NULL, and no name specified.");
    }
    return model;
}

CSkeleton* CDeformableModelInstance::getSkeletonPtr() const { return getModelPtr()->getSkeletonPtr(); }

// Binds a model and rebuilds everything sized by its skeleton. The model is stored first because
// getSkeletonPtr goes through it, and the motion list is set before setToMotion samples from it. A
// null model or one without a linked skeleton is fatal here.
void CDeformableModelInstance::setModelPtr(const CDeformableModel* m) {
    model = m;
    const CSkeleton* s = getSkeletonPtr();
    boneCount = s->boneCount;
    setMotionListPtr(s);
    sourcePoseFlag = 0;
    freeArrays();
    const int n = boneCount > 0 ? boneCount : 1;
    pose = new (std::nothrow) SPoseBone[n];
    sourcePose = new (std::nothrow) SPoseBone[n];
    boneMatrices = new (std::nothrow) CXForm[n];
    if (!pose || !sourcePose || !boneMatrices) GTFO("Out of memory");
    // Gives every bone a defined pose and matrix before setToMotion replaces the pose with the
    // controller's current motion.
    for (int b = 0; b < n; ++b) {
        setHomePose(&pose[b], kHomePoseBonePos);
        sourcePose[b] = pose[b];
        boneMatrices[b].identity();
    }
    invalidateMatrices();
    setToMotion();
    // A copy taken at binding time; later pose changes refresh cachedBox, not this one.
    modelBox = getGoodBoundingBox();
}

// ---------------------------------------------------------------------------
// Bone selection and staleness

namespace {

void checkBone(int bone, int count) {
    if (bone < 0 || bone >= count)
        GTFO("CDeformableModelInstance - bone %d is not one of the %d bones", bone, count);
}

}  // namespace

// Tells whether b is the given bone or one of its descendants, by climbing from b towards the
// root. With parents 0:-1, 1:0, 2:1 and 3:0, bone 1 selects 1 and 2 but not 3. A negative bone
// selects the whole skeleton.
bool CDeformableModelInstance::chosen(int bone, int b) const {
    if (bone < 0) return true;
    const CSkeleton* s = model->skeleton;
    for (int p = b; p >= 0; p = s->bones[p].parent)
        if (p == bone) return true;
    return false;
}

void CDeformableModelInstance::poseChanged(int bone) {
    boxStale = 1;
    // Nothing is valid in this state, so there is no flag worth updating.
    if (matrixCacheState == -1) return;
    if (bone < 0) {
        matrixCacheState = -1;
        return;
    }
    const CSkeleton* s = model->skeleton;
    boneStale[bone] = kStale;
    // One forward pass reaches every descendant, because a parent is visited before its children.
    // With parents 0:-1, 1:0, 2:1 and 3:0, a change to bone 1 marks 2 through 1 and leaves 3
    // fresh.
    for (int b = bone + 1; b < boneCount; ++b) {
        const int p = s->bones[b].parent;
        if (p >= 0 && boneStale[p] == kStale) boneStale[b] = kStale;
    }
    matrixCacheState = 0;
}

// ---------------------------------------------------------------------------
// Single bones

const SPoseBone& CDeformableModelInstance::getOneBonePose(int bone) const {
    getModelPtr();
    checkBone(bone, boneCount);
    return pose[bone];
}

void CDeformableModelInstance::setOneBonePose(int bone, const SPoseBone& p) {
    getModelPtr();
    checkBone(bone, boneCount);
    pose[bone] = p;
    poseChanged(bone);
}

const CQuat& CDeformableModelInstance::getBoneOrientInParentBoneSpace(int bone) const {
    return getOneBonePose(bone).orientation;
}

void CDeformableModelInstance::setBoneOrientInParentBoneSpace(int bone, const CQuat& q) {
    getModelPtr();
    checkBone(bone, boneCount);
    pose[bone].orientation = q;
    poseChanged(bone);
}

// Multiplies the bone's own rotation by its parent's, up to the root, with the child on the left
// as in cacheOneMatrix. It reads the pose directly and so needs no matrices; scale plays no part
// in it.
CQuat CDeformableModelInstance::calcBoneOrientInBodySpace(int bone) const {
    const CQuat& q = getOneBonePose(bone).orientation;
    const int parent = getSkeletonPtr()->bones[bone].parent;
    if (parent < 0) return q;
    return q * calcBoneOrientInBodySpace(parent);
}

void CDeformableModelInstance::setBoneOrientInBodySpace(int bone, const CQuat& q) {
    getModelPtr();
    checkBone(bone, boneCount);
    const int parent = getSkeletonPtr()->bones[bone].parent;
    // Solves own * parent = q for the bone's own rotation. The conjugate stands for the inverse,
    // which holds for unit quaternions. Descendants keep their parent-relative rotations and so
    // turn along with the bone.
    pose[bone].orientation = parent < 0 ? q : q * conjugate(calcBoneOrientInBodySpace(parent));
    poseChanged(bone);
}

void CDeformableModelInstance::setBoneScale(int bone, const CVector& s) {
    getModelPtr();
    checkBone(bone, boneCount);
    pose[bone].scale = s;
    poseChanged(bone);
}

const CVector& CDeformableModelInstance::getBoneOrgInParentBoneSpace(int bone) const {
    return getOneBonePose(bone).origin;
}

void CDeformableModelInstance::setBoneOrgInParentBoneSpace(int bone, const CVector& o) {
    getModelPtr();
    checkBone(bone, boneCount);
    pose[bone].origin = o;
    poseChanged(bone);
}

CVector CDeformableModelInstance::getBoneOrgInBodySpace(int bone) {
    // Carrying the bone's local origin through its matrix gives its position. Only this bone and
    // its stale ancestors are computed, not the whole skeleton.
    return CVector(0.0f, 0.0f, 0.0f) * getOneMatrix(bone);
}

int CDeformableModelInstance::getBoneParent(int bone) const {
    checkBone(bone, getSkeletonPtr()->boneCount);
    return getSkeletonPtr()->bones[bone].parent;
}

// ---------------------------------------------------------------------------
// Whole poses

void CDeformableModelInstance::setToPose(const SPoseBone* poses, int bone) {
    getModelPtr();
    if (bone >= 0) checkBone(bone, boneCount);
    // Descendants have higher indices than the bone, so the scan can start at the bone itself. The
    // poses array is indexed by skeleton bone even when only one branch is copied.
    for (int b = bone < 0 ? 0 : bone; b < boneCount; ++b)
        if (chosen(bone, b)) pose[b] = poses[b];
    poseChanged(bone);
}

// Moves the selected bones the fraction t of the way to the given poses. Near 0 it returns without
// marking anything stale; near 1 it copies, which lands exactly on the target.
void CDeformableModelInstance::tweenToPose(const SPoseBone* poses, float t, int bone) {
    if (t <= 0.001f) return;
    if (t > 0.999f) {
        setToPose(poses, bone);
        return;
    }
    getModelPtr();
    if (bone >= 0) checkBone(bone, boneCount);
    for (int b = bone < 0 ? 0 : bone; b < boneCount; ++b)
        if (chosen(bone, b)) tweenBonePose(pose[b], poses[b], &pose[b], t);
    poseChanged(bone);
}

void CDeformableModelInstance::setToFrame(int motion, float frame, int bone) {
    const CDeformableModel* m = getModelPtr();
    if (bone < 0) {
        m->getPoseFrame(pose, motion, frame);
        poseChanged(-1);
        return;
    }
    checkBone(bone, boneCount);
    const int bytes = int(sizeof(SPoseBone)) * boneCount;
    // getPoseFrame writes every bone, so a single branch needs a full-size temporary. The pop must
    // give back the same number of bytes as the push.
    SPoseBone* temp = static_cast<SPoseBone*>(pushScratchMemory(bytes));
    m->getPoseFrame(temp, motion, frame);
    setToPose(temp, bone);
    popScratchMemory(bytes);
}

void CDeformableModelInstance::tweenToFrame(int motion, float frame, float t, int bone) {
    if (t <= 0.001f) return;
    const CDeformableModel* m = getModelPtr();
    const int bytes = int(sizeof(SPoseBone)) * boneCount;
    SPoseBone* temp = static_cast<SPoseBone*>(pushScratchMemory(bytes));
    m->getPoseFrame(temp, motion, frame);
    tweenToPose(temp, t, bone);
    popScratchMemory(bytes);
}

// Samples the current motion, then mixes the tween's source back in. The fraction is the source's
// share: at 0.25 the pose is a quarter source and three quarters current motion, and at 0 the
// source is gone. The source is the frozen pose if aboutToBeginTween stored one, otherwise a frame
// of the source motion.
void CDeformableModelInstance::setToMotion() {
    setToFrame(curMotion, curFrame, -1);
    if (tweenFraction > 0.001f) {
        if (sourcePoseFlag)
            tweenToPose(sourcePose, tweenFraction, -1);
        else
            tweenToFrame(tweenSourceMotion, tweenSourceFrame, tweenFraction, -1);
    }
}

void CDeformableModelInstance::setToHomePose(int bone) {
    const CDeformableModel* m = getModelPtr();
    if (bone >= 0) checkBone(bone, boneCount);
    for (int b = bone < 0 ? 0 : bone; b < boneCount; ++b)
        if (chosen(bone, b)) setHomePose(&pose[b], m->getDefaultBoneOrg(b));
    poseChanged(bone);
}

// ---------------------------------------------------------------------------
// Matrices

void CDeformableModelInstance::computeBoneToParentMatrix(int bone, CXForm* out) const {
    const SPoseBone& p = pose[bone];
    out->setRotationFromQuat(p.orientation);
    // Scaling the columns applies the scale along the bone's own axes before the rotation; the
    // translation in the fourth column is left unscaled.
    for (int r = 0; r < 3; ++r) {
        out->m[r][0] *= p.scale.x;
        out->m[r][1] *= p.scale.y;
        out->m[r][2] *= p.scale.z;
    }
    out->m[0][3] = p.origin.x;
    out->m[1][3] = p.origin.y;
    out->m[2][3] = p.origin.z;
}

// Climbs to the nearest fresh ancestor first, since a body matrix can only be built on a current
// parent. Each bone is marked fresh as it is done, so siblings reuse the parent's work.
void CDeformableModelInstance::cacheOneMatrix(int bone) {
    const int parent = model->skeleton->bones[bone].parent;
    if (parent >= 0 && boneStale[parent] == kStale) cacheOneMatrix(parent);
    CXForm local;
    computeBoneToParentMatrix(bone, &local);
    // The bone's own transform first, then its parent's: local to body.
    if (parent >= 0)
        matrixConcatenate(&boneMatrices[bone], local, boneMatrices[parent]);
    else
        boneMatrices[bone] = local;
    boneStale[bone] = kFresh;
    ++matrixComputeCount;
}

const CXForm& CDeformableModelInstance::getOneMatrix(int bone) {
    getModelPtr();
    checkBone(bone, boneCount);
    if (matrixCacheState >= 0 && boneStale[bone] == kFresh) return boneMatrices[bone];
    // In state -1 the flags may be left over from an earlier pose, so they are all set stale
    // before state 0 gives them meaning again.
    if (matrixCacheState == -1) {
        memset(boneStale, kStale, sizeof boneStale);
        matrixCacheState = 0;
    }
    cacheOneMatrix(bone);
    return boneMatrices[bone];
}

void CDeformableModelInstance::cacheAllMatrices() {
    getModelPtr();
    if (matrixCacheState == 1) return;
    // From state -1 the old flags are ignored and every bone is rebuilt. Index order means the
    // parent is already done when a bone's turn comes, so cacheOneMatrix does not climb.
    const bool all = matrixCacheState == -1;
    for (int b = 0; b < boneCount; ++b)
        if (all || boneStale[b] == kStale) {
            boneStale[b] = kStale;
            cacheOneMatrix(b);
        }
    memset(boneStale, kFresh, sizeof boneStale);
    matrixCacheState = 1;
}

const CXForm* CDeformableModelInstance::getBoneMatrixList() {
    cacheAllMatrices();
    return boneMatrices;
}

void CDeformableModelInstance::invalidateMatrices() {
    matrixCacheState = -1;
    boxStale = 1;
}

// ---------------------------------------------------------------------------
// Parts

void CDeformableModelInstance::setPartStatus(int part, bool shown) {
    // Ignoring negatives lets the -1 of a failed findPartByName be passed straight in.
    if (part < 0) return;
    if (part >= kMaxParts || (model && part >= model->partCount))
        GTFO("CDeformableModel::setPartStatus - bogus part number %d for model %s", part, modelName);
    // An unchanged status keeps the cached box; visibility affects the box but never the matrices.
    if (partShown[part] != shown) {
        partShown[part] = shown;
        boxStale = 1;
    }
}

bool CDeformableModelInstance::getPartStatus(int part) const {
    if (part < 0 || part >= kMaxParts || (model && part >= model->partCount)) return false;
    return partShown[part];
}

void CDeformableModelInstance::dismemberIntoPart(CBodyPart* bodyPart, int part) {
    // The copy is made before the part is hidden, while the instance still shows it. With no body
    // part given, the part is just hidden.
    if (bodyPart) animImports().dismemberIntoBodyPart(bodyPart, *this, part);
    setPartStatus(part, false);
}

// ---------------------------------------------------------------------------
// Queries and drawing

const CBoundingBox3D& CDeformableModelInstance::getGoodBoundingBox() {
    // Set by pose changes and by part visibility, the two things the box depends on.
    if (boxStale) {
        cacheAllMatrices();
        model->calcBoundingBox(&cachedBox, boneMatrices, partShown);
        boxStale = 0;
    }
    return cachedBox;
}

float CDeformableModelInstance::approxRayTrace(CVector* start, CVector* delta) {
    cacheAllMatrices();
    return model->approxRayTrace(start, delta, boneMatrices, partShown);
}

// Finds the nearest point on each shown part's box in bone space, then carries it back and
// measures in body space, where parts under different matrices can be compared. Squared distances
// serve for the comparison and one root is taken at the end. With no part shown the result is
// about 1e15, the part stays -1 and *closest is not written.
float CDeformableModelInstance::approxFindDistanceToPoint(const CVector& point, CVector* closest) {
    cacheAllMatrices();
    CDeformableModel::intersectedPart = -1;
    CDeformableModel::intersectedLod = -1;
    CDeformableModel::intersectedFace = -1;
    float best = 1e30f;
    for (int p = 0; p < model->partCount; ++p) {
        if (!partShown[p]) continue;
        const CDeformableModel::SPart& part = model->parts[p];
        const CXForm& m = CDeformableModel::partMatrix(part, boneMatrices);
        const CVector local = point * inverse(m);
        const CVector nearest = part.box.closestPointTo(local) * m;
        const CVector d = point - nearest;
        const float d2 = d * d;
        if (d2 < best) {
            best = d2;
            CDeformableModel::intersectedPart = p;
            if (closest) *closest = nearest;
        }
    }
    return std::sqrt(best);
}

void CDeformableModelInstance::computeOneVertex(const SVertexBone& in, SVertex* out) {
    cacheAllMatrices();
    if (in.boneCount < 1 || in.boneCount > SVertexBone::kMaxBones)
        GTFO("CDeformableModelInstance::computeOneVertex - a vertex bound to %d bones", in.boneCount);
    CVector pos(0.0f, 0.0f, 0.0f), nrm(0.0f, 0.0f, 0.0f);
    const CVector normal(in.nx, in.ny, in.nz);
    for (int i = 0; i < in.boneCount; ++i) {
        const SVertexBone::SBinding& b = in.bones[i];
        checkBone(b.bone, boneCount);
        const CXForm& m = boneMatrices[b.bone];
        // A vertex with one binding ignores its stored weight. Otherwise each binding has its own
        // position in its bone's space, and the weighted results add up: x values of 4 and 8 with
        // weights 0.75 and 0.25 give 5. The shared normal is blended the same way and is not
        // brought back to unit length.
        const float w = in.boneCount == 1 ? 1.0f : b.weight;
        pos += (CVector(b.x, b.y, b.z) * m) * w;
        nrm += m.rotate(normal) * w;
    }
    *out = SVertex{pos.x, pos.y, pos.z, nrm.x, nrm.y, nrm.z, in.u, in.v};
}

void CDeformableModelInstance::render(int lod, CMaterial* material) {
    const CDeformableModel* m = getModelPtr();
    // A model holds one level of detail (the loader refuses more), so the
    // choice for a negative level, in the shadow pass or not, is level 0.
    if (lod < 0) lod = 0;
    curLod = lod;
    cacheAllMatrices();
    m->render(lod, boneMatrices, partShown, material);
}

// The editor's instance: built at start-up, never posed or drawn.
CDeformableModelInstance editModel;
