// Triggers: invisible volumes placed in a level, an upright box or an upright
// cylinder standing on the trigger's position and turned with it. Each frame
// a trigger decides whether something of its kind is inside it (or whether it
// has taken enough damage), turns that into an on/off state by its rule and
// raises its on or off event. The script's "getTriggerActor" reads the actor
// that set it off (triggeringActor). Drawn only in the debug view.
#pragma once
#include "world/actor/actor.h"

// What can set a trigger off (whoTriggers).
enum ETriggerWho : int {
    kTriggerHero = 0,         // a hero of the hero list
    kTriggerNamedActor = 1,   // the actor named by actorTriggerName, with a hero near
    kTriggerLight = 2,        // never: the light test does not work
    kTriggerHitLowest = 3,    // 3 to 6: wasHit; only an explosion sets it, for 6
    kTriggerExplosion = 6,
    kTriggerDamage = 7,       // hit points used up
    kTriggerMotion = 8,       // any actor of the scene that moves
    kTriggerMatchList = 9,    // an actor of matchActorList
};

// How the state follows containment (triggerType).
enum ETriggerRule : int {
    kTriggerContinuous = 0,
    kTriggerOnce = 1,
    kTriggerEntry = 2,
    kTriggerExit = 3,
    kTriggerFlow = 4,
};

class CTrigger : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kNameSize = 80;
    static constexpr int kEventSize = 100;

    float testRadius = 15.0f;
    int triggerType = kTriggerContinuous;
    CVector triggerSize = CVector(5.0f, 9.0f, 5.0f);
    int triggerState = 0;
    int shape = 0;  // 0 box, 1 upright (elliptic) cylinder
    int whoTriggers = kTriggerHero;
    char actorTriggerName[kNameSize] = "nobody";
    char actorTriggerTypes[kNameSize] = "CVorakActor";
    int pressurePlate = 0;
    float lightMin = 0.25f, lightMax = 1.0f;
    char onName[kEventSize] = "";
    char offName[kEventSize] = "";
    int wasContained = 0;
    int wasHit = 0;
    int laserType = 1;
    float hitPoints = 100.0f;
    // The actor found inside this frame (kept while on); null otherwise.
    CVorakActor* triggeringActor = nullptr;
    int autoAimAtMe = 1;
    int kickMe = 0;  // non-zero: solid to movement; 2: only kicks and explosions hurt
    float ignoreDamageThreshold = 0.0f;
    char damageActorWildcard[kEventSize] = "";
    CVorakActor* targetActor = nullptr;
    float initialHitPoints = 100.0f;
    int matchActorCount = 0;
    CVorakActor** matchActorList = nullptr;  // owned
    int flowDirection = 5;  // 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z

    CTrigger();
    ~CTrigger() override;
    CTrigger(const CTrigger&) = delete;
    CTrigger& operator=(const CTrigger&) = delete;

    void process(float dt) override;
    // The debug view's volume, coloured by kind; false when not drawn.
    bool renderTransparent() override;
    bool collideWithMe(CCollisionInfo& q) override;
    // For kind 4 one point, the box's centre in the trigger's frame; else 0.
    int getAimPoint(CVector* points) override;
    // Never stops a projectile; damage counts for kinds 6 and 7 only.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // False when the base declines; fatal "CTrigger out of memory for
    // matchActorList" when the match list cannot be allocated.
    bool setup(char* errorText, CStrList& cacheList) override;

    // Whether the actor (null: no) is inside the volume.
    bool containsActor(CVorakActor* actor);

    // True once "Light triggers broken!" has been reported in this run.
    static bool lightTriggersReported;

private:
    bool somethingInside();
    void freeMatchList();
};
