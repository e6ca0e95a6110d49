// Spawn triggers: invisible boxes that start a spawn sequence when the hero
// enters, stays in or leaves them. A sequence asks up to four spawn points
// in turn, one a frame, to place a creature; the trigger then rests before
// it may start again, and starting holds back up to four linked triggers for
// the same rest so that neighbours do not flood an area. An optional sound
// grows as the hero approaches (within 45 units in his play plane) and
// ducks the level's ambience meanwhile. Drawn only in the debug view.
#pragma once
#include "world/actor/actor.h"

class CSpawn;

class CSpawnTrigger : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kSpawnPoints = 4;
    static constexpr int kLinkedTriggers = 4;
    static constexpr int kWavNameSize = 64;
    static constexpr float kSoundReach = 45.0f;

    float testRadius = 99999.9f;
    int triggerType = 0;  // 0, 1 while inside; 2 on entry; 3 on exit; other never
    CVector triggerSize = CVector(5.0f, 9.0f, 5.0f);
    int triggerState = 0;  // the debug view's only
    unsigned char heroInside = 0;
    unsigned char heroWasInside = 0;
    CSpawn* spawnEmitter[kSpawnPoints] = {};
    float delayTimer = 0.0f;
    float maxDelayTimer = 30.0f;
    int spawnIndex = -1;  // next spawn point of the running sequence; -1 idle
    CSpawnTrigger* spawnTrigger[kLinkedTriggers] = {};
    CVorakActor* triggeringHero = nullptr;
    int mustFace = 1;            // kept; nothing reads it
    float mustFaceAngle = 90.0f; // kept; nothing reads it
    char wavName[kWavNameSize] = "";
    int wavHandle = 0;

    CSpawnTrigger();
    ~CSpawnTrigger() override;

    void process(float seconds) override;
    bool renderTransparent() override;
    // Only queries of purpose 7, by the bounding box.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    // References that name no spawn point (or no spawn trigger) are dropped.
    bool setup(char* errorText, CStrList& cacheList) override;
    // Clears every spawn point and linked trigger reference to the actor;
    // for calling on every spawn trigger before an actor is deleted.
    virtual void aboutToRemoveActor(CVorakActor* actor);

    // Whether the actor (null: no) is enabled, in the trigger's location and
    // has the centre of its box within the radius and inside the box.
    bool containsActor(CVorakActor* actor);

private:
    void proximitySound();
    // One step of a sequence: start it (holding the linked triggers back),
    // end it, or ask the next spawn point.
    void spawnStep();
};
