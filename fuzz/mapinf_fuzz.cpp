// The level map's header ("NAME_map.inf"): any bytes read as a header over
// the defaults; whatever it holds, every size the map divides by stays above
// 0 and every position, a far or not-a-number one too, falls in a cell of
// the grid, which the visit then marks.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "frontend/levelmap/levelmap.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 14)) return 0;
    static CLevelMap map;
    fuzz::run([&] {
        map = CLevelMap();
        CInStreamMemory in(data, int(size));
        map.readHeader(in);
        if (!(map.worldXMax > 0 && map.worldYMax > 0 && map.xMaxRez > 0 && map.yMaxRez > 0 &&
              map.baseTextureSize > 0) ||
            map.legoX - 2 - map.negativeLegoX <= 0 || map.legoY - 2 - map.negativeLegoY <= 0)
            __builtin_trap();
        const float far = std::numeric_limits<float>::max(), nan = std::numeric_limits<float>::quiet_NaN();
        const float xs[] = {0.0f, -far, far, nan, map.worldXMax, -map.worldXMax};
        for (float x : xs)
            for (float y : xs) {
                int column = -1, row = -1;
                map.cellOf(CVector(x, y, 0), &column, &row);
                if (column < 0 || column >= kMapFogColumns || row < 0 || row >= kMapFogRows) __builtin_trap();
                map.processMapFog(CVector(x, y, 0));
                if (map.fogAt(column, row) != kMapFogVisited) __builtin_trap();
            }
        map.saveMapFog();
        map.clearDarkFog();
        map.loadMapFog();
    });
    return 0;
}
