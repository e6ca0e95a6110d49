// The demo level for the benchmarks that need a level: compiled once from
// data/levels/demo.txt by the level writer and loaded into the portal set
// (again at every call, so that each benchmark starts from the level as it
// is written). False when it does not compile or load.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/files/stream.h"
#include "tools/lib/levelwriter.h"
#include "world/level/portalset.h"

namespace bench {

inline bool loadDemoLevel() {
    static std::vector<uint8_t> bytes;
    if (bytes.empty()) {
        std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!level::compileLevel(text.str(), &bytes, &error)) return false;
    }
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    gPortalSet->loadBinary(in);
    return gPortalSet->roomCount > 0;
}

}  // namespace bench
