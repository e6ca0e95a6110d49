// CGlass: a pane of glass or a mirror placed in a level: a textured,
// translucent, two-sided quad with a fake specular reflection and an
// optional glow sprite in front of it. Damage shatters it while its
// breakable condition holds (by default always); so do its break event and
// a grenade passing through it. Shattering cuts the pane into 128 triangular
// shards that fall, land, spin and skid for two seconds, leaving up to eight
// stuck in the frame.
//
// The shards come from one pool of 512 shared by every pane, in four blocks
// of 128 taken in turn. A fifth shattering takes the oldest block: its
// previous pane gives it up first (that pane's shard animation ends), so no
// shard is stepped or drawn for two panes.
#pragma once
#include "effects/fire/particle.h"
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "world/actor/actor.h"

// One triangle of a shattered pane: its front and its back face, relative to
// its centre, turning as it falls.
class CGlassShard : public CVorakParticle {
public:
    CVector angles = CVector(0, 0, 0);
    CVector spin = CVector(0, 0, 0);  // radians per second on each angle
    SVertex vertices[6] = {};         // front triangle, then reversed
    float groundHeight = 0.0f;  // the floor below the pane

    // From six vertices (the front triangle and the back face) in the world:
    // centred on 0.333 of the front's corners, normals from each face, a fall
    // from rest to dropHeight (the base's mode-1 floor), then to ground.
    void create(SVertex* six, float dropHeight, float ground);
    using CVorakParticle::create;
    // The first landing (at the pane's base) sends it on to the floor,
    // spinning and skidding and shrunk in its plane. Always 0: it bounces.
    int hit(CVector* normal) override;
};

class CGlass : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kShardsPerPane = 128;
    static constexpr int kPoolSize = 512;
    static constexpr int kBlocks = kPoolSize / kShardsPerPane;
    static constexpr int kMaxStuck = 8;
    static constexpr int kEventSize = 100;
    static constexpr int kSoundNameSize = 64;
    static constexpr float kShardSeconds = 2.0f;

    CVector glassSize = CVector(4.0f, 4.0f, 0.1f);  // width, height, thickness
    textureStruct glassTexture = {};
    textureStruct glowTexture = {};
    float glowBias = 4.0f;
    float glowScale = 1.25f;
    float glowScaleY = 1.25f;
    float glowOpacity = 0.5f;
    float opacity = 0.5f;
    float shardTimer = 0.0f;
    int shattered = 0;  // non-zero once broken
    char breakEvent[kEventSize] = "";
    int mirrorFlag = 0;  // non-zero: the pane is a mirror
    char breakableCondition[kEventSize] = "true";
    int reflectInEditor = 0;  // kept with the pane
    char breakWavName[kSoundNameSize] = "shat_glass??.wav@2.0";
    CGlassShard* shardBlock = nullptr;
    int stuckShardCount = 0;
    CGlassShard stuckShards[kMaxStuck];
    int breakSfx = 0;

    static CGlassShard masterShardList[kPoolSize];
    static int nextShard;
    static textureStruct reflection;
    // The pane whose shards each block holds (null: none).
    static CGlass* blockOwner[kBlocks];

    CGlass();
    ~CGlass() override;

    void process(float dt) override;
    // The intact pane (after the grenade test) or its shards.
    bool renderTransparent() override;
    bool collideWithMe(CCollisionInfo& q) override;
    // Shatters the pane when its breakable condition holds.
    void getHurt(SDamageInfo&) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

    // Nothing when already shattered.
    void shatter(CVector*);
    bool renderMe();

private:
    void releaseBlock();
};

// The fake specular pass of the triangles under the current origin.
void specMap(SVertex* vertices, int count, unsigned short* indices, int triangles);
// The world-to-texture matrix (the renderer's row order) of the projected
// texture coordinates that put a point where the current view shows it in
// a copy of the whole screen filling the texture across and the fraction
// `fill` of it down: a mirror reads its reflected view so.
void worldToScreenCopy(float* worldToTexture, float fill);
