// Skeleton writer.
//
// Skeleton description text, one statement a line ('#' starts a comment);
// bones, states and motions are named, and a motion may name motions that
// come later:
// A bone's name may be quoted to hold blanks ("Bip01 L Hand").
//   bone NAME PARENT|-
//   state NAME
//   motion NAME STATE FPS FRAMES EXIT       (the statements below add to it)
//   end TYPE MOTION FRAME DURATION [flag]   (the end transition)
//   transition STATE TYPE MOTION FRAME DURATION [flag]
//   signal FRAME ID
//   zone FRAME
//   rot BONE FRAME PITCH BANK HEADING       (degrees)
//   scale BONE FRAME X Y Z
//   origin BONE FRAME X Y Z
//   move FRAME X Y Z                        (the displacement track)
// TYPE is a number or one of jump, wait, posepose, posemotion, motionpose,
// motionmotion. Every motion has one track per bone.
#include "tools/lib/skbwriter.h"

#include <cmath>
#include <map>
#include <sstream>

#include "tools/lib/bytevec.h"
#include "tools/lib/textdesc.h"

namespace skb {
namespace {

using bytevec::putLE16;
using bytevec::putLE32;
using bytevec::putLEFloat;

// Always writes exactly size bytes. The last one is always 0, so a longer name is cut to size - 1
// characters, and a shorter one is filled up with zeros; that keeps the fields behind it at fixed
// distances.
void putName(std::vector<uint8_t>& out, const std::string& name, size_t size) {
    for (size_t i = 0; i < size; ++i) out.push_back(i + 1 < size && i < name.size() ? uint8_t(name[i]) : 0);
}

// The three zeros fill the flag byte out to a 4-byte word, so a transition takes 24 bytes. The end
// transition and the listed ones share this form.
void putTransition(std::vector<uint8_t>& out, const Transition& t) {
    putLE32(out, uint32_t(t.targetState));
    putLE32(out, uint32_t(t.type));
    putLE32(out, uint32_t(t.motion));
    putLEFloat(out, t.frame);
    putLEFloat(out, t.duration);
    out.push_back(t.flag);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
}

void putVectorKey(std::vector<uint8_t>& out, const VectorKey& k) {
    putLE32(out, uint32_t(k.frame));
    putLEFloat(out, k.x);
    putLEFloat(out, k.y);
    putLEFloat(out, k.z);
}

}  // namespace

// Taking off the floor brings any turn, negative ones too, into 0 up to 1: -90 degrees is -0.25,
// becomes 0.75 and gives 49152. The mask is for values just below a full turn: 359.999 degrees
// rounds to 65536, which must wrap to 0.
uint16_t angle(float degrees) {
    double turns = degrees / 360.0;
    turns -= std::floor(turns);
    return uint16_t(uint32_t(std::lround(turns * 65536.0)) & 0xFFFF);
}

// Writes front to back in one pass and never goes back to patch a count. Each layout offset is
// out.size() taken just before its field is written, so a new field must go in without parting
// such a pair.
std::vector<uint8_t> writeSkeleton(const Skeleton& s, Layout* layout) {
    Layout local;
    Layout& L = layout ? *layout : local;
    // Clears what an earlier call left, since the motions are appended below.
    L = Layout();
    std::vector<uint8_t> out;
    putLE32(out, 2);
    L.boneCount = out.size();
    putLE32(out, uint32_t(s.bones.size()));
    for (const Bone& b : s.bones) {
        putName(out, b.name, 32);
        putLE32(out, uint32_t(b.parent));
    }
    L.stateCount = out.size();
    putLE32(out, uint32_t(s.states.size()));
    for (const std::string& name : s.states) putName(out, name, 30);
    L.motionCount = out.size();
    putLE32(out, uint32_t(s.motions.size()));
    for (const Motion& m : s.motions) {
        MotionLayout ml;
        ml.start = out.size();
        putName(out, m.name, 30);
        putLEFloat(out, m.fps);
        putLE32(out, uint32_t(m.state));
        putLE32(out, uint32_t(m.frameCount));
        putLE32(out, uint32_t(m.exitFrame));
        putTransition(out, m.end);
        ml.transitionCount = out.size();
        putLE32(out, uint32_t(m.transitions.size()));
        for (const Transition& t : m.transitions) putTransition(out, t);
        ml.signalCount = out.size();
        putLE32(out, uint32_t(m.signals.size()));
        for (const Signal& g : m.signals) {
            putLE32(out, uint32_t(g.frame));
            putLE32(out, uint32_t(g.id));
        }
        ml.zoneCount = out.size();
        putLE32(out, uint32_t(m.zones.size()));
        for (int32_t z : m.zones) putLE32(out, uint32_t(z));
        // The totals stand in front of the keys, so they are summed first. Scale, origin and
        // displacement keys share the vector total: a motion with 2 scale, 3 origin and 4
        // displacement keys writes 9.
        size_t rotations = 0, vectors = m.displacement.size();
        for (const Track& t : m.tracks) {
            rotations += t.rotation.size();
            vectors += t.scale.size() + t.origin.size();
        }
        ml.keyTotals = out.size();
        putLE32(out, uint32_t(rotations));
        putLE32(out, uint32_t(vectors));
        ml.trackCount = out.size();
        putLE32(out, uint32_t(m.tracks.size()));
        ml.keyBlock = out.size();
        // The keys of all tracks lie back to back with nothing between them. Only the counts
        // written after the block tell where one list ends, so the order here (rotation, scale,
        // origin for each track, displacement last) must match the order of those counts.
        for (const Track& t : m.tracks) {
            for (const RotationKey& k : t.rotation) {
                // Rotation keys hold a 16-bit frame and take 8 bytes; vector keys hold a 32-bit
                // frame and take 16.
                putLE16(out, uint16_t(k.frame));
                putLE16(out, k.pitch);
                putLE16(out, k.bank);
                putLE16(out, k.heading);
            }
            for (const VectorKey& k : t.scale) putVectorKey(out, k);
            for (const VectorKey& k : t.origin) putVectorKey(out, k);
        }
        for (const VectorKey& k : m.displacement) putVectorKey(out, k);
        ml.listCounts = out.size();
        for (const Track& t : m.tracks) {
            putLE32(out, uint32_t(t.rotation.size()));
            putLE32(out, uint32_t(t.scale.size()));
            putLE32(out, uint32_t(t.origin.size()));
        }
        ml.displacementCount = out.size();
        putLE32(out, uint32_t(m.displacement.size()));
        L.motions.push_back(ml);
    }
    return out;
}

namespace {

// A known name gives its number from the table; any other word is read as a number and kept
// without a check against 1 to 6.
bool parseType(const std::string& word, int32_t* type) {
    static const std::map<std::string, int32_t> names = {{"jump", 1},       {"wait", 2},       {"posepose", 3},
                                                         {"posemotion", 4}, {"motionpose", 5}, {"motionmotion", 6}};
    auto it = names.find(word);
    if (it != names.end()) {
        *type = it->second;
        return true;
    }
    std::istringstream s(word);
    return bool(s >> *type);
}

}  // namespace

// Goes through the statements once. Names of bones and states must already be known where they are
// used, while names of motions are collected in pending and looked up after the last line. On
// failure the skeleton keeps what was read up to then.
bool parseSkeletonText(const std::string& text, Skeleton* skeleton, std::string* error) {
    *skeleton = Skeleton();
    textdesc::CReader in(text);
    int lineNo = 0;
    // Holds lineNo by reference, so a message carries whatever line number is current when it is
    // called.
    auto fail = [&](const std::string& why) { return textdesc::fail(error, lineNo, why); };
    // Gives the first match, so of two entries with the same name the later one can't be reached
    // by name; -1 means no match.
    auto findIn = [](const auto& list, const std::string& name, auto nameOf) -> int {
        for (size_t i = 0; i < list.size(); ++i)
            if (nameOf(list[i]) == name) return int(i);
        return -1;
    };
    auto boneIndex = [&](const std::string& name) {
        return findIn(skeleton->bones, name, [](const Bone& b) { return b.name; });
    };
    auto stateIndex = [&](const std::string& name) {
        return findIn(skeleton->states, name, [](const std::string& n) { return n; });
    };
    // Transitions name their motion; resolved when every motion is known.
    struct Pending {
        // Indices rather than pointers, because both the motions and their transitions can move in
        // memory as their vectors grow.
        size_t motion;
        int transition;  // -1: the end transition
        std::string target;
        int lineNo;
    };
    std::vector<Pending> pending;
    // Reads what "end" and "transition" have in common. It files the target under the last motion,
    // so the motion, and for a listed transition its entry too, must be in place before the call.
    auto readTransition = [&](std::istringstream& s, Transition* t, int transition) {
        std::string type, target, flag;
        if (!(s >> type >> target >> t->frame >> t->duration) || !parseType(type, &t->type)) return false;
        if (s >> flag) {
            if (flag != "flag") return false;
            t->flag = 1;
        }
        pending.push_back({skeleton->motions.size() - 1, transition, target, lineNo});
        return true;
    };
    std::string word;
    std::istringstream s;
    while (in.next(&word, &s, &lineNo)) {
        // Fetched anew for each statement, since adding a motion can move the earlier ones.
        Motion* m = skeleton->motions.empty() ? nullptr : &skeleton->motions.back();
        if (word == "bone") {
            Bone b;
            std::string parent;
            if (!textdesc::readName(s, &b.name) || !textdesc::readName(s, &parent)) return fail("bone NAME PARENT|-");
            // The lookup comes before the bone is added, so a parent is always an earlier bone and
            // never the bone itself. "-" leaves the parent at -1.
            if (parent != "-" && (b.parent = boneIndex(parent)) < 0) return fail("unknown parent bone " + parent);
            skeleton->bones.push_back(b);
        } else if (word == "state") {
            std::string name;
            if (!(s >> name)) return fail("state NAME");
            skeleton->states.push_back(name);
        } else if (word == "motion") {
            Motion mo;
            std::string state;
            if (!(s >> mo.name >> state >> mo.fps >> mo.frameCount >> mo.exitFrame))
                return fail("motion NAME STATE FPS FRAMES EXIT");
            if ((mo.state = stateIndex(state)) < 0) return fail("unknown state " + state);
            // The tracks are sized by the bones known at this point. A bone declared after the
            // motion gets no track in it, and the check in the key statements below refuses its
            // keys.
            mo.tracks.resize(skeleton->bones.size());
            skeleton->motions.push_back(mo);
        } else if (!m) {
            return fail(word + " before any motion");
        } else if (word == "end") {
            // The statement names no state, so the end transition keeps target state 0.
            if (!readTransition(s, &m->end, -1)) return fail("end TYPE MOTION FRAME DURATION [flag]");
        } else if (word == "transition") {
            Transition t;
            std::string state;
            if (!(s >> state) || (t.targetState = stateIndex(state)) < 0) return fail("unknown state " + state);
            // Added before the rest is read, because readTransition writes into the stored entry
            // and notes its index.
            m->transitions.push_back(t);
            if (!readTransition(s, &m->transitions.back(), int(m->transitions.size()) - 1))
                return fail("transition STATE TYPE MOTION FRAME DURATION [flag]");
        } else if (word == "signal") {
            Signal g;
            if (!(s >> g.frame >> g.id)) return fail("signal FRAME ID");
            m->signals.push_back(g);
        } else if (word == "zone") {
            int32_t z;
            if (!(s >> z)) return fail("zone FRAME");
            m->zones.push_back(z);
        } else if (word == "rot" || word == "scale" || word == "origin") {
            std::string bone;
            int frame;
            float a, b, c;
            if (!textdesc::readName(s, &bone) || !(s >> frame >> a >> b >> c)) return fail(word + " BONE FRAME A B C");
            const int i = boneIndex(bone);
            if (i < 0 || size_t(i) >= m->tracks.size()) return fail("unknown bone " + bone);
            if (word == "rot") {
                // The three angles are given in degrees and stored in 1/65536 turns; scale and
                // origin values are stored as given.
                m->tracks[i].rotation.push_back({int16_t(frame), angle(a), angle(b), angle(c)});
            } else {
                (word == "scale" ? m->tracks[i].scale : m->tracks[i].origin).push_back({frame, a, b, c});
            }
        } else if (word == "move") {
            VectorKey k;
            if (!(s >> k.frame >> k.x >> k.y >> k.z)) return fail("move FRAME X Y Z");
            m->displacement.push_back(k);
        } else {
            return fail("unknown statement: " + word);
        }
    }
    // Every motion is known by now, so a transition may name a later motion or its own. Where a
    // motion has several "end" statements, the last one stands, as the entries are handled in the
    // order they were read.
    for (const Pending& p : pending) {
        const int target = findIn(skeleton->motions, p.target, [](const Motion& mo) { return mo.name; });
        if (target < 0) {
            // The reader has gone past the statement, so its line is put back for the message.
            lineNo = p.lineNo;
            return fail("unknown motion " + p.target);
        }
        Motion& m = skeleton->motions[p.motion];
        (p.transition < 0 ? m.end : m.transitions[size_t(p.transition)]).motion = target;
    }
    return true;
}

}  // namespace skb
