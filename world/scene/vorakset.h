// The scene: the level in play as the game sees it. It does not own the
// level's geometry: it loads it into the portal set (world/level/portalset.h)
// and forwards the world queries there. What it owns is the per-level view
// of the actors: the table of every actor of the mission, the characters and
// water actors picked out of it, the actors seen by the current view (render
// list), the actors processed this frame (process list), the characters
// nearest the hero and the objective actors. It also holds the camera and
// window the frame is drawn with, and the glows and spots the frame queues.
//
// Exactly one exists, ourSet, reached through gSet. Where the code lives:
//   vorakset.cpp     the tables, the set's lifecycle, the glow and spot queues
//   sceneview.cpp    the camera and window handed to the renderer
//   scenerender.cpp  the order of the render passes of one view
//   actorlists.cpp   the process list (simulation distance) and actor drawing
//   worldqueries.cpp the world queries and the floor and water heights
//   scenelights.cpp  the lights chosen for each actor and for a point
//   meshrender.cpp   the mesh renderer actors and effects draw through
// The passes of its neighbours that one frame's render calls (the level, the
// weather, the HDR pass, the vision modes, the mirrors, the shadows) go
// through the world's record (world/imports/worldimports.h), where tests
// watch their order.
#pragma once
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "world/level/portallight.h"

class CVorakActor;
class CCharacter;
class CWaterActor;
class CCollisionInfo;
class CMesh;
class CMaterial;
class CModel;
class CBonePacket;
struct SVertex;
struct SD3DTLVertex;
struct SOmniLightInfo;
class CXForm;
class CBoundingBox3D;
struct SDamageInfo;
struct SPathCell;
enum EPathPointType : int;

constexpr int kMaxSceneActors = 2000;
constexpr int kSetNameSize = 64;
constexpr int kMaxNearCharacters = 80;
constexpr int kMaxWaterActors = 800;
constexpr int kMaxObjectiveActors = 16;
constexpr int kMaxGlows = 20;
constexpr int kMaxSpots = 10;
constexpr float kNoWaterHeight = -999.9f;

// What a glow does: drawn and lighting actors, drawn only, lighting only.
enum EGlowLightWhat : int { kGlowSpriteAndLight = 0, kGlowSpriteOnly = 1, kGlowLightOnly = 2 };

// The pairs of renderStats, in order.
enum ERenderStat : int {
    kStatMirrors = 0,
    kStatGlows,
    kStatShadows,
    kStatSpots,
    kStatActors,
    kStatOverlay,
    kRenderStatCount
};

// A living character near the hero and its squared distance from him.
struct SNearCharacter {
    CCharacter* character;
    float distanceSq;
};

class CVorakSet {
public:
    char setName[kSetNameSize];      // base name of the set: no folder, no extension
    char setFileName[kSetNameSize];  // setName + ".pst"; empty when none is loaded
    // Every actor of the mission; the mission fills it, the actor destructor
    // removes its own entry.
    int actorCount;
    CVorakActor* actorList[kMaxSceneActors];
    // The actors of actorList that are characters, and those that are water.
    int characterCount;
    CCharacter* characterList[kMaxSceneActors];
    // Entry 0 the hero (distance 0), then the living characters nearest him;
    // rebuilt with the process list, appended to by spawners.
    int nearCharacterCount;
    SNearCharacter nearCharacterList[kMaxNearCharacters];
    int waterActorCount;
    CWaterActor* waterActorList[kMaxWaterActors];
    int objectiveActorCount;
    CVorakActor* objectiveActorList[kMaxObjectiveActors];
    // Polygons and vertices the passes drew (ERenderStat order); only added to.
    int renderStats[kRenderStatCount][2];
    // The ground type given to a floor hit that carries none.
    int defaultGroundType = 2;
    // The actors visible in the current view, in the portal set's draw order.
    int renderCount;
    CVorakActor* renderList[kMaxSceneActors];
    // The actors processed this frame, by ascending process priority.
    int processCount;
    CVorakActor* processList[kMaxSceneActors];
    CVorakActor* inMirrorView;  // the mirror whose view is drawn; null otherwise
    // The mirror whose reflected view render texture 2 holds, copied there
    // before the view's closing clear wiped it from the window, so that the
    // pane can show it; null until a mirror view of this frame drew.
    CVorakActor* mirrorCopied = nullptr;
    int shadowRenderMode;       // non-zero: meshes draw bare geometry
    int shadowMapCount;         // shadow-map debug tiles of this frame

    // --- the set and its tables (vorakset.cpp) -------------------------------
    // Loads the set's geometry through the portal set (the name's folder and
    // extension dropped, ".pst" added); always true, errorText never written.
    // A set that cannot be loaded is fatal in the portal set.
    bool load(const char* setPath, char* errorText);
    // Empties both names and unloads the portal set. Cannot fail.
    void unload();
    // Prepares a loaded set for play: no weather, the level's scene, the
    // window the whole screen, the lights reset. Cannot fail.
    void initScene();
    // Ends play of the set; the lights reset. Cannot fail.
    void killScene();
    // Returns the set to its loaded state between missions (the lights, the
    // queues and the objective actors reset). Cannot fail.
    void resetState();
    // The per-frame step: empties the glow and spot queues, then the portal
    // set's own step. Cannot fail.
    void process();
    // Caches the textures of everything the scene draws. Cannot fail.
    void cacheTextures();
    // Rebuilds the character and water-actor tables from actorList and
    // empties the near-character table to the hero's slot. Fatal "Too many
    // water wators in the set." past 800 water actors.
    void buildCharacterList();
    // Obsolete: fatal "Old function CVorakSet::setSunlight called".
    void setSunlight(CVector direction, float intensity);
    // Removes the first entry equal to actor; the later ones move down.
    void removeActor(CVorakActor* actor);
    // Queues a glow for this frame (lightWhat an EGlowLightWhat); ignored when
    // 20 are queued, size < 0.01 or pos is not potentially visible.
    void addGlowNextFrame(CVector* pos, float size, unsigned colour, int lightWhat, int castShadows,
                          int useWhiteTexture);
    // Queues a spot (orient: pitch, heading, bank) that does not fall on
    // owner; ignored when 10 are queued or pos is not potentially visible.
    void addSpotNextFrame(CVector* pos, CVector* orient, float focal, textureStruct* tex, int blend,
                          CVorakActor* owner);

    // --- the camera (sceneview.cpp) ------------------------------------------
    static CVector camPos;
    static CMatrix camOrient;
    static CVector camVisPos;
    static float camFOV;
    static float camPosX, camPosY, camSizeX, camSizeY;
    // Stores the camera of the view about to render. Cannot fail.
    void setView(const CVector& eye, const CVector& orient, float focalLength, const CVector* visPosition);
    // Stores the window (left, top, right, bottom in pixels). Cannot fail.
    void setWindow(float left, float top, float right, float bottom);
    // Hands the scene camera to the renderer: near and far planes 0.25 and
    // 2550, the window, position, focal length, orientation, fog switch.
    void setCameraView();

    // --- the passes (scenerender.cpp) ----------------------------------------
    // Draws the view (the plain scene or the view's vision mode), then the
    // brightness boost. Cannot fail.
    void render();
    // The plain scene's passes in their fixed order. Cannot fail.
    void renderScene();

    // --- the actors (actorlists.cpp) -----------------------------------------
    // Builds the process list and processes it with the frame time (nothing
    // processes when it is not positive). Cannot fail.
    void processActors();
    // The actors within simulation distance, by priority, and the near
    // characters; start and stop notices to actors entering and leaving range.
    void buildActorProcessList();
    // Opaque then transparent drawing of renderList, last entry first.
    void renderActorList();
    // The post-HDR drawing of renderList, last entry first.
    void renderActorListPostHDR();

    // --- the lights (scenelights.cpp) ----------------------------------------
    // Sets the renderer's lights for drawing actor (null: the default lights).
    void computeActorDynamicLightList(CVorakActor* actor);
    // The lights reaching actor, strongest first, at most maxLights kept.
    void sortOmniLightsOnActor(CVorakActor* actor, int shadowPass, int maxLights);
    // The (at most three) strongest enabled omni lights of room reaching the
    // sphere at point, each with a clear line to it when testOcclusion; info
    // receives them (unused entries null). Cannot fail.
    void findOmniLightsOnPoint(SOmniLightInfo* info, CVector& point, float radius, int room, bool testOcclusion);
    // Sets the renderer's lights from a point search: its lights toward
    // point, the others off, the sun on light 2 (when testSun, only with a
    // clear line toward it), the level ambient. Cannot fail.
    void setOmniLightsFromInfo(SOmniLightInfo* info, CVector& point, CVorakActor* actor, int testSun);

    // --- the world queries (worldqueries.cpp) --------------------------------
    // The portal set's collision query; true on a hit, which q then holds.
    bool collisionDetection(CCollisionInfo& q);
    // The portal set's area damage; the count damaged.
    int damageWorld(CCollisionInfo& q, const SDamageInfo& damage,
                    bool (*filter)(const CCollisionInfo&, SDamageInfo*, void*), void* context);
    // The portal set's damage to the actors near q's shape; the count damaged.
    int damageActors(CCollisionInfo& q, SDamageInfo& damage);
    // At most max actors near p matching the type expression; their count.
    int findActorsInVicinity(const CVector& p, float radius, CVorakActor** out, int max, const char* typeExpression);
    // The portal set's patrol list of the named path points.
    void buildPatrolList(CVector* out, const char* pattern, int max, int typeMask);
    // The portal set's nearest path point of the type; null when none.
    SPathCell* findClosestPathPointOfThisType(const CVector& p, EPathPointType type, int key, float minDist,
                                              float maxDist, float a, float b);
    // Whether the box lies in the renderer's current view and fog range.
    bool isBoxVisible(const CBoundingBox3D& box);
    // The box's projected height in pixels in the renderer's current view.
    float calcBoxPixelHeight(const CBoundingBox3D& box);
    // The height of the floor under p: the world's first hit of a probe from
    // 2 units above p to 98 below it (a ray, or for radius > 0 a falling
    // square of that half-size), else p.y - 98. info (may be null) supplies
    // the probe's ignored actors, flags and purpose, and receives the probe
    // and its hit; a hit without a ground type gets defaultGroundType.
    float getFloorHeight(const CVector& p, float radius, CCollisionInfo* info);
    // The water surface height at p (the level's water, else the first water
    // actor holding p); kNoWaterHeight where there is none.
    float getWaterHeight(const CVector& p);

    // --- meshes (meshrender.cpp) ---------------------------------------------
    // Draws count meshes with their materials (a material shared by
    // consecutive meshes selected once, an unlit one drawn without lighting),
    // each under its transform when xforms is not null, then the specular
    // pass with the first material's map; bare geometry while a shadow map
    // is drawn. Cannot fail.
    void renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms);
    // One mesh with its material, no transform.
    void renderMesh(CMesh* mesh, CMaterial* material);
    // Every part of a static model with its material, no transforms. Fatal
    // "CVorakSet::renderMesh - CModel has too many parts" past 100 parts.
    void renderMesh(const CModel* model);
    // An indexed vertex list with one texture (aura vision adds the glows),
    // then each spot falling on the actor being drawn. Fatal
    // "CVorakSet::renderMesh - Called from shadow mode!" while the renderer
    // draws a shadow.
    void renderMesh(textureStruct* tex, SVertex* verts, int vertCount, unsigned short* indices, int indexCount);
    // A skinned mesh's packets under the bone transforms with the material:
    // lit or unlit in a scene with the specular pass, or the two-pass look of
    // a model shown outside a scene. Cannot fail.
    void renderBoneMesh(CMaterial* material, const CXForm* bones, int boneCount, CBonePacket** packets,
                        int packetCount);
    // The level's light at the vertex as 0xAARRGGBB, alpha the renderer's
    // opacity, each channel at most 255. Cannot fail.
    unsigned lightVertex(SVertex* v);
    // The 128 x 128 screen quad of shadow-map debug tile index (0 to 12);
    // fatal "CVorakSet::setupVertex - No debug tile %d" for another index.
    void setupVertex(SD3DTLVertex* quad, int index);

    // --- later passes (world/posteffects, world/mirror) ----------------------
    void renderAuraVision();
    void renderZoomVision();
    void renderSlowMo();
    void renderBloodRage();

    // --- mirrors and shadow maps (world/mirror/) -----------------------------
    // Draws the pane's room from the camera reflected in the glass pane, then
    // clears the window to black at far depth; false (nothing drawn, camera
    // untouched) when the camera is not in front of the pane or the pane is
    // outside the view.
    bool renderMirrorView(CVorakActor* glass);
    // Does nothing.
    void renderReflectionMap();
    // Ends the scene, copies the frame drawn so far into render texture 0,
    // begins the scene again with the scene camera and selects that texture
    // on stage 0. Cannot fail.
    void selectBackBufferTexture();
    // The shadow maps of the main characters of renderList, between an
    // endScene and a beginScene. Cannot fail.
    void renderShadowPS2();
    // One actor's shadow map from the light (which keeps the near distance,
    // opacity and, for a point light, the aim it is given), projected over
    // the level; nothing for an actor out of range, below the camera, dead,
    // or that drew nothing. Cannot fail.
    void renderShadowMap(CVorakActor* actor, CPortalLight* light);
    // Starts drawing a shadow map into render texture slot: white
    // background, the view at the origin, shadowRenderMode 1. The second
    // argument is not used. Cannot fail.
    void beginShadowRenderPS2(int slot, unsigned int unused);
    // shadowRenderMode: non-zero while a shadow map is drawn.
    int getShadowRenderMode();
};

extern CVorakSet ourSet;
extern CVorakSet* gSet;  // &ourSet

// The glow queue (this frame's glows) and the spot queue.
extern int glowCount;
extern CPortalLight glowList[kMaxGlows];
extern signed char glowLightWhat[kMaxGlows];
extern signed char glowCastShadows[kMaxGlows];
extern signed char glowUseWhiteTexture[kMaxGlows];
extern int spotCount;
extern CPortalLight spotList[kMaxSpots];
extern textureStruct* spotTexList[kMaxSpots];
extern int spotBlendList[kMaxSpots];
extern CVorakActor* spotOwnerList[kMaxSpots];
// 1 between initScene and killScene.
extern int inScene;
// The brightness added after each render (0.25 at start).
extern float gameBrightness;
// The actor whose process is running; null between actors.
extern CVorakActor* gSimActor;
