// The scene: the mission's actor table and the mesh renderer through which
// models draw. The rest of the scene (render passes, process and render
// lists, lights) is added to this class as it is built.
#pragma once

class CVorakActor;
class CCharacter;
class CCollisionInfo;
class CVector;
class CMesh;
class CMaterial;
class CXForm;
class CBoundingBox3D;

constexpr int kMaxSceneActors = 2000;
constexpr int kSetNameSize = 64;
constexpr int kMaxNearbyCharacters = 80;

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
    // The loaded set's file name; empty when none is loaded.
    char setFileName[kSetNameSize];
    // The ground type given to a floor hit that carries none.
    int defaultGroundType = 2;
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
    // Draws count meshes with their materials, each under its transform when
    // xforms is not null.
    void renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms);
};

extern CVorakSet ourSet;
extern CVorakSet* gSet;  // &ourSet
