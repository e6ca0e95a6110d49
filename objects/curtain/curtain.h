// Curtains: a hanging rectangle of textured cloth, a grid of point masses
// (at most 1,000, the patch size doubled until it fits) held by distance
// links to the left, right and upper neighbours, any edge of it pinned.
// Living characters push it aside or lift it, gravity makes it hang and sway
// back; shots tear it, each tear splitting one vertex in two so the cloth
// opens there (ten tears a curtain, one each 0.5 s). It can hang still until
// an event lets it go, and then falls and settles on the floor. It is drawn
// on both faces, opaque or blended. Characters, sight lines and the camera
// pass through it; other queries hit its box with the cloth's ground type.
//
// The cloth steps a fixed 1/60 s a call whatever the frame time; only the
// tear cool-down runs on the frame time.
#pragma once
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "world/actor/actor.h"

// One simulated vertex of the cloth.
struct SCurtainVertex {
    CVector bodyPosition;  // drawn, body axes
    CVector restPosition;  // body axes
    float u, v;
    CVector worldPosition;  // simulated
    CVector velocity;       // world units a second
    CVector prevWorldPosition;
    int linkCount;  // 0 to 3
    int links[4];
    float restLengths[4];
    int pinned;
    int onFloor;  // touched the floor or a character this step
    int torn;     // split, a split copy, or re-linked to one: cannot tear
};

class CCurtain : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 100;
    static constexpr int kMaxGridVertices = 1000;
    static constexpr int kTearSlots = 10;
    static constexpr int kMaxCrash = 100;
    static constexpr int kClothGroundType = 10;

    CVector curtainSize = CVector(4.0f, 4.0f, 0.1f);  // width, height, depth
    textureStruct curtainTexture = {13, 0, "SGLASS.RAW", 0};
    float opacity = 1.0f;
    int transp = 0;
    int cinchedTop = 1, cinchedLeft = 0, cinchedRight = 0, cinchedBottom = 0;
    int falling = 0;
    char letGoEvent[kTextSize] = "none";
    int simulateMe = 1;
    float patchSize = 1.0f;
    int twoSided = 0;
    int zigZag = 0;
    float specFlag = 0.0f;  // stored only
    int clothVertexCount = 0;
    SCurtainVertex* clothVertices = nullptr;
    float inverseStep = 0.0f;
    int cellColumns = 0, cellRows = 0;
    SVertex* renderVertices = nullptr;
    int triangleCount = 0;
    unsigned short* frontIndices = nullptr;
    unsigned short* backIndices = nullptr;
    float weight = 1.0f;  // stored only
    float dampen = 0.99f;
    float spring = 0.0f;
    float friction = 0.5f;
    float gravity = 32.0f;  // stored only
    float floorLevel = 0.0f;
    int hitFloor = 0;
    int stepActive = 0;
    float viewTimer = 0.0f;
    int clothVertexCapacity = 0;
    float tearCooldown = 0.0f;

    CCurtain();
    ~CCurtain() override;

    // One cloth step (see the header comment).
    void process(float dt) override;
    // The opaque pass: both faces unless blended or a shadow renders.
    bool render() override;
    // The blended pass: both faces when blended.
    bool renderTransparent() override;
    // Movement (0), sight (1) and camera (4) queries pass; others hit the
    // box with ground type 10.
    bool collideWithMe(CCollisionInfo& q) override;
    // Clears the hit's stop flag; tears the vertex nearest the hit when it
    // can (not an edge vertex, a torn one or one next to a tear; ten at
    // most; none within 0.5 s of the last).
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // Builds the grid: false when the base set-up fails; fatal
    // "CCurtain::setup - Out of memory" when the arrays cannot be had. A
    // patch of 0 or less, or a cloth narrower or shorter than one patch,
    // gives no cells and nothing drawn.
    bool setup(char* errorText, CStrList& cacheList) override;

    // Draws both faces when the box is in view; true when seen this frame
    // or the last.
    bool renderMe();
    // Vertex normals from the triangles, then the triangles drawn.
    void normalAndRender(SVertex* verts, int count, unsigned short* indices, int triangles);
    // The floor, the characters near the cloth and the links, for one vertex.
    void constrainVertex(SCurtainVertex* vertex);

private:
    void freeGrid();
    void rebuildBox();
    void toWorld(SCurtainVertex& vertex);
};
