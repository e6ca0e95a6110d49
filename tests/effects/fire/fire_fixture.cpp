/*
 * Answers the fire code's collision queries from a few plain settings and writes its outgoing
 * calls into a list that the tests read back. Both sides reach their state through the pointer
 * fake, because the replacement functions carry none of their own, so it must point at a live
 * level before any of them runs. SetUp points it at the fixture's level, installs the replacements
 * and then empties the pools; TearDown empties them again before it clears the pointer.
 */
#include "tests/effects/fire/fire_fixture.h"

#include <algorithm>
#include <memory>

#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"

namespace firetest {

SFakeLevel* fake = nullptr;

namespace {
unsigned seed = 1;
}

// Unsigned arithmetic wraps without undefined behaviour, and bits 16 to 30 give a draw from 0 to
// 32767. From seed 1 the first is 1103527590 >> 16 = 16838.
int seededDraw() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
}

bool fakeCollision(CCollisionInfo& q) {
    SFakeLevel& l = *fake;
    bool hit = false;
    if (!q.ignoreWorld) {
        if (q.kind == kCollisionParticle) {
            ++l.particleQueries;
            l.lastSpan = q.intersectT;
            // impactT is a time on the query's span, so an impact later than the span is no hit,
            // and the negative default answers no hit at all.
            if (l.impactT >= 0 && l.impactT <= q.intersectT) {
                q.updateIntersectT(l.impactT);
                q.hitNormal = l.impactNormal;
                // Three distinct marks, which ParticleTest looks for in the particle's own copies.
                q.hitRoom = 3;
                q.hitRoomPart = 4;
                q.hitGroundType = 5;
                hit = true;
            }
        } else if (q.kind == kCollisionRay) {
            const CVector& a = q.rayStart;
            const CVector d = q.rayEnd - q.rayStart;
            // A ray must head toward +x and start short of the wall to hit it, which also keeps
            // d.x off zero in the division: from x = 0 to 10 with the wall at 4, t is 0.4.
            if (l.wall && d.x > 0 && a.x < l.wallX && q.rayEnd.x >= l.wallX) {
                const float t = (l.wallX - a.x) / d.x;
                q.updateIntersectT(t);
                q.hitPoint = a + d * t;
                q.hitNormal = CVector(-1, 0, 0);
                q.hitGroundType = l.wallGround;
                q.hitPartFlags = l.wallFlags;
                q.hitBreaker = -1;
                hit = true;
            }
            // A start exactly on the floor counts and gives t = 0.
            if (l.floor && d.y < 0 && a.y >= l.floorY && q.rayEnd.y <= l.floorY) {
                const float t = (a.y - l.floorY) / -d.y;
                q.updateIntersectT(t);
                q.hitPoint = a + d * t;
                q.hitNormal = CVector(0, 1, 0);
                hit = true;
            }
        }
    }
    // An ignore count of -1 leaves out all the targets, so the query sees the world alone.
    if (q.ignoreCount != -1) {
        for (CTarget* t : l.targets) {
            if (q.isActorIgnored(t)) continue;
            if (q.intersectSphere(t->location.pos(), t->r)) {
                if (q.kind == kCollisionMovingSphere) q.hitPoint = q.center + q.motion * q.intersectT;
                q.hitActor = t;
                q.hitGroundType = 16;
                q.hitPart = 7;
                hit = true;
            }
        }
    }
    return hit;
}

SFireCalls recordingCalls() {
    // The caching's requests stay the real ones.
    SFireCalls c = realFireCalls();
    c.startSfx = [](void*, const char* sfx, const CVector* at) {
        SCall call{"sfx", sfx, at ? *at : CVector(0, 0, 0)};
        fake->calls.push_back(call);
        // Handles start at 1, as 0 stands for no sound in killSfx and isSfxActive below.
        const int h = fake->nextHandle++;
        fake->liveSounds.push_back(h);
        return h;
    };
    c.killSfx = [](int h) {
        if (h) fake->calls.push_back({"kill", std::to_string(h), CVector(0, 0, 0)});
        auto& live = fake->liveSounds;
        live.erase(std::remove(live.begin(), live.end(), h), live.end());
        return h != 0;
    };
    c.isSfxActive = [](int h) {
        const auto& live = fake->liveSounds;
        return h != 0 && std::find(live.begin(), live.end(), h) != live.end();
    };
    c.soundIsWithinDistance = [](const CVector&, float) { return fake->listenerNear; };
    c.startEffect = [](const char* name, const CVector& at, const CVector&, float lifetime) {
        fake->calls.push_back({"effect", name, at, lifetime});
        return uint32_t(77);
    };
    c.shakeViews = [](const CVector& at, float radius, float strength) {
        fake->calls.push_back({"shake", "", at, radius, strength});
    };
    c.addGlow = [](const CVector& at, float size, unsigned) { fake->calls.push_back({"glow", "", at, size}); };
    c.createDebris = [](CVector* at, const CVector& v, int type, float size, int trail, float life, unsigned) {
        // The size lands in a and the life in b; velocity and trail are dropped, so a test cannot
        // check them.
        SCall call{"debris", "", *at, size, life, type};
        (void)v;
        (void)trail;
        fake->calls.push_back(call);
    };
    return c;
}

void FireTest::SetUp() {
    if (!gScratchMemory) initScratchMemory();
    fake = &level;
    seed = 1;
    frameSeconds = 0.1f;
    SWorldImports w = worldImports();
    w.levelCollision = fakeCollision;
    setWorldImports(w);
    setFireCalls(recordingCalls());
    useRandomDraws(seededDraw);
    gFire->reset();
}

void FireTest::TearDown() {
    gFire->reset();
    fake = nullptr;
}

CTarget* FireTest::target(const CVector& at, float r) {
    owned.emplace_back(new CTarget);
    CTarget* t = owned.back().get();
    t->location.setPos(at);
    t->dirMat.genMatrix(CVector(0, 0, 0));
    t->r = r;
    level.targets.push_back(t);
    return t;
}

}  // namespace firetest
