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

    // Controller hooks.
    float findPatchToFrame(int motion, float frame, int toMotion) override;
    void cancelTween() override;
    void processFrames(int motion, float fromFrame, float toFrame, float weight) override;
    void aboutToBeginTween(const SMotion::STransition& transition) override;

    // Model.
    void setModelName(const char* name);
    void preCache();
    // Binds a model (fatal for null) and poses it from the controller.
    void setModelPtr(const CDeformableModel* m);
    const char* getModelName() const { return modelName; }
    // Fatal without a model, with a message that says whether a name was set.
    const CDeformableModel* getModelPtr() const;
    CSkeleton* getSkeletonPtr() const;

    // Single bones; each setter marks the bone's subtree stale.
    const SPoseBone& getOneBonePose(int bone) const;
    void setOneBonePose(int bone, const SPoseBone& p);
    const CQuat& getBoneOrientInParentBoneSpace(int bone) const;
    void setBoneOrientInParentBoneSpace(int bone, const CQuat& q);
    CQuat calcBoneOrientInBodySpace(int bone) const;
    void setBoneOrientInBodySpace(int bone, const CQuat& q);
    void setBoneScale(int bone, const CVector& s);
    const CVector& getBoneOrgInParentBoneSpace(int bone) const;
    void setBoneOrgInParentBoneSpace(int bone, const CVector& o);
    CVector getBoneOrgInBodySpace(int bone);
    int getBoneParent(int bone) const;

    // Whole poses (bone -1: all).
    void setToPose(const SPoseBone* poses, int bone);
    void tweenToPose(const SPoseBone* poses, float t, int bone);
    void setToFrame(int motion, float frame, int bone);
    void tweenToFrame(int motion, float frame, float t, int bone);
    void setToMotion();
    void setToHomePose(int bone);

    // Matrices.
    const CXForm& getOneMatrix(int bone);
    void cacheAllMatrices();
    const CXForm* getBoneMatrixList();
    void invalidateMatrices();

    // Parts. A part of 100 or more, or past the model's parts, is fatal
    // "CDeformableModel::setPartStatus - bogus part number %d for model %s"; a
    // negative part is ignored.
    void setPartStatus(int part, bool shown);
    bool getPartStatus(int part) const;
    void dismemberIntoPart(CBodyPart* bodyPart, int part);

    // Queries and drawing.
    const CBoundingBox3D& getGoodBoundingBox();
    float approxRayTrace(CVector* start, CVector* delta);
    float approxFindDistanceToPoint(const CVector& point, CVector* closest);
    void computeOneVertex(const SVertexBone& in, SVertex* out);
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
