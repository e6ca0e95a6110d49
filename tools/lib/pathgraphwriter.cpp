/*
 * Orders path cells as a k-d tree without stored child links and serialises cells into fixed
 * 40-byte records. kdOrder has the recursive place fill a table from new position to old index,
 * then inverts it to renumber the neighbour links. writePathGraph does no ordering or renumbering
 * of its own.
 */
#include "tools/lib/pathgraphwriter.h"

#include <algorithm>

#include "platform/os/byteorder.h"

namespace pathgraph {

namespace {

float coordinate(const Cell& c, int axis) { return axis == 0 ? c.x : axis == 1 ? c.y : c.z; }

// Fills out[lo..hi] from items, which must hold exactly hi - lo + 1 cell indices; each call sorts
// its own copy.
void place(const std::vector<Cell>& cells, std::vector<int> items, int lo, int hi, int axis, std::vector<int>& out) {
    if (lo > hi) return;
    // Stable, so cells with equal coordinates keep their incoming order and the same input gives
    // the same tree.
    std::stable_sort(items.begin(), items.end(),
                     [&](int a, int b) { return coordinate(cells[a], axis) < coordinate(cells[b], axis); });
    // For lo 0 and hi 3, mid is 1: one item goes before it and two after.
    const int mid = lo + (hi - lo) / 2;
    const int k = mid - lo;
    out[mid] = items[k];
    const int next = (axis + 1) % 3;
    place(cells, std::vector<int>(items.begin(), items.begin() + k), lo, mid - 1, next, out);
    place(cells, std::vector<int>(items.begin() + k + 1, items.end()), mid + 1, hi, next, out);
}

}  // namespace

std::vector<uint8_t> writePathGraph(const std::vector<Cell>& cells) {
    std::vector<uint8_t> out(4 + 40 * cells.size(), 0);
    byteorder::writeLE32(out.data(), uint32_t(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        uint8_t* r = out.data() + 4 + 40 * i;
        byteorder::writeLEFloat(r, c.x);
        byteorder::writeLEFloat(r + 4, c.y);
        byteorder::writeLEFloat(r + 8, c.z);
        for (int k = 0; k < 8; ++k) {
            const int n = k < int(c.neighbours.size()) ? c.neighbours[k] : -1;
            byteorder::writeLE16(r + 12 + 2 * k, uint16_t(int16_t(n)));
        }
        byteorder::writeLE32(r + 28, c.flags);
        for (size_t k = 0; k < 8 && k < c.name.size(); ++k) r[32 + k] = uint8_t(c.name[k]);
    }
    return out;
}

std::vector<Cell> kdOrder(const std::vector<Cell>& cells, std::vector<int>* order) {
    const int n = int(cells.size());
    std::vector<int> items(n), placed(n, 0), newIndex(n, 0);
    for (int i = 0; i < n; ++i) items[i] = i;
    place(cells, items, 0, n - 1, 0, placed);
    // Inverts the table: placed {2, 0, 1} gives newIndex {1, 2, 0}, so a link to old cell 2
    // becomes 0.
    for (int i = 0; i < n; ++i) newIndex[placed[i]] = i;
    std::vector<Cell> out(n);
    for (int i = 0; i < n; ++i) {
        out[i] = cells[placed[i]];
        for (int& nb : out[i].neighbours)
            if (nb >= 0 && nb < n) nb = newIndex[nb];
    }
    if (order) *order = placed;
    return out;
}

}  // namespace pathgraph
