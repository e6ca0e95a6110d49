/*
 * Loads, animates, draws and shares models made of render parts, collision parts and a material
 * palette. A load runs loadHeader, which sizes every array through allocMemory and fills it, and
 * then loadData on the same stream, which fetches the geometry of the parts just described. Names,
 * parents, keyframes and part indices use one numbering: render parts first, collision parts after
 * them. Drawing goes through drawPart, with a transform per part when there is more than one
 * frame. The modelManager functions keep loaded models in two parallel tables, own them, and hand
 * out plain pointers that last until modelManager_reset.
 */
#include "render/model/model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/clib.h"
#include "platform/os/types.h"
#include "render/facade/mini3d.h"
#include "render/model/model_io.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

namespace {

// The translation column of a transform (the fourth term of each row).
void setXFormTranslation(CXForm& x, const CVector& t) {
    x.m[0][3] = t.x;
    x.m[1][3] = t.y;
    x.m[2][3] = t.z;
}

}  // namespace

// Slot i of this table and of modelManager_modelList describe the same model. Slots are filled
// from 0 upwards without gaps, so the searches stop at modelManager_modelCount; new models are
// only appended, and reset clears all slots at once.
char modelManager_nameList[kModelManagerSize][kModelManagerNameSize];
CModel* modelManager_modelList[kModelManagerSize];
int modelManager_modelCount = 0;

// An empty model has frameCount 1, not 0, so it counts as a model at rest and no code path looks
// for keyframe arrays.
CModel::CModel()
    : materialCount(0),
      materials(nullptr),
      partCount(0),
      parts(nullptr),
      partNames(nullptr),
      partMaterial(nullptr),
      frameCount(1),
      partParents(nullptr),
      frameRotations(nullptr),
      frameTranslations(nullptr),
      collisionPartCount(0),
      collisionParts(nullptr) {
    boundingBox.empty();
}

CModel::~CModel() { freeMemory(); }

// Returns the object to its constructed state, so a second call, such as the destructor's after an
// explicit one, finds nothing to delete. The counts bound the loops below and therefore must stay
// intact until the arrays they describe are gone.
void CModel::freeMemory() {
    if (parts) {
        for (int i = 0; i < partCount; ++i) delete parts[i];
        delete[] parts;
    }
    if (collisionParts) {
        for (int i = 0; i < collisionPartCount; ++i) delete collisionParts[i];
        delete[] collisionParts;
    }
    if (partNames) {
        // All names live in one block that partNames[0] points to, so this single delete releases
        // every name; the other entries only point inside it.
        delete[] partNames[0];
        delete[] partNames;
    }
    if (frameRotations) {
        for (int f = 0; f < frameCount; ++f) delete[] frameRotations[f];
        delete[] frameRotations;
    }
    if (frameTranslations) {
        for (int f = 0; f < frameCount; ++f) delete[] frameTranslations[f];
        delete[] frameTranslations;
    }
    delete[] materials;
    delete[] partMaterial;
    delete[] partParents;
    materials = nullptr;
    parts = nullptr;
    collisionParts = nullptr;
    partNames = nullptr;
    partMaterial = nullptr;
    partParents = nullptr;
    frameRotations = nullptr;
    frameTranslations = nullptr;
    materialCount = 0;
    partCount = 0;
    collisionPartCount = 0;
    frameCount = 1;
    boundingBox.empty();
}

// Sizes all arrays for the given counts after dropping the old contents. The limits are tested
// left to right, so the product of frames and parts is reached only with bounded part counts, and
// it is taken in 64 bits. At most 1 << 22 = 4194304 keys pass: 65536 frames of 64 parts just fit,
// 65 parts do not.
void CModel::allocMemory(int nParts, int nCollision, int nMaterials, int frames) {
    freeMemory();
    // A frame count of 1 or less is a model at rest: only the keyframe arrays
    // of an animated one are sized by it.
    if (nParts < 0 || nCollision < 0 || nMaterials < 0 || nParts > kMaxParts || nCollision > kMaxParts ||
        nMaterials > kMaxMaterials || frames > kMaxFrames || (long long)frames * (nParts + nCollision) > kMaxKeys)
        GTFO("CModel::allocMemory - Bad counts: %d parts, %d collision parts, %d materials, %d frames", nParts,
             nCollision, nMaterials, frames);
    // Names are laid out as fixed 32-byte cells for both kinds of part. With 3 render and 2
    // collision parts the block has 160 bytes, and partNames[3], at byte 96, is the first
    // collision part's name.
    const int total = nParts + nCollision;

    if (total > 0) {
        partNames = new (std::nothrow) char*[total];
        char* block = new (std::nothrow) char[size_t(total) * kPartNameSize];
        if (!partNames || !block) {
            delete[] block;
            GTFO("CModel::allocMemory - Out of memory");
        }
        memset(block, 0, size_t(total) * kPartNameSize);
        for (int i = 0; i < total; ++i) partNames[i] = block + size_t(i) * kPartNameSize;
    }
    if (nParts > 0) {
        parts = new (std::nothrow) CMesh*[nParts];
        if (!parts) GTFO("CModel::allocMemory - Out of memory");
        // The slots are nulled and partCount is set before the first mesh is created, so
        // freeMemory would meet either a whole mesh or a null, which delete ignores, wherever the
        // loop below stops.
        for (int i = 0; i < nParts; ++i) parts[i] = nullptr;
        partCount = nParts;
        for (int i = 0; i < nParts; ++i) {
            parts[i] = new (std::nothrow) CMesh;
            if (!parts[i]) GTFO("CModel::allocMemory - Out of it!");
        }
        partMaterial = new (std::nothrow) u16[nParts];
        if (!partMaterial) GTFO("CModel::allocMemory - Out of memory for material indices");
        memset(partMaterial, 0, sizeof(u16) * nParts);
    }
    if (nCollision > 0) {
        collisionParts = new (std::nothrow) CCollisionMesh*[nCollision];
        if (!collisionParts) GTFO("CModel::allocMemory - Out of memory");
        for (int i = 0; i < nCollision; ++i) collisionParts[i] = nullptr;
        collisionPartCount = nCollision;
        for (int i = 0; i < nCollision; ++i) {
            collisionParts[i] = new (std::nothrow) CCollisionMesh;
            if (!collisionParts[i]) GTFO("CModel::allocMemory - Out of it!");
        }
    }
    // Both counts have to be in place before allocAnimationMemory is called, since it sizes its
    // arrays from them and not from arguments.
    partCount = nParts;
    collisionPartCount = nCollision;
    if (nMaterials > 0) {
        materials = new (std::nothrow) CMaterial[nMaterials];
        if (!materials) GTFO("CModel::allocMemory - Out of memory for material palette");
        materialCount = nMaterials;
    }
    // A model without render parts keeps frameCount 1 whatever the caller passed, and so gets no
    // keyframe arrays.
    if (nParts > 0) {
        frameCount = frames;
        if (frames > 1) allocAnimationMemory(frames);
    }
}

// Allocates the arrays that exist only in an animated model: one parent per part, and for each
// frame a row of rotations and a row of translations covering render and collision parts alike.
// Relies on frameCount being set already, because freeMemory walks the rows by it.
void CModel::allocAnimationMemory(int frames) {
    const int total = partCount + collisionPartCount;
    partParents = new (std::nothrow) u16[total];
    if (!partParents) GTFO("CModel::allocAnimationMemory - Out of memory for part tree");
    memset(partParents, 0, sizeof(u16) * total);
    frameRotations = new (std::nothrow) CQuat*[frames];
    if (!frameRotations) GTFO("CModel::allocAnimationMemory - Out of memory for partToWorld quats");
    // Row pointers are nulled before any row is allocated, so that a partly built table holds no
    // wild pointers.
    for (int f = 0; f < frames; ++f) frameRotations[f] = nullptr;
    frameTranslations = new (std::nothrow) CVector*[frames];
    if (!frameTranslations) GTFO("CModel::allocAnimationMemory - Out of memory for partToWorld vectors");
    for (int f = 0; f < frames; ++f) frameTranslations[f] = nullptr;
    for (int f = 0; f < frames; ++f) {
        frameRotations[f] = new (std::nothrow) CQuat[total];
        if (!frameRotations[f]) GTFO("CModel::allocAnimationMemory - Out of memory for partToWorld quats");
        frameTranslations[f] = new (std::nothrow) CVector[total];
        if (!frameTranslations[f]) GTFO("CModel::allocAnimationMemory - Out of memory for partToWorld vectors");
    }
}

// Reads everything up to the packets' data blocks, in the fixed order of the file: version, four
// counts, materials, collision parts, overall box, render parts, and then parents and keys if
// animated. No field can be skipped or reordered, because nothing in the stream marks where the
// next one starts. A wrong version or a short read ends in GTFO.
void CModel::loadHeader(CInStream& in) {
    static const char* const who = "CModel::loadHeader";
    int version = modelio::readS32LE(in, who);
    if (version != kVersion) GTFO("CModel::loadHeader - Bad version number : %d", version);
    const int nParts = modelio::readS32LE(in, who);
    const int nCollision = modelio::readS32LE(in, who);
    const int nMaterials = modelio::readS32LE(in, who);
    const int frames = modelio::readS32LE(in, who);

    // A model that already has render parts is being read over itself: its arrays are kept and
    // overwritten in place, so pointers to its parts stay good. With no render parts the arrays
    // are allocated anew, and allocMemory first frees what was there.
    const bool streaming = partCount > 0;
    if (!streaming) {
        allocMemory(nParts, nCollision, nMaterials, frames);
    } else if (nParts != partCount || nCollision != collisionPartCount || nMaterials != materialCount ||
               frames != frameCount) {
        // Read again over itself: every array must already have the size read.
        GTFO("CModel::loadHeader - Streaming, but part counts do not match");
    }

    for (int i = 0; i < nMaterials; ++i) {
        if (streaming) {
            // On a second read the palette in memory stays as it is. The record still has to be
            // consumed to bring the stream to the next field.
            CMaterial dropped;
            dropped.loadBinary(in);
        } else {
            materials[i].loadBinary(in);
        }
    }
    // Collision parts come before render parts in the stream but after them in partNames, hence
    // the offset by partCount.
    for (int j = 0; j < collisionPartCount; ++j) {
        char* name = partNames[partCount + j];
        modelio::readExact(in, name, kPartNameSize, who);
        // The stored name may fill all 32 bytes, so the last one is forced to zero to keep stricmp
        // inside the cell.
        name[kPartNameSize - 1] = 0;
        collisionParts[j]->loadBinary(in);
    }
    boundingBox.min = modelio::readVectorLE(in, who);
    boundingBox.max = modelio::readVectorLE(in, who);
    for (int i = 0; i < partCount; ++i) {
        char* name = partNames[i];
        modelio::readExact(in, name, kPartNameSize, who);
        name[kPartNameSize - 1] = 0;
        // An index past the palette stands for part 0's material (see
        // getMaterial and drawPart).
        partMaterial[i] = modelio::readU16LE(in, who);
        parts[i]->loadHeader(in);
    }
    if (frameCount > 1) {
        const int total = partCount + collisionPartCount;
        for (int i = 0; i < total; ++i) partParents[i] = modelio::readU16LE(in, who);
        for (int f = 0; f < frameCount; ++f) {
            for (int i = 0; i < total; ++i) {
                // A key is 28 bytes: four floats of rotation with w first, then three floats of
                // translation. Keys are stored frame by frame, with all parts of one frame
                // together.
                u8 b[28];
                modelio::readExact(in, b, sizeof b, who);
                CQuat& q = frameRotations[f][i];
                q.w = byteorder::readLEFloat(b);
                q.x = byteorder::readLEFloat(b + 4);
                q.y = byteorder::readLEFloat(b + 8);
                q.z = byteorder::readLEFloat(b + 12);
                frameTranslations[f][i] = CVector(byteorder::readLEFloat(b + 16), byteorder::readLEFloat(b + 20),
                                                  byteorder::readLEFloat(b + 24));
            }
        }
    }
}

// Must follow loadHeader on the same stream: the data blocks stand together after all the headers,
// in part order, and each part needs its header to read its block.
void CModel::loadData(CInStream& in) {
    for (int i = 0; i < partCount; ++i) parts[i]->loadData(in);
}

// Returns false, with the reason in errorText, only when the file can't be opened; damaged
// contents end in GTFO inside the loaders. errorText must have room for kErrorTextSize bytes.
bool CModel::load(const char* name, char* errorText, CStrList& list) {
    (void)list;
    char base[kFileNameSize];
    base[0] = 0;
    // Only the base name goes into the path, so a directory or extension in the given name does
    // not choose the file.
    splitFilename(name, nullptr, nullptr, base, nullptr);
    char fileName[kFileNameSize];
    snprintf(fileName, sizeof fileName, "models\\%s.smb", base);
    CInStreamFile in;
    if (!in.open(fileName, FILE_MODE_BINARY)) {
        snprintf(errorText, kErrorTextSize, "Can't open file %s", fileName);
        return false;
    }
    loadHeader(in);
    loadData(in);
    in.close();
    return true;
}

// For callers that can't go on without the model: a failed open becomes a GTFO that carries the
// reason.
void CModel::load(const char* name) {
    char errorText[kErrorTextSize];
    errorText[0] = 0;
    CStrList list;
    if (!load(name, errorText, list)) GTFO("Error loading model %s.  %s\n", name, errorText);
}

void CModel::cache() {
    for (int i = 0; i < materialCount; ++i) materials[i].cache();
}

// A part's material index past the palette falls back to part 0's index;
// when that is past the palette too (or there is no palette) the part has no
// material: getMaterial gives null and drawPart selects none.
CMaterial* CModel::getMaterial(int part) const {
    if (part < 0 || part >= partCount) return nullptr;
    // With 4 materials, an index of 9 falls back to part 0's index; if that is 2 the result is
    // materials[2], if it is 7 the result is null.
    int index = partMaterial[part];
    if (index >= materialCount) index = partMaterial[0];
    if (index >= materialCount) return nullptr;
    return &materials[index];
}

// Draws one part, selecting its material only when it differs from the one selected before, so
// neighbouring parts that share a material cost one selection. The caller starts lastMaterial at
// -1, which matches no index, and passes the lighting value to use for materials that are not
// unlit. The part index is not checked here.
void CModel::drawPart(int part, int* lastMaterial, int lighting) const {
    int index = partMaterial[part];
    if (index >= materialCount) index = partMaterial[0];
    if (index != *lastMaterial && index < materialCount) {
        CMaterial& m = materials[index];
        m.select();
        CMini3D::setLightEnable((m.flags & CMaterial::kUnlit) ? 0 : lighting);
        *lastMaterial = index;
    }
    parts[part]->render();
}

void CModel::render(const bool* partStatus) const {
    if (frameCount > 1) {
        // An animated model drawn without a frame shows its first keyframe, since its parts need
        // their transforms to stand in the right place.
        render(partStatus, 0.0f);
        return;
    }
    // Read once before the loop and put back after it, because drawPart turns lighting off for
    // unlit materials and later drawing should not inherit that.
    const int lighting = CMini3D::useLighting;
    int lastMaterial = -1;
    for (int i = 0; i < partCount; ++i)
        if (!partStatus || partStatus[i]) drawPart(i, &lastMaterial, lighting);
    CMini3D::setLightEnable(lighting);
}

void CModel::render(const bool* partStatus, float frame) const {
    // The transform array below has a fixed size, and getPartToWorldMatrixList fills an entry for
    // collision parts too, so the limit applies to the sum of both counts although only render
    // parts are drawn.
    if (partCount + collisionPartCount > kMaxAnimatedParts)
        GTFO("CModel::render - can't render animated model with %d parts", partCount);
    CXForm transforms[kMaxAnimatedParts];
    getPartToWorldMatrixList(frame, transforms);
    const int lighting = CMini3D::useLighting;
    int lastMaterial = -1;
    for (int i = 0; i < partCount; ++i) {
        if (partStatus && !partStatus[i]) continue;
        // Each instance call is paired with a restore before the next part, so one part's
        // transform does not carry over to another.
        CMini3D::instance(transforms[i]);
        drawPart(i, &lastMaterial, lighting);
        CMini3D::instanceRestore();
    }
    CMini3D::setLightEnable(lighting);
}

// Builds the transform of one stored key without blending. Valid only for an animated model: at
// rest the key arrays are null, and getPartToWorldMatrix returns before it gets here.
CXForm CModel::keyframeTransform(int frameNumber, int part) const {
    if (frameNumber < 0 || frameNumber >= frameCount)
        GTFO("CModel::getPartToWorldMatrix - invalid frameNumber %d", frameNumber);
    if (part < 0 || part >= partCount + collisionPartCount)
        GTFO("CModel::getPartToWorldMatrix - invalid partIndex %d", part);
    CXForm x;
    x.identity();
    x.setRotationFromQuat(frameRotations[frameNumber][part]);
    setXFormTranslation(x, frameTranslations[frameNumber][part]);
    return x;
}

// Maps frame 0..frameCount onto keyframes 0..frameCount - 1 and blends the two nearest. With 5
// keyframes, frame 3 gives t = 0.6 and p = 2.4, so keys 2 and 3 are mixed with u = 0.4; frame 5
// gives the last key. Frames outside the range are held at its ends. Only the part's own keys are
// used; no parent transform is combined in. A model at rest yields the identity without checking
// the index.
CXForm CModel::getPartToWorldMatrix(int part, float frame) const {
    if (frameCount <= 1) {
        CXForm x;
        x.identity();
        return x;
    }
    if (part < 0 || part >= partCount + collisionPartCount) GTFO("Invalid part index %d", part);
    float t = frame / float(frameCount);
    if (!(t > 0.0f)) t = 0.0f;  // also NaN
    if (t > 1.0f) t = 1.0f;
    const float p = t * float(frameCount - 1);
    const int i = int(std::floor(p));
    if (p < 0.0001f) return keyframeTransform(0, part);
    // At the end of the range i is the last keyframe and i + 1 would lie past the arrays, so that
    // key is returned unblended.
    if (i >= frameCount - 1) return keyframeTransform(frameCount - 1, part);
    const float u = p - float(i);
    CXForm x;
    x.identity();
    x.setRotationFromQuat(slerp(frameRotations[i][part], frameRotations[i + 1][part], u));
    const CVector& a = frameTranslations[i][part];
    const CVector& b = frameTranslations[i + 1][part];
    setXFormTranslation(x, CVector(a.x * (1 - u) + b.x * u, a.y * (1 - u) + b.y * u, a.z * (1 - u) + b.z * u));
    return x;
}

// Writes one transform for every render and collision part, so out must have room for partCount +
// collisionPartCount entries, shown or not.
void CModel::getPartToWorldMatrixList(float frame, CXForm* out) const {
    const int total = partCount + collisionPartCount;
    for (int i = 0; i < total; ++i) out[i] = getPartToWorldMatrix(i, frame);
}

// Takes an index in the combined numbering and gives null outside it. The box belongs to the part,
// is shared by all users of the model, and is not moved by any keyframe.
CBoundingBox3D* CModel::getPartBoundingBox(int part) const {
    if (part >= 0 && part < partCount) return &parts[part]->boundingBox;
    if (part >= partCount && part < partCount + collisionPartCount)
        return &collisionParts[part - partCount]->boundingBox;
    return nullptr;
}

// The comparison ignores case and the first match wins. With includeCollisionParts the result can
// be partCount or more, which is a collision part's index.
int CModel::findPartByName(const char* name, bool includeCollisionParts) const {
    const int total = includeCollisionParts ? partCount + collisionPartCount : partCount;
    for (int i = 0; i < total; ++i)
        if (stricmp(partNames[i], name) == 0) return i;
    return -1;
}

// Expects the combined index: with 6 render parts, 7 gives collisionParts[1], while a render
// part's index gives null. -1 asks for the first collision part.
CCollisionMesh* CModel::getCollisionPart(int part) const {
    if (collisionPartCount == 0) return nullptr;
    if (part == -1) return collisionParts[0];
    const int j = part - partCount;
    if (j < 0 || j >= collisionPartCount) return nullptr;
    return collisionParts[j];
}

// Adds up the object itself and what each render part reports; names, materials, collision parts
// and keys are not in the sum.
int CModel::getMemoryUsage() const {
    int size = int(sizeof(CModel));
    for (int i = 0; i < partCount; ++i) size += parts[i]->getMemoryUsage();
    return size;
}

// --- Model manager ------------------------------------------------------------

namespace {

int findLoadedModel(const char* name) {
    for (int i = 0; i < modelManager_modelCount; ++i)
        if (stricmp(modelManager_nameList[i], name) == 0) return i;
    return -1;
}

// Appends without checking for room, so callers must first compare the count with
// kModelManagerSize. From here on the manager owns the model.
void storeModel(const char* name, CModel* model) {
    snprintf(modelManager_nameList[modelManager_modelCount], kModelManagerNameSize, "%s", name);
    modelManager_modelList[modelManager_modelCount] = model;
    ++modelManager_modelCount;
    model->cache();
}

}  // namespace

// Returns the shared model of that name, loading it at the first request. A loaded model has its
// materials cached again before it is returned. Callers must not delete the result, and a failure
// ends in GTFO, so they need not test for null.
CModel* modelManager_get(const char* name) {
    char errorText[CModel::kErrorTextSize];
    errorText[0] = 0;
    CModel* result = nullptr;
    const int found = findLoadedModel(name);
    if (found >= 0) {
        modelManager_modelList[found]->cache();
        return modelManager_modelList[found];
    }
    if (modelManager_modelCount >= kModelManagerSize) {
        snprintf(errorText, sizeof errorText, "Model manager is full.  (Size is %d)", kModelManagerSize);
    } else {
        CModel* model = new (std::nothrow) CModel;
        if (!model) GTFO("modelManager_get - Out of memory");
        CStrList list;
        if (model->load(name, errorText, list)) {
            storeModel(name, model);
            result = model;
        } else {
            model->freeMemory();
            delete model;
        }
    }
    if (!result) GTFO("Can't load model %s.  %s", name, errorText);
    return result;
}

// Deletes every model, after which all pointers handed out earlier are dead; a CModelInstance has
// to be cached again before it is used. All slots are walked, not just the counted ones, which
// leaves both tables blank.
void modelManager_reset() {
    for (int i = 0; i < kModelManagerSize; ++i) {
        if (modelManager_modelList[i]) {
            modelManager_modelList[i]->freeMemory();
            delete modelManager_modelList[i];
        }
        modelManager_modelList[i] = nullptr;
        modelManager_nameList[i][0] = 0;
    }
    modelManager_modelCount = 0;
}

void modelManager_memoryUsageReport(COutStream& out) {
    int total = 0;
    for (int i = 0; i < kModelManagerSize; ++i) {
        if (!modelManager_nameList[i][0] || !modelManager_modelList[i]) continue;
        const int size = modelManager_modelList[i]->getMemoryUsage();
        out.printf("%-20s%10d\n", modelManager_nameList[i], size);
        total += size;
    }
    out.printf("--------------\n");
    out.printf("%-20s%10d %d models\n", "Total", total, modelManager_modelCount);
}

// Registers a model whose contents are already at hand in a stream, so that a later
// modelManager_get finds it without opening a file. If the name is already loaded, it returns
// without reading anything from the stream.
void packageHandler__smf(int tag, const char* name, CInStream& in) {
    (void)tag;
    if (findLoadedModel(name) >= 0) return;
    if (modelManager_modelCount >= kModelManagerSize)
        GTFO("Can't load %s because keyFrame model manager is full.  (Size is %d)", name, kModelManagerSize);
    CModel* model = new (std::nothrow) CModel;
    if (!model) GTFO("modelManager_get - Out of memory");
    model->loadHeader(in);
    model->loadData(in);
    storeModel(name, model);
}
