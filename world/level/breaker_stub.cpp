// Stand-in bodies of the breakable pieces, until they are built: a breaker
// record reads whole, so that a level loads, and its visible parts collide.
#include <cstring>
#include <new>

#include "runtime/base/gtfo.h"
#include "world/collision/collisioninfo.h"
#include "world/level/breaker.h"
#include "world/level/levelio.h"

// No render part and stage -1 mark a part not yet read. It starts visible, so it collides as soon
// as it has triangles.
CBreaker::SPart::SPart() : type(0), renderPart(-1), stage(-1), visible(true) {
    // TODO: placeholder
}

// The null array and zero count let the destructor and the part loops work on a breaker that was
// never loaded.
CBreaker::CBreaker()
    : strength(100.0f),
      reserved1(0.0f),
      reserved2(50.0f),
      partCount(0),
      parts(nullptr),
      room(-1),
      origin(0.0f, 0.0f, 0.0f),
      stageCount(0),
      currentDamage(0.0f),
      broken(false),
      stage(0) {
    // TODO: placeholder
    name[0] = 0;
    breakEvent[0] = 0;
    breakSound[0] = 0;
    box.empty();
}

CBreaker::~CBreaker() {
    // TODO: placeholder
    delete[] parts;
}

void CBreaker::loadBinary(CInStream& s) {
    // TODO: placeholder
    static const char* const who = "CBreaker::loadBinary";
    // The version is checked before anything else is read, because the layout of the rest depends
    // on it.
    const int version = levelio::readS32(s, who);
    if (version != kBreakerVersion) GTFO("CBreaker::loadBinary - Bad version %d", version);
    levelio::readName(s, name, kBreakerNameSize, who);
    strength = levelio::readFloat(s, who);
    reserved1 = levelio::readFloat(s, who);
    reserved2 = levelio::readFloat(s, who);
    levelio::readName(s, breakEvent, kBreakerStringSize, who);
    levelio::readName(s, breakSound, kBreakerStringSize, who);
    room = levelio::readS32(s, who);
    box.min = levelio::readVector(s, who);
    box.max = levelio::readVector(s, who);
    origin = levelio::readVector(s, who);
    const int count = levelio::readS32(s, who);
    if (count < 0) GTFO("CBreaker::loadBinary - Breaker %s has %d parts", name, count);
    // The old array goes before the new one is made, so loading twice into one breaker does not
    // leak.
    delete[] parts;
    parts = nullptr;
    partCount = 0;
    stageCount = 0;
    // A count of zero allocates nothing and leaves parts null.
    if (count > 0) {
        parts = new (std::nothrow) SPart[count];
        if (!parts) GTFO("Out of memory");
        partCount = count;
    }
    for (int p = 0; p < partCount; ++p) {
        SPart& part = parts[p];
        part.type = levelio::readS32(s, who);
        part.renderPart = levelio::readS32(s, who);
        part.stage = levelio::readS32(s, who);
        // The flag read here tells whether a collision block follows; reading one without it would
        // put the stream out of step for the next part.
        if (levelio::readS32(s, who)) part.collision.loadBinary(s);
        // The highest type-2 stage wins, whatever the order: stages 2, 1 and 4 give 4.
        if (part.type == 2 && part.stage > stageCount) stageCount = part.stage;
    }
}

void CBreaker::getHurt(SDamageInfo& damage) {
    // TODO: placeholder
    (void)damage;
}

void CBreaker::setCurrentDamage(float damage) {
    // TODO: placeholder
    currentDamage = damage;
}

void CBreaker::setPartStatus() {
    // TODO: placeholder
}

void CBreaker::resetState() {
    // TODO: placeholder
    currentDamage = 0.0f;
    stage = 0;
    broken = false;
    setPartStatus();
}

bool CBreaker::collisionDetection(CCollisionInfo& q) {
    // TODO: placeholder
    if (q.trivialRejectBox(box)) return false;
    bool hit = false;
    for (int p = 0; p < partCount; ++p) {
        // Hidden parts and parts without triangles cannot be hit.
        if (!parts[p].visible || parts[p].collision.triCount <= 0) continue;
        if (!parts[p].collision.collisionDetection(q, origin)) continue;
        q.hitPart = p;
        hit = true;
        // A query that needs only a yes or no ends at the first part hit; others test all parts,
        // and hitPart holds the last one that reported a hit.
        if (q.stopAtFirstHit) return true;
    }
    return hit;
}
