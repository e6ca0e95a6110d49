// Writer of soft-body files: the list file (".sbs": a count, then one line
// per state naming its values file and the state) and the values files it
// names (text, versions 9 to 12: a label line, the version, the entry count,
// from version 10 a settings line, from version 10 a heading line, then a
// name line and a line of comma-separated numbers per simulated bone).
//
// The writer writes what it is given, so that tests can make damaged files;
// parseSoftBodyText checks a description against the game's limits.
#pragma once
#include <string>
#include <vector>

namespace sbs {

struct Bone {
    std::string name;  // the skeleton bone's name, at most 30 characters
    int index = 0;     // the skeleton index, tried before the name
    float spring = 200, damping = 10, gravity = 32, air = 1;
    float vector[3] = {0, 0, 0};        // the bone vector
    float springVector[3] = {0, 0, 0};  // the pose spring's aim
    float radius = 0.1f, jointMass = 2, endMass = 2, friction = 0.8f, drag = 4, inertial = 0;
    int sphereAtEnd = 1, sphereAtJoint = 0;  // versions 10 to 12
};

struct Settings {
    int spheres = 1, collision = 1;
    float follow = 0;
    int filter = 0, shoulder = 0;
    float roll = 0.6f;  // version 12
};

struct Values {
    int version = 12;
    Settings settings;
    std::vector<Bone> bones;
};

struct State {
    std::string file;  // the values file, in "models"
    std::string name;  // at most 7 characters
    Values values;
};

struct SoftBody {
    std::string list;  // the list file's name ("figure.sbs")
    std::vector<State> states;
};

constexpr int kMaxBones = 22;
constexpr int kMaxStates = 15;
constexpr int kMaxStateName = 7;
constexpr int kMaxBoneName = 30;

// A values file of the values' version (versions outside 9..12 are written
// in the layout of the nearest one, with the version as given).
std::string writeValues(const Values& values);
// The list file naming every state's values file.
std::string writeList(const SoftBody& body);

// Reads a description:
//   list NAME.sbs
//   state NAME FILE [version=N]
//   settings spheres= collision= follow= filter= shoulder= roll=
//   defaults KEY=VALUE...      (for the state's later bones)
//   bone NAME|"NAME WITH BLANKS" index=N KEY=VALUE...
// with keys spring damping gravity air vector=x,y,z spring_vector=x,y,z
// radius joint_mass end_mass friction drag inertial end_sphere
// joint_sphere; '#' starts a comment. False with a reason in error for an
// unknown line or key, a malformed number, or anything past the game's
// limits (22 bones, 15 states, names of 7 and 30 characters, versions 9 to
// 12).
bool parseSoftBodyText(const std::string& text, SoftBody* out, std::string* error);

}  // namespace sbs
