// Writer of skeleton files (".skb", version 2): bones with their parents,
// the state names, and the motions with their timing, transitions, signals,
// zone boundaries and key-frame tracks (one track per bone, each a rotation,
// a scale and an origin list, and one displacement list per motion).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace skb {

struct Bone {
    std::string name;      // at most 31 characters
    int32_t parent = -1;   // an earlier bone, or -1 for a root
};

struct Transition {
    int32_t targetState = 0;
    int32_t type = 1;      // 1 jump, 2 wait for the end, 3..6 tweens
    int32_t motion = 0;
    float frame = 0;       // -1: the frame is found when taken
    float duration = 0;    // seconds
    uint8_t flag = 0;
};

// Angles in 1/65536 of a full turn.
struct RotationKey {
    int16_t frame = 0;
    uint16_t pitch = 0, bank = 0, heading = 0;
};

struct VectorKey {
    int32_t frame = 0;
    float x = 0, y = 0, z = 0;
};

struct Track {
    std::vector<RotationKey> rotation;
    std::vector<VectorKey> scale, origin;
};

struct Signal {
    int32_t frame = 0, id = 0;
};

struct Motion {
    std::string name;  // at most 29 characters
    float fps = 30;
    int32_t state = 0;
    int32_t frameCount = 1;
    int32_t exitFrame = 0;
    Transition end;
    std::vector<Transition> transitions;
    std::vector<Signal> signals;
    std::vector<int32_t> zones;
    std::vector<Track> tracks;
    std::vector<VectorKey> displacement;
};

struct Skeleton {
    std::vector<Bone> bones;
    std::vector<std::string> states;  // at most 29 characters each
    std::vector<Motion> motions;
};

// Where the counts of a written file are, for tests that damage them.
struct MotionLayout {
    size_t start = 0;             // the record's name
    size_t transitionCount = 0;
    size_t signalCount = 0;
    size_t zoneCount = 0;
    size_t keyTotals = 0;         // rotation total, then vector total
    size_t trackCount = 0;
    size_t keyBlock = 0;
    size_t listCounts = 0;        // the first track's rotation count
    size_t displacementCount = 0;
};
struct Layout {
    size_t boneCount = 4;
    size_t stateCount = 0;
    size_t motionCount = 0;
    std::vector<MotionLayout> motions;
};

// The 16-bit angle of a turn in degrees.
uint16_t angle(float degrees);
std::vector<uint8_t> writeSkeleton(const Skeleton& skeleton, Layout* layout = nullptr);

// Reads a skeleton description (text; format in the comment of
// skbwriter.cpp); false with a reason in error.
bool parseSkeletonText(const std::string& text, Skeleton* skeleton, std::string* error);

}  // namespace skb
