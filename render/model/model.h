// Static (rigid) models: a palette of materials, named render parts (meshes
// with their render packets), named collision parts, an overall bounding box
// and, for models whose parts move as a keyframed unit, a rotation and a
// translation of every part at every keyframe. The model manager shares each
// loaded model by name among all its users for the life of a mission.
#pragma once
#include "render/model/collmesh.h"
#include "render/model/material.h"
#include "render/model/mesh.h"
#include "platform/os/types.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

class CModel {
public:
    static constexpr int kVersion = 7;
    static constexpr int kPartNameSize = 32;
    static constexpr int kMaxAnimatedParts = 128;
    static constexpr int kErrorTextSize = 512;
    // Limits of a model file, far above any real model; counts past them are
    // taken for a damaged file.
    static constexpr int kMaxParts = 4096;
    static constexpr int kMaxMaterials = 4096;
    static constexpr int kMaxFrames = 65536;
    static constexpr long long kMaxKeys = 1 << 22;

    int materialCount;
    CMaterial* materials;
    int partCount;
    CMesh** parts;
    char** partNames;
    u16* partMaterial;
    int frameCount;
    u16* partParents;
    CQuat** frameRotations;
    CVector** frameTranslations;
    CBoundingBox3D boundingBox;
    int collisionPartCount;
    CCollisionMesh** collisionParts;

    CModel();
    ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    void allocMemory(int parts, int collisionParts, int materials, int frames);
    void loadHeader(CInStream& in);
    // Reads the render packets' data blocks, part by part.
    void loadData(CInStream& in);
    bool load(const char* name, char* errorText, CStrList& list);
    void load(const char* name);
    void freeMemory();
    void cache();
    void render(const bool* partStatus) const;
    void render(const bool* partStatus, float frame) const;
    CXForm getPartToWorldMatrix(int part, float frame) const;
    void getPartToWorldMatrixList(float frame, CXForm* out) const;
    CMaterial* getMaterial(int part) const;
    CBoundingBox3D* getPartBoundingBox(int part) const;
    int findPartByName(const char* name, bool includeCollisionParts) const;
    CCollisionMesh* getCollisionPart(int part) const;
    int getMemoryUsage() const;

private:
    void allocAnimationMemory(int frames);
    CXForm keyframeTransform(int frameNumber, int part) const;
    void drawPart(int part, int* lastMaterial, int lighting) const;
};

constexpr int kModelManagerSize = 256;
constexpr int kModelManagerNameSize = 64;
extern char modelManager_nameList[kModelManagerSize][kModelManagerNameSize];
extern CModel* modelManager_modelList[kModelManagerSize];
extern int modelManager_modelCount;

CModel* modelManager_get(const char* name);
void modelManager_reset();
void modelManager_memoryUsageReport(COutStream& out);
void packageHandler__smf(int tag, const char* name, CInStream& in);
