// Writer of soft-body list and values files (see sbswriter.h).
#include "tools/lib/sbswriter.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sbs {

namespace {

// Up to seven significant digits without trailing zeros, so 0.1f is written as 0.1 rather than its
// longer exact value. The longest result, with sign and exponent, fits the buffer easily.
std::string number(float f) {
    char text[32];
    snprintf(text, sizeof text, "%.7g", double(f));
    return text;
}

}  // namespace

// The version decides the layout: below 10 there is neither a settings line nor a column line, 10
// has two settings, 11 has five, and 12 adds roll. The entry count is taken from the bones, so it
// always agrees with the rows that follow.
std::string writeValues(const Values& v) {
    std::string out = "Soft body values\n";
    out += std::to_string(v.version) + " version\n";
    out += std::to_string(v.bones.size()) + " entries\n";
    const Settings& s = v.settings;
    if (v.version >= 12) {
        out += std::to_string(s.spheres) + "," + std::to_string(s.collision) + "," + number(s.follow) + "," +
               std::to_string(s.filter) + "," + std::to_string(s.shoulder) + "," + number(s.roll) + "\n";
    } else if (v.version == 11) {
        out += std::to_string(s.spheres) + "," + std::to_string(s.collision) + "," + number(s.follow) + "," +
               std::to_string(s.filter) + "," + std::to_string(s.shoulder) + "\n";
    } else if (v.version == 10) {
        out += std::to_string(s.spheres) + "," + std::to_string(s.collision) + "\n";
    }
    if (v.version >= 10)
        out += "index,spring,damping,gravity,air,vector x,y,z,spring x,y,z,radius,joint mass,end mass,friction,"
               "drag,inertial,end sphere,joint sphere\n";
    for (const Bone& b : v.bones) {
        out += b.name + "\n";
        // The values carry no keys in the file, so this order has to follow the column line above.
        // With the index in front a row has 17 values, or 19 from version 10 on, where the two
        // sphere numbers are added.
        const float fields[] = {b.spring,          b.damping,         b.gravity,         b.air,
                                b.vector[0],       b.vector[1],       b.vector[2],       b.springVector[0],
                                b.springVector[1], b.springVector[2], b.radius,          b.jointMass,
                                b.endMass,         b.friction,        b.drag,            b.inertial};
        out += std::to_string(b.index);
        for (float f : fields) out += "," + number(f);
        if (v.version >= 10) out += "," + std::to_string(b.sphereAtEnd) + "," + std::to_string(b.sphereAtJoint);
        out += "\n";
    }
    return out;
}

// Each line has the file before the name, the reverse of a state line in the description. The
// body's own list name is not part of this text.
std::string writeList(const SoftBody& body) {
    std::string out = std::to_string(body.states.size()) + "\n";
    for (const State& s : body.states) out += s.file + " " + s.name + "\n";
    return out;
}

namespace {

// The words of a line; a word in double quotes may hold blanks.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A '#' starts a comment only where a word would begin; inside a word, as in a#b, it is an
        // ordinary character.
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        // Quotes count only at the start of a word, and "" yields an empty word, which is why the
        // parser tests names for being empty. Without a closing quote the word runs to the end of
        // the line; the step past the end is harmless, as the loops test i first.
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') w += line[i++];
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

// The whole string has to be a number: a tail as in "1.5x" leaves *end non-zero. The empty string
// needs its own test, since there *end is already the terminator. *out is set only on success.
bool toFloat(const std::string& s, float* out) {
    char* end = nullptr;
    const double v = strtod(s.c_str(), &end);
    if (s.empty() || *end) return false;
    *out = float(v);
    return true;
}

// Base 10 is fixed, so "010" is ten and "0x10" is refused because of its tail.
bool toInt(const std::string& s, int* out) {
    char* end = nullptr;
    const long v = strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) return false;
    *out = int(v);
    return true;
}

// Needs three numbers between commas: "1,2" ends with n at 2 and "1,,3" fails on the empty part.
// Components read before a failure have already been stored in out.
bool toVector(const std::string& s, float* out) {
    std::stringstream in(s);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ',')) {
        if (n >= 3 || !toFloat(part, &out[n])) return false;
        ++n;
    }
    return n == 3;
}

// Applies one KEY=VALUE to a bone.
bool boneKey(const std::string& key, const std::string& value, Bone* b) {
    // Pairs each key with the address of its field in this very bone, so a new float key needs
    // just one more row. An unknown key and a bad value both return false, and the caller reports
    // them alike.
    struct SFloat {
        const char* key;
        float* field;
    } floats[] = {{"spring", &b->spring},         {"damping", &b->damping},     {"gravity", &b->gravity},
                  {"air", &b->air},               {"radius", &b->radius},       {"joint_mass", &b->jointMass},
                  {"end_mass", &b->endMass},      {"friction", &b->friction},   {"drag", &b->drag},
                  {"inertial", &b->inertial}};
    for (const SFloat& f : floats)
        if (key == f.key) return toFloat(value, f.field);
    if (key == "index") return toInt(value, &b->index);
    if (key == "end_sphere") return toInt(value, &b->sphereAtEnd);
    if (key == "joint_sphere") return toInt(value, &b->sphereAtJoint);
    if (key == "vector") return toVector(value, b->vector);
    if (key == "spring_vector") return toVector(value, b->springVector);
    return false;
}

// Keys are accepted whatever the state's version; writeValues leaves out those its version has no
// place for, such as roll in version 11.
bool settingsKey(const std::string& key, const std::string& value, Settings* s) {
    if (key == "spheres") return toInt(value, &s->spheres);
    if (key == "collision") return toInt(value, &s->collision);
    if (key == "follow") return toFloat(value, &s->follow);
    if (key == "filter") return toInt(value, &s->filter);
    if (key == "shoulder") return toInt(value, &s->shoulder);
    if (key == "roll") return toFloat(value, &s->roll);
    return false;
}

// Splits at the first '=', so a further one stays in the value: "a=b=c" gives "a" and "b=c".
bool splitKey(const std::string& word, std::string* key, std::string* value) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    *key = word.substr(0, eq);
    *value = word.substr(eq + 1);
    return true;
}

}  // namespace

// Reads statement by statement; settings, defaults and bone lines act on the latest state, so
// their order matters. *out is reset first, and after a failure it keeps whatever was read before
// the bad line.
bool parseSoftBodyText(const std::string& text, SoftBody* out, std::string* error) {
    *out = SoftBody();
    std::stringstream in(text);
    std::string line;
    int lineNumber = 0;
    Bone defaults;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::vector<std::string> w = words(line);
        // Blank and comment lines give no words, but have been counted, so error messages keep the
        // true line number.
        if (w.empty()) continue;
        std::string key, value;
        if (w[0] == "list" && w.size() == 2) {
            out->list = w[1];
        } else if (w[0] == "state" && (w.size() == 3 || w.size() == 4)) {
            // Tested before the push, so a list that is exactly full is still accepted.
            if (out->states.size() >= size_t(kMaxStates)) return fail("more than 15 states");
            if (w[1].empty() || w[1].size() > size_t(kMaxStateName)) return fail("a state name has 1 to 7 characters");
            State s;
            s.name = w[1];
            s.file = w[2];
            if (w.size() == 4) {
                if (!splitKey(w[3], &key, &value) || key != "version" || !toInt(value, &s.values.version))
                    return fail("expected version=N");
                // writeValues chooses its layout by this number. A state without version=N keeps
                // the default of its Values.
                if (s.values.version < 9 || s.values.version > 12) return fail("versions are 9 to 12");
            }
            out->states.push_back(s);
            // Defaults last only as long as their state; without this reset they would carry over
            // into the next one's bones.
            defaults = Bone();
        } else if (w[0] == "settings" || w[0] == "defaults" || w[0] == "bone") {
            if (out->states.empty()) return fail(w[0] + " before any state");
            State& s = out->states.back();
            if (w[0] == "settings") {
                for (size_t i = 1; i < w.size(); ++i)
                    if (!splitKey(w[i], &key, &value) || !settingsKey(key, value, &s.values.settings))
                        return fail("bad setting " + w[i]);
            } else if (w[0] == "defaults") {
                // Several defaults lines add up, since each changes only the keys it names.
                for (size_t i = 1; i < w.size(); ++i)
                    if (!splitKey(w[i], &key, &value) || !boneKey(key, value, &defaults))
                        return fail("bad default " + w[i]);
            } else {
                if (w.size() < 2 || w[1].empty() || w[1].size() > size_t(kMaxBoneName))
                    return fail("a bone name has 1 to 30 characters");
                if (s.values.bones.size() >= size_t(kMaxBones)) return fail("more than 22 bones");
                // Copies the defaults as they stand now, so a later defaults line does not touch
                // this bone. The keys on the bone's own line are applied afterwards and win:
                // spring=2 in defaults and spring=5 here give 5.
                Bone b = defaults;
                b.name = w[1];
                for (size_t i = 2; i < w.size(); ++i)
                    if (!splitKey(w[i], &key, &value) || !boneKey(key, value, &b)) return fail("bad key " + w[i]);
                s.values.bones.push_back(b);
            }
        } else {
            return fail("unknown line '" + w[0] + "'");
        }
    }
    // These can be judged only once all lines are read, so the message carries the number of the
    // last line.
    if (out->list.empty()) return fail("no list line");
    if (out->states.empty()) return fail("no state");
    return true;
}

}  // namespace sbs
