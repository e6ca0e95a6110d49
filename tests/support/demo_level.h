// The demo level for the tests that query it: data/levels/demo.txt compiled
// by the level writer and loaded into the portal set.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/files/stream.h"
#include "tools/lib/levelwriter.h"
#include "world/level/portalset.h"

namespace demolevel {

// Compiles and loads the level; false, with the writer's message in error,
// when it does not compile (the portal set is then left as it was).
inline bool loadDemoLevel(std::string* error) {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    if (!level::compileLevel(text.str(), &bytes, error)) return false;
    CInStreamMemory s(bytes.data(), int(bytes.size()));
    gPortalSet->loadBinary(s);
    return true;
}

}  // namespace demolevel
