// Skinned ("deformable") models: the shared, read-only mesh of a character.
// Named parts, each bound to one bone, that can be shown, hidden or cut off;
// bone-bound render packets grouped by material; a material palette; the
// rest-pose origins of the skeleton's bones; and the name of the skeleton
// that animates it. Models load from ".bfm" files (version 5, requested by
// names ending in ".dfm") or from '_dfm' package chunks and are kept by a
// manager of 32 entries for the life of a mission.
//
// The model samples poses from its skeleton's motions, bounds and ray-tests
// its posed parts and draws them; the per-character pose lives in the
// instances (anim/model/instance.h).
#pragma once
#include "anim/skeletal/keyframes.h"
#include "anim/skeletal/skeleton.h"
#include "platform/os/types.h"
#include "render/model/material.h"
#include "render/model/mesh.h"
#include "runtime/files/stream.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

// A render packet owned by a part. A packet with an alternate part is drawn
// only while that part is hidden: the wound cap on the stump of a cut limb.
class CBonePacket : public CRenderPacket {
public:
    static constexpr int kVersion = 2;

    s32 part = 0;
    s32 alternatePart = -1;

    // Reads the packet's header; fatal "CBonePacket::loadHeader - Bad version
    // %d" for a version other than 2, or on a short read.
    void loadHeader(CInStream& in);
};

class CDeformableModel {
public:
    static constexpr int kVersion = 5;
    static constexpr int kMaxLods = 1;
    static constexpr int kMaxParts = 100;
    static constexpr int kMaxBones = CSkeleton::kMaxBones;
    static constexpr int kMaxPackets = 300;  // per level of detail
    static constexpr int kNameSize = 80;
    static constexpr int kPartNameSize = 30;

    struct SLod {
        s32 maxPixelHeight;
        s32 disabled;
    };

    struct SPart {
        char name[kPartNameSize + 1];
        s32 bone;  // -1: no bone, the part stays in body space
        CBoundingBox3D box;  // in the space of its bone
        u16 material;
    };

    s32 lodCount;
    SLod lods[kMaxLods];
    s32 materialCount;
    CMaterial* palette;  // owned
    s32 partCount;
    SPart parts[kMaxParts];
    s32 boneCount;  // the file's
    CVector defaultBoneOrigins[kMaxBones];
    CVector modelVector;
    CBoundingBox3D boneBoxes[kMaxBones];
    s32 boneWordA[kMaxBones];
    s32 boneWordB[kMaxBones];
    s32 packetCount[kMaxLods];
    CBonePacket packets[kMaxLods][kMaxPackets];
    char skeletonName[kNameSize + 1];
    CSkeleton* skeleton;  // not owned
    char modelName[kNameSize];

    // Results of the last ray or distance query; the level and face are
    // always -1.
    static CVector intersectionNormal;
    static int intersectedPart;
    static int intersectedLod;
    static int intersectedFace;

    CDeformableModel();
    ~CDeformableModel();
    CDeformableModel(const CDeformableModel&) = delete;
    CDeformableModel& operator=(const CDeformableModel&) = delete;

    // Frees the packets' data and the palette and clears both names.
    void freeMemory();
    // Reads everything up to the packet headers. A bad version, a count past
    // its capacity, a bone or part index out of range, a bad packet version
    // or a short read is fatal; most messages name the model.
    void loadHeader(CInStream& in, const char* name);
    // Reads the packets' data blocks, after loadHeader.
    void loadData(CInStream& in);
    // Links the skeleton of skeletonName (loading it when needed) and checks
    // that every part's bone is one of its bones (fatal otherwise).
    void linkSkeleton();
    // Caches every material's textures.
    void cacheMaterials();

    // The first part of that name (case-insensitive), or -1; with fatal
    // non-zero a miss is fatal "Can't find part %s in model %s".
    int findPartByName(const char* name, int fatal) const;
    // Part i (0..getPartCount() - 1) and the rest origin of a bone (0..119).
    const SPart& part(int i) const { return parts[i]; }
    int getPartCount() const { return partCount; }
    const CVector& getDefaultBoneOrg(int bone) const { return defaultBoneOrigins[bone]; }
    // The linked skeleton; fatal "Tried to do something with the skeleton,
    // but skeleton ptr not set!" when none is linked.
    CSkeleton* getSkeletonPtr() const;

    // The rest-relative pose of every bone of the skeleton at a motion frame;
    // bones the motion has no track for take the home pose. Fatal for a bad
    // motion or without a skeleton.
    void getPoseFrame(SPoseBone* out, int motion, float frame) const;
    // The same for one bone, into *out; fatal for a bad motion or bone.
    void getOneBonePoseFrame(SPoseBone* out, int motion, float frame, int bone) const;

    // The body-space matrix of a part's bone: its matrix, or the identity
    // for a part without a bone.
    static const CXForm& partMatrix(const SPart& p, const CXForm* boneMatrices);
    // Union of the shown parts' boxes under their bones' matrices; (-1, -1,
    // -1) to (1, 1, 1) when none is shown.
    void calcBoundingBox(CBoundingBox3D* box, const CXForm* boneMatrices, const bool* partShown) const;
    // The nearest hit fraction of start .. start + delta against the shown
    // parts' boxes (above 0, at most 1), or 1.01; fills the intersection
    // results.
    float approxRayTrace(CVector* start, CVector* delta, const CXForm* boneMatrices, const bool* partShown) const;
    // Draws the shown parts' packets of a level, material by material, with
    // the given material or, when null, each palette entry.
    void render(int lod, const CXForm* boneMatrices, const bool* partShown, CMaterial* material) const;
    // Bytes of the packets' data (memory report).
    int getMemoryUsage() const;
};

constexpr int kDeformableModelManagerSize = 32;
extern CDeformableModel* deformableModelList[kDeformableModelManagerSize];

// The model of that name (case-insensitive), loaded from folder "models" with
// extension ".bfm" on first request; a loaded model is relinked to its
// skeleton and its materials cached again. Fatal when the manager is full,
// when the file cannot be opened or when memory runs out.
CDeformableModel* getDeformableModel(const char* name);
// The skinned-mesh renderer: the scene's (CVorakSet::renderBoneMesh), which
// draws the packets under the bone matrices with the material.
void renderBoneMesh(CMaterial* material, const CXForm* boneMatrices, int boneCount, CBonePacket** packets,
                    int count);
// The memory reports of the debug keys and screen.
void skeletalModelMemoryUsageReport(COutStream& out);
void getSkeletonModelMemoryInfo(char* out);
