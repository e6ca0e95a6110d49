// The motion controller: plays the motions of one motion list (a skeleton)
// for one animated object. It keeps the current motion and frame, walks from
// motion to motion by the transitions toward a desired state, blends across
// tweens, raises the event "signal%d" at each signal that playback crosses
// (to the event list, through the world's import record, and hands the id
// back to the caller), and saves and restores its position as one line of
// an actor's archive.
//
// It draws no pose itself: through four virtual hooks it asks the object
// that derives from it (the skinned model instance) to match frames, to note
// a tween's start, to forget a tween and to account for the frames played.
#pragma once
#include "anim/motion/motion.h"
#include "platform/os/types.h"
#include "runtime/files/stream.h"

class CVorakActor;

class CMotionController {
public:
    static constexpr int kMotionNameSize = 32;
    static constexpr int kMaxPasses = 5;

    struct STweenData {
        s32 tweenType;
        float tweenRate;
        float tweenFraction;
        s32 curMotion;
        s32 curMotionState;
        float curFrame;
        // Only while the fraction is above 0.
        s32 sourceMotion;
        s32 sourceMotionState;
        float sourceFrame;
    };

    const CMotionList* motionList;  // not owned
    s32 curMotion;
    float curFrame;
    s32 tweenType;       // 0 none, or a transition type 3 to 6
    float tweenRate;     // per second
    float tweenFraction; // 1 at a tween's start, down to 0; -1 when none
    s32 tweenSourceMotion;
    float tweenSourceFrame;
    s32 desiredState;    // -1 none
    const SMotion::STransition* pendingTransition;  // a chosen wait-for-the-end transition
    char pendingMotionName[kMotionNameSize];

    CMotionController();
    virtual ~CMotionController();

    // The frame of toMotion at which to go on from frame of motion. The base
    // is fatal: derived classes say.
    virtual float findPatchToFrame(int motion, float frame, int toMotion);
    // Ends any tween.
    virtual void cancelTween();
    // Told of every stretch of frames played, with the motion's weight in the
    // blend; the base does nothing.
    virtual void processFrames(int motion, float fromFrame, float toFrame, float weight);
    // Told just before a tween starts, while the old state still holds; the
    // base does nothing.
    virtual void aboutToBeginTween(const SMotion::STransition& transition);

    // Sets the list; a motion name held from a loaded line is resolved now
    // (its first match, else motion 0).
    void setMotionListPtr(const CMotionList* list);
    const CMotionList* getMotionListPtr() const { return motionList; }
    // The current motion; fatal without a list or for a bad index.
    const SMotion* getCurMotionPtr() const;

    // -1 (or any negative state) clears the request; a state at or beyond the
    // list's state count is fatal "CMotionController::setDesiredState -
    // invalid state index %d, state count : %d". Runs the transitions at once.
    void setDesiredState(int state);
    // By name; fatal "Can't find state "%s" in motion list" for a miss.
    void setDesiredState(const char* name);
    // Jumps without raising signals or playing frames; a frame of -1.0 asks
    // findPatchToFrame.
    void skipToMotion(int motion, float frame);
    // By name; fatal "Can't find motion "%s" in motion list" for a miss.
    void skipToMotion(const char* name, float frame);

    // Plays *time seconds in at most five passes. Returns 0 when the time was
    // used (or dropped after five passes; *time is then 0), or the id of the
    // signal crossed, with *time the seconds still to play. Fatal for an
    // invalid tween or transition type.
    int advance(float* time);
    // Takes the current motion's first transition toward the desired state;
    // true when the controller moved to another motion.
    bool checkTransitions();

    // The zone position of the current frame (zone index plus the fraction
    // through it).
    float getCurZone() const;
    // How much of the current blend belongs to state.
    float getStatePct(int state) const;
    int getCurState() const;
    void getCurTweenData(STweenData* out) const;

    // The motion-state line: prefix, then "name",frame (or index,frame).
    void save(COutStream& out, const char* prefix) const;
    // Reads a line written by save; fatal "CMotionController::load - error
    // parsing file" when neither form reads.
    void load(CInStream& in);

    // Debug text at a screen position, with the debug font.
    void debug(int x, int y) const;
    // While motionDebugFlag is set, outside the shadow pass: the actor's name
    // and the lines above, from 35 pixels left of and 33 above where the top
    // of its bounding box over its origin lands on the screen. Called inside
    // the actor's instance transform, so the point is in the actor's frame.
    // Nothing when that point is off the screen.
    void debug(CVorakActor* actor) const;

protected:
    // Plays a stretch of one motion without a tween; returns a signal id or
    // 0 and fills the transition to take next.
    int advanceComplex(int motion, float startFrame, float* time, SMotion::STransition* command);

private:
    // One side of a tween plays step seconds with a weight; returns a signal
    // id or 0.
    int playTweenSide(s32* motion, float* frame, float step, float weight);
    float cutStepAtSignalOrEnd(int motion, float frame, float step) const;
    void takeTween(const SMotion::STransition& t, float frame);
    float targetFrame(const SMotion::STransition& t);

    float stretchEnd;  // where advanceComplex's stretch stopped
};

// Set while motion debug text is to be shown.
extern int motionDebugFlag;
