// Soft-body values: the tuning of a rag doll, read from text files in the
// "models" folder. A character names one list file (the hero's "hero.sbs")
// whose lines pair a values file with a state name ("hurt", "dead", ...); a
// values file says which bones are simulated and with what masses, gains
// and radii, and carries a few whole-body settings. List files are loaded
// once into a cache of 10 and shared by every character that names them, so
// a values list must outlive the bodies that point at it (until
// resetSoftBSimManager).
//
// Also here: the state list, which carries a moving body across a change of
// configuration (from "hurt" to "dead") so that it neither jumps nor stops.
#pragma once
#include "platform/os/types.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

class CInStream;
class CDeformableModelInstance;
class CSoftBsimList;

constexpr int kSoftBsimMaxBones = 22;        // simulated bones of one body
constexpr int kSoftBsimValuesNameSize = 30;  // characters of an entry's bone name
constexpr int kSoftBsimStateNameSize = 8;    // a state name and its terminator
constexpr int kSoftBsimFileNameSize = 32;    // a list file's name and its terminator
constexpr int kSoftBsimStatesPerFile = 15;   // states of one list file
constexpr int kSoftBsimCacheSize = 10;       // list files in the cache
constexpr int kSoftBsimOldestVersion = 9;
constexpr int kSoftBsimNewestVersion = 12;

// One simulated bone of a values file.
struct SSoftBsimValues {
    char name[kSoftBsimValuesNameSize + 1];  // the skeleton bone's name
    s32 boneIndex;                           // where the bone is looked for first
    float springGain;
    float dampGain;
    float gravity;
    float airDamping;
    float contactRadius;
    CVector boneVector;
    CVector springVector;
    float jointMass;
    float endMass;
    float friction;
    float bodyDrag;
    float inertialGain;
    s8 sphereAtEnd;
    s8 sphereAtJoint;
};

// One state of a list file: a values file's entries and settings.
struct SSoftBsimValuesList {
    s32 count;
    char stateName[kSoftBsimStateNameSize];
    SSoftBsimValues* entries;  // owned, count of them
    s8 spheresWanted;
    s8 levelCollision;
    float followGain;
    s8 inertialFilterRate;
    s8 shoulderServo;
    float rollFactor;

    // Reads one values file (versions 9 to 12) into the list, replacing its
    // entries. A version below 9 is fatal "Old file version" and one above
    // 12 "Invalid file version", both when the first entry is read; more
    // than 22 entries (or a negative count) is fatal, out of memory too.
    void load(CInStream& in);
    // Frees the entries; the list is empty again.
    void freeEntries();
};

// The state's values of the list file fileName (in "models"): with a null
// stateName the file's first state, otherwise the state of that name
// (without regard to case); null when there is none or the file does not
// exist. A file not cached yet is loaded with every values file it names:
// an 11th file is fatal "Soft body sim values cache overflow!", a file that
// cannot be opened fatal "SSoftBsimValuesFileList::load - Can't open %s", a
// values file "SSoftBsimValuesList::load - Can't open %s", and more than 15
// states fatal too.
SSoftBsimValuesList* getSoftBsimValuesList(const char* fileName, const char* stateName);
// Frees every cached list and empties the cache. Cannot fail.
void resetSoftBSimManager();
// The number of list files cached.
int softBsimFileListCount();

// One bone of a captured body.
struct SSoftBsimState {
    s32 skelParent;   // the skeleton's parent of the bone, -1 at a root
    s32 parentState;  // the state holding that parent, -1 none
    s32 boneIndex;
    CXForm boneMatrix;
    CVector lastEndOffset;
    CVector parentAnchorOffset;
    CVector jointVelocity;
    CVector jointPos;
    CVector jointPrevPos;
    CVector goodCentre;  // where the pose puts the bone's end, world
    CVector goodAnchor;  // and its joint, world
    CVector endVelocity;
    CVector endPos;
    CVector endPrevPos;
};

// A body captured for the bones of a new configuration.
struct SSoftBsimStateList {
    const SSoftBsimValuesList* values;
    s32 count;
    CVector prevPosition;
    s32 restartMode;
    float dt;
    float rdt;
    float prevDt;
    SSoftBsimState states[kSoftBsimMaxBones];

    // Captures the pose of the instance and the speeds of old for the bones
    // of values (more than 22 entries is fatal); orientation and velocity
    // may be null.
    void getStates(CDeformableModelInstance* instance, const CMatrix* orientation, const CVector* velocity,
                   CSoftBsimList& old, const SSoftBsimValuesList& values);
    // Puts the captured bones into list, which setup has just rebuilt for
    // the same values.
    void setStates(CSoftBsimList& list, const SSoftBsimValuesList& values) const;
};
