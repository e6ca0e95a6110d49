// The reverb environments' table (see sound/manager/sound.h).
#include "sound/manager/sound.h"

// A constant table with one row for each reverb environment, a name followed by three floats. Its
// length is fixed by kReverbPresetCount, so the two change together: a count above the rows given
// leaves zero-filled rows at the end, and one below them does not compile. Only "none", at index
// 0, has 0.0 as its first float.
const SReverbPreset presetList[kReverbPresetCount] = {
    {"none", 0.0f, 0.1f, 1.0f},          {"generic", 0.5f, 1.5f, 0.5f},
    {"closet", 0.2f, 0.15f, 0.1f},       {"small room", 0.4f, 0.4f, 0.7f},
    {"tiled room", 0.65f, 1.4f, 0.2f},   {"office", 0.25f, 0.5f, 0.1f},
    {"stone room", 0.5f, 2.3f, 0.9f},    {"large hall", 0.4f, 4.0f, 0.5f},
    {"warehouse", 0.45f, 3.5f, 0.4f},    {"cave", 0.5f, 2.9f, 1.3f},
    {"cavern", 0.55f, 6.5f, 0.4f},       {"hangar", 0.5f, 9.0f, 0.3f},
    {"carpeted corridor", 0.15f, 0.3f, 1.9f}, {"corridor", 0.35f, 1.5f, 0.1f},
    {"stone corridor", 0.45f, 2.7f, 0.6f}, {"stairwell", 0.5f, 2.0f, 0.5f},
    {"alley", 0.25f, 1.7f, 0.8f},        {"courtyard", 0.3f, 1.2f, 0.5f},
    {"forest", 0.1f, 3.0f, 0.5f},        {"city street", 0.1f, 2.7f, 0.2f},
    {"mountains", 0.2f, 7.5f, 0.5f},     {"open field", 0.1f, 2.7f, 0.2f},
    {"car park", 0.2f, 1.6f, 1.5f},      {"sewer pipe", 0.65f, 2.9f, 0.25f},
    {"harbour", 0.15f, 2.2f, 0.3f},      {"underwater", 1.0f, 1.5f, 0.05f},
    {"dazed", 0.85f, 8.0f, 1.4f},
};
