// The scene: the mission's actor table and the mesh renderer through which
// models draw. The rest of the scene (render passes, process and render
// lists, lights) is added to this class as it is built.
#pragma once

class CVorakActor;
class CCharacter;
class CMesh;
class CMaterial;
class CXForm;

constexpr int kMaxSceneActors = 2000;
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
    // The living characters near the hero, listed with the process list:
    // entry 0 is the hero (distance 0); when the list is full a closer
    // character replaces the farthest.
    int nearbyCharacterCount;
    SNearbyCharacter nearbyCharacters[kMaxNearbyCharacters];

    // Removes the first entry equal to actor; the later ones move down.
    void removeActor(CVorakActor* actor);
    // Draws count meshes with their materials, each under its transform when
    // xforms is not null.
    void renderMesh(CMesh** meshes, CMaterial** materials, int count, const CXForm** xforms);
};

extern CVorakSet ourSet;
extern CVorakSet* gSet;  // &ourSet
