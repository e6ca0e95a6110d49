// Levers: two-position controls with a value from 0 (off) to 1 (on), set by
// the event command "setLeverState", travelling by themselves toward a target
// the level gives, and spreading to every lever linked to them. Reaching an
// end raises the on or off event, leaving an end plays the lever's sound, and
// a held (not momentary) lever raises its event every frame at an end. The
// value does not move the model.
#pragma once
#include "game/events/rulelist.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CLever : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 100;
    static constexpr float kTravelRate = 6.0f;  // value per second

    CModelInstance model;
    int leverType = 0;  // kept; nothing reads it
    float param = 0.0f;
    char onEvent[kTextSize] = "";
    char offEvent[kTextSize] = "";
    char sound[kTextSize] = "lever-metal.wav";
    int momentaryFlag = 1;  // 0: the end's event is raised every frame
    CLever* linkedLever = nullptr;
    int endVertexIndex = 23;  // kept; nothing reads it
    int moving = 0;
    float moveToPct = 0.0f;
    CRuleList rules = {};  // kept; nothing reads it
    int allowedSides = 2;  // kept; nothing reads it
    int enableCollision = 1;
    int renderInShadowFlag = 0;

    CLever();

    // Sets the value: nothing when it already holds pct; else the lever's
    // off event (pct <= 0 from above 0) or on event (pct >= 1 from below 1),
    // its sound when it leaves an end (unless silent), the value, and the
    // same on the linked lever and every lever linked to this one.
    void setOnPct(float pct, int silent);

    void process(float dt) override;
    bool render() override;
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

private:
    // setOnPct(pct, silent) on the linked lever and every lever linking here.
    void spread(float pct, int silent);
    bool leavesAnEnd(float from, float to) const { return (to > 0 && from <= 0) || (to < 1 && from >= 1); }
};
