// Skinned model instances: one character's posed copy of a skinned model.
// The instance is its own motion controller, so one object plays motions and
// holds the pose that results: a pose per bone, body-space bone matrices
// computed on demand and cached, the posed box of its shown parts, which
// parts are shown (cutting a part off hides it), approximate ray and distance
// tests against the posed parts, and drawing.
//
// Bone matrices are computed lazily: a query of one bone computes only that
// bone and its stale ancestors, a pose change marks only the changed subtree
// stale, and whole-model consumers compute every stale matrix in one pass in
// bone order (parents come before their children).
//
// Bone arguments: -1 means every bone; a bone b means b and all of its
// descendants.
#pragma once
#include "anim/model/defmodel.h"
#include "anim/motion/motionctrl.h"
#include "anim/skeletal/keyframes.h"
#include "platform/os/types.h"
#include "render/facade/vertex.h"
#include "render/model/material.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

class CBodyPart;

// A skinned vertex: up to four bindings, each a bone, its weight and the
// position in that bone's space; a normal shared by the bindings (in the
// first bone's space); texture coordinates.
struct SVertexBone {
    static constexpr int kMaxBones = 4;
    struct SBinding {
        int bone;
        float weight;
        float x, y, z;
    };
    int boneCount;
    SBinding bones[kMaxBones];
    float nx, ny, nz;
    float u, v;
};

class CDeformableModelInstance : public CMotionController {
public:
    static constexpr int kMaxParts = CDeformableModel::kMaxParts;
    static constexpr int kMaxBones = CSkeleton::kMaxBones;
    static constexpr int kNameSize = 80;
    static constexpr u8 kStale = 0xFF;
    static constexpr u8 kFresh = 0;

    CBoundingBox3D modelBox;
    CVector displacement;
    SPoseBone* pose;        // owned, one per bone
    u8 sourcePoseFlag;
    SPoseBone* sourcePose;  // owned
    s32 matrixCacheState;   // -1 all stale, 0 the flags tell, 1 all fresh
    u8 boneStale[kMaxBones];
    u8 boxStale;
    CBoundingBox3D cachedBox;
    CXForm* boneMatrices;   // owned, body space
    bool partShown[kMaxParts];
    s32 curLod;
    char modelName[kNameSize];
    const CDeformableModel* model;  // not owned
    s32 boneCount;

    // Bone matrices computed since start-up, across every instance: the
    // measure of the cache's laziness.
    static long long matrixComputeCount;

    CDeformableModelInstance();
    ~CDeformableModelInstance() override;
    CDeformableModelInstance(const CDeformableModelInstance&) = delete;
    CDeformableModelInstance& operator=(const CDeformableModelInstance&) = delete;

    // Controller hooks. A motion always continues at its first frame.
    float findPatchToFrame(int motion, float frame, int toMotion) override;
    // Also forgets a frozen source pose.
    void cancelTween() override;
    // Adds the motion's displacement over the frames, weighted.
    void processFrames(int motion, float fromFrame, float toFrame, float weight) override;
    // A tween started during a tween freezes the pose shown as its source.
    void aboutToBeginTween(const SMotion::STransition& transition) override;

    // Names the model and drops the bound one; every part shown again.
    void setModelName(const char* name);
    // Binds the named model (getDeformableModel: fatal when it cannot load).
    void preCache();
    // Binds a model (fatal for null), makes its skeleton the motion list,
    // allocates the pose arrays (fatal "Out of memory") and poses it.
    void setModelPtr(const CDeformableModel* m);
    const char* getModelName() const { return modelName; }
    // Fatal without a model, with a message that says whether a name was set.
    const CDeformableModel* getModelPtr() const;
    // As getModelPtr, and fatal when the model has no skeleton linked.
    CSkeleton* getSkeletonPtr() const;

    // Single bones; each setter marks the bone's subtree stale. A bone that
    // is not one of the skeleton's is fatal.
    const SPoseBone& getOneBonePose(int bone) const;
    void setOneBonePose(int bone, const SPoseBone& p);
    const CQuat& getBoneOrientInParentBoneSpace(int bone) const;
    void setBoneOrientInParentBoneSpace(int bone, const CQuat& q);
    CQuat calcBoneOrientInBodySpace(int bone) const;
    void setBoneOrientInBodySpace(int bone, const CQuat& q);
    void setBoneScale(int bone, const CVector& s);
    const CVector& getBoneOrgInParentBoneSpace(int bone) const;
    void setBoneOrgInParentBoneSpace(int bone, const CVector& o);
    // The bone's position in body space (its body matrix's translation).
    CVector getBoneOrgInBodySpace(int bone);
    // The skeleton's parent index, negative for a root.
    int getBoneParent(int bone) const;

    // Whole poses (bone -1: all; poses hold one entry per bone). t is the
    // weight of the given poses: 0.001 or less does nothing, above 0.999
    // sets them. Frames are sampled through the model (fatal for a bad
    // motion); subtree samples use the scratch stack.
    void setToPose(const SPoseBone* poses, int bone);
    void tweenToPose(const SPoseBone* poses, float t, int bone);
    void setToFrame(int motion, float frame, int bone);
    void tweenToFrame(int motion, float frame, float t, int bone);
    // The controller's pose: the current frame, blended with the tween's
    // source (motion or frozen pose) by the tween fraction.
    void setToMotion();
    // Identity orientation, unit scale and the model's rest origin.
    void setToHomePose(int bone);

    // The bone's body-space matrix, computing only it and its stale
    // ancestors.
    const CXForm& getOneMatrix(int bone);
    // Computes every stale matrix in one pass, parents first.
    void cacheAllMatrices();
    // Every matrix, made fresh first.
    const CXForm* getBoneMatrixList();
    // Marks every matrix and the box stale.
    void invalidateMatrices();

    // Parts. A part of 100 or more, or past the model's parts, is fatal
    // "CDeformableModel::setPartStatus - bogus part number %d for model %s"; a
    // negative part is ignored.
    void setPartStatus(int part, bool shown);
    // False for a part outside the model.
    bool getPartStatus(int part) const;
    // Copies the part into the body part (when given; through the layer's
    // import record), then hides it.
    void dismemberIntoPart(CBodyPart* bodyPart, int part);

    // The posed box of the shown parts, recomputed only after a change.
    const CBoundingBox3D& getGoodBoundingBox();
    // The model's ray test under the posed bones: the hit fraction or 1.01.
    float approxRayTrace(CVector* start, CVector* delta);
    // The distance to the nearest shown part's box (1e15 when none is
    // shown), its nearest point in *closest when given.
    float approxFindDistanceToPoint(const CVector& point, CVector* closest);
    // One skinned vertex in body space; a binding count outside 1..4 or a
    // bone outside the skeleton is fatal.
    void computeOneVertex(const SVertexBone& in, SVertex* out);
    // Does nothing.
    void shatter(const CVector&, const CVector&, int) {}
    // Draws at a level of detail (negative: chosen).
    void render(int lod, CMaterial* material);

private:
    bool chosen(int bone, int b) const;
    void poseChanged(int bone);
    void cacheOneMatrix(int bone);
    void computeBoneToParentMatrix(int bone, CXForm* out) const;
    void freeArrays();
};
