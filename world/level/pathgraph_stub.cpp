// Stand-in bodies of the path graph, until the path graph is built: its
// block of the level file is read past whole, so that a level loads.
#include "runtime/base/gtfo.h"
#include "world/level/levelio.h"
#include "world/level/portalset.h"

namespace {
constexpr int kPathCellRecordSize = 40;
}

void CPortalSet::loadPathGraphBinary(CInStream& s) {
    // TODO: placeholder
    static const char* const who = "CPortalSet::loadPathGraphBinary";
    const int count = levelio::readS32(s, who);
    if (count < 0) GTFO("CPortalSet::loadPathGraphBinary - Bad path cell count %d", count);
    for (int i = 0; i < count; ++i) levelio::skip(s, kPathCellRecordSize, who);
}

void CPortalSet::resetPathGraph() {
    // TODO: placeholder
}

void CPortalSet::resetPathGraphState() {
    // TODO: placeholder
}
