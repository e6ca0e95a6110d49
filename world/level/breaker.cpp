// The breakable level pieces: the record, the damage stages, the parts shown
// by stage and the one-time break effects.
#include "world/level/breaker.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "runtime/base/gtfo.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/levelio.h"
#include "world/level/portalset.h"

namespace {

// Actors this near the centre of a piece that breaks are told that the
// geometry changed.
constexpr float kBreakNoticeRadius = 20.0f;
// The explosion a breaking piece makes: harmless, with its effects, sound
// and camera shake.
constexpr float kBreakExplosionRadius = 10.0f;
constexpr float kBreakExplosionStrength = 500.0f;
constexpr int kBreakExplosionKind = 1;

// A copy of a string field that ends inside the field, whatever the field
// holds.
void copyField(char* out, const char* field, int size) {
    // Stopping at size - 1 leaves room for the terminator: a field of 100 bytes with no zero in it
    // gives 99 characters and a zero, and no byte past the field is read.
    int n = 0;
    while (n < size - 1 && field[n]) ++n;
    memcpy(out, field, size_t(n));
    out[n] = 0;
}

}  // namespace

CBreaker::SPart::SPart() : type(0), renderPart(-1), stage(-1), visible(true) {}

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
    name[0] = 0;
    breakEvent[0] = 0;
    breakSound[0] = 0;
    box.empty();
}

CBreaker::~CBreaker() { delete[] parts; }

// The reads follow the order of the record, so a field added, dropped or moved here shifts all
// that come after it. The damage state (currentDamage, stage, broken) is not part of the record
// and is left as it was.
void CBreaker::loadBinary(CInStream& s) {
    static const char* const who = "CBreaker::loadBinary";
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
    // A second load replaces the parts of the first. A record without parts ends with a null array
    // and a count of zero, which the loops over the parts accept.
    delete[] parts;
    parts = nullptr;
    partCount = 0;
    stageCount = 0;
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
        // This number is a flag: collision data follows in the stream only when it is not zero.
        if (levelio::readS32(s, who)) part.collision.loadBinary(s);
        // Only type-2 parts raise the stage count. Type-2 parts at stages 1 and 3 give stageCount
        // 3, so the broken stage is 4.
        if (part.type == 2 && part.stage > stageCount) stageCount = part.stage;
    }
}

// --- damage ---------------------------------------------------------------------------

void CBreaker::getHurt(SDamageInfo& damage) {
    // A negative amount lowers the damage; updateDamage stops it at zero.
    currentDamage += damage.amount;
    updateDamage();
}

void CBreaker::setCurrentDamage(float damage) {
    currentDamage = damage;
    updateDamage();
}

void CBreaker::updateDamage() {
    if (currentDamage <= 0.0f) {
        currentDamage = 0.0f;
        // Going back to stage 0 does not clear broken, so a piece repaired through the damage
        // value alone shows intact but does not repeat its break effects.
        stage = 0;
    } else if (currentDamage >= strength) {
        currentDamage = strength;
        // The broken stage lies one above the last damaged one; the test keeps the addition from
        // overflowing.
        stage = stageCount < INT_MAX ? stageCount + 1 : INT_MAX;
    } else if (stageCount < 1) {
        stage = 0;
    } else {
        // 0 < damage < strength: a stage from 1 to stageCount (a damage that
        // is no number leaves the piece intact).
        const double s = std::ceil(double(stageCount) * double(currentDamage) / double(strength));
        // With stageCount 3 and strength 100, damage 33 gives ceil(0.99) = 1 and damage 34 gives
        // ceil(1.02) = 2. The bound is checked before the conversion to int.
        stage = s >= 1.0 ? (s < double(stageCount) ? int(s) : stageCount) : 0;
    }
    if (currentDamage >= strength && !broken) breakApart();
    setPartStatus();
}

void CBreaker::breakApart() {
    const SWorldImports& imports = worldImports();
    CVector centre = (box.min + box.max) * 0.5f;
    const CVector zero(0.0f, 0.0f, 0.0f);
    imports.createExplosion(&centre, kBreakExplosionRadius, kBreakExplosionStrength, 0.0f, kBreakExplosionKind, zero);
    gPortalSet->notifyActorsGeometryChanged(centre, kBreakNoticeRadius);
    broken = true;
    char text[kBreakerStringSize];
    // One buffer serves the event and then the sound; an empty name skips its call.
    copyField(text, breakEvent, kBreakerStringSize);
    if (text[0]) imports.raiseEvent(text);
    copyField(text, breakSound, kBreakerStringSize);
    if (text[0]) imports.startSfxAt(this, text, centre);
}

// --- parts ----------------------------------------------------------------------------

void CBreaker::setPartStatus() {
    // Type-4 parts depend on whether a type-1 part exists anywhere in the list, so this has to be
    // known before the first visibility is set.
    bool hasIntactPart = false;
    for (int p = 0; p < partCount; ++p) hasIntactPart |= parts[p].type == 1;
    const bool broke = stage > stageCount;
    for (int p = 0; p < partCount; ++p) {
        SPart& part = parts[p];
        switch (part.type) {
        case 1: part.visible = stage == 0; break;
        case 2: part.visible = stage == part.stage; break;
        case 3: part.visible = broke; break;
        // At stage 0 a type-4 part stands in for a missing type-1 part. In the damaged stages it
        // keeps the visibility it had, and breaking hides it.
        case 4:
            if (stage == 0)
                part.visible = !hasIntactPart;
            else if (broke)
                part.visible = false;
            break;
        // A type-5 part is hidden at stage 0; at other stages its visibility stays as it was.
        case 5:
            if (stage == 0) part.visible = false;
            break;
        case 6: part.visible = true; break;
        default: part.visible = false; break;
        }
    }
    CPortalSet& set = *gPortalSet;
    // Without a valid room the parts' own visibility is still up to date, which collisionDetection
    // needs; only the render flags and the notice are skipped.
    if (room < 0 || room >= set.roomCount || !set.rooms[room]) return;
    CRoom& r = *set.rooms[room];
    // If two parts name the same render part, the later one in the list decides its flag.
    for (int p = 0; p < partCount; ++p) {
        const int rp = parts[p].renderPart;
        if (rp < 0 || rp >= r.renderPartCount) continue;
        if (parts[p].visible)
            r.renderParts[rp].flags &= ~kRoomPartFlagDisabled;
        else
            r.renderParts[rp].flags |= kRoomPartFlagDisabled;
    }
    worldImports().roomPartsChanged();
}

void CBreaker::resetState() {
    currentDamage = 0.0f;
    stage = 0;
    // Clearing this lets breakApart run again the next time the damage reaches the strength.
    broken = false;
    setPartStatus();
}

// --- collision ------------------------------------------------------------------------

bool CBreaker::collisionDetection(CCollisionInfo& q) {
    if (q.trivialRejectBox(box)) return false;
    bool hit = false;
    for (int p = 0; p < partCount; ++p) {
        if (!parts[p].visible || parts[p].collision.triCount <= 0) continue;
        if (!parts[p].collision.collisionDetection(q, origin)) continue;
        // Without stopAtFirstHit the walk goes on, and the last part that reports a hit leaves its
        // index here.
        q.hitPart = p;
        hit = true;
        if (q.stopAtFirstHit) return true;
    }
    return hit;
}
