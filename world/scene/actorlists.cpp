// Which actors run each frame and how the visible ones draw. Each room gets
// a distance from the nearest hero through the portal graph (rooms a game
// view sees count as 0); an actor runs while one of its rooms is within its
// own simulation distance, in ascending process priority. The same pass
// keeps the table of characters nearest the hero. Drawing walks the render
// list from its last entry, each actor under its own lights.
#include <stdlib.h>

#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"

namespace {

// Decides which actors run this frame, runs them, and draws the visible ones in two walks, the
// second for what actors draw after the HDR pass. processActors rebuilds the process list first,
// which refreshes the room distances, sends start and stop notices and fills the near-character
// table, and only then steps the actors. The drawing walks read a different list, renderList,
// which is filled elsewhere. Both leave held weapons out of the walk and draw a character's
// weapons with their carrier, so the two must agree on which weapons they skip.
constexpr int kMaxWeaponsDrawn = 16;

// The hash is worked out on the first call and kept, since the cast test runs for many actors each
// frame.
int characterHash() {
    static const int hash = actorNameHash("CCharacter");
    return hash;
}

int weaponHash() {
    static const int hash = actorNameHash("CWeapon");
    return hash;
}

// Ascending order; qsort is not stable, so actors of equal priority may run in any order among
// themselves.
int actorSortByProcessPriority(const void* a, const void* b) {
    const CVorakActor* x = *static_cast<CVorakActor* const*>(a);
    const CVorakActor* y = *static_cast<CVorakActor* const*>(b);
    return x->processPriority - y->processPriority;
}

// The product of the vector with itself is its squared length, which orders distances the same way
// without a square root.
float squaredDistance(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return d * d;
}

// Slot 0 is kept for the first hero and the others fill from slot 1. If the hero is dead or not
// running, slot 0 stays null, so nearCharacterCount is a number of entries and not an index limit:
// three others alone give a count of 3 in slots 1 to 3.
void addNearCharacter(CVorakSet& set, CVorakActor* actor, CVorakActor* hero) {
    if (!actorCast(actor, characterHash())) return;
    if (worldImports().deadState(actor) != 0) return;
    CCharacter* character = reinterpret_cast<CCharacter*>(actor);  // a CVorakActor first base
    if (actor == hero) {
        set.nearCharacterList[0] = {character, 0.0f};
        ++set.nearCharacterCount;
        return;
    }
    // With no hero every distance is 0, and since only entries above 0 can be replaced below, the
    // first characters to arrive keep their slots.
    const float d = hero ? squaredDistance(actor->location.pos(), hero->location.pos()) : 0.0f;
    for (int i = 1; i < kMaxNearCharacters; ++i) {
        if (set.nearCharacterList[i].character) continue;
        set.nearCharacterList[i] = {character, d};
        ++set.nearCharacterCount;
        return;
    }
    // With the table full, a newcomer replaces the farthest entry only if it is nearer, and the
    // count stays as it is. If the farthest is at 900 squared, one at 400 takes its slot and one
    // at 1000 is dropped.
    int farthest = -1;
    for (int i = 1; i < kMaxNearCharacters; ++i) {
        const float di = set.nearCharacterList[i].distanceSq;
        if (di > 0.0f && (farthest < 0 || di > set.nearCharacterList[farthest].distanceSq)) farthest = i;
    }
    if (farthest >= 0 && d < set.nearCharacterList[farthest].distanceSq)
        set.nearCharacterList[farthest] = {character, d};
}

bool isHeldWeapon(CVorakActor* actor) {
    return actorCast(actor, weaponHash()) && worldImports().weaponHeld(actor);
}

// The enabled weapons a character other than the hero carries.
int weaponsToDraw(CVorakActor* actor, CVorakActor** out) {
    const SWorldImports& imports = worldImports();
    if (!actorCast(actor, characterHash())) return 0;
    CVorakActor* hero = nullptr;
    imports.heroes(&hero, 1);
    if (actor == hero) return 0;  // the hero draws his own weapon
    CVorakActor* all[kMaxWeaponsDrawn];
    int count = imports.characterWeapons(actor, all, kMaxWeaponsDrawn);
    // The import may report more weapons than the array holds, so the count is cut before the
    // array is read. The caller's array needs kMaxWeaponsDrawn entries too.
    if (count > kMaxWeaponsDrawn) count = kMaxWeaponsDrawn;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (all[i] && actorCast(all[i], weaponHash()) && all[i]->enableWord == kActorEnabled) out[n++] = all[i];
    return n;
}

}  // namespace

void CVorakSet::buildActorProcessList() {
    const SWorldImports& imports = worldImports();
    processCount = 0;
    for (SNearCharacter& near : nearCharacterList) near = {nullptr, 0.0f};
    nearCharacterCount = 0;

    // Distances are reset before the heroes spread theirs, and the viewed rooms are set to 0 last
    // so that no hero's distance overrides them.
    gPortalSet->resetSimDistances();
    CVorakActor* heroes[8] = {};
    int heroCount = imports.heroes(heroes, 8);
    if (heroCount > 8) heroCount = 8;
    for (int h = 0; h < heroCount; ++h)
        if (heroes[h]) gPortalSet->updateSimDistancesFromPoint(heroes[h]->location.pos());
    {
        const int* rooms = nullptr;
        int count = 0;
        // The view number rises until viewRooms returns false; room numbers out of range or
        // without a room are passed over.
        for (int v = 0; imports.viewRooms(v, &rooms, &count); ++v)
            for (int i = 0; i < count; ++i)
                if (rooms[i] >= 0 && rooms[i] < gPortalSet->roomCount && gPortalSet->rooms[rooms[i]])
                    gPortalSet->rooms[rooms[i]]->simulationDistance = 0.0f;
    }

    // Every hero counts for room distances, but only the first is the centre of the near-character
    // table.
    CVorakActor* hero = heroCount > 0 ? heroes[0] : nullptr;
    const int count = actorCount < 0 ? 0 : (actorCount > kMaxSceneActors ? kMaxSceneActors : actorCount);
    for (int a = 0; a < count; ++a) {
        CVorakActor* actor = actorList[a];
        if (!actor || actor->neverProcess) continue;
        // The range is decided over all the actor's rooms first, so an actor
        // in several rooms gets one notice, never a stop from an early room
        // out of range followed by processing through a later one.
        const int roomCount = actor->roomCount < kActorMaxRooms ? actor->roomCount : kActorMaxRooms;
        // An actor in no room is neither run nor sent a stop notice.
        if (roomCount <= 0) continue;
        bool inRange = false;
        // One room in range is enough: with rooms at 40 and 12 and a simDistance of 20, the second
        // lets the actor run. An invalid room counts as kFarSimulationDistance.
        for (int r = 0; r < roomCount && !inRange; ++r) {
            const int room = actor->rooms[r];
            const bool valid = room >= 0 && room < gPortalSet->roomCount && gPortalSet->rooms[room];
            const float distance = valid ? gPortalSet->rooms[room]->simulationDistance : kFarSimulationDistance;
            inRange = distance <= actor->simDistance;
        }
        if (!inRange) {
            // Sent only to an actor that ran last frame, so one that stays out of range is not
            // told again.
            if (actor->processedLastFrame()) actor->stopProcessing(static_cast<EStopProcessingReason>(2));
            continue;
        }
        if (!actor->processedLastFrame()) actor->startProcessing();
        processList[processCount++] = actor;
        addNearCharacter(*this, actor, hero);
    }
    // Sorting comes after the near-character table is filled, so that table follows the order of
    // actorList and not priority.
    qsort(processList, static_cast<size_t>(processCount), sizeof processList[0], actorSortByProcessPriority);
}

void CVorakSet::processActors() {
    buildActorProcessList();
    const float dt = frameSeconds;
    // The lists above are rebuilt even when no time passes. Written as a negation, the test also
    // stops on a dt that is not a number.
    if (!(dt > 0.0f)) return;
    for (int i = 0; i < processCount; ++i) {
        CVorakActor* actor = processList[i];
        gSimActor = actor;
        // Copies taken before the step, because process may change both and the resting actors
        // need the old pose.
        const CVector oldPos = actor->location.pos();
        const CVector oldOrient = actor->orient;
        actor->process(dt);
        actor->updateLastFrameNumberProcessed();
        // An actor that both turned and moved takes this branch alone and sends one notice
        // carrying its old position and orientation. The comparison is exact, so the smallest
        // change counts.
        if (actor->orient.x != oldOrient.x || actor->orient.y != oldOrient.y || actor->orient.z != oldOrient.z) {
            actor->computeDirMat();
            actor->notifyActorsRestingOnMeThatIMoved(oldPos, oldOrient);
        } else if (actor->location.x != oldPos.x || actor->location.y != oldPos.y || actor->location.z != oldPos.z) {
            actor->computeBoundsCenter();
            actor->notifyActorsRestingOnMeThatIMoved(oldPos, oldOrient);
        }
        gSimActor = nullptr;
    }
}

void CVorakSet::renderActorList() {
    const int listPolys = CMini3D::polyCount, listVerts = CMini3D::vertexCount;
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    for (int i = renderCount - 1; i >= 0; --i) {
        CVorakActor* actor = renderList[i];
        // A held weapon is drawn with its carrier further down or by the hero himself; drawing it
        // here as well would show it twice.
        if (!actor || isHeldWeapon(actor)) continue;
        computeActorDynamicLightList(actor);
        const int polys = CMini3D::polyCount, verts = CMini3D::vertexCount;
        CMini3D::setOpacity(1.0f);
        if (actor->renderOpaque) {
            actor->render();
            CMini3D::disableBlend();
        }
        // Set again because the opaque draw may have changed them, and the transparent part must
        // start from known values.
        CMini3D::setDestBlend(0);
        CMini3D::setOpacity(1.0f);
        if (actor->renderTransparentFlag) actor->renderTransparent();
        CVorakActor* weapons[kMaxWeaponsDrawn];
        const int weaponCount = weaponsToDraw(actor, weapons);
        // Weapons use the light list computed for their carrier, and their opaque part is drawn
        // without testing renderOpaque.
        for (int w = 0; w < weaponCount; ++w) {
            weapons[w]->render();
            if (weapons[w]->renderTransparentFlag) weapons[w]->renderTransparent();
        }
        // Puts the render state back so that nothing this actor or its weapons set carries over to
        // the next one.
        CMini3D::enableClipping();
        CMini3D::disableBlend();
        CMini3D::setAlphaRef(0);
        CMini3D::setSrcBlend(0);
        CMini3D::setDestBlend(0);
        // The difference covers the weapons too, so they are charged to the carrier: a counter
        // going from 1000 to 1250 adds 250.
        actor->polysDrawn += CMini3D::polyCount - polys;
        actor->vertsDrawn += CMini3D::vertexCount - verts;
    }
    renderStats[kStatActors][0] += CMini3D::polyCount - listPolys;
    renderStats[kStatActors][1] += CMini3D::vertexCount - listVerts;
}

// Walks the same list in the same order as renderActorList but has no transparent step. Its counts
// add to the same totals, so an actor drawn in both walks shows the sum.
void CVorakSet::renderActorListPostHDR() {
    const int listPolys = CMini3D::polyCount, listVerts = CMini3D::vertexCount;
    for (int i = renderCount - 1; i >= 0; --i) {
        CVorakActor* actor = renderList[i];
        if (!actor || isHeldWeapon(actor)) continue;
        computeActorDynamicLightList(actor);
        const int polys = CMini3D::polyCount, verts = CMini3D::vertexCount;
        CMini3D::setOpacity(1.0f);
        if (actor->renderOpaque) {
            actor->renderPostHDR();
            CMini3D::disableBlend();
        }
        CMini3D::setDestBlend(0);
        CMini3D::setOpacity(1.0f);
        CVorakActor* weapons[kMaxWeaponsDrawn];
        const int weaponCount = weaponsToDraw(actor, weapons);
        // Runs even when the carrier's own renderOpaque is off, since that flag guards only the
        // carrier's draw.
        for (int w = 0; w < weaponCount; ++w) weapons[w]->renderPostHDR();
        CMini3D::enableClipping();
        actor->polysDrawn += CMini3D::polyCount - polys;
        actor->vertsDrawn += CMini3D::vertexCount - verts;
    }
    renderStats[kStatActors][0] += CMini3D::polyCount - listPolys;
    renderStats[kStatActors][1] += CMini3D::vertexCount - listVerts;
}
