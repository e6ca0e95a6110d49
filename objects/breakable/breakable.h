// CBreakable: the placed prop that is shot, burnt, blown up, pushed, carried
// and harpooned (crates, barrels, furniture, panels, fixtures). Its static
// model is split by part names into state parts ("*intact*", "*damaged*",
// "*broken*") and chunk parts that fly off when it breaks. Hits take hit
// points; at zero the prop breaks: chunks fly, debris bursts, an optional
// explosion goes off, a ground-typed sound plays through a ring of four
// shared by every prop, and its broke event is raised. A prop with a weight
// tumbles as a CBox. It can instead lose one chunk per hit (piece mode),
// answer only kicks, burn, leak oil, ride a fuse and re-arm itself.
//
// The alarm and the pipe derive from it: they override getPartIndex, which
// breakIt, render, renderTransparent and setup call through the class table.
//
// The effects of a prop go through propEffects() (a record of calls whose
// defaults are the fire's, the gore's and the effect cache's), so that tests
// can count them; debris and explosions go through the world record's
// entries.
#pragma once
#include "anim/rigid/box.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CMesh;
struct SDamageInfo;

// The prop's effect calls; the defaults are the fire's chunk and the gore's
// oil globs and mist.
struct SPropEffects {
    // One flying mesh chunk (CFire::createChunk).
    void (*createChunk)(CVector* position, CVector* orient, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, int debrisKind, int flag, unsigned colour);
    // Globs of blood of a kind thrown from a point along a direction.
    void (*createBloodGlobs)(CVector* point, CVector* direction, int count, int bloodKind);
    // A puff of mist of a kind at a point.
    void (*createBloodMist)(CVector* point, int bloodKind);
    // The effect cache and the live effects (effects/particles/particles.h).
    int (*cacheEffect)(const char* fileName);
    unsigned (*startEffect)(const char* fileName, const CVector& position, const CVector& direction, float limit);
    bool (*isEffectActive)(unsigned handle);
    void (*killEffect)(unsigned handle);
    void (*setEffectPosition)(unsigned handle, const CVector& position);
};
const SPropEffects& propEffects();
void setPropEffects(const SPropEffects& effects);

// The hit sound and break sound of a ground type (null for none); 0 and the
// types past the table are unlisted (not ground typed).
struct SPropGround {
    const char* hitSound;
    const char* breakSound;
    bool listed;
};
SPropGround propGround(int groundType);

class CBreakable : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kLoopNameSize = 20;
    static constexpr int kSoundNameSize = 64;
    static constexpr int kEventSize = 100;
    static constexpr int kMaxDrawnParts = 256;
    static constexpr int kMaxChunkPart = 100;
    static constexpr int kRingSize = 4;
    static constexpr int kBurnableGround = 7;
    static constexpr float kBurnSeconds = 12.0f;

    CModelInstance model;
    char loopWavName[kLoopNameSize] = "";
    int loopSfx = 0;
    float weightInPounds = 0.0f;
    CBox simBox;  // mode -1 until set up
    int groundType = 0;
    int plotInShadowFlag = 1;
    int aimAtMe = 0;
    int collisionFlag = 1;     // 0 never, 1 always, 2 until broken
    int blockLineOfSight = 0;  // 0 never, 1 always, 2 until broken
    char hitSound[kSoundNameSize] = "";
    float hitPoints = 10.0f;
    float impactCooldown = 0.0f;
    int canBreak = 0;  // 0 never; 1 once; 2 re-arms with full hit points
    int anchored = 1;  // 0 free; 1 fixed; 2 fixed until broken
    int breakAnimation = 0;
    int debrisColorRed = 0, debrisColorGreen = 0, debrisColorBlue = 0, debrisColorAlpha = 0;
    unsigned debrisColor = 0;
    unsigned fireEffect = 0;
    CVector harpoonPull = CVector(0, 0, 0);
    CVorakActor* carrier = nullptr;
    char breakEvent[kEventSize] = "";
    char brokeEvent[kEventSize] = "";
    char breakWavName[kSoundNameSize] = "";
    int moveUpWard = 0;  // fuse mode
    float fuseTimer = 0.0f;
    float waitToExplodeTime = 0.0f;
    bool fused = false;
    float trailScale = 0.0f;
    CVector myVelocity = CVector(0, 0, 0);
    CVector myAngVel = CVector(0, 0, 0);
    int intactPart = -1, damagedPart = -1, brokenPart = -1;
    int chunkCount = 0;
    float ignoreDamageThreshold = 0.0f;
    float initialHitPoints = 0.0f;
    float explosiveForce = 0.0f;
    float explosiveRadius = 0.0f;
    bool simulating = true;
    int breakByPiece = 0;
    int transparentFlag = 0;
    int requiresKick = 0;
    int containsOil = 0;
    int shatterFromCollision = 1;
    int piecesBlown = 0;
    int burnState = 0;  // 0 never burnt, 1 burning, 2 burnt out
    CMaterial burntMaterial;

    // The ring every break and hit sound of every prop goes through.
    static int handleList[kRingSize];
    static int handleListPtr;
    // The batch of one draw.
    static CMesh* meshList[kMaxDrawnParts];
    static CMaterial* materialList[kMaxDrawnParts];
    static const char* const kBoxFireFxFilename;  // "onfire.fx"
    static const char* const kFireFxFilename;     // "breakableTrail.fx"

    CBreakable();
    ~CBreakable() override;

    void process(float dt) override;
    // The state part (or the shown chunks in piece mode) and the burnt
    // overlay in one batch; true when the box was visible.
    bool render() override;
    bool renderTransparent() override;
    bool renderPostHDR() override;
    bool shouldWeGoTransparent() override { return transparentFlag != 0; }
    bool collideWithMe(CCollisionInfo& q) override;
    int getAimPoint(CVector*) override { return -1; }
    void setPos(const CVector* pos, const CVector* orient) override;
    // The damage filter: burning and splinters on ground type 7, kick-only
    // props, the attack id and the threshold, the fuse; breakIt for the rest.
    void getHurt(SDamageInfo& hit) override;
    void startBeingCarried(CVorakActor* by) override;
    void stopBeingCarried(CVector*) override;
    void archive() override;
    bool canBeHarpooned() override { return aimAtMe != 0; }
    bool getHarpooned(CMainCharacter* hero, const CVector& pull, int) override;
    bool setup(char* errorText, CStrList& cacheList) override;
    // Applies a hit that passed the filter.
    virtual void breakIt(SDamageInfo& hit);
    // The part number of the state part to show now; -1 for none.
    virtual int getPartIndex();

    // Sets up the box from the bounding box (nothing without weight; mode -1
    // when the model is not loaded).
    void setupSimBox();
    // Throws one chunk part.
    void blowChunk(int part, SDamageInfo& hit);
    bool broken() const { return hitPoints <= 0.0f; }

private:
    void breakNow();
    void playRingSound(const char* sfx);
    void refreshBox();
    bool effectRunning() const;
};
