// Writer of the level file's path-graph block: a little-endian cell count,
// then 40 bytes a cell (x, y, z; eight 16-bit neighbour indices ending at
// the first -1; the flags; an 8-byte name). The game reads the cells in
// place as a balanced k-d tree over their positions, so a level's cells go
// through kdOrder before they are written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pathgraph {

struct Cell {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Written as given (each as a 16-bit value), then -1 when there are
    // fewer than eight; entries past the eighth are dropped.
    std::vector<int> neighbours;
    uint32_t flags = 0;
    // Its first eight bytes are written; a shorter name is padded with NULs.
    std::string name;
};

// The block of the cells in the order given.
std::vector<uint8_t> writePathGraph(const std::vector<Cell>& cells);

// The cells rearranged into balanced k-d order: for the range lo..hi the
// cell at (lo + hi) / 2 is the median on the axis of its depth (x, y, z,
// x, ...), the cells before it at most its coordinate, those after at
// least. Neighbour indices within the cells are renumbered; others are kept.
// order (when not null) receives, for each new position, the cell's index
// in the input.
std::vector<Cell> kdOrder(const std::vector<Cell>& cells, std::vector<int>* order = nullptr);

}  // namespace pathgraph
