// The scene: the mission's actor table and the mesh renderer through which
// models draw. The rest of the scene (render passes, process and render
// lists, lights) is added to this class as it is built.
#pragma once
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CVorakActor;
class CCharacter;
class CCollisionInfo;
class CMesh;
class CMaterial;
class CXForm;
class CBoundingBox3D;
class CGlass;
struct textureStruct;

constexpr int kMaxSceneActors = 2000;
constexpr int kMaxObjectiveActors = 16;
constexpr int kSetNameSize = 64;
constexpr int kMaxNearbyCharacters = 80;
constexpr float kNoWaterHeight = -999.9f;

// A living character near the hero and its squared distance from him.
struct SNearbyCharacter {
    CCharacter* character;
    float distSq;
};

class CVorakSet {
public:
    // Every actor of the mission; the mission fills it, the actor destructor
    // removes its own entry.
    int actorCount;
    CVorakActor* actorList[kMaxSceneActors];
    // The actors of actorList that are characters.
    int characterCount;
    CCharacter* characterList[kMaxSceneActors];
    // The actors the objective markers point at, in the order added.
    int objectiveActorCount = 0;
    CVorakActor* objectiveActors[kMaxObjectiveActors] = {};
    // The loaded set's file name; empty when none is loaded.
    char setFileName[kSetNameSize];
    // The ground type given to a floor hit that carries none.
    int defaultGroundType = 2;
    // The mirror pane whose view is being drawn; null otherwise.
    CGlass* inMirrorView = nullptr;
    // The living characters near the hero, listed with the process list:
    // entry 0 is the hero (distance 0); when the list is full a closer
    // character replaces the farthest.
    int nearbyCharacterCount;
    SNearbyCharacter nearbyCharacters[kMaxNearbyCharacters];

    // The height of the floor under p: the world's first hit of a probe from
    // 2 units above p to 98 below it (a ray, or for radius > 0 a falling
    // square of that half-size), else p.y - 98. info (may be null) supplies
    // the probe's ignored actors, flags and purpose, and receives the probe
    // and its hit; a hit without a ground type gets defaultGroundType.
    float getFloorHeight(const CVector& p, float radius, CCollisionInfo* info);
    // Removes the first entry equal to actor; the later ones move down.
    void removeActor(CVorakActor* actor);
    // Whether the box lies in the renderer's current view and within fog
    // range.
    bool isBoxVisible(const CBoundingBox3D& box);
    // Obsolete: always fatal "Old function CVorakSet::setSunlight called".
    void setSunlight(const CVector& direction, float intensity);
    // Loads the set's geometry through the portal set; always true, and
    // errorText is never written.
    bool load(const char* setPath, char* errorText);
    // Forgets the loaded set and unloads the portal set. Cannot fail.
    void unload();
    // Returns the loaded set to its state before play (a mission restart on
    // the same set). Cannot fail.
    void resetState();
    // Rebuilds the character table from the actor table. Cannot fail.
    void buildCharacterList();
    // Queues a projected spot (orient: pitch, heading, bank) for the next
    // frame; dropped when the queue is full. Cannot fail.
    void addSpotNextFrame(CVector* pos, CVector* orient, float focal, textureStruct* tex, int blend,
                          CVorakActor* owner);
    // The frame loop's scene steps: prepare the scene for play, release it
    // after play, run the scene's own step and every active actor's process.
    // Cannot fail.
    void initScene();
    void killScene();
    void process();
    void processActors();
    // Draws count meshes with their materials, each under its transform when
    // xforms is not null.
    void renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms);

    // --- the view and the world queries of the game views (sceneview.cpp) ---
    // The scene camera: position, direction matrix of the angles, focal
    // length, the visibility point (the eye when null), and the window.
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
    // 2550, the window, position, focal length, orientation.
    void setCameraView();
    // Renders the scene for the current camera and window.
    void render();
    // Runs the query against the level and the actors it does not ignore;
    // true on a hit, with time, point and normal filled.
    bool collisionDetection(CCollisionInfo& q);
    // The water surface height at p; kNoWaterHeight where there is none.
    float getWaterHeight(const CVector& p);
};

extern CVorakSet ourSet;
extern CVorakSet* gSet;  // &ourSet
