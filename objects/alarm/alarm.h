// Alarms: breakable wall fixtures with a red bulb of their own. Level events
// switch one on and off; while it rings (5 s from its start) it whistles,
// lights its bulb and asks up to four spawn points for enemies, at most four
// a ringing. Shot down to its damaged look it sparks for 5 s and then blows
// up: an explosion, a shower of sparks and an electric burst that hurts what
// stands next to it. A blown alarm is dead: events, damage and collision
// pass it by, and nothing makes it ring, spark or explode again.
//
// Its hit points, part choice and damage filter are the breakable's; the
// part query (from every hit and every draw) moves it to sparking, showing
// its damaged look, or blows it up, showing its broken look.
#pragma once
#include "objects/breakable/breakable.h"

class CLiteBulb;
class CSpawn;

// alarmState.
enum EAlarmState : int {
    kAlarmRinging = 0,
    kAlarmIdle = 1,
    kAlarmSparking = 2,
    kAlarmBlown = 3,
};

class CAlarm : public CBreakable {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kSpawnPoints = 4;
    static constexpr int kMaxSpawnsPerRinging = 4;
    static constexpr float kRingSeconds = 5.0f;
    static constexpr float kSparkSeconds = 5.0f;
    static constexpr float kBurstRadius = 4.0f;
    static constexpr const char* kRingSound = "w_mortarwhistle.wav @3";
    static constexpr const char* kSparkSound = "spark1.wav @1";
    static constexpr const char* kBlowSound = "cattle-prod.wav @ 6.0";

    CSpawn* spawnEmitter[kSpawnPoints] = {};
    CLiteBulb* bulb = nullptr;  // owned; not in the mission
    int alarmState = kAlarmIdle;
    int alarmSfx = 0;
    float ringTimer = 0.0f;
    float blowTimer = 0.0f;
    int spawnCount = 0;  // enemies spawned in the current ringing

    // Creates the bulb; fatal "CAlarm out of memory for its bulb" when it
    // cannot be allocated.
    CAlarm();
    // Kills the alarm's sound and destroys the bulb.
    ~CAlarm() override;

    // Starts a 5 s ringing from idle; nothing while ringing, sparking or
    // blown.
    void activateAlarm();
    // Back to idle and silent, from ringing or sparking; a blown alarm stays
    // blown.
    void deActivateAlarm();
    // The explosion, sparks and burst, once; the alarm is blown afterwards.
    void blowupAlarm();

    void process(float dt) override;
    // The breakable's drawing, then the bulb while neither sparking nor
    // blown; always true.
    bool render() override;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // The breakable's set-up, then the bulb's ("lightbulb4alarm.smf", lit,
    // radius 0.5, at the alarm). References that name no spawn point are
    // dropped.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The breakable's rule; the damaged part starts sparking, the broken
    // part blows the alarm up.
    int getPartIndex() override;

private:
    // Shows the one state part of the three (the breakable draws every
    // shown state part).
    void showLook(int part);
    void stopSound();
    void spark();
};
