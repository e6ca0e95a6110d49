// The kinds' pools: packed lists and rings, their frame, their drawing in
// the fire's two passes, their caching and the chunks' relaunch.
#include <algorithm>

#include "effects/debris/debris.h"
#include "effects/fire/fire.h"
#include "effects/fire/firecalls.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

// Holds the pools and runs their frame and drawing. Debris and chunks are packed lists walked up
// to a count, while shells, grenades and steam jets are scanned whole and skipped by life. Chunks
// pass from the opaque drawing to the fading one as their fadeTime falls, and the opaque pass also
// records the camera position that launchShell() tests against. Debris is drawn in two steps,
// queued as billboards in sorted order and then flushed.
CVector gGrenadePos[kMaxGrenades];
int gGrenadeCount = 0;

static_assert(kGrenadeSlots <= kMaxGrenades, "every grenade has a place in gGrenadePos");

namespace {
constexpr int kHiddenPartFlag = 0x1000;
constexpr float kRelaunchLife = 10.0f;

// Steps the packed list's live elements; a dead one is exchanged with the
// last live one, which is then stepped in its place.
template <class T, class Live>
void processPacked(T* list, int& count, Live live) {
    // The index stays put after an exchange. With A, a dead one and C, C moves to place 1, the
    // count drops to 2 and C is stepped next. An element that dies inside process() stays in the
    // list until the next walk, which is why the drawing loops test for life again.
    int i = 0;
    while (i < count) {
        if (live(list[i])) {
            list[i].process();
            ++i;
        } else {
            std::swap(list[i], list[count - 1]);
            --count;
        }
    }
}

// With a limit of 2 s, fade times of 4 and 2.5 are opaque and 2, 1 and 0 are fading. A negative
// time means the chunk does not fade.
bool chunkOpaque(const CChunk& c) { return c.fadeTime < 0.0f || c.fadeTime > float(kMaxFadeTime); }
}  // namespace

SDebrisPools& debrisPools() {
    static SDebrisPools* pools = [] {
        static SDebrisPools p;
        return &p;
    }();
    return *pools;
}

void resetDebrisPools() {
    SDebrisPools& p = debrisPools();
    for (CShell& s : p.shellList) s.reset();
    p.nextShell = 0;
    for (CDebris& d : p.debrisList) d.reset();
    p.debrisCount = 0;
    for (CGrenade& g : p.grenadeList) g.reset();
    p.grenadeCount = 0;
    for (CSteamJet& s : p.steamJetList) s.reset();
    p.nextSteamJet = 0;
    for (CChunk& c : p.chunkList) {
        c.reset();
        // Chunks are kept or dropped by alive, not by life, so it is cleared too.
        c.alive = 0;
    }
    p.chunkCount = 0;
    gGrenadeCount = 0;
}

void processDebrisPools() {
    SDebrisPools& p = debrisPools();
    processPacked(p.debrisList, p.debrisCount, [](const CDebris& d) { return d.life > 0.0f; });
    for (CSteamJet& s : p.steamJetList)
        if (s.life > 0.0f) s.process();
    processPacked(p.chunkList, p.chunkCount, [](const CChunk& c) { return c.alive != 0; });
}

void processShells() {
    for (CShell& s : debrisPools().shellList)
        if (s.life > 0.0f) s.process();
}

void processGrenades() {
    gGrenadeCount = 0;
    for (CGrenade& g : debrisPools().grenadeList) {
        if (g.life <= 0.0f) continue;
        g.process();
        // A grenade that explodes in process() is still listed for this frame, as its life was
        // tested before the step.
        gGrenadePos[gGrenadeCount++] = g.position;
    }
}

void renderOpaqueKinds() {
    SDebrisPools& p = debrisPools();
    p.lastViewPos = CMini3D::getViewPosition();
    for (int i = 0; i < p.chunkCount; ++i)
        if (p.chunkList[i].alive && chunkOpaque(p.chunkList[i])) p.chunkList[i].render();
    for (CShell& s : p.shellList)
        if (s.life > 0.0f) s.render();
}

void renderFadingKinds() {
    SDebrisPools& p = debrisPools();
    for (int i = 0; i < p.chunkCount; ++i) {
        CChunk& c = p.chunkList[i];
        if (!c.alive || chunkOpaque(c)) continue;
        // Opacity falls in a straight line with the time left: 2 s gives 1, 1 s gives 0.5.
        CMini3D::setOpacity(c.fadeTime / float(kMaxFadeTime));
        CMini3D::enableBlend();
        CMini3D::setDestBlend(0);
        c.render();
        CMini3D::disableBlend();
    }
    for (CGrenade& g : p.grenadeList)
        if (g.life > 0.0f) g.render();
}

void renderSteamJets() {
    bool any = false;
    for (const CSteamJet& s : debrisPools().steamJetList) any = any || s.life > 0.0f;
    if (!any) return;  // the pass leaves the renderer's state alone
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::disableFog();
    CMini3D::enableBlend();
    CMini3D::setPolyType(64);
    for (CSteamJet& s : debrisPools().steamJetList)
        if (s.life > 0.0f) s.render();
    CMini3D::enableFog();
    CMini3D::setPolyType(192);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
}

void renderDebris() {
    SDebrisPools& p = debrisPools();
    int n = 0;
    // Pointers are collected and sorted rather than the particles, so the packed list keeps its
    // order and nothing large is moved.
    for (int i = 0; i < p.debrisCount; ++i)
        if (p.debrisList[i].life > 0.0f) p.activeDebrisList[n++] = &p.debrisList[i];
    // Stable, so that equal groups keep their list order whatever the
    // library's sort does with ties.
    if (n >= 2)
        std::stable_sort(p.activeDebrisList, p.activeDebrisList + n,
                         [](const CDebris* a, const CDebris* b) { return a->sortGroup < b->sortGroup; });
    if (n == 0) {  // the pass leaves the renderer's state alone
        // The batch belongs to the fire and may hold billboards from elsewhere, so it is flushed
        // even with no live debris.
        gFire->flushBillboards();
        return;
    }
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::disableFog();
    CMini3D::enableBlend();
    CMini3D::setPolyType(64);
    for (int i = 0; i < n; ++i) p.activeDebrisList[i]->render();
    // render() only queues, so the flush has to come before fog and blending are switched back, or
    // the debris would be drawn in the wrong state.
    gFire->flushBillboards();
    gFire->setBillboardStyle(64, 1);
    CMini3D::enableFog();
    CMini3D::setPolyType(192);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
}

void cacheDebrisTextures() {
    for (textureStruct& t : debrisTexture) fireCalls().cacheTexture(&t);
}

void relaunchHiddenChunks() {
    SDebrisPools& p = debrisPools();
    CPortalSet& set = *gPortalSet;
    for (int i = 0; i < p.chunkCount; ++i) {
        CChunk& c = p.chunkList[i];
        // A negative room or part means there is no surface to look up. The upper bounds are
        // tested before each array is indexed.
        if (!c.alive || c.hitRoom < 0 || c.hitRoomPart < 0 || c.hitRoom >= set.roomCount) continue;
        const CRoom* room = set.rooms[c.hitRoom];
        if (!room || c.hitRoomPart >= room->collisionPartCount) continue;
        if (!(room->collisionParts[c.hitRoomPart].flags & kHiddenPartFlag)) continue;
        // The position is copied so that create() is not handed a pointer into the chunk it is
        // setting up. fadeTime is left as it is, so a fade under way goes on.
        CVector at = c.position;
        c.create(&at, nullptr, kRelaunchLife);
    }
}
