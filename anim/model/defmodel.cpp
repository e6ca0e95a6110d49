/*
 * Loads character models, samples their poses, tests rays against their posed parts and draws
 * them. Loading runs in a fixed order: loadHeader sizes and checks the tables, loadData fills the
 * packets it announced, linkSkeleton ties the model to its skeleton and cacheMaterials readies the
 * palette. The sampling, tracing and drawing methods are const and take the bone matrices and part
 * visibility from the caller, so many characters can share one model. Ray results, though, go to
 * static members shared by every model, and drawing gathers packets in one shared list. The
 * manager at the end owns the loaded models and finds them by name.
 */
#include "anim/model/defmodel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "anim/skeletal/animio_internal.h"
#include "anim/skeletal/skeletal.h"
#include "platform/os/clib.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/memory/heap.h"
#include "world/scene/vorakset.h"

// A null entry is a free slot. Entries are owned by the manager, and resetDeformableModelManager
// deletes them.
CDeformableModel* deformableModelList[kDeformableModelManagerSize];

CVector CDeformableModel::intersectionNormal(0.0f, 0.0f, 0.0f);
int CDeformableModel::intersectedPart = -1;
int CDeformableModel::intersectedLod = -1;
int CDeformableModel::intersectedFace = -1;

namespace {

// The packets of one material, gathered while drawing.
CBonePacket* packetPtr[CDeformableModel::kMaxPackets];

}  // namespace

// Reads the three words that precede the base packet's header in the stream, then hands the same
// stream on, so the order of the reads is the file format.
void CBonePacket::loadHeader(CInStream& in) {
    animio::SReader r{in, "CBonePacket::loadHeader", "packet header"};
    const s32 version = r.s32le();
    if (version != kVersion) GTFO("CBonePacket::loadHeader - Bad version %d", version);
    part = r.s32le();
    alternatePart = r.s32le();
    CRenderPacket::loadHeader(in);
}

CDeformableModel::CDeformableModel()
    : lodCount(1), materialCount(0), palette(nullptr), partCount(0), boneCount(0), skeleton(nullptr) {
    lods[0] = SLod{1, 0};
    for (int l = 0; l < kMaxLods; ++l) packetCount[l] = 0;
    for (int b = 0; b < kMaxBones; ++b) {
        defaultBoneOrigins[b] = CVector(0.0f, 0.0f, 0.0f);
        boneBoxes[b].empty();
        boneWordA[b] = boneWordB[b] = 0;
    }
    modelVector = CVector(0.0f, 0.0f, 0.0f);
    skeletonName[0] = 0;
    modelName[0] = 0;
}

CDeformableModel::~CDeformableModel() { freeMemory(); }

// The packets are members of the model, so only the data they hold is freed here. The skeleton is
// not owned and is merely forgotten. Everything is left empty, which lets loadHeader and the
// destructor both call this on a model in any state.
void CDeformableModel::freeMemory() {
    for (int l = 0; l < kMaxLods; ++l) {
        for (int p = 0; p < packetCount[l]; ++p) packets[l][p].freeMemory();
        packetCount[l] = 0;
    }
    delete[] palette;
    palette = nullptr;
    materialCount = 0;
    partCount = 0;
    boneCount = 0;
    skeletonName[0] = 0;
    modelName[0] = 0;
    skeleton = nullptr;
}

void CDeformableModel::loadHeader(CInStream& in, const char* name) {
    static const char* const who = "CDeformableModel::loadHeader";
    const char* file = name ? name : "";
    animio::SReader r{in, who, file};
    if (r.u32le() != u32(kVersion)) GTFO("Incorrect .BFM version");
    const u32 lodsRead = r.u32le();
    const u32 partsRead = r.u32le();
    const u32 bonesRead = r.u32le();
    const u32 materialsRead = r.u32le();
    // Comes after the counts are read but before any field is stored, because it zeroes the very
    // counts and names that are filled in below.
    freeMemory();
    if (materialsRead < 1) GTFO("CDeformableModel::allocMemory - must have one texture");
    if (partsRead > u32(kMaxParts))
        GTFO("Too many parts in CDeformableModel::allocMemory.  Max is %d, requested %d.", kMaxParts,
             int(partsRead));
    if (lodsRead > u32(kMaxLods))
        GTFO("Too many LODs in CDeformableModel::allocMemory.  Max is %d, requested %d.", kMaxLods, int(lodsRead));
    if (bonesRead > u32(kMaxBones)) GTFO("%s - %s: %u bones, the limit is %d", who, file, bonesRead, kMaxBones);
    // Bounds the byte size of the palette to a signed 32-bit value, which also makes the narrowing
    // of the count to s32 below harmless.
    if (materialsRead > 0x7FFFFFFFu / sizeof(CMaterial))
        GTFO("CDeformableModel::allocMemory - Out of memory for material palette");
    palette = new (std::nothrow) CMaterial[materialsRead];
    if (!palette) GTFO("CDeformableModel::allocMemory - Out of memory for material palette");
    materialCount = s32(materialsRead);
    lodCount = s32(lodsRead);
    boneCount = s32(bonesRead);

    for (int l = 0; l < lodCount; ++l) {
        lods[l].maxPixelHeight = r.s32le();
        lods[l].disabled = r.s32le();
    }
    r.name(skeletonName, kNameSize);
    for (u32 p = 0; p < partsRead; ++p) {
        SPart& part = parts[p];
        r.name(part.name, kPartNameSize);
        part.bone = r.s32le();
        part.box.min = r.vec();
        part.box.max = r.vec();
        part.material = r.u16le();
        // A bone of -1 passes: such a part stays in body space, and partMatrix gives it the
        // identity. The check is against the file's own bone count; linkSkeleton repeats it
        // against the skeleton's.
        if (part.bone < -1 || part.bone >= boneCount)
            GTFO("%s - %s: part %u (%s) is bound to bone %d; the model has %d bones", who, file, p, part.name,
                 part.bone, boneCount);
        partCount = s32(p + 1);
    }
    for (int m = 0; m < materialCount; ++m) palette[m].loadBinary(in);
    for (int b = 0; b < boneCount; ++b) defaultBoneOrigins[b] = r.vec();
    for (int b = 0; b < boneCount; ++b) {
        boneBoxes[b].min = r.vec();
        boneBoxes[b].max = r.vec();
    }
    for (int b = 0; b < boneCount; ++b) boneWordA[b] = r.s32le();
    for (int b = 0; b < boneCount; ++b) boneWordB[b] = r.s32le();
    modelVector = r.vec();
    for (int l = 0; l < lodCount; ++l) {
        const int n = r.count("packets in a level of detail", kMaxPackets);
        for (int p = 0; p < n; ++p) {
            CBonePacket& packet = packets[l][p];
            packet.loadHeader(in);
            // Raised packet by packet, as partCount is above, so that the count covers just the
            // packets whose headers have been read.
            packetCount[l] = p + 1;
            // render indexes parts and the caller's visibility flags with these two numbers
            // without a check of its own, so this is where they are bounded. Only the alternate
            // part may be -1, meaning none.
            if (packet.part < 0 || packet.part >= partCount || packet.alternatePart < -1 ||
                packet.alternatePart >= partCount)
                GTFO("%s - %s: packet %d of level %d names parts %d and %d; the model has %d parts", who, file, p,
                     l, packet.part, packet.alternatePart, partCount);
        }
    }
    // Stored under the name the caller asked for, not the file opened, since findModelSlot
    // compares later requests with it.
    snprintf(modelName, sizeof modelName, "%s", file);
}

void CDeformableModel::loadData(CInStream& in) {
    // The data blocks are read in the order of the headers, level by level and packet by packet,
    // from the point where loadHeader left the stream.
    for (int l = 0; l < lodCount; ++l)
        for (int p = 0; p < packetCount[l]; ++p) packets[l][p].loadData(in);
}

// The skeleton may have a bone count other than the file's. Parts index matrix arrays sized by the
// skeleton, so each part's bone must be one of its bones.
void CDeformableModel::linkSkeleton() {
    skeleton = getSkeleton(skeletonName);
    for (int p = 0; p < partCount; ++p)
        if (parts[p].bone >= skeleton->boneCount)
            GTFO("CDeformableModel::linkSkeleton - %s: part %s is bound to bone %d; skeleton %s has %d bones",
                 modelName, parts[p].name, parts[p].bone, skeleton->name, skeleton->boneCount);
}

void CDeformableModel::cacheMaterials() {
    for (int m = 0; m < materialCount; ++m) palette[m].cache();
}

int CDeformableModel::findPartByName(const char* name, int fatal) const {
    for (int p = 0; p < partCount; ++p)
        if (stricmp(parts[p].name, name) == 0) return p;
    if (fatal) GTFO("Can't find part %s in model %s", name, modelName);
    return -1;
}

CSkeleton* CDeformableModel::getSkeletonPtr() const {
    if (!skeleton) GTFO("Tried to do something with the skeleton, but skeleton ptr not set!");
    return skeleton;
}

namespace {

// Samples one motion's tracks at a frame into the pose of every bone of the
// skeleton; bones past the motion's tracks take the home pose.
void sampleMotion(const CSkeleton* s, const CSkeletalAnimation* m, float frame, SPoseBone* out) {
    // Frames outside the motion hold its first or last pose instead of reading beyond the keys.
    if (frame < 0.0f) frame = 0.0f;
    if (frame > float(m->frameCount)) frame = float(m->frameCount);
    // The smaller count guards both arrays. With 40 tracks and 50 bones, bones 0 to 39 are sampled
    // and 40 to 49 take the home pose; with 60 tracks and 50 bones, the last 10 tracks are
    // ignored.
    const int tracks = m->trackCount < s->boneCount ? m->trackCount : s->boneCount;
    for (int t = 0; t < tracks; ++t) {
        out[t].orientation = m->rotation[t].quat(frame);
        out[t].scale = m->scale[t].vector(frame, kHomePoseBoneScale);
        out[t].origin = m->origin[t].vector(frame, kHomePoseBonePos);
    }
    // The home pose is given the same neutral origin that the tracks fall back on, because the
    // caller adds each bone's rest origin afterwards.
    for (int b = tracks; b < s->boneCount; ++b) setHomePose(&out[b], kHomePoseBonePos);
}

// The one-bone twin of sampleMotion. The two must clamp and fall back alike, or a bone posed alone
// would differ from the same bone posed with the rest. The caller has already checked the bone
// against the skeleton.
void sampleOneBone(const CSkeletalAnimation* m, float frame, int bone, SPoseBone* out) {
    if (frame < 0.0f) frame = 0.0f;
    if (frame > float(m->frameCount)) frame = float(m->frameCount);
    if (bone >= m->trackCount) {
        setHomePose(out, kHomePoseBonePos);
        return;
    }
    out->orientation = m->rotation[bone].quat(frame);
    out->scale = m->scale[bone].vector(frame, kHomePoseBoneScale);
    out->origin = m->origin[bone].vector(frame, kHomePoseBonePos);
}

}  // namespace

// Lets the skeleton turn the motion and frame into two samples and a blend weight, samples the
// first into out and mixes in the second when it counts. The out array needs room for every bone
// of the skeleton.
void CDeformableModel::getPoseFrame(SPoseBone* out, int motion, float frame) const {
    const CSkeleton* s = getSkeletonPtr();
    int ma, mb;
    float fa, fb, blend;
    s->computeFrameTween(motion, frame, &ma, &fa, &mb, &fb, &blend);
    if (ma < 0 || ma >= s->motionCount)
        GTFO("CSkeleton::getPoseFrame - bogus animation %d requested from skeelton '%s'", ma, s->name);
    sampleMotion(s, &s->motions[ma], fa, out);
    // Below this weight the second sample is neither taken nor checked, so its motion number
    // matters only when it is really used.
    if (blend > 0.001f) {
        if (mb < 0 || mb >= s->motionCount)
            GTFO("CSkeleton::getPoseFrame - bogus animation %d requested from skeelton '%s'", mb, s->name);
        SPoseBone temp[CSkeleton::kMaxBones];
        sampleMotion(s, &s->motions[mb], fb, temp);
        for (int b = 0; b < s->boneCount; ++b) tweenBonePose(out[b], temp[b], &out[b], blend);
    }
    // Added once, after the blend, since both samples hold origins relative to the rest pose. A
    // track offset of (0, 1, 0) on a bone resting at (0, 10, 0) gives (0, 11, 0), measured in the
    // parent bone's space.
    for (int b = 0; b < s->boneCount; ++b) out[b].origin += defaultBoneOrigins[b];
}

// Follows getPoseFrame step by step for a single bone and writes only *out. The result is still
// relative to the parent bone, so no other bone has to be sampled.
void CDeformableModel::getOneBonePoseFrame(SPoseBone* out, int motion, float frame, int bone) const {
    const CSkeleton* s = getSkeletonPtr();
    int ma, mb;
    float fa, fb, blend;
    s->computeFrameTween(motion, frame, &ma, &fa, &mb, &fb, &blend);
    if (ma < 0 || ma >= s->motionCount)
        GTFO("CSkeleton::getOneBonePoseFrame - bogus animation %d requested from skeelton '%s'", ma, s->name);
    if (bone < 0 || bone >= s->boneCount)
        GTFO("CSkeleton::getOneBonePoseFrame - bogus bone %d requested from skeelton '%s'", bone, s->name);
    sampleOneBone(&s->motions[ma], fa, bone, out);
    if (blend > 0.001f) {
        if (mb < 0 || mb >= s->motionCount)
            GTFO("CSkeleton::getOneBonePoseFrame - bogus animation %d requested from skeelton '%s'", mb, s->name);
        SPoseBone other;
        sampleOneBone(&s->motions[mb], fb, bone, &other);
        tweenBonePose(*out, other, out, blend);
    }
    out->origin += defaultBoneOrigins[bone];
}

// Returns a reference into the caller's array or to the shared identity, so it is good only as
// long as that array is.
const CXForm& CDeformableModel::partMatrix(const SPart& p, const CXForm* boneMatrices) {
    return p.bone >= 0 ? boneMatrices[p.bone] : xformIdentity;
}

void CDeformableModel::calcBoundingBox(CBoundingBox3D* box, const CXForm* boneMatrices,
                                       const bool* partShown) const {
    box->empty();
    for (int p = 0; p < partCount; ++p) {
        if (!partShown[p]) continue;
        CBoundingBox3D b;
        b.setToTransformedBox(parts[p].box, partMatrix(parts[p], boneMatrices));
        box->add(b);
    }
    // With no part shown the box is still inverted from empty(); callers get a small cube they can
    // use like any other box.
    if (box->isEmpty()) {
        box->min = CVector(-1.0f, -1.0f, -1.0f);
        box->max = CVector(1.0f, 1.0f, 1.0f);
    }
}

// Carries the ray into each shown part's bone space, where the part's box is axis-aligned, and
// intersects it there. The fraction along the ray is the same in both spaces, so hits on different
// parts compare directly: with hits at 0.6 and 0.25, the part at 0.25 is kept.
float CDeformableModel::approxRayTrace(CVector* start, CVector* delta, const CXForm* boneMatrices,
                                       const bool* partShown) const {
    const CVector end = *start + *delta;
    // Just above the largest valid fraction, so a hit at exactly 1 still counts and a result over
    // 1 means a miss. On a miss the static results keep what an earlier query left there; test the
    // return value before reading them.
    float best = 1.01f;
    for (int p = 0; p < partCount; ++p) {
        if (!partShown[p]) continue;
        const CXForm& m = partMatrix(parts[p], boneMatrices);
        const CXForm inv = inverse(m);
        const CVector a = *start * inv;
        const CVector b = end * inv;
        CVector normal(0.0f, 0.0f, 0.0f);
        const float t = parts[p].box.rayIntersect(a, b - a, &normal);
        if (t < best && t > 0.0f && t <= 1.0f) {
            best = t;
            // The box's normal is in bone space; it is turned back to body space and brought to
            // unit length again.
            intersectionNormal = m.rotate(normal);
            intersectionNormal.normalize();
            intersectedPart = p;
            intersectedLod = -1;
            intersectedFace = -1;
        }
    }
    return best;
}

void renderBoneMesh(CMaterial* material, const CXForm* boneMatrices, int boneCount, CBonePacket** list,
                    int count) {
    gSet->renderBoneMesh(material, boneMatrices, boneCount, list, count);
}

// Makes one pass over the level's packets per palette entry, so that the packets sharing a
// material go out in a single call. The skeleton is fetched before the renderer is checked, so an
// unlinked model is fatal even when nothing can be drawn.
void CDeformableModel::render(int lod, const CXForm* boneMatrices, const bool* partShown,
                              CMaterial* material) const {
    const CSkeleton* s = getSkeletonPtr();
    if (!APImode || !pAPIDLLuploadTexture) return;
    if (lod < 0 || lod >= lodCount) return;
    for (int m = 0; m < materialCount; ++m) {
        int n = 0;
        for (int p = 0; p < packetCount[lod]; ++p) {
            const CBonePacket& packet = packets[lod][p];
            const SPart& owner = parts[packet.part];
            // Material is a property of the part, not the packet. A part whose material number
            // lies past the palette matches no pass and is not drawn.
            if (!partShown[packet.part] || owner.material != m) continue;
            // With an alternate part, the packet needs its own part shown and the other hidden. A
            // stump cap thus appears as soon as the limb's part is switched off.
            if (packet.alternatePart >= 0 && partShown[packet.alternatePart]) continue;
            // The list has kMaxPackets entries, as many as a level can hold, and is reused from
            // the start for each material. Being shared, it must not be filled by two draws at
            // once.
            packetPtr[n++] = const_cast<CBonePacket*>(&packet);
        }
        // An override material replaces the palette entry but not the grouping, so there is still
        // one call per palette entry that has visible packets.
        if (n) renderBoneMesh(material ? material : &palette[m], boneMatrices, s->boneCount, packetPtr, n);
    }
}

// Counts packet data only; the model object itself and its palette are left out of the figure.
int CDeformableModel::getMemoryUsage() const {
    int bytes = 0;
    for (int l = 0; l < lodCount; ++l)
        for (int p = 0; p < packetCount[l]; ++p) bytes += packets[l][p].dataSize;
    return bytes;
}

// ---------------------------------------------------------------------------
// The model manager

namespace {

int findModelSlot(const char* name) {
    for (int i = 0; i < kDeformableModelManagerSize; ++i)
        if (deformableModelList[i] && stricmp(deformableModelList[i]->modelName, name) == 0) return i;
    return -1;
}

// Has no return on the full path, so it depends on GTFO not coming back.
int freeModelSlot(const char* name) {
    for (int i = 0; i < kDeformableModelManagerSize; ++i)
        if (!deformableModelList[i]) return i;
    GTFO("Can't load %s because deformable model manager is full.  (Size is %d)", name,
         kDeformableModelManagerSize);
}

}  // namespace

CDeformableModel* getDeformableModel(const char* name) {
    const int found = findModelSlot(name);
    if (found >= 0) {
        CDeformableModel* m = deformableModelList[found];
        // The model keeps a bare pointer to a skeleton it does not own, so a cached model looks
        // the skeleton up by name again before it is handed out.
        m->linkSkeleton();
        m->cacheMaterials();
        return m;
    }
    // Taken before the file is opened, so a full manager stops the load before any reading is
    // done.
    const int slot = freeModelSlot(name);
    CDeformableModel* m = new CDeformableModel;
    if (!m) GTFO("getDeformableModel - Out of memory");
    debugPrintf("CDeformableModel::load(%s)\n", name);
    char file[kFileNameSize];
    snprintf(file, sizeof file, "%s", name);
    // Changes only the copy used for opening. A request for "x.dfm" opens "x.bfm", while
    // loadHeader is given the original name, so the next request for "x.dfm" finds the cached
    // model.
    changeExtension(file, ".bfm");
    CInStreamFile in;
    if (!in.open("models", file, FILE_MODE_BINARY)) GTFO("CDeformableModel::load - Can't open %s", file);
    m->loadHeader(in, name);
    m->loadData(in);
    in.close();
    deformableModelList[slot] = m;
    m->linkSkeleton();
    m->cacheMaterials();
    return m;
}

// The package counterpart of getDeformableModel: the model's bytes come from the chunk. If the
// name is already loaded, the chunk is left unread and the loaded model is linked and cached
// again.
void packageHandler__dfm(int, const char* name, CInStream& stream) {
    const int found = findModelSlot(name);
    if (found >= 0) {
        deformableModelList[found]->linkSkeleton();
        deformableModelList[found]->cacheMaterials();
        return;
    }
    const int slot = freeModelSlot(name);
    CDeformableModel* m = new CDeformableModel;
    if (!m) GTFO("packageHandler__dfm - Out of memory");
    m->loadHeader(stream, name);
    m->loadData(stream);
    deformableModelList[slot] = m;
    m->linkSkeleton();
    m->cacheMaterials();
}

// Instances hold plain pointers to these models, so each must be given a model again before its
// next use.
void resetDeformableModelManager() {
    debugPrintf("SKELETON: Resetting model manager...\n");
    for (int i = 0; i < kDeformableModelManagerSize; ++i) {
        delete deformableModelList[i];
        deformableModelList[i] = nullptr;
    }
}

void skeletalModelMemoryUsageReport(COutStream& out) {
    int total = 0, count = 0;
    for (int i = 0; i < kSkeletonManagerSize; ++i) {
        const CSkeleton* s = skeletonList[i];
        if (!s || !s->name[0]) continue;
        const int bytes = s->getMemoryUsage();
        out.printf("%-20s%10d\n", s->name, bytes);
        total += bytes;
        ++count;
    }
    out.printf("%-20s%10d %d skeletons\n\n", "Total skeletons", total, count);
    // The two counters are reused for the second table, so the skeleton totals have to be printed
    // before this point.
    total = count = 0;
    for (int i = 0; i < kDeformableModelManagerSize; ++i) {
        const CDeformableModel* m = deformableModelList[i];
        if (!m || !m->modelName[0]) continue;
        const int bytes = m->getMemoryUsage();
        out.printf("%-20s%10d\n", m->modelName, bytes);
        total += bytes;
        ++count;
    }
    out.printf("%-20s%10d %d skeletal models\n\n", "Total DFMs", total, count);
}

// Gives the totals of the longer report on one line. Entries with an empty name are counted here,
// while the report leaves them out.
void getSkeletonModelMemoryInfo(char* out) {
    int skeletons = 0, skeletonBytes = 0, models = 0, modelBytes = 0;
    for (int i = 0; i < kSkeletonManagerSize; ++i)
        if (skeletonList[i]) {
            ++skeletons;
            skeletonBytes += skeletonList[i]->getMemoryUsage();
        }
    for (int i = 0; i < kDeformableModelManagerSize; ++i)
        if (deformableModelList[i]) {
            ++models;
            modelBytes += deformableModelList[i]->getMemoryUsage();
        }
    sprintf(out, "%d skeletons, %d bytes, %d models, %d bytes", skeletons, skeletonBytes, models, modelBytes);
}
