// Helpers of the benchmarks that use the demo disc's skinned models: a text
// of data/, and a skeleton with its skinned model built from their
// descriptions (data/skeletons/NAME.txt, data/skinned/NAME.txt) by the
// tools' writers and read through the package handlers as "NAME.skl" and
// "NAME.dfm", after the systems they need are up.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anim/skeletal/skeletal.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"

inline std::string readText(const char* relative) {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads NAME's skeleton and skinned model; the model's description in
// *model when asked for. False when a description does not read.
inline bool loadSkinnedFromData(const std::string& name, bfm::Model* model = nullptr) {
    OSInit();
    DVDInit();
    initSkeletalSystem();
    if (!gScratchMemory) initScratchMemory();
    skb::Skeleton skeleton;
    bfm::Model own;
    bfm::Model& m = model ? *model : own;
    std::string error;
    if (!skb::parseSkeletonText(readText(("data/skeletons/" + name + ".txt").c_str()), &skeleton, &error) ||
        !bfm::parseModelText(readText(("data/skinned/" + name + ".txt").c_str()), &m, &error))
        return false;
    const std::vector<uint8_t> skb = skb::writeSkeleton(skeleton), bfm = bfm::writeModel(m);
    CInStreamMemory a(skb.data(), int(skb.size()));
    packageHandler__skl(0, (name + ".skl").c_str(), a);
    CInStreamMemory b(bfm.data(), int(bfm.size()));
    packageHandler__dfm(0, (name + ".dfm").c_str(), b);
    return true;
}
