// The calls that the characters' damage, gore and dismemberment make into
// the combat effects: severed body parts, blood, explosions and dust puffs.
// They go through one record so that a test can watch what a hit throws
// off; every entry's default is the real call (effects/), and nothing else
// ever changes the record.
#pragma once
#include "effects/gore/gore.h"
#include "runtime/math/vector.h"

class CBodyPart;
class CVorakActor;
class CCharacter;
enum EDebrisType : int;

struct SCharacterEffectCalls {
    // createBodyPart (effects/bodypart): null when none could be made.
    CBodyPart* (*createBodyPart)(const CVector& position, const CVector& orientation, const CVector* velocity,
                                 const CVorakActor* owner, int bloodType);
    // CBodyPart::finalize: the piece is launched.
    void (*finalizeBodyPart)(CBodyPart* part);
    // CBodyPart::attachSound: a playing sound follows the piece.
    void (*attachSound)(CBodyPart* part, int sfxHandle);
    // CGore::createBloodGlobs, createBloodMist, createBloodPool.
    void (*bloodGlobs)(CVector* point, CVector* velocity, int count, EBloodType blood);
    void (*bloodMist)(CVector* point, EBloodType blood);
    void (*bloodPool)(CVector* point, EBloodType blood);
    // CFire::createExplosion and CFire::createDebris.
    void (*explosion)(CVector* position, float strength, float radius, float value, int kind, CVector vector);
    void (*debris)(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                   float life, unsigned colour, float value, int variant);
};
const SCharacterEffectCalls& characterEffectCalls();
void setCharacterEffectCalls(const SCharacterEffectCalls& calls);

// The bullet body-hit sounds shared by every character: the three handles
// and the character each one follows.
constexpr int kBodyHitSounds = 3;
int bodyHitSound(int slot);
// Stops the body-hit sounds that follow the character (it is going away).
void forgetBodyHitSounds(const CCharacter* character);

// The time until the next aura puff, shared by every character.
extern float auraTimer;

// The aura's health ratio: hit points over the maximum, held in 0..1; a
// maximum of 0 or less counts as 1.
float auraHealthRatio(float hitPoints, float maxHitPoints);

// The body-fire effect, cached at set-up.
extern const char* const kBodyFireFxFilename;
