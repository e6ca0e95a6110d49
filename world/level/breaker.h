// Breakable level pieces: a named piece of level geometry that takes damage
// and changes its look in stages, each of its parts showing or hiding one
// render part of its room (and perhaps colliding) by the damage stage. The
// portal set reads them from the level file, sorts them by room, and the
// room collision walk tests them with their room. Bullets, explosions, area
// damage and event commands damage them; when the damage reaches the
// strength the piece breaks once: an explosion at its centre, a notice to
// the actors near it that the geometry changed, its event and its sound
// (through the world's import record). The quick save restores each breaker's
// damage by name through setCurrentDamage.
//
// Stages: 0 intact, 1 to stageCount damaged, stageCount + 1 broken.
#pragma once
#include "platform/os/types.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "world/level/room.h"

class CInStream;
class CCollisionInfo;
struct SDamageInfo;

constexpr int kBreakerVersion = 6;
constexpr int kBreakerNameSize = 32;
constexpr int kBreakerStringSize = 100;

class CBreaker {
public:
    struct SPart {
        int type;
        int renderPart;  // index into the room's render parts, -1 none
        int stage;       // the stage at which a type-2 part shows
        bool visible;
        CRoom::CCollisionPart collision;  // empty unless the record has one

        SPart();
    };

    char name[kBreakerNameSize];
    float strength;
    float reserved1, reserved2;
    int partCount;
    SPart* parts;
    int room;  // the room whose render parts it switches, -1 none
    CBoundingBox3D box;
    CVector origin;  // of the parts' packed collision vertices
    int stageCount;  // highest stage of a type-2 part
    float currentDamage;
    bool broken;
    char breakEvent[kBreakerStringSize];
    char breakSound[kBreakerStringSize];
    int stage;

    CBreaker();
    ~CBreaker();
    CBreaker(const CBreaker&) = delete;
    CBreaker& operator=(const CBreaker&) = delete;

    // Reads one breaker record. Fatal "CBreaker::loadBinary - Bad version %d"
    // for a version other than 6, on a negative part count, a short read or a
    // failed allocation.
    void loadBinary(CInStream& s);
    // Adds the damage's amount to the damage taken, updates the stage and
    // the parts, and breaks the piece when the damage first reaches the
    // strength. Cannot fail.
    void getHurt(SDamageInfo& damage);
    // The same with the damage taken set to the value. Cannot fail.
    void setCurrentDamage(float damage);
    // Shows and hides the parts (and the room's render parts) by the stage,
    // then tells the gore that room parts changed. Cannot fail.
    void setPartStatus();
    // Intact again: no damage, stage 0, not broken. Cannot fail.
    void resetState();
    // The query against the visible parts that have triangles; a hit stores
    // the part's index as the query's hit part.
    bool collisionDetection(CCollisionInfo& q);

private:
    // The stage from the damage taken, the break effects once, the parts.
    void updateDamage();
    // The explosion, the notice, the event and the sound of breaking.
    void breakApart();
};
