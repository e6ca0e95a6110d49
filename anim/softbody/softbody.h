// Soft bodies: the rag doll a character becomes when it is harpooned, hurt,
// killed or grabbed. Every simulated bone of the skeleton gets two point
// masses, one at its end and one at its joint; points are held together by
// fixed distances, bend limits (minimum distances), cone limits on limb
// directions, maximum distances while a hand or the head is pinned,
// handedness tetrahedra that keep the chest and pelvis from turning inside
// out, and pins to world positions. Each frame the body is pushed by
// gravity, joint damping, pose springs and torso servos, integrated, and
// projected onto its constraints twenty times with collision against the
// level between the passes; the result is written back into the skinned
// instance as bone orientations.
//
// Every position inside a list is relative to the owning character's
// position, in world axes. The body's tuning comes from a values list
// (anim/softbody/sbvalues.h); its level collision goes through the level
// queries of anim/softbody/sblevel.h. The owning character is known here as
// the actor it is (the soft body lies below the characters), to be left out
// of its own level queries.
//
// Capacities are fixed when a list is made: 22 bones, 32 distance
// constraints, 26 collision spheres, 17 bend limits, 9 cone limits, 2 pins,
// 6 maximum distances, 2 tetrahedra, 3 tracked bones. A set-up that would
// go past one is fatal with a message naming it; a pin that would is
// refused.
#pragma once
#include "anim/softbody/sblevel.h"
#include "anim/softbody/sbvalues.h"
#include "platform/os/types.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

class CDeformableModelInstance;
class CVorakActor;
class CVehicle;
class CSoftBsimList;
struct SSoftBsim;

constexpr int kSoftBsimMaxCons = 32;
constexpr int kSoftBsimMaxSpheres = 26;
constexpr int kSoftBsimMaxRotCons = 17;
constexpr int kSoftBsimMaxConeCons = 9;
constexpr int kSoftBsimMaxSlamCons = 2;
constexpr int kSoftBsimMaxMaxCons = 6;
constexpr int kSoftBsimMaxTetras = 2;
constexpr int kSoftBsimMaxPositions = 3;
constexpr int kSoftBsimIterations = 20;
constexpr int kSoftBsimMaxLevelTris = 1000;
constexpr int kSoftBsimTableNameSize = 32;

// The gains of the torso servos.
constexpr float kTorqPosGain = -700.0f;
constexpr float kTorqDampGain = -40.0f;
constexpr float kTorqShouPosGain = -2000.0f;
constexpr float kTorqShouDampGain = -60.0f;

// Bones a pin can hold.
enum EboneCode { BONECODE_LHAND = 0, BONECODE_RHAND = 1, BONECODE_HEAD = 2, BONECODE_SPINE1 = 3 };
constexpr int kSoftBsimBoneCodes = 4;

// One point mass.
struct SLoc {
    CVector pos;
    CVector prevPos;  // at the end of the previous step
    CVector vel;      // units per second
    CVector force;    // gathered during a step
    float mass;
};

// One simulated bone.
struct SSoftBsim {
    SLoc end;     // the bone vector under the bone matrix
    SLoc joint;   // the bone matrix's origin
    SLoc* anchor; // the point serving as this bone's joint: its own, or its parent's
    const SSoftBsimValues* values;
    s32 boneIndex;
    float springGain;
    float dampGain;
    float gravity;
    float airDamping;
    float contactRadius;
    float friction;
    float bodyDrag;
    float inertialGain;
    float boneLength;
    CVector boneVector;
    CVector unitBoneVector;
    CVector springVector;        // the pose spring's aim, in the parent's frame
    CVector lastEndOffset;       // the end in the parent's frame, last step
    CVector parentAnchorOffset;  // the anchor in the parent's frame
    CVector jointOffset;         // the joint in the parent's frame, from the skeleton
    CXForm boneMatrix;           // body space
    const CXForm* parentMatrix;  // the simulated parent's, a tracked bone's, or null
    // 0 the joint follows the animation; 1 simulated by this bone; 2 shared
    // with the parent's end; 3 shared with the parent's joint.
    s32 jointKind;
    CVector prevSpringForce;
    CVector prevDampForce;
    s32 skelParent;     // -1 at a root
    s32 simParentIndex; // -1 none
    SSoftBsim* simParent;
    s32 sharingChild;   // the child whose joint is this bone's end, -1 none
    s32 bestSideChildSkel;
    s32 sideChild1;     // the best off-axis child, -1 none
    s32 sideChild2;
    float sideMeasure;

    // The bone's points from the instance's current matrices (values, bone
    // index and gains already set); every link cleared.
    void setup(CDeformableModelInstance* instance, const CSoftBsimList& list);
    // Integrates the end point and, when this bone simulates it, the joint.
    void move(float dt, float prevDt, const CVector& bodyVelocity);
    // Writes the bone's orientation into the instance and takes velocities
    // from the step's motion; orientation may be null.
    void store(const CMatrix* orientation, CDeformableModelInstance* instance, CSoftBsimList& list);
};

// A fixed distance.
struct CCon {
    SLoc* a;
    SLoc* b;
    float weightA, weightB;
    float rest;  // -1 unused
    float massA, massB;
    SSoftBsim* boneA;
    SSoftBsim* boneB;
    s32 primary;  // 1 for a bone's own length

    // Moves a and b toward the rest length by the relaxation factor f;
    // returns ((L - rest) / L) squared. Coincident points are left alone.
    float relax(float f);
};
struct CConList {
    s32 count;
    s32 capacity;
    CCon* cons;

    // Mass weights from the bones' points and joint kinds.
    void updateMassCon();
    // Clears every entry (rest lengths -1).
    void clear();
    // The next entry, or fatal "CSoftBSimList::setup - invalid bone config."
    // when all 32 are taken.
    CCon* add();
};

struct SRotConConfig {
    char name[kSoftBsimTableNameSize];
    float limit;  // degrees
};

// A bend limit: a minimum distance between a bone's end and a point up its
// chain.
struct CRotCon {
    SLoc* a;
    CVector* b;  // a point of the body, or a tracked bone's origin
    float weightA, weightB;
    float minimum;
    SSoftBsim* bone;
    SSoftBsim* parent;
    CVector* reference;  // the point b
    const SRotConConfig* config;
    float bendX, bendY;
    s32 depth;  // 0 for the bone's own limit

    // Pushes the points apart, 10% over, when closer than the minimum.
    void relax();
};
struct CRotConList {
    s32 count;
    CRotCon cons[kSoftBsimMaxRotCons];
};

struct SConeConConfig {
    char bone[kSoftBsimTableNameSize];
    SSoftBsim* boneSim;
    char refA[kSoftBsimTableNameSize];
    SSoftBsim* refASim;
    char refB[kSoftBsimTableNameSize];
    SSoftBsim* refBSim;
    float limit;  // degrees
    float axis1, axis2;  // degrees
};

// A cone limit on the direction of a bone in the frame of two reference
// bones.
struct CConeCon {
    SLoc* end;
    SLoc* anchor;
    SLoc* parent;
    SLoc* side1;  // may be null
    SLoc* side2;  // may be null
    float endMass, anchorMass, parentMass, side1Mass, side2Mass;
    float rEndAnchor;  // 1 / (end + anchor masses)
    float rGroup;      // 1 / (anchor + parent + side masses)
    CVector axis;      // in the reference frame
    SLoc* refA;
    SLoc* refB;
    float cosLimit;
    float limit;  // radians
    SSoftBsim* parentBone;

    // Turns the bone back into its cone.
    void coneRelax();
};
struct CConeConList {
    s32 count;
    CConeCon cons[kSoftBsimMaxConeCons];
};

// A maximum distance, while a bone is pinned.
struct CMaxCon {
    SLoc* a;
    SLoc* b;
    float weightA, weightB;
    float maximum;

    void relax();
};
struct CMaxConList {
    s32 count;
    CMaxCon cons[kSoftBsimMaxMaxCons];
};

// A pin of a bone's end to a world position.
struct CSlamCon {
    SLoc* point;
    const CVector* target;  // world, the caller's
    EboneCode code;
    SSoftBsim* bone;
    float savedGravity, savedSpringGain, savedDampGain;
    s32 firstMaxCon, endMaxCon;
    // The spheres the pin took off the body, put back when it goes.
    static constexpr int kMaxRemovedSpheres = 4;
    s32 removedSphereCount;
    SLoc* removedPoint[kMaxRemovedSpheres];
    SSoftBsim* removedBone[kMaxRemovedSpheres];
};
struct CSlamConList {
    s32 count;
    CSlamCon cons[kSoftBsimMaxSlamCons];
    SSoftBsim* candidate[kSoftBsimBoneCodes];
    CSlamCon* byCode[kSoftBsimBoneCodes];

    // Pins the code's bone to target (world). 0, nothing changed, when the
    // bone is not simulated, already pinned, or a capacity would be passed.
    int addSlamCon(CSoftBsimList* list, EboneCode code, const CVector* target);
    // Removes the code's pin, putting back what it changed; 0 when there is
    // none.
    int delSlamCon(CSoftBsimList* list, EboneCode code);
    void rebuildCodes();
};

// A handedness tetrahedron.
struct CTetra {
    SSoftBsim* a;
    SSoftBsim* b;
    SSoftBsim* c;
    float height;

    void fixTetra();
};
struct CTetraList {
    s32 count;
    CTetra tetras[kSoftBsimMaxTetras];

    void fixTetras();
    void setupTetras(SSoftBsim* bones, int boneCount);
    void torqueTetras(float dt);
};

// An animated bone the simulation follows.
struct CPosition {
    s32 boneIndex;
    CVector origin;  // body space (world axes during a step)
    CXForm matrix;
};
struct CPositionList {
    s32 count;
    CPosition positions[kSoftBsimMaxPositions];

    // The entry of that bone, or null.
    CPosition* find(int bone);
    // A new entry tracking bone from the instance; fatal when all 3 are
    // taken.
    CPosition* track(int bone, CDeformableModelInstance* instance);
};

// One collision sphere.
struct CSBSCollision {
    SLoc* point;
    SSoftBsim* bone;
    CVector prevCentre;  // world, at the last full test
    CVector goodCentre;  // world, the last pose that did not cross the level
    CVector goodAnchor;
    s16 rayTest;
    s16 stuck;
};
struct CSBSCollisionList {
    s32 limbCount;
    s32 bodyCount;
    s32 capacity;
    CSBSCollision* spheres;

    int count() const { return limbCount + bodyCount; }
    // Adds a sphere on point of bone: a limb sphere (thigh joints, clavicles)
    // at the end, any other after the body spheres. False, nothing added,
    // when all 26 are taken.
    bool addSphere(SLoc* point, SSoftBsim* bone, CSoftBsimList& list);
    // Removes the sphere centred on point, if any (the later ones move
    // down); returns its bone, or null when there was none.
    SSoftBsim* removeSphereOn(const SLoc* point);
};

struct CSBSboundingBox {
    CVector min, max;
    CVector extremeCentre[6];  // -x, +x, -y, +y, -z, +z
    float extremeRadius[6];

    // From the spheres' points, each widened by its radius.
    void set(const CSBSCollisionList& spheres);
    // Widened by the spheres' current positions.
    void add(const CSBSCollisionList& spheres);
};
struct CSBSboundingSphere {
    CVector centre;  // relative to the character
    float radius;

    // Ritter's sphere around the box's extremes and then every sphere.
    void set(const CSBSboundingBox& box, const CSBSCollisionList& spheres);
};

extern SConeConConfig coneConfigBip01[];
extern const SRotConConfig rotConConfigBugs[];

class CSoftBsimList {
public:
    s32 atRest;
    float motionMeasure;
    s32 isSetup;
    SSoftBsimValuesList* values;
    CSBSboundingBox box;
    CSBSboundingSphere sphere;
    CSBSCollisionList spheres;
    CRotConList* rotCons;  // owned; null when it could not be allocated
    CConeConList coneCons;
    CConList cons;
    CSlamConList slamCons;
    CPositionList positions;
    CMaxConList maxCons;
    CTetraList tetras;
    s32 boneCount;
    s32 boneCapacity;
    SSoftBsim* bones;  // owned
    CVector rootDisplacement;
    CVector prevPosition;
    CMatrix prevOrientation;
    CVector bodyVelocity;
    CVector inertialOffset;
    CVector inertialOffsetFiltered;
    CVector rootAnchor;
    s32 restartMode;  // 0 running, 1 from rest, 2 carrying the body velocity
    s32 spheresWanted;
    s32 levelCollision;
    float followGain;
    float inertialFilterRate;
    s32 shoulderServo;
    float rollFactor;
    s32 prevCollision;
    float floorHeight;
    s32 bothHandsPinned;
    float shoulderGain;
    CVector shoulderLine;
    float dt, rdt, prevDt, rPrevDt;
    SSoftBsim* spine;
    SSoftBsim* lThigh;
    SSoftBsim* rThigh;
    SSoftBsim* spine1;
    SSoftBsim* head;
    SSoftBsim* lClavicle;
    SSoftBsim* rClavicle;
    SSoftBsim* pelvis;
    SSoftBsim* lHand;
    SSoftBsim* rHand;
    s32 pelvisIndex, spineIndex, lThighIndex, rThighIndex;
    s32 rootBone;  // skeleton index of the simulated root, -1 none
    float reach;
    CVector* lThighOrigin;
    CVector* rThighOrigin;
    CVector* pelvisOrigin;
    s32 hipMode;
    float chestHeight;

    // Every array at its capacity, empty; then reset(). Fatal when memory
    // runs out.
    CSoftBsimList();
    ~CSoftBsimList();
    CSoftBsimList(const CSoftBsimList&) = delete;
    CSoftBsimList& operator=(const CSoftBsimList&) = delete;

    // Empties the body (no bones, no constraints, no pins, default gains).
    void reset();
    // At rest, restarting from rest, time steps of 1/60 s, forces cleared.
    void initDynamic();

    // Pins and the maximum distances that come with them.
    int addSlamCon(EboneCode code, const CVector* target) { return slamCons.addSlamCon(this, code, target); }
    int delSlamCon(EboneCode code) { return slamCons.delSlamCon(this, code); }
    // A maximum distance between the ends of a and of its simulated
    // ancestor b, slack in percent; false when all 6 are taken.
    bool addMaxCon(SSoftBsim* a, SSoftBsim* b, float slack);

    // A shot: the point nearest to point (relative to the character) gains
    // the impulse's velocity, at most 300.
    void projectile(const CVector& point, const CVector& impulse);
    // A blast about centre (relative to the character); speeds at most 150.
    void explosion(const CVector& centre, float strength);
    // Aims the pose springs at the instance's current pose.
    void setSpringPos(CDeformableModelInstance* instance);

    // Applies values, builds the network and, when the body was set up
    // before, carries its motion across. Fatal as setup is.
    void setupFromValuesList(CDeformableModelInstance* instance, SSoftBsimValuesList* values,
                             const SRotConConfig* rotConfig, const CMatrix* orientation, const CVector* velocity,
                             CVorakActor* character);
    // Takes values (a values list of more than 22 entries is fatal).
    void setValuesList(SSoftBsimValuesList* values);
    // Builds the network from the instance's home pose. Fatal for a
    // pelvis that is not the root, a thigh that is not its child, a third
    // off-axis child, a bone outside the skeleton, and any capacity passed.
    void setup(const SRotConConfig* rotConfig, CDeformableModelInstance* instance, CVorakActor* character);
    // Starts from the current pose moving at velocity; returns the root
    // bone's offset from its default origin (world axes), which it resets.
    CVector initPose(CDeformableModelInstance* instance, const CMatrix& orientation, const CVector& velocity);
    // Starts from the current pose with the pose's own motion since the
    // last step; nothing when position is not finite.
    void initPoseNew(CDeformableModelInstance* instance, const CMatrix& orientation, const CVector& position,
                     float dt);
    // Sets the previous character position only.
    void initPoseOld(CDeformableModelInstance* instance, const CMatrix& orientation, const CVector& position);

    // The owner has moved the body by delta between steps (its position
    // set, the body with it): the body's world memory (the last position and
    // each sphere's last tested and good centres) moves along, so that the
    // next step's collision does not take the move for motion of its own.
    void carry(const CVector& delta);

    // One frame; returns the drift of the simulated root that the caller
    // adds to its position. orientation may be null; the vehicle has no
    // effect; the character is left out of its own level queries.
    CVector process(float dt, CDeformableModelInstance* instance, const CVector* position,
                    const CMatrix* orientation, const CVehicle* vehicle, CVorakActor* character);

    // The projections and forces of a step.
    void fixTetra();
    void torque(float dt);
    void forces(float dt, const CMatrix* orientation, CDeformableModelInstance* instance, const CVector& position);
    void wPosBdelta(const CVector& position);
    void setRoll(const CVector& torque);

    // The bone with that skeleton index, or null.
    SSoftBsim* findBone(int skeletonIndex);
    int boneIndexOf(const SSoftBsim* b) const { return int(b - bones); }

private:
    void setupCon();
    void setupRotCon(const SRotConConfig* table, CDeformableModelInstance* instance);
    void setupConeCon(SConeConConfig* table);
    void shoulderReference();
    void setCollision(int iteration, const CVector& position, CVorakActor* character);
    bool sphereTriListCollision(int iteration, int sphereIndex, const CVector& position, CVector* torque);
    bool boneVsSet(int sphereIndex, const CVector& position);
    bool resolveBoneCollision(int sphereIndex, const CVector& position);
    bool resolveBoneCollision2(int sphereIndex, const CVector& hit, const CVector& position);

    friend struct SSoftBsim;
    friend struct CSlamConList;
    friend struct SSoftBsimStateList;
};
