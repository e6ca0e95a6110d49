// The event commands: the name(args) pieces of a command string, run at once
// by CEventList::raiseSingleEvent (or only checked, in syntax-check mode).
// Each command reads its argument list with the stream's own scanf into
// fixed buffers; every name that goes on into a fixed field elsewhere is
// measured against that field first and refused with an error when longer.
//
// The services of the built subsystems (mission, script, views, screen,
// sound, level, recorded input) are reached through SEventCommandHooks, so
// that tests can see what a command asked for; the defaults call the real
// ones. Services of subsystems not built yet are called by their own names.
#pragma once

class CVorakActor;
class CGameView;
class CCameraPathActor;

// The argument buffers of the commands.
constexpr int kCommandArgSize = 256;
constexpr int kCommandFlagSize = 32;

struct SEventCommandHooks {
    // The mission: an actor or a group on or off.
    void (*enableActor)(CVorakActor* actor, bool enable);
    void (*enableActorGroup)(const char* group, bool enable);
    // The script's objectives and dialogue database (dbFind: -1 none).
    void (*addObjective)(const char* tag);
    void (*removeObjective)(const char* tag);
    int (*dbFind)(const char* tag);
    // The views' cinematic cameras.
    void (*setCinematCamOrbit)(CGameView* view, CVorakActor* target, float radius, float orbitSpeed,
                               float heightFraction, float offsetHeight, float maxTransitionDistance,
                               float transitionTime, float initialAngle, float orbitTime, float timeFactor);
    void (*setCinematCamLockOn)(CGameView* view, CVorakActor* target, float radius, float heightFraction,
                                float offsetHeight, float angleOffset, float activeTime, float timeFactorTransition,
                                float timeFactor);
    void (*setCinematCamFollow)(CGameView* view, CVorakActor* target, float maxTransitionDistance,
                                float transitionTime, float angleOffset, float distanceOffset);
    void (*setCinematCamNone)(CGameView* view, float maxTransitionDistance, float transitionTime);
    void (*setCinematCamPathActor)(CGameView* view, CCameraPathActor* path, float transitionTime, float startTime,
                                   float timeFactor);
    void (*shakeDueToScript)(CGameView* view, float level, float seconds);
    // The screen extras.
    void (*activateInsetWindow)(float left, float top, float right, float bottom);
    void (*hideInsetWindow)();
    void (*displayBitmap)(const char* file, float seconds);
    // The sound manager and engine; startSfx gives the handle, 0 for none.
    int (*startSfx)(void* owner, const char* sfx);
    bool (*isSfxChannelEnabled)(int channel);
    void (*pushSfxOptions)();
    void (*setNextSfxChannel)(int channel);
    void (*popSfxOptions)();
    void (*killSfx)(int handle);
    void (*fadeSfx)(int handle, float volume, float seconds, int killWhenDone);
    void (*setSfxVol)(int handle, float volume);
    void (*fadeAmbientSound)(float goal, float seconds);
    void (*setMusic)(const char* name);
    // The level: fog, ambient light, water, volumetric fog, path points,
    // breakers and room parts (enableParts of room index).
    void (*setFog)(int r, int g, int b, float fogNear, float fogFar, float seconds);
    void (*setAmbientLight)(float level, float seconds);
    void (*setWaterHeight)(float height, float seconds);
    void (*enableVolumetricFog)(bool on);
    void (*enablePathPoint)(int index, bool on);
    void (*hurtBreaker)(int breaker, float amount);
    void (*enableParts)(int room, const char* pattern, bool on);
    // Recorded input: the length of a file in folder "data" (-1 none), start
    // a recording for a character, stop.
    int (*vcrFileLength)(const char* file);
    void (*vcrLoad)(const char* file, CVorakActor* character);
    void (*vcrStop)();
};
// Replaces the hooks (tests save and restore them).
void setEventCommandHooks(const SEventCommandHooks& hooks);
const SEventCommandHooks& eventCommandHooks();
// The hooks that call the real services.
SEventCommandHooks defaultEventCommandHooks();

// The argument word tables; each returns false for any other word.
bool parseDamageType(const char* word, int& value);
bool parseDeathType(const char* word, int& value);
bool parseObjectiveImage(const char* word, int& value);
bool parseObjectiveState(const char* word, int& value);
bool parseDoorState(const char* word, int& value);
bool parseWeatherType(const char* word, int& value);
// The view a name stands for: "player0" the main view, "inset0" the inset
// view; null for any other.
CGameView* getViewPtrForId(const char* name);
// Reads "(text)" at text[pos] into buf (at most size - 1 characters) and
// advances pos past the ')'; null, or the error text.
const char* parseParenArg(const char* text, int& pos, char* buf, int size, bool needOpen);
// Formats an error into syntaxErrorBuf; returns 0.
int commandParseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
