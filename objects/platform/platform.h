// Platforms: models that travel along a camera path (a CCameraPathActor)
// and carry what rests on them. The travel parameter is a time along the
// path, 0 its start and the path's total duration its end. Events send a
// platform to the end or back to the start, stop it between and resume it in
// the direction it was stopped in; the script moves it to any time at a rate.
// While it moves it raises its moving event every frame and loops its sound;
// riders are moved by the scene and ask it for its velocity; something
// touching it in water near the surface makes a wake.
//
// A one-shot platform freezes for good when it reaches the start or the end.
// Records older than the path actor (a course file or two end poses, travel
// times) still load: what they held of the course is read and dropped, the
// travel times become rates.
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CCameraPath;

constexpr int kPlatformEventSize = 100;
constexpr int kPlatformSoundSize = 40;

enum EPlatformState : int {
    kPlatformAtStart = 0,
    kPlatformAtEnd = 1,
    kPlatformStopped = 2,  // between the ends
    kPlatformToEnd = 3,
    kPlatformToStart = 4,
};

class CPlatform : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CModelInstance model;  // "question.smf" until the archive names one
    int state;
    int groundType;
    float param;      // path seconds
    float goalParam;  // where the current movement stops
    float currentMovementRate;
    float forwardMovementRate;
    float backwardMovementRate;
    CVorakActor* pathActor;  // used only when it is a CCameraPathActor
    char toStartEvent[kPlatformEventSize];
    char toEndEvent[kPlatformEventSize];
    char stopEvent[kPlatformEventSize];
    char startEvent[kPlatformEventSize];
    char startSound[kPlatformSoundSize];
    char stopSound[kPlatformSoundSize];
    char activeSound[kPlatformSoundSize];
    int activeSoundHandle;
    int oneShot;  // 1 one-shot, 2 frozen at an end; above 2 also hidden
    int plotAsBoxInShadow;  // archived only
    int plotInShadowFlag;
    char movingEvent[kPlatformEventSize];
    int enableCollisionFlag;
    int goTransparentFlag;
    int stoppedDirection;  // the moving state a stop event last halted it in; 0 none

    // Process priority 50: platforms move before what rides them.
    CPlatform();
    ~CPlatform() override;

    // Moves toward path time goal (held to 0 .. the path's end) at rate
    // path seconds a second: toward the end when goal is above param,
    // toward the start when below, no movement when equal. Plays the start
    // sound in every case. Cannot fail.
    virtual void startMoving(float goal, float rate);

    // The events, the movement, the loop sound and the pose on the path.
    void process(float dt) override;
    bool render() override;
    bool shouldWeGoTransparent() override { return goTransparentFlag != 0; }
    // Against the model's collision parts (its box without them); on a hit
    // near the water's surface a wake, and groundType reported.
    bool collideWithMe(CCollisionInfo& q) override;
    // The path's velocity at param times the rate, reversed toward the
    // start; zero when not moving or without a path.
    CVector getInertialVelocity() override;
    bool leaveBulletHolesOnMe() override { return true; }
    // Back on the path first; the support-moved notice goes no further.
    void restingOnActorNotify(SRestingOnActorNotify& notice) override;
    void archive() override;
    // Caches the model (false with its message), takes its box, and puts
    // the platform on its path at param.
    bool setup(char* errorText, CStrList& cacheList) override;

    // The path it follows, or null (no path actor, or one of another class).
    const CCameraPath* path() const;
    // The path's total duration; 0 without a path.
    float pathEnd() const;

private:
    void moveToPath();
};
