// Level description reader (format in levelwriter.h). Two passes: the first
// numbers the declared things (materials, rooms, brushes, doorways, cells)
// so that any statement may name one declared further down; the second
// reads every statement.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "tools/lib/levelwriter.h"
#include "tools/lib/textdesc.h"

namespace level {
namespace {

// Parses a level description into a Level and can hand it straight to the level writer. The first
// pass gives declared names their indices, in order of appearance; the second fills the level's
// lists in that same order, so an index stays valid for a thing described further down. Rooms and
// breakers open a context that the statements after them add to. References that names alone can't
// settle, such as breaker pieces and cell links, wait in pending lists until the last line is
// read. The first error ends the parse with its line number.
struct Quad {
    Vec3 c[4];
};

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The order of the arguments sets the sign: x cross y is +z, y cross x is -z. The normals of the
// quads below depend on it.
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }

// The direction matrix of pitch, heading and bank (rows, body to world), as
// the game builds it.
void orientationMatrix(const Vec3& pbh, float* m) {
    // The angles go straight into sin and cos, so they are radians. The products are formed in
    // double and rounded once at the end. Zero angles give the identity; a heading of a quarter
    // turn gives, up to rounding, the rows 0 0 1, 0 1 0 and -1 0 0.
    const double sp = std::sin(double(pbh.x)), cp = std::cos(double(pbh.x));
    const double sh = std::sin(double(pbh.y)), ch = std::cos(double(pbh.y));
    const double sb = std::sin(double(pbh.z)), cb = std::cos(double(pbh.z));
    const double r[9] = {ch * cb + sh * sp * sb, -ch * sb + sh * sp * cb, sh * cp,
                         sb * cp,                cb * cp,                 -sp,
                         -sh * cb + ch * sp * sb, sb * sh + ch * sp * cb, ch * cp};
    for (int i = 0; i < 9; ++i) m[i] = float(r[i]);
}

// Names of one kind, compared without regard to case.
struct Names {
    // Keys are in lower case, so entries have to be stored through lower() for find to meet them.
    // find returns -1 for an unknown name.
    std::map<std::string, std::pair<int, int>> byName;  // name -> index, declaring line
    int count = 0;
    int find(const std::string& name) const {
        auto it = byName.find(lower(name));
        return it == byName.end() ? -1 : it->second.first;
    }
};

// Parser for one text, meant for a single run: names, context and pending lists are not reset. It
// holds references to the text and the level, which must outlive it.
class CParser {
public:
    CParser(const std::string& text, Level* level, std::string* error) : text_(text), level_(*level), error_(error) {}

    // The second pass opens its own reader at the start of the text. finish comes last because it
    // needs the complete rooms and cells. When a step fails, the level stays partly filled.
    bool run() {
        if (!declare()) return false;
        textdesc::CReader in(text_);
        std::string word;
        std::istringstream s;
        while (in.next(&word, &s, &line_))
            if (!statement(word, s)) return false;
        return finish();
    }

private:
    // Reports at line_, the line being read, or in finish the line set from a pending entry.
    bool fail(const std::string& why) { return textdesc::fail(error_, line_, why); }

    // Pass one: the declared names and their indices.
    bool declare() {
        textdesc::CReader in(text_);
        std::string word, name;
        std::istringstream s;
        while (in.next(&word, &s, &line_)) {
            // Other statements give a null pointer and are skipped. Lights and breakers are among
            // them, since no statement refers to them by name.
            Names* names = word == "material" ? &materials_ : word == "room" ? &rooms_ : word == "brush" ? &brushes_
                         : word == "doorway" ? &doorways_ : word == "cell" ? &cells_ : nullptr;
            // A declaration without a name is passed over here and reported by the second pass
            // with its usage text.
            if (!names || !(s >> name)) continue;
            const std::string key = lower(name);
            auto it = names->byName.find(key);
            if (it != names->byName.end()) {
                // A repeated brush keeps the index and line of its first appearance.
                if (names == &brushes_) continue;  // more shapes for the brush
                return fail(word + " " + name + " is already declared at line " + std::to_string(it->second.second));
            }
            // A visible statement may name a room or a doorway, so the two kinds must not share a
            // name; whichever comes second is refused.
            const Names& other = names == &rooms_ ? doorways_ : rooms_;
            if ((names == &rooms_ || names == &doorways_) && other.find(name) >= 0)
                return fail(name + " is both a room and a doorway");
            // The index is the number of earlier names of the kind. The second pass must therefore
            // append exactly one entry per new name: the second room declared gets 1 and has to
            // become level_.rooms[1].
            names->byName[key] = {names->count++, line_};
        }
        return true;
    }

    // Words and numbers.
    bool word(std::istringstream& s, std::string* w) { return bool(s >> *w); }
    // Fails both when the line has run out and when the word is not a number; the callers answer
    // either with their usage text.
    bool number(std::istringstream& s, float* f) {
        std::string w;
        return word(s, &w) && textdesc::toFloat(w, f);
    }
    bool integer(std::istringstream& s, int32_t* v) {
        std::string w;
        return word(s, &w) && textdesc::toInt(w, v);
    }
    bool vec(std::istringstream& s, Vec3* v) { return number(s, &v->x) && number(s, &v->y) && number(s, &v->z); }
    // Succeeds when the line has no further word; otherwise it reports the first extra one.
    bool end(std::istringstream& s) {
        std::string extra;
        if (s >> extra) return fail("unexpected " + extra);
        return true;
    }
    // Reads exactly n numbers separated by commas. A fourth item in a list of three fails at k ==
    // n before out is written past its end.
    static bool floats(const std::string& text, int n, float* out) {
        std::istringstream s(text);
        std::string item;
        int k = 0;
        while (std::getline(s, item, ',')) {
            if (k == n || !textdesc::toFloat(item, &out[k])) return false;
            ++k;
        }
        // getline yields no empty item after a final comma, so 1,2,3, would count as three; the
        // last test refuses it.
        return k == n && (text.empty() || text.back() != ',');
    }
    // Cuts at the first equals sign, so name=a=b gives name and a=b. Without one, k and v keep
    // their old contents, so callers have to test the result first.
    static bool split(const std::string& kv, std::string* k, std::string* v) {
        const size_t eq = kv.find('=');
        if (eq == std::string::npos) return false;
        *k = kv.substr(0, eq);
        *v = kv.substr(eq + 1);
        return true;
    }
    // Records a setting that may appear once. The line is stored only on the first use, so a
    // repeat does not overwrite it.
    bool once(const char* what, int* line = nullptr) {
        if (!seen_.insert(what).second) return fail(std::string(what) + " is given twice");
        if (line) *line = line_;
        return true;
    }

    // Shapes.
    bool isShape(const std::string& w) const { return w == "quad" || w == "box"; }
    // Appends the quads of one shape and requires the line to end there. It leaves no shape that
    // would give addQuads a zero normal: quads are tested for area, boxes for ordered corners.
    bool shape(const std::string& kind, std::istringstream& s, std::vector<Quad>* quads) {
        if (kind == "quad") {
            Quad q;
            for (Vec3& c : q.c)
                if (!vec(s, &c)) return fail("quad needs four corners of three numbers");
            // Only the first three corners are tested, the ones from which the normal is made.
            if (length(cross(sub(q.c[1], q.c[0]), sub(q.c[2], q.c[0]))) == 0) return fail("the quad has no area");
            quads->push_back(q);
            return end(s);
        }
        Vec3 a, b;
        if (!vec(s, &a) || !vec(s, &b)) return fail("box needs six numbers");
        // The negated form also refuses NaN, for which the comparisons are false.
        if (!(a.x < b.x && a.y < b.y && a.z < b.z)) return fail("box needs X0 < X1, Y0 < Y1 and Z0 < Z1");
        const float x0 = a.x, y0 = a.y, z0 = a.z, x1 = b.x, y1 = b.y, z1 = b.z;
        // Corners run so that the cross product of the first two edges points out of the box. For
        // -z the edge along +x and the diagonal towards -y give a negative z. Reordering a row can
        // turn its normal and move its texture origin, which is the first corner.
        const Vec3 faces[6][4] = {
            {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}},  // -z
            {{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}},  // +z
            {{x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}},  // -x
            {{x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}},  // +x
            {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},  // +y
            {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // -y
        };
        for (const auto& f : faces) quads->push_back(Quad{{f[0], f[1], f[2], f[3]}});
        return end(s);
    }
    // Adds the quads as separate corners with normals and texture coordinates. Corners are not
    // shared between quads because their normals and coordinates can differ. A tile of 0 stretches
    // the texture once over the quad; a positive one repeats it by size.
    bool addQuads(Mesh& m, const std::vector<Quad>& quads, float tile) {
        // Indices are 16 bits, so the last usable one is 65535. The test precedes the loop, so a
        // refused line adds nothing.
        if (m.vertices.size() + 4 * quads.size() > 65536) return fail("the part has more than 65536 vertices");
        for (const Quad& q : quads) {
            Vec3 n = cross(sub(q.c[1], q.c[0]), sub(q.c[2], q.c[0]));
            const float len = length(n);
            // Dividing is possible because shape() has refused quads without area.
            n = {n.x / len, n.y / len, n.z / len};
            const Vec3 eu = sub(q.c[1], q.c[0]), ev = sub(q.c[3], q.c[0]);
            const float lu = length(eu), lv = length(ev);
            const uint16_t base = uint16_t(m.vertices.size());
            const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i) {
                float u = square[i][0], v = square[i][1];
                if (tile > 0) {
                    const Vec3 d = sub(q.c[i], q.c[0]);
                    // The corner's distance along the edge, measured in tiles: at the end of an
                    // edge 4 long with tile 2, u is 2. An edge of length 0 gives 0 instead of a
                    // division by zero.
                    u = lu > 0 ? dot(d, eu) / lu / tile : 0;
                    v = lv > 0 ? dot(d, ev) / lv / tile : 0;
                }
                m.vertices.push_back({q.c[i].x, q.c[i].y, q.c[i].z, n.x, n.y, n.z, u, v});
            }
            // Two triangles share the diagonal from corner 0 to corner 2 and keep the quad's
            // winding; base shifts them to the corners just added.
            for (int i : {0, 1, 2, 0, 2, 3}) m.triangles.push_back(uint16_t(base + i));
        }
        return true;
    }
    // The collision form keeps positions and indices alone, with the same index limit and the same
    // split into triangles.
    bool addQuads(CollisionPart& c, const std::vector<Quad>& quads) {
        if (c.vertices.size() + 4 * quads.size() > 65536) return fail("the part has more than 65536 vertices");
        for (const Quad& q : quads) {
            const uint16_t base = uint16_t(c.vertices.size());
            for (const Vec3& v : q.c) c.vertices.push_back(v);
            for (int i : {0, 1, 2, 0, 2, 3}) c.triangles.push_back(uint16_t(base + i));
        }
        return true;
    }

    // A name of a kind; fails naming the kind when there is none.
    bool lookup(const Names& names, const char* kind, const std::string& name, int* index) {
        *index = names.find(name);
        if (*index < 0) return fail("unknown " + std::string(kind) + ": " + name);
        return true;
    }

    // The entry that context statements add to. It is valid only while context_ says so, as the
    // list may otherwise be empty.
    Room& room() { return level_.rooms.back(); }
    Breaker& breaker() { return level_.breakers.back(); }

    // Sorts a statement by the context it needs. origin and collision exist in both contexts, so
    // they are tried first and resolved by context_.
    bool statement(const std::string& w, std::istringstream& s) {
        if (w == "origin" || w == "collision") {
            if (context_ == kInRoom) return w == "origin" ? roomOrigin(s) : roomPart(w, s);
            if (context_ == kInBreaker) return w == "origin" ? breakerOrigin(s) : pieceCollision(s);
            return fail(w + " outside a room or breaker");
        }
        if (w == "connect" || w == "visible" || w == "render" || w == "solid") {
            if (context_ != kInRoom) return fail(w + " outside a room");
            return w == "connect" ? connect(s) : w == "visible" ? visible(s) : roomPart(w, s);
        }
        if (w == "event" || w == "sound" || w == "piece") {
            if (context_ != kInBreaker) return fail(w + " outside a breaker");
            return w == "piece" ? piece(s) : breakerText(w, s);
        }
        // Any other statement closes the open room or breaker, even one such as ambient; a render
        // line after it is then refused. newRoom and newBreaker open a context again once they
        // succeed.
        context_ = kNone;
        if (w == "room") return newRoom(s);
        if (w == "breaker") return newBreaker(s);
        if (w == "material") return material(s);
        if (w == "brush") return brush(s);
        if (w == "doorway") return doorway(s);
        if (w == "light") return light(s);
        if (w == "cell") return cell(s);
        if (w == "link") return link(s);
        return setting(w, s);
    }

    // Handles the settings of the whole level, each allowed once. It is also the end of the chain,
    // so a word not known here is reported as unknown.
    bool setting(const std::string& w, std::istringstream& s) {
        Header& h = level_.header;
        if (w == "ambient") {
            if (!once("ambient")) return false;
            if (!number(s, &h.ambientLight)) return fail("ambient LEVEL");
        } else if (w == "skybox") {
            if (!once("skybox", &h.skyBoxLine)) return false;
            if (!word(s, &h.skyBox)) return fail("skybox MODEL");
        } else if (w == "sun") {
            if (!once("sun", &h.sunLine)) return false;
            if (!vec(s, &h.sunDirection) || !integer(s, &h.sunColour[0]) || !integer(s, &h.sunColour[1]) ||
                !integer(s, &h.sunColour[2]))
                return fail("sun DX DY DZ R G B");
        } else if (w == "fog") {
            if (!once("fog", &h.fogLine)) return false;
            std::string first;
            if (!word(s, &first)) return fail("fog R G B NEAR FAR, or fog off");
            if (first == "off") {
                h.fogEnabled = 0;
            } else {
                // The first word is already taken from the stream, so it is put back in front of
                // the remaining text to be read as the first number. This branch then checks the
                // end of its own stream, not of s.
                std::istringstream rest(first + " " + std::string(std::istreambuf_iterator<char>(s), {}));
                if (!integer(rest, &h.fogColour[0]) || !integer(rest, &h.fogColour[1]) ||
                    !integer(rest, &h.fogColour[2]) || !number(rest, &h.fogNear) || !number(rest, &h.fogFar))
                    return fail("fog R G B NEAR FAR, or fog off");
                // Equal distances are accepted.
                if (h.fogFar < h.fogNear) return fail("fog FAR is nearer than NEAR");
                return end(rest);
            }
        } else if (w == "volumetricfog") {
            if (!once("volumetricfog")) return false;
            h.volumetricFog = 1;
            // A count of 0 passes, a negative one does not.
            if (!integer(s, &h.fogParticleCount) || !number(s, &h.fogParticleSize) ||
                !number(s, &h.fogParticleOpacity) || !vec(s, &h.fogDrift) || h.fogParticleCount < 0)
                return fail("volumetricfog COUNT SIZE OPACITY DX DY DZ");
        } else if (w == "water") {
            if (!once("water", &h.waterLine)) return false;
            h.waterEnabled = 1;
            if (!number(s, &h.waterHeight) || !integer(s, &h.waterColour[0]) || !integer(s, &h.waterColour[1]) ||
                !integer(s, &h.waterColour[2]) || !number(s, &h.waterOpacity))
                return fail("water HEIGHT R G B OPACITY");
        } else if (w == "rubbish") {
            if (!once("rubbish")) return false;
            if (!integer(s, &h.rubbishCount) || h.rubbishCount < 0) return fail("rubbish COUNT");
            if (h.rubbishCount > 250) return fail("rubbish takes at most 250 pieces");
        } else {
            return fail("unknown statement: " + w);
        }
        return end(s);
    }

    // Adds one material, in declaration order, so that its place matches the index from the first
    // pass.
    bool material(std::istringstream& s) {
        Material m;
        m.line = line_;
        std::string texture, kv, why;
        if (!word(s, &m.name) || !word(s, &texture)) return fail("material NAME TEXTURE|- [KEY=VALUE...]");
        // A dash leaves the diffuse texture of the record at its default.
        if (texture != "-") m.record.diffuse = texture;
        while (s >> kv)
            if (!smb::parseMaterialKey(kv, &m.record, &why)) return fail(why);
        level_.materials.push_back(m);
        return true;
    }

    bool brush(std::istringstream& s) {
        std::string name, kind;
        if (!word(s, &name) || !word(s, &kind)) return fail("brush NAME [indexed] SHAPE");
        // The first pass saw this same line, so the name is found and index is not negative.
        const int index = brushes_.find(name);
        // The index equals the list's size exactly at a brush's first line. For lines a, b, a the
        // indices are 0, 1, 0: the first two create an entry, the third adds its shape to entry 0.
        if (size_t(index) == level_.brushes.size()) {
            level_.brushes.emplace_back();
            level_.brushes.back().name = name;
            level_.brushes.back().line = line_;
        }
        Brush& b = level_.brushes[index];
        if (kind == "indexed") {
            // One indexed line is enough to make the whole brush indexed, whichever of its lines
            // it is.
            b.mesh.kind = smb::PacketKind::Indexed;
            if (!word(s, &kind)) return fail("brush NAME [indexed] SHAPE");
        }
        if (!isShape(kind)) return fail("unknown shape: " + kind);
        std::vector<Quad> quads;
        // The tile of 0 maps the texture once onto each quad of a brush.
        return shape(kind, s, &quads) && addQuads(b.mesh, quads, 0);
    }

    bool newRoom(std::istringstream& s) {
        Room r;
        r.line = line_;
        if (!word(s, &r.name)) return fail("room NAME [outdoors] [nowater] [texture=TEXTURE]");
        std::string opt, k, v;
        while (s >> opt) {
            if (opt == "outdoors") r.outdoors = true;
            else if (opt == "nowater") r.hasWater = false;
            else if (split(opt, &k, &v) && k == "texture" && !v.empty()) r.texture = v;
            else return fail("unknown room option: " + opt);
        }
        // The room is stored before the context opens, since room() returns the last entry.
        level_.rooms.push_back(r);
        context_ = kInRoom;
        return true;
    }

    bool roomOrigin(std::istringstream& s) {
        if (!vec(s, &room().origin)) return fail("origin X Y Z");
        // Noted separately, because an origin of 0 0 0 can't be told from one that was not given.
        room().originGiven = true;
        return end(s);
    }

    bool connect(std::istringstream& s) {
        std::string name;
        int index;
        if (!(s >> name)) return fail("connect ROOM...");
        // At least one room is required. The indices come from the first pass, so rooms further
        // down can be named. The link is stored in this room alone.
        do {
            if (!lookup(rooms_, "room", name, &index)) return false;
            room().connect.push_back(index);
        } while (s >> name);
        return true;
    }

    bool visible(std::istringstream& s) {
        std::string name;
        // Set before the names are read, so a line without names still counts as given and leaves
        // an empty list.
        room().visibleGiven = true;
        while (s >> name) {
            const int r = rooms_.find(name), d = doorways_.find(name);
            if (r < 0 && d < 0) return fail("unknown room or doorway: " + name);
            // Rooms and doorways share one list; the flag kDoorwayReference marks a doorway's
            // index. The lookup is unambiguous because a name can't be both.
            room().visible.push_back(r >= 0 ? int32_t(r) : int32_t(d) | kDoorwayReference);
        }
        return true;
    }

    // render, collision and solid lines of a room.
    bool roomPart(const std::string& w, std::istringstream& s) {
        // solid sets both, so one line makes a render part and a collision part with the same name
        // and shape.
        const bool render = w != "collision", collide = w != "render";
        std::string name, materialName, opt, k, v;
        int material = -1;
        int32_t ground = 0, flags = 0;
        // flagsGiven tells flags=0 from no flags, so a later line of the same part may leave them
        // out.
        bool flagsGiven = false, indexed = false, brushGiven = false, atGiven = false;
        float tile = 0;
        RenderPart instance;
        const char* usage = w == "render" ? "render NAME MATERIAL [OPTIONS] SHAPE"
                          : w == "solid" ? "solid NAME MATERIAL GROUND [tile=T] [indexed] SHAPE"
                          : "collision NAME GROUND [flags=N] SHAPE";
        if (!word(s, &name)) return fail(usage);
        if (render && !(word(s, &materialName))) return fail(usage);
        if (render && !lookup(materials_, "material", materialName, &material)) return false;
        if (collide && !integer(s, &ground)) return fail(usage);
        while (s >> opt) {
            // Stops at the shape word and leaves its numbers in the stream for shape(). When the
            // line ends first, opt is empty or holds the last option, so isShape(opt) below tells
            // the two endings apart.
            if (isShape(opt)) break;
            if (opt == "indexed" && render) {
                indexed = true;
                continue;
            }
            if (!split(opt, &k, &v)) return fail("unknown option: " + opt);
            // solid takes no flags, so both of its parts start with 0.
            if (k == "flags" && w != "solid") {
                if (!textdesc::toInt(v, &flags)) return fail("bad number: " + opt);
                flagsGiven = true;
            } else if (k == "tile" && render) {
                if (!textdesc::toFloat(v, &tile) || tile <= 0) return fail("tile takes a size above 0");
            } else if (k == "brush" && w == "render") {
                if (!lookup(brushes_, "brush", v, &instance.brush)) return false;
                brushGiven = true;
            } else if (k == "at" && w == "render") {
                float p[3];
                if (!floats(v, 3, p)) return fail("at=X,Y,Z");
                instance.position = {p[0], p[1], p[2]};
                atGiven = true;
            } else if (k == "orient" && w == "render") {
                float p[3];
                if (!floats(v, 3, p)) return fail("orient=PITCH,HEADING,BANK");
                // The angles become a matrix at once; the part stores no angles.
                orientationMatrix(Vec3{p[0], p[1], p[2]}, instance.orientation);
            } else {
                return fail("unknown option: " + opt);
            }
        }
        if (brushGiven) {
            // An instance takes its geometry from the brush, so a shape on the same line is
            // refused and a position is required.
            if (!atGiven || isShape(opt)) return fail("render NAME MATERIAL [flags=N] brush=BRUSH at=X,Y,Z [orient=P,H,B]");
            instance.name = name;
            instance.material = material;
            instance.flags = flags;
            instance.line = line_;
            // An instance goes in as a part of its own, without a search for an earlier part of
            // that name.
            room().renderParts.push_back(instance);
            return true;
        }
        if (!isShape(opt)) return fail(usage);
        std::vector<Quad> quads;
        if (!shape(opt, s, &quads)) return false;
        if (render) {
            // Lines with the same name, ignoring case, build up one part, so a part can be made of
            // several shapes.
            auto it = std::find_if(room().renderParts.begin(), room().renderParts.end(),
                                   [&](const RenderPart& p) { return lower(p.name) == lower(name); });
            if (it == room().renderParts.end()) {
                RenderPart p;
                p.name = name;
                p.material = material;
                p.flags = flags;
                p.mesh.kind = indexed ? smb::PacketKind::Indexed : smb::PacketKind::DisplayList;
                p.line = line_;
                room().renderParts.push_back(p);
                // push_back may move the parts in memory, so the iterator is taken afresh.
                it = room().renderParts.end() - 1;
            } else if (it->brush >= 0 || it->material != material || (flagsGiven && it->flags != flags) ||
                       (indexed && it->mesh.kind != smb::PacketKind::Indexed)) {
                return fail("render part " + name + " is already given with another material, flags or kind");
            }
            if (!addQuads(it->mesh, quads, tile)) return false;
        }
        // Follows the same pattern for the collision side; the ground type is required on the
        // line, so it is compared without a given-flag.
        if (collide) {
            auto it = std::find_if(room().collisionParts.begin(), room().collisionParts.end(),
                                   [&](const CollisionPart& p) { return lower(p.name) == lower(name); });
            if (it == room().collisionParts.end()) {
                CollisionPart c;
                c.name = name;
                c.groundType = ground;
                c.flags = flags;
                c.line = line_;
                room().collisionParts.push_back(c);
                it = room().collisionParts.end() - 1;
            } else if (it->groundType != ground || (flagsGiven && it->flags != flags)) {
                return fail("collision part " + name + " is already given with another ground type or flags");
            }
            if (!addQuads(*it, quads)) return false;
        }
        return true;
    }

    // Reads one doorway between two rooms, which may be declared further down. Quads give 4
    // corners, boxes 8.
    bool doorway(std::istringstream& s) {
        Doorway d;
        d.line = line_;
        std::string a, b, kind;
        if (!word(s, &d.name) || !word(s, &a) || !word(s, &b) || !word(s, &kind))
            return fail("doorway NAME ROOM_A ROOM_B quad|box ...");
        if (!lookup(rooms_, "room", a, &d.roomA) || !lookup(rooms_, "room", b, &d.roomB)) return false;
        if (kind == "quad") {
            for (int i = 0; i < 4; ++i) {
                Vec3 c;
                if (!vec(s, &c)) return fail("quad needs four corners of three numbers");
                d.corners.push_back(c);
            }
        } else if (kind == "box") {
            Vec3 lo, hi;
            if (!vec(s, &lo) || !vec(s, &hi)) return fail("box needs six numbers");
            // Unlike the box of a part, this one may be flat, since no normal is made from it.
            if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return fail("box needs X0 <= X1, Y0 <= Y1 and Z0 <= Z1");
            // The bits of i choose the side on each axis: 1 for x, 2 for y, 4 for z. i = 5 gives
            // high x, low y and high z.
            for (int i = 0; i < 8; ++i)
                d.corners.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        } else {
            return fail("unknown shape: " + kind);
        }
        level_.doorways.push_back(d);
        return end(s);
    }

    bool light(std::istringstream& s) {
        Light l;
        l.line = line_;
        if (!word(s, &l.name) || !vec(s, &l.position)) return fail("light NAME X Y Z [OPTIONS]");
        std::string opt, k, v;
        while (s >> opt) {
            if (!split(opt, &k, &v)) return fail("unknown light option: " + opt);
            float p[3];
            // Keys of the same type share one branch: the chains yield the field to fill, or null
            // when the key belongs elsewhere.
            int32_t* flag = k == "actor" ? &l.actorLightFlag : k == "vertices" ? &l.lightsVertices
                          : k == "materials" ? &l.useMaterials : nullptr;
            float* value = k == "far" ? &l.farDistance : k == "focal" ? &l.focalLength
                         : k == "opacity" ? &l.opacity : nullptr;
            if (k == "spot") {
                if (!floats(v, 3, p)) return fail("spot=PITCH,HEADING,BANK");
                // Giving an orientation also turns the light from omni to spot.
                l.omni = 0;
                l.orientation = {p[0], p[1], p[2]};
            } else if (k == "colour") {
                int32_t c;
                // Exactly six hex digits are asked for; the prefix lets toInt read them as hex.
                // ff8000 becomes 0xff8000, which is 16744448.
                if (v.size() != 6 || !textdesc::toInt("0x" + v, &c)) return fail("colour=RRGGBB");
                l.colour = c;
            } else if (flag) {
                if (!textdesc::toInt(v, flag)) return fail("bad number: " + opt);
            } else if (value) {
                if (!textdesc::toFloat(v, value)) return fail("bad number: " + opt);
            } else if (k == "rooms") {
                // Set even for an empty list, so that rooms= differs from leaving the option out.
                l.roomsGiven = true;
                std::istringstream list(v);
                std::string name;
                int index;
                while (std::getline(list, name, ',')) {
                    if (!lookup(rooms_, "room", name, &index)) return false;
                    l.rooms.push_back(index);
                }
            } else {
                return fail("unknown light option: " + opt);
            }
        }
        // Checked after the options, so it covers the default and a given value; the negated form
        // refuses NaN too.
        if (!(l.farDistance > 0)) return fail("a light's far distance must be above 0");
        level_.lights.push_back(l);
        return true;
    }

    // Adds a breaker tied to a room by index and opens its context. The strength is stored first
    // and then tested, which is harmless as a failure drops b.
    bool newBreaker(std::istringstream& s) {
        Breaker b;
        b.line = line_;
        std::string roomName, opt, k, v;
        if (!word(s, &b.name) || !word(s, &roomName)) return fail("breaker NAME ROOM [strength=S]");
        if (!lookup(rooms_, "room", roomName, &b.room)) return false;
        while (s >> opt) {
            if (!split(opt, &k, &v) || k != "strength") return fail("unknown breaker option: " + opt);
            if (!textdesc::toFloat(v, &b.strength) || !(b.strength > 0)) return fail("strength takes a number above 0");
        }
        level_.breakers.push_back(b);
        context_ = kInBreaker;
        return true;
    }

    bool breakerText(const std::string& w, std::istringstream& s) {
        std::string text;
        // Takes the rest of the line, inner blanks included, without blanks at either end. A
        // second event or sound line replaces the first.
        std::getline(s >> std::ws, text);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        if (text.empty()) return fail(w + " TEXT");
        (w == "event" ? breaker().breakEvent : breaker().breakSound) = text;
        return true;
    }

    bool breakerOrigin(std::istringstream& s) {
        if (!vec(s, &breaker().origin)) return fail("origin X Y Z");
        breaker().originGiven = true;
        return end(s);
    }

    bool piece(std::istringstream& s) {
        BreakerPiece p;
        p.line = line_;
        std::string part, opt, k, v;
        if (!integer(s, &p.type) || !word(s, &part)) return fail("piece TYPE RENDERPART|- [stage=N]");
        while (s >> opt) {
            if (!split(opt, &k, &v) || k != "stage") return fail("unknown piece option: " + opt);
            if (!textdesc::toInt(v, &p.stage)) return fail("bad number: " + opt);
        }
        // Render parts are not numbered by the first pass and may follow later, so the name is
        // kept for finish(). pieces.size() is read before the push below and is thus the index
        // that the piece is about to get.
        if (part != "-")
            pendingPieces_.push_back({int(level_.breakers.size() - 1), int(breaker().pieces.size()), part, line_});
        breaker().pieces.push_back(p);
        return true;
    }

    // Adds collision to the last piece, which holds one collision part at most; further lines with
    // the same name extend it.
    bool pieceCollision(std::istringstream& s) {
        if (breaker().pieces.empty()) return fail("collision before the breaker's first piece");
        BreakerPiece& p = breaker().pieces.back();
        std::string name, kind, k, v;
        int32_t ground = 0, flags = 0;
        bool flagsGiven = false;
        if (!word(s, &name) || !integer(s, &ground) || !word(s, &kind)) return fail("collision NAME GROUND [flags=N] SHAPE");
        // The third word is either flags=N or already the shape, so an equals sign decides whether
        // another word has to be read.
        if (split(kind, &k, &v)) {
            if (k != "flags" || !textdesc::toInt(v, &flags)) return fail("unknown option: " + kind);
            flagsGiven = true;
            if (!word(s, &kind)) return fail("collision NAME GROUND [flags=N] SHAPE");
        }
        if (!isShape(kind)) return fail("unknown shape: " + kind);
        if (!p.hasCollision) {
            p.hasCollision = true;
            p.collision.name = name;
            p.collision.groundType = ground;
            p.collision.flags = flags;
            p.collision.line = line_;
        } else if (lower(p.collision.name) != lower(name) || p.collision.groundType != ground ||
                   (flagsGiven && p.collision.flags != flags)) {
            return fail("the piece already has collision part " + p.collision.name);
        }
        std::vector<Quad> quads;
        return shape(kind, s, &quads) && addQuads(p.collision, quads);
    }

    bool cell(std::istringstream& s) {
        PathCell c;
        c.line = line_;
        if (!word(s, &c.id) || !vec(s, &c.position)) return fail("cell ID X Y Z [FLAGS...] [name=NAME]");
        std::string opt, k, v;
        while (s >> opt) {
            // A word that is no flag gives 0 and is then tried as name=. Flags add up, so floor
            // and type1 on one line set both bits.
            const uint32_t bit = opt == "floor" ? kCellFloor : opt == "air" ? kCellAir : opt == "type1" ? kCellType1
                               : opt == "type2" ? kCellType2 : opt == "type4" ? kCellType4
                               : opt == "type5" ? kCellType5 : 0;
            if (bit) c.flags |= bit;
            else if (split(opt, &k, &v) && k == "name" && !v.empty()) c.name = v;
            else return fail("unknown cell option: " + opt);
        }
        level_.cells.push_back(c);
        return true;
    }

    bool link(std::istringstream& s) {
        std::string first, other;
        int a, b;
        if (!word(s, &first) || !word(s, &other)) return fail("link ID ID...");
        if (!lookup(cells_, "cell", first, &a)) return false;
        // Links the first cell to each of the others, not as a chain: link a b c gives a-b and
        // a-c, but not b-c. The pairs wait for finish() because the cells may not exist yet in the
        // level.
        do {
            if (!lookup(cells_, "cell", other, &b)) return false;
            if (a == b) return fail("cell " + first + " is linked to itself");
            pendingLinks_.push_back({a, b});
        } while (s >> other);
        return true;
    }

    // After the last line: the references to things read later.
    bool finish() {
        for (const PendingPiece& p : pendingPieces_) {
            // Restores the line of the piece, so that an error names it and not the end of the
            // text.
            line_ = p.line;
            Breaker& b = level_.breakers[p.breaker];
            const Room& r = level_.rooms[b.room];
            // By now the room's parts are complete. If a name occurs twice, the first match is
            // taken.
            auto it = std::find_if(r.renderParts.begin(), r.renderParts.end(),
                                   [&](const RenderPart& rp) { return lower(rp.name) == lower(p.part); });
            if (it == r.renderParts.end()) return fail("unknown render part of room " + r.name + ": " + p.part);
            // The position in the room's list is what a piece keeps, so the parts must not be
            // reordered afterwards.
            b.pieces[p.piece].renderPart = int(it - r.renderParts.begin());
        }
        for (const auto& [a, b] : pendingLinks_) {
            std::vector<int>& na = level_.cells[a].neighbours;
            std::vector<int>& nb = level_.cells[b].neighbours;
            // Neighbours are stored on both sides without duplicates: link a b followed by link b
            // a leaves one entry in each cell.
            if (std::find(na.begin(), na.end(), b) == na.end()) na.push_back(b);
            if (std::find(nb.begin(), nb.end(), a) == nb.end()) nb.push_back(a);
        }
        return true;
    }

    enum Context { kNone, kInRoom, kInBreaker };
    // A piece whose render part is still a name. It holds indices and not pointers, since the
    // vectors grow while reading.
    struct PendingPiece {
        int breaker, piece;
        std::string part;
        int line;
    };

    // A reference, not a copy; both passes read from it.
    const std::string& text_;
    Level& level_;
    std::string* error_;
    int line_ = 0;
    // The block that the current line belongs to; it guards the use of room() and breaker().
    Context context_ = kNone;
    Names materials_, rooms_, brushes_, doorways_, cells_;
    std::set<std::string> seen_;
    std::vector<PendingPiece> pendingPieces_;
    // Pairs of cell indices in the order given, which is also the order in which neighbours are
    // added.
    std::vector<std::pair<int, int>> pendingLinks_;
};

}  // namespace

// Replaces what level held before. On false it contains what was read up to the error, so callers
// should use it only on true.
bool parseLevelText(const std::string& text, Level* level, std::string* error) {
    *level = Level();
    return CParser(text, level, error).run();
}

// Parses into a local level and writes it only if that succeeded, so after a parse error out and
// layout are not touched.
bool compileLevel(const std::string& text, std::vector<uint8_t>* out, std::string* error, Layout* layout) {
    Level level;
    return parseLevelText(text, &level, error) && writeLevel(level, out, error, layout);
}

}  // namespace level
