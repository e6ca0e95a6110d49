// The armed hazards' archive (gun emplacements, built-in turrets, hazard
// drones and mines): an input is a class byte (0 an emplacement, 1 a
// built-in turret, 2 a drone, 3 a mine), a version byte (the class's file
// version from 1 to its current one; the base class reads at its current
// version) and one actor block of the mission file's text form, read into a
// fresh actor of the class. A block that reads is written back, set up (the
// scratch disc holds every model the classes name) and hit and processed
// for a few frames. The effect cache is left out: effects start nothing.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "objects/envobstacle/envobstacle.h"
#include "objects/envturret/envturret.h"
#include "objects/imports/objectsimports.h"
#include "objects/mine/mine.h"
#include "objects/turret/turret.h"
#include "system/hooks.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"
#include "tools/lib/smbwriter.h"

namespace {

struct Hazard {
    int* version;
    int current;
    CVorakActor* (*make)();
};
const Hazard kHazards[] = {
    {&CTurret::fileVersion, 3, [] { return static_cast<CVorakActor*>(new CTurret); }},
    {&CEnvTurret::fileVersion, 4, [] { return static_cast<CVorakActor*>(new CEnvTurret); }},
    {&CEnvObstacle::fileVersion, 7, [] { return static_cast<CVorakActor*>(new CEnvObstacle); }},
    {&CMine::fileVersion, 2, [] { return static_cast<CVorakActor*>(new CMine); }},
};
constexpr int kHazardCount = int(sizeof kHazards / sizeof kHazards[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(installSystemHooks);
    SObjectsImports calls = objectsImports();
    calls.cacheEffect = [](const char*) { return 1; };
    calls.startEffect = [](const char*, const CVector&, const CVector&, float) -> uint32_t { return 0; };
    calls.touchSample = [](const char*) {};
    setObjectsImports(calls);
    // One box model of the parts the classes look up, under every name.
    smb::Model box;
    box.materials.resize(1);
    box.materials[0].diffuse.clear();
    float x = 0;
    for (const char* name : {"turret", "turret_broken", "broken_turret", "intact"}) {
        smb::Part part;
        part.name = name;
        smb::addBox(part, x - 0.5f, -0.5f, -0.5f, x + 0.5f, 0.5f, 0.5f);
        box.parts.push_back(part);
        x += 0.25f;
    }
    for (const char* name : {"gun_turret", "gun_turret1", "gun_turret2", "newflash", "muzzleflashblue", "drone",
                             "drone_blades", "drone_flamer", "mine", "bullet", "question"})
        fuzz::putFile(std::string("models/") + name + ".smb", smb::writeModel(box));
    // The emplacement's skeleton and skinned model.
    skb::Skeleton s;
    s.bones = {{"base", -1}, {"swivel", 0}, {"barrel01", 1}, {"tip", 2}};
    s.states = {"idle", "fire"};
    for (int state = 0; state < 2; ++state) {
        skb::Motion m;
        m.name = state ? "fire" : "idle";
        m.state = state;
        m.frameCount = 2;
        m.exitFrame = 1;
        m.tracks.resize(4);
        s.motions.push_back(m);
    }
    fuzz::putFile("data/turret.skb", skb::writeSkeleton(s));
    bfm::Model m;
    m.skeleton = "turret.skl";
    m.materials.resize(1);
    m.boneOrigins = {{0, 0, 0}, {0, 1, 0}, {0, 0.4f, 0}, {0, 0, 1.2f}};
    bfm::Lod lod;
    int bone = 0;
    for (const char* name : {"part_base", "part_body", "part_pitch", "part_barrel"}) {
        bfm::Part part;
        part.name = name;
        part.bone = bone;
        part.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        m.parts.push_back(part);
        bfm::Packet packet;
        packet.part = bone;
        bfm::addRigidBox(packet, bone, part.box);
        lod.packets.push_back(packet);
        ++bone;
    }
    m.lods = {lod};
    fuzz::putFile("models/turret.bfm", bfm::writeModel(m));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14)) return 0;
    const Hazard& h = kHazards[data[0] % kHazardCount];
    const int savedBase = CVorakActor::fileVersion;
    const int savedClass = *h.version;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    *h.version = 1 + data[1] % h.current;
    CVorakActor* actor = h.make();
    fuzz::loadSaveSetUpAndHit(actor, data + 2, size - 2);
    delete actor;
    CVorakActor::fileVersion = savedBase;
    *h.version = savedClass;
    return 0;
}
