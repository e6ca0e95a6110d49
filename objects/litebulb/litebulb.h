// Light bulbs: placed light fixtures, a static model that level events
// switch on and off, with a sound at each switch and an optional hum loop.
// While lit and seen (this frame or the last) the bulb queues a point light
// near itself every frame, which lights the world and the actors around it,
// and the actor is marked self-illuminated (a frame after each switch). The
// alarm owns one as its lamp and drives it through the same fields.
#pragma once
#include "render/model/modelinstance.h"
#include "render/texture/texture.h"
#include "world/actor/actor.h"

class CLiteBulb : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kWavNameSize = 20;
    static constexpr int kEventSize = 100;
    static constexpr const char* kDefaultHalo = "default_light.tif";

    CModelInstance model;
    char loopWavName[kWavNameSize] = "";
    int loopSfx = 0;
    int groundType = 0;     // kept; nothing reads it
    int collisionFlag = 0;  // read from version 1 only; nothing reads it
    int lightState = 0;     // 0 off; 1 (or more) lit
    int haloColorRed = 0, haloColorGreen = 0, haloColorBlue = 0, haloColorAlpha = 0;  // before version 9
    unsigned lightColor = 0x808080u;  // 0xAARRGGBB
    textureStruct lightTexture = {};  // loaded at set-up; never drawn
    int lightEmitLight = 1;
    float lightRadius = 22.0f;
    int drawModel = 1;
    char liteOnEvent[kEventSize] = "";
    char liteOffEvent[kEventSize] = "";
    char liteOnWavName[kWavNameSize] = "";
    char liteOffWavName[kWavNameSize] = "";
    int lightHaloFlag = 0;  // kept; nothing reads it
    CVector lightPosOffset = CVector(0, 0, 0);  // body space
    int lightWhatFlag = 0;  // 0 world and actors, 1 world, 2 actors
    int castShadows = 0;

    CLiteBulb();
    // Kills the hum loop.
    ~CLiteBulb() override;

    void process(float dt) override;
    // The model when the box is visible (under the debug display even with
    // drawModel 0); whether the bulb was seen this frame or the last.
    bool render() override;
    bool renderTransparent() override { return true; }
    // Only queries of purpose 7, against the model's box.
    bool collideWithMe(CCollisionInfo& q) override;
    // Moves and turns without refiling the bulb in the world.
    void warpTo(const CVector& position, const CVector& orientation) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

    void setLightHaloFlag(int on) { lightHaloFlag = on; }
    // While lit: queues the point light at position + offset for the next
    // frame.
    void positionSpotlight();
};
