// Spawn points: markers placed where creatures enter play. A spawn point
// never runs a step of its own: the event command "spawnCharacter", alarms
// and spawn triggers ask it for an enemy, and it takes a creature of its
// class from the characters the mission already holds (a disabled one first,
// else one far from the hero and the cameras) and places it at the point,
// facing the point's orientation. No actor is created at run time. Drawn
// only in the debug view, as a box coloured by the creature class.
#pragma once
#include "world/actor/actor.h"

class CSpawn : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kClassNameSize = 32;

    int enemySpawnType = 0;
    // The class expression handed to the mission; set from enemySpawnType
    // at set-up.
    char spawnClassName[kClassNameSize] = "CCharacter";
    CVector spawnBoxSize = CVector(1.0f, 1.0f, 1.0f);  // debug box; not archived

    CSpawn();

    // The class name a creature type selects; null where the type keeps
    // "CCharacter" (0, 3 and the types past the table).
    static const char* classNameOf(int enemySpawnType);

    // Places a creature of the class at the point: true when one was placed.
    // False when the scene's active-character list is full (80), the mission
    // offers none, or the offered actor is no character. A placed creature
    // joins the active-character list at once, so that further spawns of
    // the same frame count it.
    bool spawnNewEnemy();

    // The debug view's box; false when not drawn.
    bool renderTransparent() override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;
};
