// CVorakActor: the base of every placed game object (the hero and the
// creatures, weapons, doors, triggers, water and everything else a mission
// lists). It holds what the world knows of any object: name, location,
// orientation and bounds, its filing in the level's BSP, frame numbers of
// processing and visibility, the enable word, attachments and resting links.
// Its virtual operations are how the world, the scene, the event list, the
// sound system and the mission drive every object; most are neutral here and
// overridden by the actor classes.
//
// Every actor is created by class name (world/actor/actortype.h), reads its
// properties through archive() (world/actor/archive.h), is set up once,
// filed into the BSP, processed and drawn by the scene, and destroyed with
// the mission. The calls it makes into the layers above the world (event
// list, mission, sound, the skinned model) go through the world's import
// record (world/imports/worldimports.h).
#pragma once
#include <cstdint>

#include "platform/os/types.h"
#include "runtime/math/bbox.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"
#include "world/actor/actortype.h"

class CInStream;
class COutStream;
class CCollisionInfo;
class CCollisionMesh;
class CStrList;
class CModelInstance;
class CDeformableModelInstance;
class CBox;
class CMotionController;
class CRuleList;
class CCharacter;
class CMainCharacter;
struct SDamageInfo;
struct SReceiveCollisionInfo;
struct SRestingOnActorNotify;
enum ESoftBodyState : int;

// A feeding creature's request to feed on an actor: the actor answers
// through the result flag and the result word.
struct SFeedingInfo {
    int result = 0;
    int resultWord = 0;
};
// A harpoon's request to hold an actor: the actor answers through the
// result flag.
struct SHarpoonInfo {
    int result = 0;
};

// A world position with a location index, which the actor stores and
// archives (index first) without interpreting it.
struct CLocation {
    float x, y, z;
    int index;

    CVector pos() const { return CVector(x, y, z); }
    void setPos(const CVector& p) {
        x = p.x;
        y = p.y;
        z = p.z;
    }
};

// The three enable words.
constexpr u32 kActorEnabled = 0x0078A123u;
constexpr u32 kActorDisabled = 0x06F3874Eu;
constexpr u32 kActorDestroyed = 0x0495FD67u;

// Why an actor stops processing.
enum EStopProcessingReason : int {
    kStopProcessingDisabled = 0,  // the mission disabled the actor
    kStopProcessingOutOfRange = 2,  // none of its rooms is within its simulation distance
};

// setup progress (createStatus).
enum {
    kCreateStatusNone = 0,
    kCreateStatusSettingUp = 1,
    kCreateStatusSetUp = 2,
    kCreateStatusFailed = -1,
};

// An actor reference of a mission file may hold a reserved marker value in
// place of an actor: 0xFF000000 and above, as a 32-bit number. A marker is
// handed on as it was read and never used as an actor.
constexpr uintptr_t kActorPtrMarkerFirst = 0xFF000000u;
constexpr uintptr_t kActorPtrMarkerLast = 0xFFFFFFFFu;
inline bool isActorPtrMarker(const CVorakActor* actor) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(actor);
    return v >= kActorPtrMarkerFirst && v <= kActorPtrMarkerLast;
}

constexpr int kActorNameSize = 32;
constexpr int kActorGroupSize = 12;
constexpr int kActorMaxRooms = 8;
constexpr int kActorMaxAimPoints = 20;

class CVorakActor {
public:
    static CActorType registryEntry;  // "CVorakActor", abstract, the root
    static int fileVersion;
    // The force-link routine's result (1), stored when the program's statics
    // are built (system/forcelink.cpp); 0 in a program without the root.
    static int kludgeDelux;

    char name[kActorNameSize];
    CLocation location;
    CVector orient;  // pitch, heading, bank, each in -pi..pi
    CMatrix dirMat;
    int processPriority;
    float simDistance;
    float boundingRadius;
    CVector boundsCentre;
    CBoundingBox3D boundingBox;
    u32 lastFrameVisible;
    u32 lastFrameProcessed;
    int bspNode;  // -1 when not filed
    CVorakActor** bspPrevLink;
    CVorakActor* bspNext;
    int centreRoom;
    int polysDrawn, vertsDrawn;
    int roomCount;
    int rooms[kActorMaxRooms];
    u32 enableWord;
    int createStatus;
    char group[kActorGroupSize];
    CVorakActor* restingOn;
    CVorakActor* restingHead;
    CVorakActor* restingNext;
    int renderOpaque;
    int renderTransparentFlag;
    int selfIlluminated;
    int collisionOff;
    int neverProcess;
    CCharacter* harpoonedBy;
    int lastAttackId;
    CVorakActor* attachHead;
    CVorakActor* attachNext;
    CVorakActor* attachParent;
    CXForm attachXForm;  // this actor in its parent's frame
    CVorakActor* missionNext;
    CVorakActor** missionPrevLink;

    CVorakActor();
    // Unfiles, detaches, ends resting links, leaves the mission's list and the
    // scene's actor table, and writes kActorDestroyed.
    virtual ~CVorakActor();
    CVorakActor(const CVorakActor&) = delete;
    CVorakActor& operator=(const CVorakActor&) = delete;

    // --- virtual operations ----------------------------------------------------
    // Moves the attached actors with this one.
    virtual void process(float dt);
    virtual void startProcessing() {}
    // Reason 0 stops every sound the actor owns.
    virtual void stopProcessing(EStopProcessingReason reason);
    // False when neither render flag is set, else the portal set's view test.
    virtual bool amIVisible();
    virtual bool render() { return false; }
    virtual bool renderTransparent() { return false; }
    virtual bool renderPostHDR() { return false; }
    virtual bool shouldWeGoTransparent() { return true; }
    virtual void insertDebugInfo() {}
    virtual void removeDebugInfo() {}
    virtual void getFootstepWavName(char*) {}
    // Plays a footstep at `at` on a ground type (world/ground/groundtype.h).
    virtual int playFootstep(const CVector& at, int groundType, float volume, char* prefix);
    // Sounds at (a copy of) the position; the tracked forms follow the actor.
    // The handle, 0 when nothing started.
    virtual int startSfx(const char* sfx);
    virtual int startSfxTracked(const char* sfx);
    virtual int queueSfx(const char* sfx, float delay);
    virtual int queueSfxTracked(const char* sfx, float delay);
    // Whether the query touches this actor (hit fields filled). The base
    // answers only a query of purpose 7, with its bounding box.
    virtual bool collideWithMe(CCollisionInfo& q);
    // The floor under the actor: a floor probe from its position that
    // ignores the actor itself (purpose 8).
    virtual float getFloorHeight();
    virtual CVector getInertialVelocity() { return CVector(0, 0, 0); }
    virtual bool leaveBulletHolesOnMe() { return false; }
    // Writes up to 20 aim points; the count written.
    virtual int getAimPoint(CVector* out) {
        (void)out;
        return 0;
    }
    // A red X of size 2 at each aim point.
    virtual void debugAimPoints();
    virtual bool isMoving() { return false; }
    // setPos with only the parts that differ (exact comparison); nothing when
    // both are equal.
    virtual void warpTo(const CVector& pos, const CVector& orient);
    // Either may be null. Moves and/or turns, then moves the attached actors.
    virtual void setPos(const CVector* pos, const CVector* orient);
    virtual bool amIHidden() { return false; }
    virtual void debug2d() {}
    virtual void getHurt(SDamageInfo&) {}
    virtual void receiveCollision(SReceiveCollisionInfo&) {}
    virtual void notifySetGeometryChanged(const CVector& centre, float radius) {
        (void)centre;
        (void)radius;
    }
    virtual void notifyYouHurtMe(CVorakActor* victim, const SDamageInfo& info) {
        (void)victim;
        (void)info;
    }
    virtual bool canSpawn() { return false; }
    // Enables the actor through the mission, then warps it to the place.
    virtual void spawn(const CLocation& at, const CVector& orient, int);
    virtual CVector getFocusPoint() { return boundsCentre; }
    // Raises the events with the event list's "@this" bound to this actor;
    // null or empty raises nothing.
    virtual void raiseEvent(const char* events);
    virtual int getPickupType(CVorakActor*) { return 0; }
    virtual void startBeingCarried(CVorakActor*) {}
    virtual void stopBeingCarried(CVector*) {}
    virtual void stopCarryingItem(CVorakActor*, CVector*) {}
    virtual bool setPersonGrabbingMe(CVorakActor*) { return false; }
    virtual void setPersonReleasingMe(CVorakActor*, ESoftBodyState) {}
    virtual CVorakActor* whoIsCarryingMe() { return nullptr; }
    virtual CVector getLookAtPoint() { return location.pos(); }
    // Every concrete class returns its own registryEntry; the base is fatal
    // "CVorakActor::getActorType called for %s.  Should never be called for
    // this base class!".
    virtual CActorType* getActorType() const;
    // Kind 1 rides along (warpTo), kind 0 stops resting.
    virtual void restingOnActorNotify(SRestingOnActorNotify& notice);
    // The base properties; overrides call their base first.
    virtual void archive();
    // The base refuses to be fed on and to be harpooned.
    virtual void feedOnMe(SFeedingInfo& info) {
        info.result = 0;
        info.resultWord = 0;
    }
    virtual void harpoonMe(SHarpoonInfo& info) { info.result = 0; }
    virtual bool canBeHarpooned() { return false; }
    virtual int getHarpoonBone() { return -1; }
    virtual bool getHarpooned(CMainCharacter*, const CVector&, int) { return false; }
    virtual void stopGettingHarpooned() { harpoonedBy = nullptr; }
    // Wraps the angles, rebuilds dirMat and the bounds centre, re-attaches to
    // the parent; subclasses call it first and add files to cacheList.
    // False (with a message in errorText) when the actor cannot be set up.
    virtual bool setup(char* errorText, CStrList& cacheList);

    // --- set-up, placing and bookkeeping --------------------------------------
    // setup with status tracking; on failure the fallback box (-3..3), false.
    bool setupGracefully(char* errorText, CStrList& cacheList);
    // setupGracefully; failure is fatal "Cant' setup actor %s.  %s".
    void setupUngracefully();
    void computeDirMat();
    void computeBoundsCenter();
    void setBoundingBox(const CBoundingBox3D& box);
    void insertIntoBsp();
    void removeFromBsp();
    bool processedLastFrame() const;
    bool wasVisible() const;
    void updateLastFrameNumberProcessed();
    void updateLastFrameNumberVisible();
    u32 getLastFrameNumberVisible() const { return lastFrameVisible; }
    // The renderer's origin and instance set to the actor's frame, and back.
    void instance() const;
    void instanceRestore() const;
    const char* getClassName() const { return getActorType()->className; }
    // False for a null expression or a syntax error.
    bool isOfType(const char* expression) const;
    bool isOfTypeHash(int hash) const { return getActorType()->isOfTypeHash(hash); }
    // Leaves the list it is in and appends itself to the list at *head.
    void addToEndOfList(CVorakActor** head);
    // Unlinks the actor from the list it is in (the mission's list).
    void removeFromList();
    void drawBoxSolid(int r, int g, int b, int a) const;
    // The query against the actor's own shapes, tested in the actor's frame
    // (position and dirMat): true on a contact earlier than the query held,
    // which is then taken back into q. A null or empty mesh is no contact.
    bool collideWithMyBoundingBox(CCollisionInfo& q);
    bool collideWithMyCollisionMesh(CCollisionInfo& q, const CCollisionMesh* mesh);
    // The query against the actor's posed skinned model (the import record's
    // model entries): a ray against the model's approximate shape, a still
    // sphere by its distance to it (distance / radius as the time; a radius
    // of 0 or less is no contact), with the part, level of detail and face
    // hit; any other kind against the boxes of the shown parts that have a
    // bone, recording the part. False when the model's box rejects the query, no model is
    // bound (or the record answers none), or nothing earlier is hit.
    bool collideWithMySkeletalModel(CCollisionInfo& q, const CDeformableModelInstance& model);
    CVector getPos() const { return location.pos(); }

    // --- attachments and resting links (world/actor/attach.cpp) -------------
    // Attaches child (null: nothing); a child of another parent moves here.
    // Fatal when child is this actor or one of its ancestors.
    void attachActor(CVorakActor* child);
    // Fatal when the parent does not list this actor.
    void detachMe();
    void restOnActor(CVorakActor* support);
    void stopRestingOnActor();
    void notifyActorsRestingOnMeThatIMoved(const CVector& oldPos, const CVector& oldOrient);
    // Places every attached actor at its relative transform.
    void moveAttachedActors();

    // --- the property archive (world/actor/archive.cpp) ------------------------
    static int archiveMode;  // 1 load, 2 save
    static CInStream* archiveInStream;
    static COutStream* archiveOutStream;
    static CVorakActor* archiveActor;
    static int hideArchiveDescriptions;
    static constexpr int kArchiveIndentSize = 33;
    static char archiveIndentString[kArchiveIndentSize];

    // Reads one actor block into this actor. Fatal on a frame that does not
    // match the class and name, and on any property that does not read.
    void load(CInStream& s);
    // Writes one actor block of this actor (the mission file's form).
    void save(COutStream& s);
    // Every registered type reads as version 1 (the mission then sets the
    // versions its file lists).
    static void goOriginalFileVersions();

    static void archiveInt(int* value, const char* description);
    static void archiveFloat(float* value, const char* description);
    static void archiveBool(bool* value, const char* description);
    static void archiveVector(CVector* value, const char* description);
    // Written and read as pitch, bank, heading.
    static void archiveOrient(CVector* value, const char* description);
    static void archiveQuat(CQuat* value, const char* description);
    static void archiveLocation(CLocation* value, const char* description);
    // A quoted string into a field of size bytes; a longer string is the
    // archive's fatal property error.
    static void archiveString(char* value, int size, const char* description);
    template <int N>
    static void archiveString(char (&value)[N], const char* description) {
        archiveString(value, N, description);
    }
    static void archiveLocalizedString(char* value, int size, const char* description);
    template <int N>
    static void archiveLocalizedString(char (&value)[N], const char* description) {
        archiveLocalizedString(value, N, description);
    }
    static void archiveModelName(CModelInstance* model, const char* description);
    static void archiveModelName(CDeformableModelInstance* model, const char* description);
    // value points to an actor pointer.
    static void archiveActorPtr(void* value, const char* description);
    // At most 5 rules of 99 characters each; more is fatal. The texts are
    // where the import record's ruleListTexts places them.
    static void archiveRuleList(CRuleList* rules, const char* description);
    static void archiveSimBox(CBox* box, const char* description);
    static void archiveMotionState(CMotionController* motion, const char* description);
};

// Deletes through the virtual destructor; null does nothing.
void deleteActor(CVorakActor* actor);
