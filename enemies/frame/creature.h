// The creature frame: the steps that every creature class repeats the same
// way, shared here so that each class's own module (enemies/beast, ...)
// holds only what makes it that creature. Each class derives directly from
// CCharacter and calls these from its own process, handleRegularSim,
// processAI, checkForDamage, getHurt, getDeadState and render.
//
// The buttons of a creature's control record are its own commands: the AI
// presses one (state 1, time 0) and the class's control step reads and
// clears them in its own order.
#pragma once
#include <span>

#include "characters/character/character.h"

class CMaterial;

// --- switches and controls ---------------------------------------------------------------

// The game's "Enemies: Frozen" switch: while it is on, creatures without a
// script victim leave the hero alone.
bool creaturesIgnoreHero();
// Presses button b of the record (held, time 0).
void pressButton(SControls& controls, int b);
// True when button b is held; it is released (state 0) as it is read.
bool takeButton(SControls& controls, int b);
// The scripted-walk branch of a creature's control owner (processScript 2):
// walk states 0 and 4 end the order (scriptWalkDest cleared, controls
// zeroed), 1 presses the walk button 3, 3 reports the failed walk on the
// debug output; the class then runs its control step.
void creatureScriptWalk(CCharacter& c);
// True when the free creature has nothing to do under the ignore-hero
// switch: no patrol, no script victim, no victim.
bool creatureIdlesUnderSwitch(const CCharacter& c);
// The control owner of a creature's frame (processScript): a pad or a
// recorded input runs its control step (1), a scripted walk the walk branch
// and then the control step (2), and the free creature its AI (0), or only
// asks for standState when it idles under the ignore-hero switch.
template <class Controls, class AI>
void creatureControlOwner(CCharacter& c, float dt, int standState, Controls controlStep, AI aiStep) {
    switch (c.processScript(dt)) {
        case 1:
            c.holdPosActive = 0;
            controlStep();
            break;
        case 2:
            creatureScriptWalk(c);
            controlStep();
            break;
        case 0:
            c.holdPosActive = 1;
            if (creatureIdlesUnderSwitch(c)) {
                if (c.model.model) c.model.setDesiredState(standState);
            } else {
                aiStep();
            }
            break;
        default: break;
    }
}
// The walk of a species' control step: under its AI the walk button 3 (or a
// patrol) gives the forward input 0.25 and burning 0.5; the input moves the
// creature at slow (no input) to fast (full input) units a second. True
// when it turns (a turn input beyond 0.1 either way).
bool creatureWalk(CCharacter& c, float slow, float fast, float dt);

// --- the unset position ------------------------------------------------------------------

// True when the point is the unset marker (x at kUnsetPosition or beyond).
bool creatureIsUnset(const CVector& point);
// The unset marker, kUnsetPosition on every axis.
CVector creatureUnset();

// --- construction, set-up, spawn ----------------------------------------------------------

// The class values every creature's constructor sets: its hit points, model,
// the visibility test, voice letter 'a', blood type, and the personality
// values (courage, marksmanship, evasiveness, intelligence, aggression) each
// drawn in 0.5 .. 1, in that order.
void creatureConstruct(CCharacter& c, float hitPoints, const char* model, EBloodType blood);
// The set-up values every creature takes before the character's set-up:
// awareness and perception 1, the guard distance, the floor walker's path
// key (and its patrol list when it has a patrol), both mode words 2, the
// courage meter from its courage.
void creatureSetupValues(CCharacter& c, float guardDistance);
// A spawn as every creature does it: set up again, standing from
// "standdefault", no patrol, the character's spawn, the courage meter,
// awareness and perception 1.
void creatureSpawn(CCharacter& c, const CLocation& at, const CVector& orient);
// The senses of the goal choice: the hero within guardDistance (inclusive)
// is chosen or lost as chooseVictim says; farther, no victim.
void creatureSenseHero(CCharacter& c, float dt);
// The dead state of the frame: 2 disabled; 0 with health; 2 in a final
// dead pose, with the aftermath once; 1 otherwise (dying).
int creatureDeadState(CCharacter& c, bool inFinalPose, bool killBonus);
// 100 toward an AI-driven character, -100 toward any other.
int creatureAlliance(const CCharacter* other);

// --- animation -------------------------------------------------------------------------------

// Scales the root bone (bone 0) of the posed model and its pose's origin by
// scale on every axis: the model is drawn at that size, its capsule is not.
void creatureScaleRoot(CCharacter& c, float scale);

// Plays dt times the creature's speed of its motions, handing every motion
// event reached to onEvent, then poses the model (its root scaled when
// rootScale is not 1) and runs the after-pose step. Nothing without a model.
template <class F>
void creatureAnimate(CCharacter& c, float dt, F onEvent, float rootScale = 1.0f) {
    if (!c.model.model) return;
    float time = dt * c.speed;
    for (int pass = 0; time > 0.0f && pass < 16; ++pass) {
        const int event = c.model.advance(&time);
        if (!event) break;
        onEvent(event);
    }
    c.model.setToMotion();
    if (rootScale != 1.0f) creatureScaleRoot(c, rootScale);
    c.posingFinished(dt);
}

// --- positions ------------------------------------------------------------------------------

// A bone's origin in the world (its body-space origin through the
// direction matrix, then the position); the position for a bone below 0.
CVector creatureBoneWorld(CCharacter& c, int bone);
// A body-space point in the world.
CVector creatureBodyToWorld(const CCharacter& c, const CVector& body);
// The bone of that name in the creature's skeleton; fatal "Can't find bone
// %s in skeleton %s!" when it has none.
int creatureFindBone(CCharacter& c, const char* bone);
// A record of one bone at weight 1 with an offset in the bone's space.
SVertexBone creatureOneBoneVertex(int bone, float x, float y, float z);
// A bone-bound point (computeOneVertex) in the world; the position without
// a model or a bone.
CVector creatureVertexWorld(CCharacter& c, const SVertexBone& record);
// A damage that starts a death without a hit: of the type, at the position,
// its direction 5 straight ahead.
SDamageInfo creaturePlainDeath(const CCharacter& c, int type);
// The chase and attack goals' step every species shares: an evading
// creature falls back (its destination unset); one without a victim, or
// whose victim is gone, relaxes; a victim only heard is chased; a chaser
// within attack range attacks and an attacker beyond it chases. True when
// the creature keeps attacking within range, where a species may add a test.
bool creatureChaseOrAttackGoal(CCharacter& c);
// The body-state step's death of a species in motion state `state`: burnt
// for `burningDeath` seconds the creature loses its hit points; out of them
// and not yet in its dying or dead states (firstDying to lastDead), it is due
// to die, of the fire when burnt (which leaves no blood pool), else plainly.
// The damage type it dies of, or -1 when no death is due.
int creatureDeathDue(CCharacter& c, int state, int firstDying, int lastDead, float burningDeath);

// --- when the AI may think ------------------------------------------------------------

// How a creature's AI stands in one of its motion states.
enum class EThink : unsigned char {
    Think,  // the AI runs this frame
    Busy,   // the state plays out and the AI waits
    Own,    // the species' own step of the state runs and the AI waits
};
// A row of a species' table: a motion state, its rule and, for a thinking
// state, the turn rate it sets in radians a second (0 leaves the turn rate).
struct SThinkState {
    int state;
    EThink rule;
    float turnPerSecond = 0.0f;
};
// The rule of every creature's shouldProcessAI: aiThinking is 1 while a
// state plays out and 0 while the AI runs. A state in the table takes its
// row's rule (an Own row runs ownStep(state) first, with aiThinking 1); a
// state not in it thinks. True when the AI runs this frame.
template <class Own>
bool creatureMayThink(CCharacter& c, int state, float dt, std::span<const SThinkState> table, Own ownStep) {
    c.aiThinking = 1;
    for (const SThinkState& row : table) {
        if (row.state != state) continue;
        if (row.rule == EThink::Own) ownStep(state);
        if (row.rule != EThink::Think) return false;
        if (row.turnPerSecond != 0.0f) c.turnRate = row.turnPerSecond * dt;
        break;
    }
    c.aiThinking = 0;
    return true;
}
// The zone of the creature's current motion (zone index plus the fraction
// through it); 0 without a model.
float creatureZone(const CCharacter& c);

// --- attacks -------------------------------------------------------------------------------

// The line test of an attack: a sphere of radius 0.5 swept from the
// creature to target, ignoring the creature, every character, elevator and
// breakable. True when nothing (world or any other actor) is in the way.
// lift raises both ends above the feet, so that a sweep between two
// creatures standing on one floor does not meet that floor.
bool creatureAttackLineClear(CCharacter& c, const CVector& target, float lift = 0.0f);
// A blow of the creature against the hero alone: type, amount, the current
// attack id, the creature as inflictor and attacker, spray 0.4, the vector
// to the hero as hit and force vectors.
SDamageInfo creatureBlow(CCharacter& c, int type, float amount);
// The blow applied to the hero's shapes within a sphere (the creature and
// every actor but the hero ignored) through the scene's damage query; true
// when something was hurt.
bool creatureHitSphere(CCharacter& c, const CVector& centre, float radius, SDamageInfo& blow);
// Starts an attack cry of the creature in its attack voice handle: a cry
// still playing there is cut first.
void creatureAttackCry(CCharacter& c, const char* sound);
// A species' voice: its attack cries, voice 5 "SPEAKER-attacksuccess-a-0N.wav"
// with N drawn in 1 .. split and voice 22 with N in split + 1 .. last, in its
// attack voice handle (creatureAttackCry); any other voice the character's
// own line of SPEAKER (saySomething).
void creatureSay(CCharacter& c, int voice, const char* speaker, int split, int last);
// True while the sound of a handle plays (0 never does).
bool creatureSfxPlays(int handle);
// A boss's attack cry, without a position, in the other of its two cry
// handles than the last one used (ptr; the first cry takes handle 1): a cry
// still playing there is cut first.
void creatureBossCry(int (&handles)[2], int& ptr, const char* sound);

// --- movement ------------------------------------------------------------------------------

// The knock-back step: speed falls by 60 a second (not below 0), the
// direction is rescaled to speed * dt (zero when it has no length); the
// model's pending displacement and the knock-back join moveDelta.
void creatureKnockBack(CCharacter& c, float& knockSpeed, CVector& knockDirection, float dt);
// The knock-back of a hurt: the hit direction in the creature's axes at
// length speed (zero for no direction).
CVector creatureKnockDirection(const CCharacter& c, const CVector& hitDirection, float speed);
// An evade point: floor height (plus lift) under the creature, moved by
// distance along x away from the hero, z on the play plane (4). True with
// the point when a ray 0.25 above both ends meets no world geometry.
bool creatureEvadePoint(CCharacter& c, float distance, float lift, CVector* out);
// The same at a given height, the ray rayLift above both ends.
bool creatureEvadePointAt(CCharacter& c, float distance, float height, float rayLift, CVector* out);

// --- death ---------------------------------------------------------------------------------

// The aftermath of a finished death, once (poolMe 0): a blood pool under
// bone 0 unless the creature burned to death (dying), poolMe and aiThinking
// 1, and for a species the kill bonus (the score's event 2).
void creatureAftermath(CCharacter& c, bool killBonus);

// The character's own blood spray and bone fire list, for the creatures'
// hurt and set-up.
void creatureSprayBlood(CCharacter& c, SDamageInfo& damage);
void creatureAddBurnableBone(CCharacter& c, int bone);
void creatureBloodPool(CCharacter& c, const CVector& at);

// --- drawing ----------------------------------------------------------------------------

// The frame's render, the base character's: the actor's transform; when its
// box is visible the frame is marked as seen (not in the shadow pass) and the
// model drawn, with the rag doll's spheres and the motion's debug text while
// motionDebugFlag is set. True when visible.
bool creatureRender(CCharacter& c);
// True when the creature was drawn in this frame.
bool creatureDrawnThisFrame(const CCharacter& c);
// The model drawn a second time with an overlay material at an opacity,
// added (destination blend 1) or laid over (0), the lighting off when unlit.
void creatureRenderOverlay(CCharacter& c, CMaterial& material, float opacity, int destBlend, bool unlit);
// A material reset to its defaults with a texture name.
void creatureMaterial(CMaterial& material, const char* texture);
class CModelInstance;
// A projectile's model drawn after the HDR pass, at a point with its
// orientation angles, both faces shown; nothing without a model.
void creatureRenderProjectile(const CModelInstance& model, const CVector& at, const CVector& angles);
// Fire (102), an explosion (112) or the flame ammunition (10) sets a
// creature that is not yet burning alight on its bones: burnTime starts at
// 0. True when it did.
bool creatureCatchFire(CCharacter& c, const SDamageInfo& damage);

// --- the kill bonus of other kinds ----------------------------------------------------

// The aftermath as creatureAftermath, the kill adding the score event of
// bonusKind (none below 0).
void creatureAftermathOfKind(CCharacter& c, int bonusKind);
// The dead state of the frame (creatureDeadState) for a species whose kill
// adds the score event of bonusKind.
int creatureDeadStateWithBonus(CCharacter& c, bool inFinalPose, int bonusKind);

// --- the shared steps of hurt and of a boss's voice ------------------------------------

// The opening of a species' hurt: a creature unseen in this frame and the
// last takes only stakes, blasts and sonic; then the character's own hurt.
// False when the hit ends there: refused, its own, or the creature no
// longer alive.
bool creatureHurtReaches(CCharacter& c, SDamageInfo& damage);
// The hit taken as it came: its amount applied and the hit stopped, the
// attacker told, blood sprayed, the hit points lowered by the amount.
void creatureTakeHit(CCharacter& c, SDamageInfo& damage);
// A boss's ambient (1), hurt (9) and death (11) lines, "SPEAKER-ambient-a-0N.wav"
// and "SPEAKER-hurt-a-0N.wav" (N 1 to 3, each only while its handle is
// quiet) and "SPEAKER-die-a-01.wav" (cutting a line still playing), without
// a position. False for every other voice.
bool creatureBossLine(CCharacter& c, int voice, const char* speaker);

// --- a standing boss's hit ----------------------------------------------------------------

// The hit a standing boss (the spider, swarm and piranha bosses) takes once
// it has let it through: the bosses' fixed amount, spared while the hero is
// dead (enemies/frame/bossrule.h), the white flash (flash 0.4), the amount
// recorded, the attacker told, blood sprayed at `spray`
// and the hit points lowered. Alive, the boss says its hurt line; out of
// hit points it holds 0, a fire kill leaves no blood pool, a line still
// playing is cut and it says its death line. True when it is to die.
bool creatureBossTakesHit(CCharacter& boss, SDamageInfo& damage, float spray, float& flash);
