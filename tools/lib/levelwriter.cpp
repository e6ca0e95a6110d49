// Level writer: derives the portal set's lists, the BSP and the path-cell
// order from a level description and lays out the level file's blocks.
#include "tools/lib/levelwriter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "tools/lib/bytevec.h"

namespace level {
namespace {

using bytevec::putBE32;
using bytevec::putBEFloat;
using bytevec::putLE16;
using bytevec::putLE32;
using bytevec::putLEFloat;

constexpr int32_t kTextureMode = 13;  // mode word of the texture records, as the model writer's
// The size is tested on entry to CBspBuilder::build, before anything is added, so a chain of
// leaves begun just under the bound can end a little above it.
constexpr size_t kMaxBspNodes = 1u << 20;

// Returns false so that a check can report and leave in one statement, as in return fail(...). A
// line of 0 or less drops the prefix, which suits errors about the level as a whole. The message
// goes straight through the pointer, so error must not be null.
bool fail(std::string* error, int line, const std::string& why) {
    *error = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
    return false;
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// Writes exactly size bytes: the name, then zeros, with the last byte kept zero as a terminator.
// For size 4, "abcdef" would come out as a, b, c, 0. The callers refuse names of size characters
// or more beforehand, so the cut is not reached and a bad name gives an error instead.
void putName(std::vector<uint8_t>& out, const std::string& name, size_t size) {
    for (size_t i = 0; i < size; ++i) out.push_back(i + 1 < size && i < name.size() ? uint8_t(name[i]) : 0);
}
void putVec(std::vector<uint8_t>& out, const Vec3& v) {
    putLEFloat(out, v.x);
    putLEFloat(out, v.y);
    putLEFloat(out, v.z);
}
// The count goes first, so an empty list is a single zero word. A negative entry is written as its
// two's complement bit pattern.
void putList(std::vector<uint8_t>& out, const std::vector<int32_t>& list) {
    putLE32(out, uint32_t(list.size()));
    for (int32_t v : list) putLE32(out, uint32_t(v));
}

// An index other than 0 or 1 selects z, so callers must keep a within 0..2. The second overload
// returns a reference, which lets box, split and plane code assign to a component chosen at run
// time.
float axis(const Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
float& axis(Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// Starts inside out, min far above max, so the first point added sets both corners and empty()
// needs no flag. A single point or a flat box has min equal to max on an axis and counts as not
// empty.
struct Box {
    Vec3 min{1e37f, 1e37f, 1e37f}, max{-1e37f, -1e37f, -1e37f};
    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void add(const Vec3& p) {
        for (int a = 0; a < 3; ++a) {
            axis(min, a) = std::min(axis(min, a), axis(p, a));
            axis(max, a) = std::max(axis(max, a), axis(p, a));
        }
    }
    void add(const Box& b) {
        // The corners of an empty box are the inverted start values; adding them as points would
        // stretch this box to 1e37 in both directions.
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
    // Bits 0, 1 and 2 of i choose max over min on x, y and z, so 0..7 visits the eight corners.
    // For i = 5 the result is max x, min y, max z.
    Vec3 corner(int i) const {
        return {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
    }
    // Used to order overlapping rooms in the BSP's leaf chains. A flat box has volume 0 and so
    // sorts first.
    float volume() const { return (max.x - min.x) * (max.y - min.y) * (max.z - min.z); }
};

Box meshBox(const Mesh& m) {
    Box b;
    for (const smb::Vertex& v : m.vertices) b.add(Vec3{v.x, v.y, v.z});
    return b;
}

// The box the mesh header carries: the part's vertices in its own frame.
Box partBox(const smb::Part& p) {
    Box b;
    for (const smb::Vertex& v : p.vertices) b.add(Vec3{v.x, v.y, v.z});
    return b;
}

// A collision part moved into its owner's frame: vertices in 1/16 units
// from the origin, shared vertices merged.
struct PackedCollision {
    std::vector<int16_t> vertices;  // x, y, z
    // Three indices per triangle into the merged vertices, not into the source part's list.
    std::vector<uint16_t> triangles;
    // In world coordinates, rebuilt from the packed values, so it includes the rounding to 1/16
    // and bounds what the game will unpack.
    Box box;
};

// Rounds each vertex to a 1/16 step from origin, merges vertices that land on the same step and
// renumbers the triangles to match. With origin x = 10, a vertex at 12.03 gives 2.03 x 16 = 32.48,
// is stored as 32 and comes back as 12.0. The result must be passed in empty, since new indices
// are counted from the size of its vertex list. On failure it may be partly filled.
bool packCollision(const CollisionPart& c, const Vec3& origin, const std::string& owner, PackedCollision* out,
                   std::string* error) {
    const std::string what = "collision part " + quoted(c.name) + " of " + owner;
    if (c.name.size() >= kPartNameSize)
        return fail(error, c.line, what + ": the name is longer than " + std::to_string(kPartNameSize - 1) +
                                       " characters");
    // An empty triangle list passes this test; putCollision then writes the part with both counts
    // zero.
    if (c.triangles.size() % 3) return fail(error, c.line, what + ": a triangle needs three corners");
    const size_t triangles = c.triangles.size() / 3;
    if (triangles > size_t(kMaxCollisionTriangles))
        return fail(error, c.line, what + " has " + std::to_string(triangles) + " triangles; a part takes at most " +
                                       std::to_string(kMaxCollisionTriangles));
    // Keyed by the rounded position, so two source vertices that differ by less than the rounding
    // can become one. remap takes a source index to the merged index.
    std::map<std::tuple<int, int, int>, uint16_t> index;
    std::vector<uint16_t> remap(c.vertices.size());
    for (size_t i = 0; i < c.vertices.size(); ++i) {
        int q[3];
        for (int a = 0; a < 3; ++a) {
            // The subtraction is done in double so that a position far from zero does not lose its
            // small offset before scaling. The limits tested next are those of int16_t: 32767 / 16
            // = 2047.9375 above and 32768 / 16 = 2048 below.
            const double offset = std::round((double(axis(c.vertices[i], a)) - double(axis(origin, a))) * 16.0);
            if (offset < -32768.0 || offset > 32767.0)
                return fail(error, c.line, what + " reaches " + std::to_string(std::fabs(offset) / 16.0) +
                                               " units from its origin; at most 2047.9375 (2048 below) fit");
            q[a] = int(offset);
        }
        // emplace leaves an existing entry alone, so a repeated position keeps the index of its
        // first appearance. The candidate index is the number of vertices stored so far, three
        // shorts to a vertex.
        auto [it, added] = index.emplace(std::make_tuple(q[0], q[1], q[2]), uint16_t(out->vertices.size() / 3));
        if (added) {
            for (int a = 0; a < 3; ++a) out->vertices.push_back(int16_t(q[a]));
            // The game unpacks a vertex as origin + 0.0625 x packed.
            out->box.add(Vec3{origin.x + 0.0625f * float(q[0]), origin.y + 0.0625f * float(q[1]),
                              origin.z + 0.0625f * float(q[2])});
        }
        remap[i] = it->second;
    }
    // The index is tested against the source vertices before remap is read. Triangles whose
    // corners merged are kept, so the triangle count equals the source's.
    for (uint16_t t : c.triangles) {
        if (t >= c.vertices.size()) return fail(error, c.line, what + ": a triangle names a vertex it does not have");
        out->triangles.push_back(remap[t]);
    }
    return true;
}

void putCollision(std::vector<uint8_t>& out, const CollisionPart& c, const PackedCollision& p) {
    putName(out, c.name, kPartNameSize);
    const uint32_t triangles = uint32_t(p.triangles.size() / 3);
    putLE32(out, triangles);
    // Without triangles the vertex count is written as 0 and both arrays are left out, even when
    // the part holds loose vertices. The box still follows, and for a part with no vertices it
    // carries the inverted start values of Box.
    putLE32(out, triangles ? uint32_t(p.vertices.size() / 3) : 0);
    if (triangles) {
        for (int16_t v : p.vertices) putLE16(out, uint16_t(v));
        for (uint16_t t : p.triangles) putLE16(out, t);
    }
    putLE32(out, uint32_t(c.groundType));
    putLE32(out, uint32_t(c.flags));
    putVec(out, p.box.min);
    putVec(out, p.box.max);
}

// The loop takes each vertex by value, so the level's mesh stays in its own frame while the copy
// is moved. Brushes pass a zero origin and keep their coordinates.
smb::Part toPart(const Mesh& m, const Vec3& origin) {
    smb::Part p;
    p.kind = m.kind;
    p.triangles = m.triangles;
    for (smb::Vertex v : m.vertices) {
        v.x -= origin.x;
        v.y -= origin.y;
        v.z -= origin.z;
        p.vertices.push_back(v);
    }
    return p;
}

// Run before buildPacket, so packets are built from whole triangles with indices in range. A mesh
// with triangles but no vertices fails too, because its first index is already out of range. The
// vertex limit follows from 16-bit indices, which reach 0..65535.
bool checkMesh(const Mesh& m, int line, const std::string& what, std::string* error) {
    if (m.triangles.empty() || m.triangles.size() % 3)
        return fail(error, line, what + " has no triangles");
    for (uint16_t t : m.triangles)
        if (t >= m.vertices.size()) return fail(error, line, what + ": a triangle names a vertex it does not have");
    if (m.kind == smb::PacketKind::Indexed && m.vertices.size() > 65536)
        return fail(error, line, what + " has " + std::to_string(m.vertices.size()) +
                                     " vertices; an indexed part takes at most 65536");
    return true;
}

// Everything written for one room.
struct RoomOut {
    // World position that the room's mesh vertices and packed collision are relative to.
    Vec3 origin;
    // World bounds of the render parts and the collision parts together; it stays empty for a room
    // with neither.
    Box box;
    std::vector<smb::Part> parts;        // render parts in the room's frame (brush instances: empty)
    // Parallel to parts and partBoxes: entry i of each belongs to render part i of the room, with
    // an empty packet for a brush instance.
    std::vector<smb::Packet> packets;
    std::vector<Box> partBoxes;          // world boxes of the render parts
    std::vector<PackedCollision> collisions;
    // Doorway indices without repeats, in the order the level lists the doorways.
    std::vector<int> adjacentDoorways;
    // Rooms and doorways mixed: a doorway is its index with kDoorwayReference set, an outdoor
    // neighbour is a plain room index. visible uses the same encoding.
    std::vector<int32_t> graphNeighbours;
    // Filled from both ends of a link, so if room 2 lists room 5, room 5 lists room 2.
    std::vector<int> connected;
    std::vector<int32_t> visible;
    std::vector<int> lights;
};

// ---------------------------------------------------------------------------
// BSP from the rooms' boxes. A region is a box of half-open or closed
// intervals; a split along a room's minimum face keeps the face in front
// (normal +axis, p >= v), one along its maximum face keeps it in front too
// (normal -axis, p <= v), so a room's own boundary stays on its side. A
// region that no face of its rooms cuts lies inside each of them: it becomes
// a chain of leaves, one per room, smallest box first.

struct Interval {
    // The default interval is the whole line, which makes a default Region all of space. loIn and
    // hiIn say whether the end itself belongs to the interval.
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    bool loIn = false, hiIn = false;
};
struct Region {
    Interval a[3];
};

// Intersects the interval with the closed range bmin..bmax and asks whether anything is left. When
// two ends coincide, an open one wins. A range 0..5 against an interval from 5 to 10 meets at the
// single point 5: that is an overlap if the interval includes 5, and none if it does not.
bool overlaps(const Interval& r, float bmin, float bmax) {
    float lo = bmin, hi = bmax;
    bool loIn = true, hiIn = true;
    if (r.lo > lo || (r.lo == lo && !r.loIn)) {
        lo = r.lo;
        loIn = r.loIn;
    }
    if (r.hi < hi || (r.hi == hi && !r.hiIn)) {
        hi = r.hi;
        hiIn = r.hiIn;
    }
    return lo < hi || (lo == hi && loIn && hiIn);
}
bool overlaps(const Region& r, const Box& b) {
    for (int a = 0; a < 3; ++a)
        if (!overlaps(r.a[a], axis(b.min, a), axis(b.max, a))) return false;
    return true;
}

struct Split {
    int axis;
    float v;
    bool maxFace;  // false: front is p >= v; true: front is p <= v
};

// True if both halves would hold at least one point. For 0..10 with both ends included, a minimum
// face at 0 leaves nothing behind it and is refused, while one at 10 is accepted and leaves the
// plane 10 in front. A split cannot be accepted again within either of its own halves, so the
// recursion in build runs out of candidates and ends.
bool splits(const Region& r, const Split& s) {
    const Interval& i = r.a[s.axis];
    if (!s.maxFace) return i.lo < s.v && (i.hi > s.v || (i.hi == s.v && i.hiIn));
    return (i.lo < s.v || (i.lo == s.v && i.loIn)) && i.hi > s.v;
}
// The plane goes to the front half in both cases and the back half is open there, so a point lies
// in exactly one half. This has to agree with the front side described at Split and with the sign
// of the plane stored in the node.
void halves(const Region& r, const Split& s, Region* front, Region* back) {
    *front = *back = r;
    Interval &f = front->a[s.axis], &b = back->a[s.axis];
    if (!s.maxFace) {
        f.lo = s.v, f.loIn = true;
        b.hi = s.v, b.hiIn = false;
    } else {
        f.hi = s.v, f.hiIn = true;
        b.lo = s.v, b.loIn = false;
    }
}

// Serves as two kinds of node. A split has a plane, front and back, with room left at -1; a leaf
// has a room and perhaps a nextLeaf, with the plane left at its defaults. A link of -1 leads
// nowhere: outside every room for front and back, the end of the chain for nextLeaf.
struct BspNode {
    Vec3 normal;
    float distance = 0;
    int32_t room = -1, front = -1, back = -1, nextLeaf = -1;
};

// Builds the tree recursively into nodes, where links are positions in that array and a parent
// stands before its children, so the root of a non-empty tree is 0. The boxes are held by
// reference and indexed by room number, so the vector must outlive the builder and stay unchanged
// during build.
class CBspBuilder {
public:
    explicit CBspBuilder(const std::vector<Box>& boxes) : boxes_(boxes) {}
    // The node of the region, or -1 for a region outside every room; false
    // when the tree grows past its bound.
    bool build(const Region& r, const std::vector<int>& rooms, int32_t* node) {
        // Space that no room touches costs no node; the parent's link simply stays -1.
        if (rooms.empty()) {
            *node = -1;
            return true;
        }
        if (nodes.size() >= kMaxBspNodes) return false;
        Split best{};
        bool found = false;
        size_t bestSum = 0, bestMax = 0;
        std::vector<int> bestFront, bestBack;
        // Adjoining rooms often share a face. Remembering axis, position and side means that a
        // face is scored once per region, which matters because scoring runs over all the region's
        // rooms.
        std::set<std::tuple<int, float, bool>> tried;
        for (int room : rooms) {
            for (int a = 0; a < 3; ++a) {
                for (bool maxFace : {false, true}) {
                    const Split s{a, maxFace ? axis(boxes_[room].max, a) : axis(boxes_[room].min, a), maxFace};
                    if (!tried.emplace(s.axis, s.v, s.maxFace).second || !splits(r, s)) continue;
                    Region f, b;
                    halves(r, s, &f, &b);
                    std::vector<int> inFront, inBack;
                    // A room that the plane cuts lands in both lists, so the sum of the sizes
                    // grows with the number of rooms cut.
                    for (int k : rooms) {
                        if (overlaps(f, boxes_[k])) inFront.push_back(k);
                        if (overlaps(b, boxes_[k])) inBack.push_back(k);
                    }
                    const size_t sum = inFront.size() + inBack.size(),
                                 most = std::max(inFront.size(), inBack.size());
                    // The smallest sum wins, then the smaller of the larger sides. With four
                    // rooms, a 1 + 3 split loses to 2 + 2, and both beat 2 + 3, which cuts a room.
                    // The comparisons are strict, so a full tie keeps the first candidate and the
                    // same input gives the same tree.
                    if (!found || sum < bestSum || (sum == bestSum && most < bestMax)) {
                        found = true;
                        best = s;
                        bestSum = sum;
                        bestMax = most;
                        bestFront.swap(inFront);
                        bestBack.swap(inBack);
                    }
                }
            }
        }
        // No face cuts the region, so it lies inside each listed room and the rooms can't be told
        // apart by position. The stable sort keeps rooms of equal volume in their listed order.
        if (!found) {
            std::vector<int> chain = rooms;
            std::stable_sort(chain.begin(), chain.end(),
                             [&](int p, int q) { return boxes_[p].volume() < boxes_[q].volume(); });
            *node = int32_t(nodes.size());
            for (size_t i = 0; i < chain.size(); ++i) {
                BspNode leaf;
                leaf.room = chain[i];
                // Read before the push, nodes.size() is this leaf's own index, so one more is the
                // next leaf's. With 7 nodes present and three rooms, the leaves are 7, 8 and 9
                // with links 8, 9 and -1.
                leaf.nextLeaf = i + 1 < chain.size() ? int32_t(nodes.size() + 1) : -1;
                nodes.push_back(leaf);
            }
            return true;
        }
        *node = int32_t(nodes.size());
        nodes.emplace_back();
        // This reference holds only until the recursion adds nodes and the vector may move its
        // storage. The plane is therefore written through it now, and the child links are written
        // by index afterwards.
        BspNode& n = nodes.back();
        // Negating both normal and distance for a maximum face gives a single rule for the front:
        // normal · p >= distance. For a maximum face at 10, the point 8 gives -8 >= -10 and is in
        // front; 12 gives -12 and is behind.
        const float sign = best.maxFace ? -1.0f : 1.0f;
        axis(n.normal, best.axis) = sign;
        n.distance = sign * best.v;
        Region f, b;
        halves(r, best, &f, &b);
        int32_t front = -1, back = -1;
        if (!build(f, bestFront, &front) || !build(b, bestBack, &back)) return false;
        nodes[*node].front = front;
        nodes[*node].back = back;
        return true;
    }

    std::vector<BspNode> nodes;

private:
    const std::vector<Box>& boxes_;
};

// ---------------------------------------------------------------------------
// Path cells in balanced k-d order: the range lo..hi holds its node at
// (lo + hi) / 2, the cells at most its coordinate on the axis below it, the
// others above; the axis runs x, y, z with each level down.
void placeCells(const std::vector<PathCell>& cells, std::vector<int> members, int lo, int hi, int a,
                std::vector<int>* order) {
    // members must hold exactly hi - lo + 1 cells. An empty level arrives as 0..-1 and stops here.
    if (lo > hi) return;
    // The stable sort makes cells with equal coordinates fall in source order, so the layout is
    // repeatable. Such equals can end up on either side of the node.
    std::stable_sort(members.begin(), members.end(), [&](int p, int q) {
        return axis(cells[p].position, a) < axis(cells[q].position, a);
    });
    // k is the node's rank within members. For 0..4, mid and k are 2: the third smallest goes to
    // slot 2, the two below it fill slots 0..1 and the two above fill 3..4.
    const int mid = (lo + hi) / 2, k = mid - lo;
    (*order)[mid] = members[k];
    // The halves are copied because the next level sorts them by a different axis.
    placeCells(cells, std::vector<int>(members.begin(), members.begin() + k), lo, mid - 1, (a + 1) % 3, order);
    placeCells(cells, std::vector<int>(members.begin() + k + 1, members.end()), mid + 1, hi, (a + 1) % 3, order);
}

// Keeps the order of first insertion, which is the order the lists have in the file. The result
// tells the caller whether the list grew, so a repeat can skip the limit check.
bool addUnique(std::vector<int>& list, int v) {
    if (std::find(list.begin(), list.end(), v) != list.end()) return false;
    list.push_back(v);
    return true;
}

// Clamps per axis, so a point inside or on the box is at distance 0. For a box of 0..10 on each
// axis, the point (13, 14, 5) is off by 3, 4 and 0, which gives 5. An empty box has no meaningful
// distance and has to be excluded by the caller.
float distanceToBox(const Vec3& p, const Box& b) {
    double d2 = 0;
    for (int a = 0; a < 3; ++a) {
        const double v = axis(p, a), lo = axis(b.min, a), hi = axis(b.max, a);
        const double d = v < lo ? lo - v : v > hi ? v - hi : 0.0;
        d2 += d * d;
    }
    return float(std::sqrt(d2));
}

std::string roomWhat(const Room& r) { return "room " + quoted(r.name); }

}  // namespace

// Works in two phases: the level is checked and the derived lists are computed, then the blocks
// are appended to a local buffer in file order. out is assigned at the very end, so a failure
// leaves it as it was, whereas layout is cleared at the start and may be partly filled by then.
// Stages depend on earlier ones: lights, breakers and the BSP need the room boxes, and visible
// sets need the doorway links.
bool writeLevel(const Level& level, std::vector<uint8_t>* out, std::string* error, Layout* layout) {
    // Used when the caller wants no layout. One is needed regardless, because materialOrder and
    // cellOrder are read back from it when the blocks are written.
    Layout local;
    Layout& L = layout ? *layout : local;
    L = Layout();
    const Header& h = level.header;
    const size_t roomCount = level.rooms.size();

    // Settings.
    if (h.skyBox.size() >= kSkyBoxNameSize)
        return fail(error, h.skyBoxLine, "the sky box name is longer than " + std::to_string(kSkyBoxNameSize - 1) +
                                             " characters");
    const double sunLength = std::sqrt(double(h.sunDirection.x) * h.sunDirection.x +
                                       double(h.sunDirection.y) * h.sunDirection.y +
                                       double(h.sunDirection.z) * h.sunDirection.z);
    // Written as a negated comparison so that a length that is not a number is refused as well.
    // The direction is divided by this length in the header.
    if (!(sunLength > 0)) return fail(error, h.sunLine, "the sun direction is zero");
    for (const auto& [colour, line] : {std::make_pair(h.sunColour, h.sunLine), std::make_pair(h.fogColour, h.fogLine),
                                       std::make_pair(h.waterColour, h.waterLine)})
        for (int i = 0; i < 3; ++i)
            if (colour[i] < 0 || colour[i] > 255) return fail(error, line, "a colour channel is outside 0..255");

    // Materials: those drawn in the opaque pass (blend mode 1 or less) first.
    if (level.materials.size() > size_t(kMaxMaterials))
        return fail(error, level.materials[kMaxMaterials].line,
                    "material " + quoted(level.materials[kMaxMaterials].name) + " is one too many; a level takes at most " +
                        std::to_string(kMaxMaterials) + " materials");
    // Takes a material's index in the level to its index in the file; L.materialOrder is the
    // reverse. Blend modes 2, 0, 1 give the order 1, 2, 0 and the indices 2, 0, 1. Within a pass
    // the level's order is kept.
    std::vector<int> materialIndex(level.materials.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < level.materials.size(); ++i)
            if ((level.materials[i].record.blendMode > 1) == (pass == 1)) {
                materialIndex[i] = int(L.materialOrder.size());
                L.materialOrder.push_back(int(i));
            }
    for (const Material& m : level.materials)
        for (const std::string* t : {&m.record.diffuse, &m.record.second, &m.record.specular})
            if (t->size() >= kTextureNameSize)
                return fail(error, m.line, "material " + quoted(m.name) + ": the texture name is longer than " +
                                               std::to_string(kTextureNameSize - 1) + " characters");

    // Brushes.
    std::vector<smb::Part> brushParts;
    // Parallel to level.brushes, as are brushParts and brushBoxes. The boxes stay in the brush's
    // own frame and are placed anew for each instance.
    std::vector<smb::Packet> brushPackets;
    std::vector<Box> brushBoxes;
    for (const Brush& b : level.brushes) {
        if (!checkMesh(b.mesh, b.line, "brush " + quoted(b.name), error)) return false;
        brushParts.push_back(toPart(b.mesh, Vec3{}));
        brushPackets.push_back(smb::buildPacket(brushParts.back()));
        brushBoxes.push_back(meshBox(b.mesh));
    }

    // Rooms: frames, parts and boxes.
    if (roomCount > size_t(kMaxRooms))
        return fail(error, level.rooms[kMaxRooms].line,
                    roomWhat(level.rooms[kMaxRooms]) + " is one too many; a level takes at most " +
                        std::to_string(kMaxRooms) + " rooms");
    std::vector<RoomOut> rooms(roomCount);
    for (size_t r = 0; r < roomCount; ++r) {
        const Room& room = level.rooms[r];
        RoomOut& o = rooms[r];
        const std::string what = roomWhat(room);
        if (room.name.size() >= kRoomNameSize)
            return fail(error, room.line, what + ": the name is longer than " + std::to_string(kRoomNameSize - 1) +
                                              " characters");
        if (room.texture.size() >= kTextureNameSize)
            return fail(error, room.line, what + ": the texture name is longer than " +
                                              std::to_string(kTextureNameSize - 1) + " characters");
        o.origin = room.origin;
        if (!room.originGiven) {
            // Without a given origin the room is centred on its geometry, rounded to whole units:
            // x from 0 to 25 gives 12.5 and so 13. A brush instance adds just its position, since
            // its brush index has not been checked yet at this point.
            Box all;
            for (const RenderPart& p : room.renderParts) {
                if (p.brush >= 0) all.add(p.position);
                all.add(meshBox(p.mesh));
            }
            for (const CollisionPart& c : room.collisionParts)
                for (const Vec3& v : c.vertices) all.add(v);
            o.origin = all.empty() ? Vec3{}
                                   : Vec3{std::round(0.5f * (all.min.x + all.max.x)), std::round(0.5f * (all.min.y + all.max.y)),
                                          std::round(0.5f * (all.min.z + all.max.z))};
        }
        std::map<int, int> batch;  // material -> plain parts
        for (const RenderPart& p : room.renderParts) {
            const std::string pw = "render part " + quoted(p.name) + " of " + what;
            if (p.name.size() >= kPartNameSize)
                return fail(error, p.line, pw + ": the name is longer than " + std::to_string(kPartNameSize - 1) +
                                               " characters");
            // The index is used unchecked later, when materialIndex is read for the part's record.
            if (p.material < 0 || size_t(p.material) >= level.materials.size())
                return fail(error, p.line, pw + " names a material the level does not have");
            Box box;
            // A part flagged as a brush instance but without a brush index comes in here as well
            // and is refused. From then on a negative brush reliably means that the part has its
            // own mesh.
            if (p.brush >= 0 || (p.flags & kPartFlagBrush)) {
                if (p.brush < 0 || size_t(p.brush) >= level.brushes.size())
                    return fail(error, p.line, pw + " names a brush the level does not have");
                // The orientation is read row by row, m[0..2] giving x, and is applied before the
                // position is added. Moving the eight corners of the brush's box gives a box that
                // encloses the turned brush but can be larger than a tight fit.
                const float* m = p.orientation;
                for (int i = 0; i < 8; ++i) {
                    const Vec3 c = brushBoxes[p.brush].corner(i);
                    box.add(Vec3{m[0] * c.x + m[1] * c.y + m[2] * c.z + p.position.x,
                                 m[3] * c.x + m[4] * c.y + m[5] * c.z + p.position.y,
                                 m[6] * c.x + m[7] * c.y + m[8] * c.z + p.position.z});
                }
                // Empty entries keep parts and packets in step with renderParts, because the
                // writing loops use one index for all three.
                o.parts.emplace_back();
                o.packets.emplace_back();
            } else {
                if (!checkMesh(p.mesh, p.line, pw, error)) return false;
                o.parts.push_back(toPart(p.mesh, o.origin));
                o.packets.push_back(smb::buildPacket(o.parts.back()));
                // Measured on the moved part and shifted back, so the box follows the coordinates
                // that go into the file, including what the subtraction rounded.
                const Box rel = partBox(o.parts.back());
                box.min = Vec3{rel.min.x + o.origin.x, rel.min.y + o.origin.y, rel.min.z + o.origin.z};
                box.max = Vec3{rel.max.x + o.origin.x, rel.max.y + o.origin.y, rel.max.z + o.origin.z};
                // A part with one of the kPartFlagsBatched bits skips the count, since the
                // increment is not evaluated for it. The others are counted per material within
                // this room.
                if (!(p.flags & kPartFlagsBatched) && ++batch[p.material] > kMaxBatchParts)
                    return fail(error, p.line, pw + ": the room has more than " + std::to_string(kMaxBatchParts) +
                                                   " plain parts of one material, at most " +
                                                   std::to_string(kMaxBatchParts) + " draw in one batch");
            }
            // Stored for both kinds of part, because a breaker piece looks its box up by render
            // part index.
            o.partBoxes.push_back(box);
            o.box.add(box);
        }
        for (const CollisionPart& c : room.collisionParts) {
            // A fresh element per part, as packCollision numbers vertices from the size of its
            // output.
            o.collisions.emplace_back();
            if (!packCollision(c, o.origin, what, &o.collisions.back(), error)) return false;
            o.box.add(o.collisions.back().box);
        }
        // Recorded for rooms without geometry too, so the layout's lists can be indexed by room;
        // such a room shows the inverted bounds of an empty box.
        L.roomOrigins.push_back(o.origin);
        L.roomMin.push_back(o.box.min);
        L.roomMax.push_back(o.box.max);
    }

    // Doorways: each room's adjacent doorways, connected rooms and graph
    // neighbours.
    for (size_t d = 0; d < level.doorways.size(); ++d) {
        const Doorway& w = level.doorways[d];
        for (int r : {w.roomA, w.roomB})
            if (r < 0 || size_t(r) >= roomCount)
                return fail(error, w.line, "doorway " + quoted(w.name) + " names a room the level does not have");
        if (w.corners.empty() || w.corners.size() > size_t(kMaxDoorwayCorners))
            return fail(error, w.line, "doorway " + quoted(w.name) + " has " + std::to_string(w.corners.size()) +
                                           " corners; a doorway takes 1 to " + std::to_string(kMaxDoorwayCorners));
        for (int r : {w.roomA, w.roomB}) {
            // A doorway with the same room on both sides comes round twice; the second time
            // nothing is added and the limit check is skipped.
            if (!addUnique(rooms[r].adjacentDoorways, int(d))) continue;
            if (rooms[r].adjacentDoorways.size() > size_t(kMaxAdjacentDoorways))
                return fail(error, w.line, "doorway " + quoted(w.name) + " is one too many for " +
                                               roomWhat(level.rooms[r]) + "; a room touches at most " +
                                               std::to_string(kMaxAdjacentDoorways) + " doorways");
        }
        if (w.roomA != w.roomB) {
            addUnique(rooms[w.roomA].connected, w.roomB);
            addUnique(rooms[w.roomB].connected, w.roomA);
        }
    }
    for (size_t r = 0; r < roomCount; ++r)
        for (int k : level.rooms[r].connect) {
            if (k < 0 || size_t(k) >= roomCount)
                return fail(error, level.rooms[r].line, roomWhat(level.rooms[r]) + " connects to a room the level does not have");
            // A room that lists itself is ignored rather than refused.
            if (size_t(k) == r) continue;
            addUnique(rooms[r].connected, k);
            addUnique(rooms[k].connected, int(r));
        }
    // Runs after the doorways and the connect lines are both in, because connected must be
    // complete before outdoor neighbours are picked from it.
    for (size_t r = 0; r < roomCount; ++r) {
        const Room& room = level.rooms[r];
        RoomOut& o = rooms[r];
        if (o.connected.size() > size_t(kMaxConnectedRooms))
            return fail(error, room.line, roomWhat(room) + " is connected to " + std::to_string(o.connected.size()) +
                                              " rooms; a room takes at most " + std::to_string(kMaxConnectedRooms));
        // The bit keeps the two number ranges apart: doorway 3 and room 3 can stand in the same
        // list.
        for (int d : o.adjacentDoorways) o.graphNeighbours.push_back(d | kDoorwayReference);
        // Two connected outdoor rooms become direct neighbours, without a doorway between them.
        // When either is indoors, the link stays in connected alone and does not widen the derived
        // visible sets.
        if (room.outdoors)
            for (int k : o.connected)
                if (level.rooms[k].outdoors) addUnique(o.graphNeighbours, k);
        if (o.graphNeighbours.size() > size_t(kMaxGraphNeighbours))
            return fail(error, room.line, roomWhat(room) + " has " + std::to_string(o.graphNeighbours.size()) +
                                              " doorways and outdoor neighbours; a room takes at most " +
                                              std::to_string(kMaxGraphNeighbours));
    }

    // Potentially visible sets: given, or every node reachable through the
    // doorways and outdoor links.
    for (size_t r = 0; r < roomCount; ++r) {
        const Room& room = level.rooms[r];
        RoomOut& o = rooms[r];
        if (room.visibleGiven) {
            for (int32_t v : room.visible) {
                const bool doorway = v & kDoorwayReference;
                // With the bit masked off, the index is tested against the doorways or the rooms,
                // whichever the bit selects. Repeated entries are then dropped by addUnique.
                const int32_t index = v & ~kDoorwayReference;
                if (index < 0 || (doorway ? size_t(index) >= level.doorways.size() : size_t(index) >= roomCount))
                    return fail(error, room.line, roomWhat(room) + " sees a room or doorway the level does not have");
                addUnique(o.visible, v);
            }
        } else {
            // A breadth-first walk, so nearer nodes come first in the set. With one doorway
            // between rooms 0 and 1, room 0 gets doorway 0, then room 1.
            std::vector<int32_t> queue{int32_t(r)};
            // Starting with the room itself keeps it out of its own derived set.
            std::set<int32_t> seen{int32_t(r)};
            for (size_t i = 0; i < queue.size(); ++i) {
                // Copied out of the queue, since the pushes below can move the queue's storage.
                const int32_t n = queue[i];
                std::vector<int32_t> next;
                if (n & kDoorwayReference) {
                    const Doorway& w = level.doorways[n & ~kDoorwayReference];
                    next = {w.roomA, w.roomB};
                } else {
                    next = rooms[n].graphNeighbours;
                }
                for (int32_t k : next)
                    if (seen.insert(k).second) {
                        queue.push_back(k);
                        o.visible.push_back(k);
                    }
            }
        }
        if (o.visible.size() > size_t(kMaxVisibleSet))
            return fail(error, room.line, roomWhat(room) + " sees " + std::to_string(o.visible.size()) +
                                              " rooms and doorways; a visible set takes at most " +
                                              std::to_string(kMaxVisibleSet) +
                                              (room.visibleGiven ? "" : " (give the room a visible line)"));
        L.connectedRooms.push_back(o.connected);
        L.visibleSets.push_back(o.visible);
    }

    // Lights and the rooms they reach.
    std::vector<std::vector<int>> lightRooms(level.lights.size());
    for (size_t i = 0; i < level.lights.size(); ++i) {
        const Light& l = level.lights[i];
        const std::string what = "light " + quoted(l.name);
        if (l.name.size() >= kLightNameSize)
            return fail(error, l.line, what + ": the name is longer than " + std::to_string(kLightNameSize - 1) +
                                           " characters");
        // Given rooms are taken as they are, without a distance test. Otherwise a light reaches
        // the rooms whose geometry box is within farDistance, the limit included; rooms without
        // geometry are passed over.
        if (l.roomsGiven) {
            for (int r : l.rooms) {
                if (r < 0 || size_t(r) >= roomCount)
                    return fail(error, l.line, what + " names a room the level does not have");
                addUnique(lightRooms[i], r);
            }
        } else {
            for (size_t r = 0; r < roomCount; ++r)
                if (!rooms[r].box.empty() && distanceToBox(l.position, rooms[r].box) <= l.farDistance)
                    lightRooms[i].push_back(int(r));
        }
        if (lightRooms[i].size() > size_t(kMaxLightRooms))
            return fail(error, l.line, what + " reaches " + std::to_string(lightRooms[i].size()) +
                                           " rooms; a light takes at most " + std::to_string(kMaxLightRooms));
        // Lights are visited in order, so a room's list is ascending, and the error names the
        // light that overflowed it.
        for (int r : lightRooms[i]) {
            rooms[r].lights.push_back(int(i));
            if (rooms[r].lights.size() > size_t(kMaxRoomLights))
                return fail(error, l.line, what + " is one too many for " + roomWhat(level.rooms[r]) +
                                               "; a room takes at most " + std::to_string(kMaxRoomLights) + " lights");
        }
    }
    L.lightRooms = lightRooms;
    for (const RoomOut& o : rooms) L.roomLights.push_back(o.lights);

    // Breakers.
    struct BreakerOut {
        Vec3 origin;
        Box box;
        // One entry per piece, empty for a piece without collision.
        std::vector<PackedCollision> collisions;
    };
    std::vector<BreakerOut> breakers(level.breakers.size());
    for (size_t i = 0; i < level.breakers.size(); ++i) {
        const Breaker& b = level.breakers[i];
        BreakerOut& o = breakers[i];
        const std::string what = "breaker " + quoted(b.name);
        if (b.name.size() >= kBreakerNameSize)
            return fail(error, b.line, what + ": the name is longer than " + std::to_string(kBreakerNameSize - 1) +
                                           " characters");
        if (b.breakEvent.size() >= kBreakerTextSize || b.breakSound.size() >= kBreakerTextSize)
            return fail(error, b.line, what + ": its event or sound is longer than " +
                                           std::to_string(kBreakerTextSize - 1) + " characters");
        if (b.room < 0 || size_t(b.room) >= roomCount)
            return fail(error, b.line, what + " names a room the level does not have");
        // The fallback needs the room's final origin, hence the breakers come after the rooms.
        o.origin = b.originGiven ? b.origin : rooms[b.room].origin;
        for (const BreakerPiece& p : b.pieces) {
            if (p.type < 0 || p.type > 6)
                return fail(error, p.line, what + ": a piece's type is " + std::to_string(p.type) + ", not 0 to 6");
            if (p.type == 2 && p.stage < 1)
                return fail(error, p.line, what + ": a piece of type 2 needs a stage of 1 or more");
            // A negative render part means that the piece has none. Otherwise the index counts
            // within the breaker's own room and takes the world box stored for that part.
            if (p.renderPart >= 0) {
                if (size_t(p.renderPart) >= level.rooms[b.room].renderParts.size())
                    return fail(error, p.line, what + ": a piece names a render part its room does not have");
                o.box.add(rooms[b.room].partBoxes[p.renderPart]);
            }
            // Added even for a piece without collision, so that collisions[k] matches pieces[k]
            // when the block is written.
            o.collisions.emplace_back();
            if (p.hasCollision) {
                if (!packCollision(p.collision, o.origin, what, &o.collisions.back(), error)) return false;
                o.box.add(o.collisions.back().box);
            }
        }
        // Also ensures that the bounds written for a breaker are real ones, not the inverted start
        // values.
        if (o.box.empty()) return fail(error, b.line, what + " has no piece with geometry");
    }

    // BSP over the rooms that have geometry. An outdoor room is open to the
    // sky, so its region reaches up to kSkyHeight: a thing above its walls
    // (the hero on his jets, a box falling in) is still in it, processed and
    // drawn. Its own box stays its geometry's.
    std::vector<Box> boxes;
    std::vector<int> solidRooms;
    for (size_t r = 0; r < roomCount; ++r) {
        // Pushed before the empty test so that the vector stays indexed by room number; solidRooms
        // alone leaves out the empty ones.
        boxes.push_back(rooms[r].box);
        if (rooms[r].box.empty()) continue;
        solidRooms.push_back(int(r));
        if (level.rooms[r].outdoors) boxes.back().max.y = std::max(boxes.back().max.y, kSkyHeight);
    }
    CBspBuilder bsp(boxes);
    // Stays -1 when no room has geometry; the file then holds a node count of 0 and a root of -1.
    int32_t bspRoot = -1;
    if (!bsp.build(Region{}, solidRooms, &bspRoot))
        return fail(error, 0, "the rooms' boxes need more than " + std::to_string(kMaxBspNodes) + " BSP nodes");

    // Path cells.
    if (level.cells.size() > size_t(kMaxCells))
        return fail(error, level.cells[kMaxCells].line,
                    "cell " + quoted(level.cells[kMaxCells].id) + " is one too many; a level takes at most " +
                        std::to_string(kMaxCells) + " cells");
    for (const PathCell& c : level.cells) {
        const std::string what = "cell " + quoted(c.id);
        if (c.name.size() >= kCellNameSize)
            return fail(error, c.line, what + ": the name " + quoted(c.name) + " is longer than " +
                                           std::to_string(kCellNameSize - 1) + " characters");
        if (c.neighbours.size() > size_t(kMaxCellNeighbours))
            return fail(error, c.line, what + " has " + std::to_string(c.neighbours.size()) +
                                           " neighbours; a cell takes at most " + std::to_string(kMaxCellNeighbours));
        // Neighbours are still source indices here. They must be in range because cellIndex is
        // read with them when the cells are written.
        for (int n : c.neighbours)
            if (n < 0 || size_t(n) >= level.cells.size())
                return fail(error, c.line, what + " names a neighbour the level does not have");
    }
    // Slot in the file to source index. Each slot is overwritten by placeCells, since the members
    // exactly fill the range.
    L.cellOrder.assign(level.cells.size(), -1);
    {
        std::vector<int> all(level.cells.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        placeCells(level.cells, all, 0, int(all.size()) - 1, 0, &L.cellOrder);
    }
    // The reverse of cellOrder, needed to renumber neighbours. Cells at x = 5, 1, 3 are stored in
    // the order 1, 2, 0, so cellIndex is 2, 0, 1 and a link to source cell 0 is written as 2.
    std::vector<int> cellIndex(level.cells.size());
    for (size_t i = 0; i < L.cellOrder.size(); ++i) cellIndex[L.cellOrder[i]] = int(i);

    // The file.
    std::vector<uint8_t> f;
    putLE32(f, 30);
    // Like the block offsets below, this counts bytes from the start of the file, so it comes
    // after the first word.
    L.header = f.size();
    putLEFloat(f, h.ambientLight);
    putName(f, h.skyBox, kSkyBoxNameSize);
    putVec(f, Vec3{float(h.sunDirection.x / sunLength), float(h.sunDirection.y / sunLength),
                   float(h.sunDirection.z / sunLength)});
    for (int i = 0; i < 3; ++i) putLE32(f, uint32_t(h.sunColour[i]));
    putLE32(f, uint32_t(h.fogEnabled));
    for (int i = 0; i < 3; ++i) putLE32(f, uint32_t(h.fogColour[i]));
    putLEFloat(f, h.fogNear);
    putLEFloat(f, h.fogFar);
    putLE32(f, uint32_t(h.volumetricFog));
    putLE32(f, uint32_t(h.fogParticleCount));
    putLEFloat(f, h.fogParticleSize);
    putLEFloat(f, h.fogParticleOpacity);
    putVec(f, h.fogDrift);
    putLE32(f, uint32_t(h.waterEnabled));
    putLEFloat(f, h.waterHeight);
    for (int i = 0; i < 3; ++i) putLE32(f, uint32_t(h.waterColour[i]));
    putLEFloat(f, h.waterOpacity);
    // One byte for each of the kMaxRooms slots, whatever the room count, which keeps the following
    // fields at a fixed place. It is 0 for an existing room without water and 1 otherwise, unused
    // slots included.
    for (size_t r = 0; r < size_t(kMaxRooms); ++r) f.push_back(r < roomCount && !level.rooms[r].hasWater ? 0 : 1);
    putLE32(f, uint32_t(h.rubbishCount));

    L.materials = f.size();
    putLE32(f, uint32_t(level.materials.size()));
    // The order must be the one materialIndex was built from, or the render parts would point at
    // the wrong records.
    for (int i : L.materialOrder) {
        const std::vector<uint8_t> m = smb::materialRecord(level.materials[i].record);
        f.insert(f.end(), m.begin(), m.end());
    }

    L.rooms = f.size();
    putLE32(f, uint32_t(roomCount));
    for (size_t r = 0; r < roomCount; ++r) {
        const Room& room = level.rooms[r];
        const RoomOut& o = rooms[r];
        L.roomRecords.push_back(f.size());
        putName(f, room.name, kRoomNameSize);
        putLE32(f, room.outdoors ? 1 : 0);
        putLE32(f, 0);
        const std::vector<uint8_t> t = smb::textureRecord(kTextureMode, room.texture);
        f.insert(f.end(), t.begin(), t.end());
        putLE32(f, uint32_t(room.renderParts.size()));
        putLE32(f, uint32_t(room.collisionParts.size()));
        for (size_t i = 0; i < room.renderParts.size(); ++i) {
            const RenderPart& p = room.renderParts[i];
            putLE32(f, uint32_t(materialIndex[p.material]));
            putName(f, p.name, kPartNameSize);
            // The brush index decides the record's form, and the flag is forced on so that a
            // reader can tell the forms apart even if the level left it out.
            if (p.brush >= 0) {
                putLE32(f, uint32_t(p.flags | kPartFlagBrush));
                putLE32(f, uint32_t(p.brush));
                putVec(f, p.position);
                for (float v : p.orientation) putLEFloat(f, v);
            } else {
                putLE32(f, uint32_t(p.flags));
                // Just the header goes here; the packet's data follows in the mesh data block at
                // the end.
                const std::vector<uint8_t> mh = smb::meshHeader(o.parts[i], o.packets[i]);
                f.insert(f.end(), mh.begin(), mh.end());
            }
        }
        for (size_t i = 0; i < room.collisionParts.size(); ++i) putCollision(f, room.collisionParts[i], o.collisions[i]);
        putList(f, o.visible);
        // Lights are written in the level's order, so these indices need no renumbering.
        putList(f, o.lights);
        putList(f, o.connected);
        putLE32(f, 0);
        putLE32(f, 0);
        putVec(f, o.origin);
    }

    L.lights = f.size();
    putLE32(f, uint32_t(level.lights.size()));
    for (size_t i = 0; i < level.lights.size(); ++i) {
        const Light& l = level.lights[i];
        putName(f, l.name, kLightNameSize);
        putVec(f, l.position);
        putVec(f, l.orientation);
        putLEFloat(f, l.focalLength);
        putLE32(f, uint32_t(l.omni));
        putLE32(f, uint32_t(l.actorLightFlag));
        putLE32(f, uint32_t(l.colour));
        putLEFloat(f, l.farDistance);
        putLE32(f, uint32_t(l.lightsVertices));
        putLE32(f, uint32_t(l.reserved));
        putLE32(f, uint32_t(l.useMaterials));
        putLEFloat(f, l.opacity);
        putList(f, lightRooms[i]);
    }

    // Doorways: the scene-graph node image in the console's order (only the
    // corners mean anything in the file), then the two rooms.
    L.doorways = f.size();
    putLE32(f, uint32_t(level.doorways.size()));
    for (const Doorway& w : level.doorways) {
        L.doorwayRecords.push_back(f.size());
        // The padding below is measured from here, which gives the node image a fixed length of
        // 284 bytes however many corners are used.
        const size_t start = f.size();
        putBE32(f, 0);                                        // neighbourCount
        for (int i = 0; i < kMaxGraphNeighbours; ++i) putBE32(f, 0);
        putBE32(f, uint32_t(w.corners.size()));
        // Unused corners are written as zeros.
        for (int i = 0; i < kMaxDoorwayCorners; ++i) {
            const Vec3 c = size_t(i) < w.corners.size() ? w.corners[i] : Vec3{};
            putBEFloat(f, c.x);
            putBEFloat(f, c.y);
            putBEFloat(f, c.z);
        }
        f.resize(start + 284, 0);  // visibility, rectangles and clip planes
        // Outside the image the file is little-endian again.
        putLE32(f, uint32_t(w.roomA));
        putLE32(f, uint32_t(w.roomB));
    }

    L.breakers = f.size();
    putLE32(f, uint32_t(level.breakers.size()));
    for (size_t i = 0; i < level.breakers.size(); ++i) {
        const Breaker& b = level.breakers[i];
        const BreakerOut& o = breakers[i];
        putLE32(f, kBreakerVersion);
        putName(f, b.name, kBreakerNameSize);
        putLEFloat(f, b.strength);
        putLEFloat(f, b.reserved1);
        putLEFloat(f, b.reserved2);
        putName(f, b.breakEvent, kBreakerTextSize);
        putName(f, b.breakSound, kBreakerTextSize);
        putLE32(f, uint32_t(b.room));
        putVec(f, o.box.min);
        putVec(f, o.box.max);
        putVec(f, o.origin);
        putLE32(f, uint32_t(b.pieces.size()));
        for (size_t k = 0; k < b.pieces.size(); ++k) {
            const BreakerPiece& p = b.pieces[k];
            putLE32(f, uint32_t(p.type));
            // Render parts keep their order within a room, so the index holds in the file as it
            // is; a negative value marks a piece without one.
            putLE32(f, uint32_t(p.renderPart));
            putLE32(f, uint32_t(p.stage));
            // Tells the reader whether a collision record follows.
            putLE32(f, p.hasCollision ? 1 : 0);
            if (p.hasCollision) putCollision(f, p.collision, o.collisions[k]);
        }
    }

    L.brushes = f.size();
    putLE32(f, uint32_t(level.brushes.size()));
    for (size_t i = 0; i < level.brushes.size(); ++i) {
        const std::vector<uint8_t> mh = smb::meshHeader(brushParts[i], brushPackets[i]);
        f.insert(f.end(), mh.begin(), mh.end());
        // A brush's packet data comes right after its header, unlike that of the rooms' parts.
        f.insert(f.end(), brushPackets[i].data.begin(), brushPackets[i].data.end());
    }

    L.bsp = f.size();
    putLE32(f, uint32_t(bsp.nodes.size()));
    putLE32(f, uint32_t(bspRoot));
    // Written in array order, because the root, front, back and nextLeaf are positions in this
    // array.
    for (const BspNode& n : bsp.nodes) {
        putVec(f, n.normal);
        putLEFloat(f, n.distance);
        putLE32(f, uint32_t(n.room));
        putLE32(f, uint32_t(n.front));
        putLE32(f, uint32_t(n.back));
        putLE32(f, uint32_t(n.nextLeaf));
    }

    L.pathGraph = f.size();
    putLE32(f, uint32_t(level.cells.size()));
    for (int src : L.cellOrder) {
        const PathCell& c = level.cells[src];
        putVec(f, c.position);
        // Every cell has the full kMaxCellNeighbours slots; those past its own neighbours hold -1.
        for (int k = 0; k < kMaxCellNeighbours; ++k)
            putLE16(f, uint16_t(size_t(k) < c.neighbours.size() ? int16_t(cellIndex[c.neighbours[k]]) : int16_t(-1)));
        putLE32(f, c.flags);
        putName(f, c.name, kCellNameSize);
    }

    // Packets go out in the order of the headers in the rooms block, room by room and part by
    // part, with brush instances skipped because their data is in the brushes block. A change to
    // either loop's order has to be made in both.
    L.meshData = f.size();
    for (size_t r = 0; r < roomCount; ++r)
        for (size_t i = 0; i < level.rooms[r].renderParts.size(); ++i)
            if (level.rooms[r].renderParts[i].brush < 0)
                f.insert(f.end(), rooms[r].packets[i].data.begin(), rooms[r].packets[i].data.end());

    *out = std::move(f);
    return true;
}

}  // namespace level
