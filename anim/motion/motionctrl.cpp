/*
 * Plays an object's motions by cutting the given time into stretches that stop early at a signal,
 * an exit frame or a tween's end. A pass of advance first lets checkTransitions move toward
 * desiredState, then plays one tween step or one advanceComplex stretch, and returns early when a
 * signal was crossed. These methods share curMotion and curFrame, and a negative tweenFraction
 * means no tween runs. A frame of -1 is resolved by findPatchToFrame from the current position, so
 * target frames are worked out before curMotion changes. A name loaded before the list waits in
 * pendingMotionName until setMotionListPtr resolves it.
 */
#include "anim/motion/motionctrl.h"

#include <cstdio>
#include <cstring>

#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/gtfo.h"
#include "world/actor/actor.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

int motionDebugFlag = 0;

namespace {

// The buffer fits any 32-bit id: 6 letters, at most 11 characters of number and the terminator
// make 18 bytes.
void raiseSignal(int id) {
    char event[24];
    snprintf(event, sizeof event, "signal%d", id);
    worldImports().raiseEvent(event);
}

// Relies on the four tween types being consecutive values in SMotion.
bool isTweenType(int type) { return type >= SMotion::kPoseToPose && type <= SMotion::kMotionToMotion; }

// The first signal in stored order whose frame lies from start to
// *end + 0.001 (both inclusive) gives its id, and *end becomes its frame +
// 0.001; a later signal within the shortened stretch replaces it.
int findSignal(const SMotion* m, float start, float* end) {
    // Id 0 means that no signal was crossed. Shortening *end at each match makes the earliest
    // signal win in either stored order: from 0 to 10 with signals at 8 and 3, *end goes to 8.001
    // and then 3.001. The 0.001 puts the next stretch's start past the signal, so it is not raised
    // twice.
    int id = 0;
    for (int i = 0; i < m->signalCount; ++i) {
        const float f = float(m->signals[i].frame);
        if (f >= start && f <= *end + 0.001f) {
            id = m->signals[i].id;
            *end = f + 0.001f;
        }
    }
    return id;
}

}  // namespace

CMotionController::CMotionController()
    : motionList(nullptr),
      curMotion(0),
      curFrame(0.0f),
      tweenType(0),
      tweenRate(0.0f),
      tweenFraction(-1.0f),
      tweenSourceMotion(0),
      tweenSourceFrame(0.0f),
      desiredState(-1),
      pendingTransition(nullptr),
      stretchEnd(0.0f) {
    pendingMotionName[0] = 0;
    // Construction cannot reach a derived class's override.
    CMotionController::cancelTween();
}

CMotionController::~CMotionController() {}

float CMotionController::findPatchToFrame(int, float, int) {
    GTFO("CMotionController::findPatchToFrame should never be called for this base class!");
}

// Leaves the tween's source and rate as they were; the negative fraction is what marks them as out
// of use.
void CMotionController::cancelTween() {
    tweenType = 0;
    tweenFraction = -1.0f;
}

void CMotionController::processFrames(int, float, float, float) {}

void CMotionController::aboutToBeginTween(const SMotion::STransition&) {}

void CMotionController::setMotionListPtr(const CMotionList* list) {
    motionList = list;
    // With a null list the name is kept for a later call. Without a held name curMotion stays as
    // it is, so an index chosen for another list is not checked here.
    if (pendingMotionName[0] && list) {
        const int m = list->findMotionByName(pendingMotionName, false);
        curMotion = m >= 0 ? m : 0;
        pendingMotionName[0] = 0;
    }
}

const SMotion* CMotionController::getCurMotionPtr() const {
    if (!motionList) GTFO("CMotionController - no motion list set");
    return motionList->motion(curMotion);
}

void CMotionController::setDesiredState(int state) {
    if (state < 0) {
        desiredState = -1;
        return;
    }
    // Without a list the count is 0, so any state from 0 up is fatal.
    const int count = motionList ? motionList->stateCount : 0;
    if (state >= count)
        GTFO("CMotionController::setDesiredState - invalid state index %d, state count : %d", state, count);
    desiredState = state;
    checkTransitions();
}

void CMotionController::setDesiredState(const char* name) {
    if (!motionList) GTFO("Can't find state \"%s\" in motion list", name);
    setDesiredState(motionList->findStateByName(name, true));
}

void CMotionController::skipToMotion(int motion, float frame) {
    // Must come before curMotion and curFrame are overwritten, since the hook matches against the
    // position being left.
    if (frame == -1.0f) frame = findPatchToFrame(curMotion, curFrame, motion);
    curMotion = motion;
    curFrame = frame;
    // The pending transition belongs to the motion just left. desiredState stays, so the next
    // checkTransitions may lead away from the new motion again.
    pendingTransition = nullptr;
    cancelTween();
}

void CMotionController::skipToMotion(const char* name, float frame) {
    if (!motionList) GTFO("Can't find motion \"%s\" in motion list", name);
    skipToMotion(motionList->findMotionByName(name, true), frame);
}

float CMotionController::targetFrame(const SMotion::STransition& t) {
    return t.frame == -1.0f ? findPatchToFrame(curMotion, curFrame, t.motion) : t.frame;
}

// Starts the tween of transition t toward frame of its motion.
void CMotionController::takeTween(const SMotion::STransition& t, float frame) {
    // The hook runs before any field changes, so a derived class can still read the outgoing
    // motion and frame. If a tween is already running, its current motion becomes the new source
    // and its old source is dropped.
    aboutToBeginTween(t);
    tweenSourceMotion = curMotion;
    tweenSourceFrame = curFrame;
    curMotion = t.motion;
    curFrame = frame;
    tweenType = t.type;
    tweenFraction = 1.0f;
    // Callers take this path with a duration above 0. A duration of 0.25 seconds gives a rate of
    // 4, so a step of 0.1 seconds lowers the fraction from 1 to 0.6.
    tweenRate = 1.0f / t.duration;
    // A set flag makes the state just entered the desired one, so the controller stays there
    // instead of going on toward the earlier request.
    if (t.flag) desiredState = motionList->motion(curMotion)->state;
}

// Takes at most one transition per call. The motion it leads to may still have another state; the
// next call then goes on from that motion's own table, so a route can run through several motions.
bool CMotionController::checkTransitions() {
    if (!motionList) return false;
    const SMotion* m = getCurMotionPtr();
    if (desiredState < 0 || m->state == desiredState) {
        pendingTransition = nullptr;
        return false;
    }
    // A wait already chosen for this state stands, and the motion plays on toward its exit frame.
    if (pendingTransition && pendingTransition->targetState == desiredState) return false;
    const SMotion::STransition* t = nullptr;
    for (int i = 0; i < m->transitionCount; ++i)
        if (m->transitions[i].targetState == desiredState) {
            t = &m->transitions[i];
            break;
        }
    if (!t || t == pendingTransition) return false;
    pendingTransition = nullptr;
    switch (t->type) {
    // targetFrame reads the old curMotion and curFrame, so it comes before both assignments.
    case SMotion::kJump: {
        cancelTween();
        const float frame = targetFrame(*t);
        curMotion = t->motion;
        curFrame = frame;
        cancelTween();
        if (t->flag) desiredState = motionList->motion(curMotion)->state;
        return true;
    }
    // Nothing moves yet, hence false. advanceComplex uses the stored motion and frame once the
    // exit frame is reached.
    case SMotion::kWaitForEnd:
        cancelTween();
        pendingTransition = t;
        return false;
    case SMotion::kPoseToPose:
    case SMotion::kPoseToMotion:
    case SMotion::kMotionToPose:
    case SMotion::kMotionToMotion: {
        const float frame = targetFrame(*t);
        // A tween without duration becomes a jump, which also keeps takeTween from dividing by
        // zero.
        if (t->duration <= 0.0f) {
            cancelTween();
            curMotion = t->motion;
            curFrame = frame;
            cancelTween();
            if (t->flag) desiredState = motionList->motion(curMotion)->state;
            return true;
        }
        takeTween(*t, frame);
        return true;
    }
    // An unknown type is passed over here, while advance treats one in an end transition as fatal.
    default:
        return false;
    }
}

int CMotionController::advanceComplex(int motion, float startFrame, float* time, SMotion::STransition* command) {
    const SMotion* m = motionList->motion(motion);
    float end = startFrame + *time * m->fps;
    // Comes before the exit test, so that a signal ahead of the exit frame stops the stretch
    // there.
    const int id = findSignal(m, startFrame, &end);
    // A stretch never hands back more time than it was given.
    auto seconds = [&](float frames) {
        const float s = m->fps > 0.0f ? frames / m->fps : 0.0f;
        return s > 0.0f ? s : 0.0f;
    };
    if (end >= float(m->exitFrame) - 0.0001f) {
        processFrames(motion, startFrame, float(m->exitFrame), 1.0f);
        *command = m->endTransition;
        // The waiting transition replaces just the target motion and frame. Type, duration and
        // flag stay those of the end transition, so an end that blends still blends, toward the
        // pending motion.
        if (pendingTransition && pendingTransition->type == SMotion::kWaitForEnd) {
            command->motion = pendingTransition->motion;
            command->frame = pendingTransition->frame;
        }
        *time = seconds(float(m->exitFrame) - startFrame);
        stretchEnd = float(m->exitFrame);
    } else {
        // A stretch that stops inside the motion is reported as a jump to the same motion at the
        // frame reached, so advance needs no separate case for ordinary playback.
        processFrames(motion, startFrame, end, 1.0f);
        *command = SMotion::STransition{0, SMotion::kJump, motion, end, 0.0f, 0};
        if (id) *time = seconds(end - startFrame);
        stretchEnd = end;
    }
    return id;
}

float CMotionController::cutStepAtSignalOrEnd(int motion, float frame, float step) const {
    const SMotion* m = motionList->motion(motion);
    if (m->fps <= 0.0f) return step;
    float end = frame + step * m->fps;
    findSignal(m, frame, &end);
    if (end > float(m->frameCount)) end = float(m->frameCount);
    float cut = (end - frame) / m->fps;
    if (cut < 0.0f) cut = 0.0f;
    // findSignal may move the end slightly beyond the step, so the smaller value is taken.
    return cut < step ? cut : step;
}

// Works through pointers, so that the same code moves either the current or the source side of the
// tween, and may change its motion as well as its frame.
int CMotionController::playTweenSide(s32* motion, float* frame, float step, float weight) {
    const SMotion* m = motionList->motion(*motion);
    float end = *frame + step * m->fps;
    // The step was already cut to just past the signal; the search is repeated to get its id, and
    // its tolerance absorbs rounding in the recomputed end.
    const int id = findSignal(m, *frame, &end);
    if (end >= float(m->frameCount) - 0.0001f) {
        processFrames(*motion, *frame, float(m->frameCount), weight);
        const SMotion::STransition& e = m->endTransition;
        // A tween cannot start inside another one, so a side whose end transition is a tween holds
        // its last frame: 19 for a motion of 20 frames.
        if (isTweenType(e.type)) {
            *frame = float(m->frameCount) - 1.0f;
        } else {
            // The patch is sought from the last frame of the old motion, so it is computed before
            // *motion changes.
            const float f = e.frame == -1.0f ? findPatchToFrame(*motion, float(m->frameCount) - 1.0f, e.motion) : e.frame;
            *motion = e.motion;
            *frame = f;
        }
    } else {
        processFrames(*motion, *frame, end, weight);
        *frame = end;
    }
    return id;
}

int CMotionController::advance(float* time) {
    if (!motionList) {
        *time = 0.0f;
        return 0;
    }
    for (int pass = 0; pass < kMaxPasses && *time > 0.00001f; ++pass) {
        // A transition taken here uses up a pass but no time, so the pass limit also ends a chain
        // of transitions that would never settle.
        if (checkTransitions()) continue;
        float step = *time;
        int id = 0;
        if (tweenFraction >= 0.0f) {
            // Seconds left in the tween: a fraction of 0.6 at a rate of 4 leaves 0.15. A longer
            // step is cut to this, and the rest is played by a later pass.
            float limit = tweenRate > 0.0f ? tweenFraction / tweenRate : step;
            if (limit < 0.0f) limit = 0.0f;
            if (limit < step) step = limit;
            if (step > 0.0f) {
                bool current, source;
                // A side that is a pose stays on its frame; a side that is a motion plays on
                // during the blend.
                switch (tweenType) {
                case SMotion::kPoseToPose: current = source = false; break;
                case SMotion::kPoseToMotion: current = true, source = false; break;
                case SMotion::kMotionToPose: current = false, source = true; break;
                case SMotion::kMotionToMotion: current = source = true; break;
                default:
                    GTFO("CMotionController::advance: Tweening active but invalid tweenType: %d", tweenType);
                }
                if (current) step = cutStepAtSignalOrEnd(curMotion, curFrame, step);
                // Starts from the step already cut for the current side, so both sides play the
                // same time and stop at the earlier event.
                if (source) step = cutStepAtSignalOrEnd(tweenSourceMotion, tweenSourceFrame, step);
                int currentId = 0, sourceId = 0;
                if (current) currentId = playTweenSide(&curMotion, &curFrame, step, tweenFraction);
                if (source) sourceId = playTweenSide(&tweenSourceMotion, &tweenSourceFrame, step, 1.0f - tweenFraction);
                // One id can be returned per call; the current motion's takes precedence.
                id = currentId ? currentId : sourceId;
            }
            tweenFraction -= step * tweenRate;
            // The small threshold ends a tween that rounding would otherwise leave with a sliver
            // of fraction.
            if (tweenFraction < 0.0001f) cancelTween();
        } else {
            SMotion::STransition command;
            // step comes back as the time really played and is what gets taken off *time below.
            id = advanceComplex(curMotion, curFrame, &step, &command);
            switch (command.type) {
            case SMotion::kJump:
            // Also the path of ordinary playback, where command leads back to the same motion at
            // stretchEnd.
            case SMotion::kWaitForEnd: {
                // Where the stretch stopped is the current frame of a patch.
                curFrame = stretchEnd;
                const float frame = targetFrame(command);
                curMotion = command.motion;
                curFrame = frame;
                if (command.flag) desiredState = motionList->motion(curMotion)->state;
                break;
            }
            case SMotion::kPoseToPose:
            case SMotion::kPoseToMotion:
            case SMotion::kMotionToPose:
            case SMotion::kMotionToMotion: {
                curFrame = stretchEnd;
                const float frame = targetFrame(command);
                if (command.duration <= 0.0f) {
                    curMotion = command.motion;
                    curFrame = frame;
                    pendingTransition = nullptr;
                    cancelTween();
                    if (command.flag) desiredState = motionList->motion(curMotion)->state;
                } else {
                    takeTween(command, frame);
                }
                break;
            }
            default:
                GTFO("Invalid transition command returned by CMotionControler::advanceComplex: %d", command.type);
            }
        }
        *time -= step;
        // The waited-for motion has been reached, so the request is served.
        if (pendingTransition && pendingTransition->motion == curMotion) pendingTransition = nullptr;
        // The unplayed time stays in *time, so the caller can call again. With 0.1 seconds at 30
        // frames per second and a signal one frame ahead, about 0.067 remains.
        if (id) {
            raiseSignal(id);
            return id;
        }
    }
    *time = 0.0f;
    return 0;
}

// The zone entries are boundary frames in rising order, so n of them make n + 1 zones. With 40
// frames and boundaries 10 and 30, frame 20 gives 1 + 10/20 = 1.5 and frame 35 gives 2 + 5/10 =
// 2.5.
float CMotionController::getCurZone() const {
    const SMotion* m = getCurMotionPtr();
    if (curFrame <= 0.0f) return 0.0f;
    if (curFrame >= float(m->frameCount)) return float(m->zoneCount + 1);
    float prev = 0.0f;
    for (int i = 0; i < m->zoneCount; ++i) {
        const float b = float(m->zones[i]);
        // curFrame is at least prev and below b here, so the divisor is above zero.
        if (b > curFrame) return float(i) + (curFrame - prev) / (b - prev);
        prev = b;
    }
    return float(m->zoneCount) + (curFrame - prev) / (float(m->frameCount) - prev);
}

float CMotionController::getStatePct(int state) const {
    const int current = getCurMotionPtr()->state;
    // The source's share falls with the fraction while the current motion's grows: with different
    // states, a fraction of 0.25 gives 0.25 and 0.75.
    if (tweenFraction >= 0.0f) {
        if (motionList->motion(tweenSourceMotion)->state == state) return tweenFraction;
        if (current == state) return 1.0f - tweenFraction;
        return 0.0f;
    }
    return current == state ? 1.0f : 0.0f;
}

int CMotionController::getCurState() const { return getCurMotionPtr()->state; }

void CMotionController::getCurTweenData(STweenData* out) const {
    out->tweenType = tweenType;
    out->tweenRate = tweenRate;
    out->tweenFraction = tweenFraction;
    out->curMotion = curMotion;
    out->curMotionState = getCurMotionPtr()->state;
    out->curFrame = curFrame;
    // Otherwise the source fields keep whatever the caller had in them.
    if (tweenFraction > 0.0f) {
        out->sourceMotion = tweenSourceMotion;
        out->sourceMotionState = motionList->motion(tweenSourceMotion)->state;
        out->sourceFrame = tweenSourceFrame;
    }
}

void CMotionController::save(COutStream& out, const char* prefix) const {
    if (pendingMotionName[0] || motionList) {
        // A name still waiting for its list is written back as it was read, so saving before the
        // list is set loses nothing.
        const char* name = pendingMotionName[0] ? pendingMotionName : getCurMotionPtr()->name;
        out.printf("%s\"%s\",%g // current motion name, curFrameNumber\n", prefix, name, double(curFrame));
    } else {
        out.printf("%s%d,%g // current motion number, curFrameNumber\n", prefix, curMotion, double(curFrame));
    }
}

// Restores the motion and frame alone; desiredState, any tween and any pending transition are not
// part of the line.
void CMotionController::load(CInStream& in) {
    in.scanf(" ");
    pendingMotionName[0] = 0;
    curMotion = -1;
    int motion = 0;
    float frame = 0.0f;
    // The numeric form is tried first; a quoted name fails it and goes to the second form, whose
    // 31 characters leave room for the terminator.
    if (in.scanf("%d,%f", &motion, &frame) == 2) {
        curMotion = motion;
    } else if (in.scanf("\"%31[^\"]\" , %f", pendingMotionName, &frame) != 2) {
        GTFO("CMotionController::load - error parsing file");
    }
    curFrame = frame;
    in.skipLine(1);
    // A name read while a list is set is resolved at once.
    if (pendingMotionName[0] && motionList) setMotionListPtr(motionList);
}

void CMotionController::debug(int x, int y) const {
    if (!gDebugFont || !motionList) return;
    const CBitFont& f = *gDebugFont;
    const int line = int(float(f.lineHeight) * f.scale);
    const unsigned white = 0xFFFFFFFFu, black = 0xFF000000u;
    const SMotion* m = getCurMotionPtr();
    char text[128];
    if (desiredState >= 0 && desiredState != m->state)
        snprintf(text, sizeof text, "%s -> %s", motionList->stateName(m->state), motionList->stateName(desiredState));
    else
        snprintf(text, sizeof text, "%s", motionList->stateName(m->state));
    f.drawText(text, x, y, white, black);
    y += line;
    snprintf(text, sizeof text, "%s : %5.2f", m->name, double(curFrame));
    f.drawText(text, x, y, white, black);
    y += line;
    if (tweenFraction >= 0.0f && isTweenType(tweenType)) {
        // Indexed by type, so the order must follow the enum; isTweenType above keeps the index
        // from 0 to 3.
        static const char* const kinds[] = {"Tween pose->pose %.3f", "Tween pose->motion %.3f",
                                            "Tween motion->pose %.3f", "Tween motion->motion %.3f"};
        snprintf(text, sizeof text, kinds[tweenType - SMotion::kPoseToPose], double(tweenFraction));
        f.drawText(text, x, y, white, black);
        y += line;
        snprintf(text, sizeof text, "From %s %5.2f", motionList->motion(tweenSourceMotion)->name,
                 double(tweenSourceFrame));
        f.drawText(text, x, y, white, black);
    }
}

void CMotionController::debug(CVorakActor* actor) const {
    if (!motionDebugFlag || !actor || !gDebugFont) return;
    if (gSet && gSet->shadowRenderMode) return;
    const float top[3] = {0.0f, actor->boundingBox.max.y, 0.0f};
    STVertex v;
    CMini3D::rotatePoint(top, &v);
    if (v.outcode != 0) return;
    const CBitFont& f = *gDebugFont;
    const int x = int(v.sx) - 35, y = int(v.sy) - 33;
    f.drawText(actor->name, x, y, 0xFFFFFFFFu, 0xFF000000u);
    // The motion text starts one line below the name.
    debug(x, y + int(float(f.lineHeight) * f.scale));
}
