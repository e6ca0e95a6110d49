// Model instances: naming, caching through the model manager, part status,
// keyframe position, the box of the shown parts and drawing.
#include "render/model/modelinstance.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/clib.h"
#include "render/imports/renderimports.h"
#include "runtime/base/gtfo.h"

namespace {

// The shared lists handed to the mesh renderer.
CMesh* meshList[kModelInstanceMaxDrawnParts];
// Runs parallel to meshList: entry n of the three lists describes the same drawn part. A null
// entry means the part has no material.
CMaterial* materialList[kModelInstanceMaxDrawnParts];
// Points into the matrices of the instance being drawn. The lists are shared by all instances and
// refilled by each render call, so their contents mean nothing between calls.
const CXForm* transformList[kModelInstanceMaxDrawnParts];

// The model of a name as the model manager resolves it: a loaded one (its
// materials cached again), else loaded and registered; null with the reason
// in errorText.
CModel* resolveModel(const char* name, char* errorText, CStrList& list) {
    for (int i = 0; i < modelManager_modelCount; ++i) {
        if (stricmp(modelManager_nameList[i], name) == 0) {
            modelManager_modelList[i]->cache();
            return modelManager_modelList[i];
        }
    }
    // Unlike modelManager_get, a full table or a failed load is reported to the caller, who
    // decides whether it is fatal. errorText is written without a length, so it must be a buffer
    // of the usual kErrorTextSize.
    if (modelManager_modelCount >= kModelManagerSize) {
        sprintf(errorText, "Model manager is full.  (Size is %d)", kModelManagerSize);
        return nullptr;
    }
    CModel* model = new (std::nothrow) CModel;
    if (!model) GTFO("modelManager_get - Out of memory");
    if (!model->load(name, errorText, list)) {
        model->freeMemory();
        delete model;
        return nullptr;
    }
    // Registers the model in the same tables and the same order as storeModel in model.cpp; a
    // change to how slots are filled has to be made in both places.
    snprintf(modelManager_nameList[modelManager_modelCount], kModelManagerNameSize, "%s", name);
    modelManager_modelList[modelManager_modelCount] = model;
    ++modelManager_modelCount;
    model->cache();
    return model;
}

}  // namespace

// Both dirty flags start set, so the first request computes the matrices and the box. Until then
// the box is a cube from -1 to 1.
CModelInstance::CModelInstance()
    : partStatus(nullptr), boxDirty(true), matricesInvalid(true), frame(0.0f), matrices(nullptr), modelPtr(nullptr) {
    boundingBox.min = CVector(-1, -1, -1);
    boundingBox.max = CVector(1, 1, 1);
    memset(modelName, 0, sizeof modelName);
}

// Only the per-instance arrays are freed; the model belongs to the model manager and may be in use
// by other instances.
CModelInstance::~CModelInstance() {
    delete[] partStatus;
    delete[] matrices;
}

// Drops the model pointer, so cache must be called before the instance is used again. The old
// status and matrix arrays stay until cache replaces them. A null name counts as empty, which
// cache refuses.
void CModelInstance::setModelName(const char* name) {
    snprintf(modelName, sizeof modelName, "%s", name ? name : "");
    modelPtr = nullptr;
}

// Binds the instance to the shared model and gives it its own part status and, if animated, its
// own matrices. When the model can't be resolved it returns false with the previous binding
// untouched. Success shows all parts again, so earlier setPartStatus calls are lost.
bool CModelInstance::cache(char* errorText, CStrList& list) {
    if (!modelName[0]) {
        strcpy(errorText, "No model name specified");
        return false;
    }
    CModel* model = resolveModel(modelName, errorText, list);
    if (!model) return false;
    const int total = model->partCount + model->collisionPartCount;
    bool* status = new (std::nothrow) bool[total > 0 ? total : 1];
    CXForm* xforms = nullptr;
    if (model->frameCount > 1) xforms = new (std::nothrow) CXForm[total > 0 ? total : 1];
    if (!status || (model->frameCount > 1 && !xforms)) GTFO("CModelInstance::cache - Out of memory");
    // The old arrays go only after the new ones exist, so the instance is not left without them in
    // between.
    delete[] partStatus;
    delete[] matrices;
    modelPtr = model;
    partStatus = status;
    matrices = xforms;
    for (int i = 0; i < total; ++i) partStatus[i] = true;
    // The frame position survives a change of model, so it is brought into the new range: frame 12
    // becomes 10 for a model of 10 frames.
    if (frame > float(model->frameCount)) frame = float(model->frameCount);
    boxDirty = true;
    matricesInvalid = true;
    return true;
}

void CModelInstance::cache() {
    char errorText[CModel::kErrorTextSize];
    errorText[0] = 0;
    CStrList list;
    if (!cache(errorText, list)) GTFO("Can't cache model %s.  %s", modelName, errorText);
}

void CModelInstance::requireModel() const {
    if (!modelPtr)
        GTFO("Tried to do something with model %s, but modelPtr not set.  (CModelInstance::cache not called.)",
             modelName);
}

// Reads modelPtr unchecked; callers go through requireModel first.
int CModelInstance::totalParts() const { return modelPtr->partCount + modelPtr->collisionPartCount; }

CModel* CModelInstance::getModelPtr() const {
    requireModel();
    return modelPtr;
}

// Accepts render and collision part indices. Only the box is marked stale: matrices are computed
// for hidden parts too, so showing one needs no new matrices.
void CModelInstance::setPartStatus(int part, bool shown) {
    if (!partStatus) GTFO("Part status list not yet allocated.");
    requireModel();
    if (part < 0 || part >= totalParts())
        GTFO("Invalid part index %d.\n Model only has %d parts.", part, modelPtr->partCount);
    partStatus[part] = shown;
    boxDirty = true;
}

bool CModelInstance::getPartStatus(int part) const {
    if (!partStatus) GTFO("Part status list not yet allocated.");
    requireModel();
    if (part < 0 || part >= totalParts())
        GTFO("Invalid part index %d.\n Model only has %d parts.", part, modelPtr->partCount);
    return partStatus[part];
}

// Searches render parts only, ignoring case. A missing name is fatal if mustFind is set, and -1
// otherwise.
int CModelInstance::findPartByName(const char* name, int mustFind) const {
    requireModel();
    for (int i = 0; i < modelPtr->partCount; ++i)
        if (stricmp(modelPtr->partNames[i], name) == 0) return i;
    if (mustFind) GTFO("Can't find part %s in model %s", name, modelName);
    return -1;
}

// The result is already in the combined numbering and can go straight to setPartStatus: with 4
// render parts, the second collision part is 5.
int CModelInstance::findCollisionPartByName(const char* name, int mustFind) const {
    requireModel();
    for (int j = 0; j < modelPtr->collisionPartCount; ++j)
        if (stricmp(modelPtr->partNames[modelPtr->partCount + j], name) == 0) return modelPtr->partCount + j;
    if (mustFind) GTFO("Can't find part %s in model %s", name, modelName);
    return -1;
}

// Holds the position within 0..frameCount, both ends included, because getPartToWorldMatrix
// divides by frameCount and reaches the last keyframe at exactly that value. Does nothing for a
// model at rest.
void CModelInstance::setToFrame(float f) {
    requireModel();
    if (modelPtr->frameCount <= 1) return;
    matricesInvalid = true;
    boxDirty = true;
    const float last = float(modelPtr->frameCount);
    frame = f < 0.0f ? 0.0f : (f > last ? last : f);
}

// Takes a fraction, not a value up to 100: 0.5 on a model of 20 frames sets frame 10, and 1 sets
// the last keyframe.
void CModelInstance::setToPercent(float p) {
    requireModel();
    setToFrame(p * float(modelPtr->frameCount));
}

// Recomputes the matrices only if the frame or the model has changed since the last time. A model
// at rest has no matrix array, so nothing is done. The flag is cleared through a cast because
// const methods such as render depend on this.
void CModelInstance::cacheAllMatrices() const {
    requireModel();
    if (!matrices || !matricesInvalid) return;
    modelPtr->getPartToWorldMatrixList(frame, matrices);
    const_cast<CModelInstance*>(this)->matricesInvalid = false;
}

// Gives null for a model at rest. The array belongs to the instance and is replaced by the next
// cache call, so it should not be kept.
CXForm* CModelInstance::getCurrentMatrixList() const {
    cacheAllMatrices();
    return matrices;
}

// Rebuilds the box only when it is marked stale, from the shown parts of both kinds. The matrices
// are brought up to date first, since each part's box is moved by its matrix before it is added.
CBoundingBox3D* CModelInstance::getBoundingBox() const {
    requireModel();
    CModelInstance* self = const_cast<CModelInstance*>(this);
    if (boxDirty) {
        cacheAllMatrices();
        self->boundingBox.empty();
        const int total = totalParts();
        for (int i = 0; i < total; ++i) {
            if (partStatus && !partStatus[i]) continue;
            const CBoundingBox3D* partBox = modelPtr->getPartBoundingBox(i);
            if (!partBox) continue;
            if (matrices) {
                CBoundingBox3D moved;
                moved.setToTransformedBox(*partBox, matrices[i]);
                self->boundingBox.add(moved);
            } else {
                self->boundingBox.add(*partBox);
            }
        }
        // With nothing shown the box would stay empty, so the cube from the constructor is used
        // and callers get a box with a real extent.
        if (boundingBox.isEmpty()) {
            self->boundingBox.min = CVector(-1, -1, -1);
            self->boundingBox.max = CVector(1, 1, 1);
        }
        self->boxDirty = false;
    }
    return &self->boundingBox;
}

// Collects the shown render parts into the shared lists and hands them over in one call. A
// replacement material is used for every part; otherwise the palette fallback is the same as in
// CModel::getMaterial. Hidden parts take no entry, and shown parts beyond
// kModelInstanceMaxDrawnParts are not drawn.
void CModelInstance::render(CMaterial* replacement) const {
    requireModel();
    cacheAllMatrices();
    int count = 0;
    for (int i = 0; i < modelPtr->partCount && count < kModelInstanceMaxDrawnParts; ++i) {
        if (partStatus && !partStatus[i]) continue;
        CMaterial* material = replacement;
        if (!material) {
            int index = modelPtr->partMaterial[i];
            if (index >= modelPtr->materialCount) index = modelPtr->partMaterial[0];
            material = index < modelPtr->materialCount ? &modelPtr->materials[index] : nullptr;
        }
        meshList[count] = modelPtr->parts[i];
        materialList[count] = material;
        transformList[count] = matrices ? &matrices[i] : nullptr;
        ++count;
    }
    // A model at rest passes null in place of the whole transform list, not a list of nulls.
    if (count > 0) renderImports().renderMesh(meshList, materialList, count, matrices ? transformList : nullptr);
}
