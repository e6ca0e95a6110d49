// Fuzz target of the soft-body readers (".sbs" list files and the values
// files they name): an input is split at the separator line into a list
// file and two values files ("models\fuzz.sbs", "models\a.sbv",
// "models\b.sbv" on the scratch disc); the list is loaded through the
// values cache, and every state it holds is set up on a nine-bone figure
// and stepped a few frames on a flat floor. Bad input must end in the
// readers' or the set-up's own fatal report (which returns here through the
// fatal-screen hook, so that one process takes many inputs), never in a
// crash, a hang or a read outside the data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/imports/worldimports.h"
#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "anim/skeletal/skeletal.h"
#include "anim/skeletal/skeleton.h"
#include "anim/softbody/softbody.h"
#include "fuzz/support/fuzz_support.h"
#include "tests/support/flat_floor.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"
#include "world/collision/collisioninfo.h"

namespace {

// The demo figure's bones and rest origins.
struct SFigureBone {
    const char* name;
    int parent;
    std::array<float, 3> origin;
};
const SFigureBone kFigure[] = {
    {"pelvis", -1, {0, 3, 0}},       {"spine", 0, {0, 0.3f, 0}},     {"head", 1, {0, 1.7f, 0}},
    {"thigh_l", 0, {-0.3f, -0.2f, 0}}, {"shin_l", 3, {0, -1.4f, 0}}, {"thigh_r", 0, {0.3f, -0.2f, 0}},
    {"shin_r", 5, {0, -1.4f, 0}},    {"arm_l", 1, {-0.72f, 1.5f, 0}}, {"arm_r", 1, {0.72f, 1.5f, 0}},
};

CDeformableModelInstance* figure = nullptr;
CSoftBsimList* simList = nullptr;

// The flat floor: two triangles at y = 0 for every triangle search whose
// sphere reaches down to it, met through the collision record's own tests.
bool floorQuery(CCollisionInfo& q) { return answerFlatFloor(q, 0.0f); }

void loadFigure() {
    skb::Skeleton s;
    bfm::Model m;
    m.skeleton = "figure.skl";
    m.materials.resize(1);
    bfm::Lod lod;
    for (int b = 0; b < int(sizeof kFigure / sizeof kFigure[0]); ++b) {
        s.bones.push_back({kFigure[b].name, kFigure[b].parent});
        m.boneOrigins.push_back(kFigure[b].origin);
        bfm::Part p;
        p.name = kFigure[b].name;
        p.bone = b;
        p.box = {-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f};
        m.parts.push_back(p);
        bfm::Packet packet;
        packet.part = b;
        bfm::addRigidBox(packet, b, p.box);
        lod.packets.push_back(packet);
    }
    m.lods = {lod};
    s.states = {"idle"};
    skb::Motion idle;
    idle.name = "idle";
    idle.frameCount = 2;
    idle.exitFrame = 1;
    idle.end = {0, 1, 0, 0, 0, 0};
    idle.tracks.resize(s.bones.size());
    s.motions = {idle};
    const std::vector<uint8_t> skb = skb::writeSkeleton(s), bfm = bfm::writeModel(m);
    CInStreamMemory a(skb.data(), int(skb.size()));
    packageHandler__skl(0, "figure.skl", a);
    CInStreamMemory b(bfm.data(), int(bfm.size()));
    packageHandler__dfm(0, "figure.dfm", b);
    figure = new CDeformableModelInstance;
    figure->setModelName("figure.dfm");
    figure->preCache();
    simList = new CSoftBsimList;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    initSkeletalSystem();
    if (!gScratchMemory) initScratchMemory();
    loadFigure();
    SWorldImports imports = worldImports();
    imports.levelCollision = floorQuery;
    setWorldImports(imports);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const std::vector<std::vector<uint8_t>> parts = fuzz::split(data, size, 3);
    fuzz::clearDisc();
    fuzz::putFile("models\\fuzz.sbs", parts[0]);
    fuzz::putFile("models\\a.sbv", parts[1]);
    fuzz::putFile("models\\b.sbv", parts[2]);
    SSoftBsimValuesList* lists[kSoftBsimStatesPerFile] = {};
    int count = 0;
    fuzz::run([&] {
        SSoftBsimValuesList* first = getSoftBsimValuesList("fuzz.sbs", nullptr);
        if (!first) return;
        // The states are the cache's consecutive lists of this file.
        for (int i = 0; i < kSoftBsimStatesPerFile && first[i].stateName[0] != 0; ++i) {
            if (getSoftBsimValuesList("fuzz.sbs", first[i].stateName) != &first[i]) break;
            lists[count++] = &first[i];
        }
    });
    for (int i = 0; i < count; ++i) {
        fuzz::run([&] {
            simList->reset();
            simList->setupFromValuesList(figure, lists[i], rotConConfigBugs, nullptr, nullptr, nullptr);
            CMatrix upright;
            upright.identity();
            simList->initPose(figure, upright, CVector(0, 0, 2));
            CVector position(0, 1, 0);
            for (int frame = 0; frame < 4; ++frame)
                position += simList->process(1.0f / 60.0f, figure, &position, nullptr, nullptr, nullptr);
            CVector hand(0, 2, 0);
            simList->addSlamCon(BONECODE_LHAND, &hand);
            simList->projectile(CVector(0, 1, 0), CVector(0, 0, 50));
            simList->explosion(CVector(0, 0, 0), 100);
            simList->delSlamCon(BONECODE_LHAND);
        });
    }
    simList->reset();
    resetSoftBSimManager();
    return 0;
}
