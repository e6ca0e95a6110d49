// What the world layer asks of the layers above it (the game's event list
// and mission, the sound manager, the animation system's models and bodies,
// the characters, the combat effects, the game views, the front end), and
// its test seams. The world never includes their headers: it calls through
// this one record, which the composition root (system/wiring/) fills once at
// start-up. Until then, and for every entry it leaves alone, the record's
// own defaults apply: each upward entry does nothing and answers "none" (the
// value its contract names), so no call site tests an entry for null.
//
// A layer above the world may use these entries too (anim and sound ask the
// event list and the hero's position through them).
//
// The last group are test seams: calls within the world (the scene's passes
// over the level, the weather, the HDR pass, the vision modes, the mirrors
// and the shadows; the mesh renderer's and the level's drawing; what path
// finding asks of the level) whose default is the real call (the level's
// passes of world/scene/levelpasses.h and the functions of namespace
// worldcalls below), so the default-constructed record draws and finds paths
// as the program does. Tests that watch the order of the passes, record what
// is drawn or bind a level of their own install fakes there through a
// fixture that puts the previous record back (tests/support/imports_fixture.h);
// the composition root leaves them as they are.
#pragma once
#include "runtime/math/xform.h"
#include "world/scene/levelpasses.h"

class CBoundingBox3D;
class CBox;
class CCollisionInfo;
class CDeformableModelInstance;
class CInStream;
class CMaterial;
class CMesh;
class CMotionController;
class COutStream;
class CRenderPacket;
class CRuleList;
class CVector;
class CVorakActor;
struct SRuleListTexts;
struct SVertex;

// The real calls the test seams default to, each the call it names.
namespace worldcalls {
void computeVis(const CVector* viewPos);         // CPortalSet::computeVis
int getActorRenderList(CVorakActor** out);       // CPortalSet::getActorRenderList
void weatherRender();                            // CWeather::render
void renderAuraVision();                         // CVorakSet::renderAuraVision
void renderZoomVision();                         // CVorakSet::renderZoomVision
void renderSlowMo();                             // CVorakSet::renderSlowMo
void renderBloodRage();                          // CVorakSet::renderBloodRage
bool renderMirrorView(CVorakActor* glass);       // CVorakSet::renderMirrorView
void renderShadowPS2();                          // CVorakSet::renderShadowPS2
void selectMaterial(CMaterial* material);        // CMaterial::select
void drawMesh(CMesh* mesh);                      // CMesh::render
void drawRenderPackets(CRenderPacket** list, int count);  // CRenderPacket::renderPacketList
void drawVertices(const SVertex* v, int vertexCount, unsigned short* indices,
                  int triangleCount);            // CMini3D::polyList
int findRoomForPoint(const CVector& p);          // CPortalSet::findRoomForPoint
bool isRoomOutdoors(int room);                   // the room's outdoors flag
bool areRoomsAdjacent(int a, int b);             // CPortalSet::areRoomsAdjacent
bool levelCollision(CCollisionInfo& q);          // CPortalSet::collisionDetection
}  // namespace worldcalls

struct SWorldImports {
    // --- the event list and the mission -------------------------------------------
    // The event list: raises each event of a ';'-separated list.
    void (*raiseEvent)(const char* events) = [](const char*) {};
    // The event list's condition test; false by default.
    bool (*conditionActive)(const char* condition) = [](const char*) { return false; };
    // The event list's actor variable `name` ("@this", ...); null by default.
    CVorakActor* (*lookupActorVariable)(const char* name) = [](const char*) -> CVorakActor* { return nullptr; };
    // Binds the event list's actor variable `name` to actor (null unbinds).
    void (*setActorVariable)(const char* name, CVorakActor* actor) = [](const char*, CVorakActor*) {};
    // The mission's enable (true) or disable of an actor.
    void (*enableActor)(CVorakActor* actor, bool enable) = [](CVorakActor*, bool) {};
    // Reads one actor reference of the mission file and the rest of its line
    // into *out (null for "(none)" or a name no actor has); true when it was
    // read. False by default, *out and the stream untouched.
    bool (*loadActorPtr)(CInStream& s, const char* ownerName, const char* description, CVorakActor** out) =
        [](CInStream&, const char*, const char*, CVorakActor**) { return false; };
    // Writes one actor reference (its name in quotes, "(none)" for null, then
    // the comment and the line end); writes nothing by default.
    void (*saveActorPtr)(CVorakActor* actor, COutStream& s, const char* ownerName, const char* description) =
        [](CVorakActor*, COutStream&, const char*, const char*) {};
    // The running mission's set name; null by default.
    const char* (*missionSetName)() = []() -> const char* { return nullptr; };
    // Where the texts of a rule list live, in place: points out's count and
    // its condition and command fields (kRuleTextSize bytes each) into the
    // list. By default *out is left as it was.
    void (*ruleListTexts)(CRuleList* rules, SRuleListTexts* out) = [](CRuleList*, SRuleListTexts*) {};

    // --- the sound manager -------------------------------------------------------------
    // Starts a sound for owner at a copy of a position; the handle, 0 when
    // nothing started (and by default).
    int (*startSfxAt)(void* owner, const char* sfx, const CVector& at) = [](void*, const char*, const CVector&) {
        return 0;
    };
    // Starts a sound for owner that follows *at; the handle, 0 by default.
    int (*startSfxFollowing)(void* owner, const char* sfx, const CVector* at) = [](void*, const char*,
                                                                                   const CVector*) { return 0; };
    // Starts a sound for owner without a position; the handle, 0 by default.
    int (*startSfx)(void* owner, const char* sfx) = [](void*, const char*) { return 0; };
    // Queues a sound delay seconds ahead, at a copy of a position or
    // following one; the handle, 0 by default.
    int (*queueSfxAt)(void* owner, const char* sfx, const CVector& at, float delay) =
        [](void*, const char*, const CVector&, float) { return 0; };
    int (*queueSfxFollowing)(void* owner, const char* sfx, const CVector* at, float delay) =
        [](void*, const char*, const CVector*, float) { return 0; };
    // Stops one sound by its handle.
    void (*killSfx)(int handle) = [](int) {};
    // Stops every sound of an owner.
    void (*killAllSfxFor)(void* owner) = [](void*) {};
    // Whether the handle still plays; false by default.
    bool (*isSfxActive)(int handle) = [](int) { return false; };
    // Keeps the samples matching a pattern loaded.
    void (*cacheSfxSample)(const char* pattern) = [](const char*) {};
    // Whether the listener is within d of (x, y, z); false by default.
    bool (*soundIsWithinDistance)(float x, float y, float z, float d) = [](float, float, float, float) {
        return false;
    };

    // --- the animation system's skinned models, boxes and motions ------------------
    // The skinned model instance is passed const: its bone matrices and posed
    // box are caches the queries may bring up to date. All in the model's frame.
    // The box around the posed model; false when no model is bound (and by
    // default).
    bool (*modelBox)(const CDeformableModelInstance& model, CBoundingBox3D* box) =
        [](const CDeformableModelInstance&, CBoundingBox3D*) { return false; };
    // The fraction of start .. end at the first hit on the approximate shape;
    // outside 0 .. 1 no hit (also when no model is bound, and by default).
    float (*modelRayTrace)(const CDeformableModelInstance& model, const CVector& start, const CVector& end) =
        [](const CDeformableModelInstance&, const CVector&, const CVector&) { return 2.0f; };
    // The distance from p to the approximate surface, its nearest point in
    // *closest; a huge distance when no model is bound and by default
    // (*closest untouched).
    float (*modelDistanceToPoint)(const CDeformableModelInstance& model, const CVector& p, CVector* closest) =
        [](const CDeformableModelInstance&, const CVector&, CVector*) { return 3.0e38f; };
    // The part, level of detail and face the last trace or distance met (-1
    // each when none); by default the three are left as they were.
    void (*modelIntersection)(int* part, int* lod, int* face) = [](int*, int*, int*) {};
    // The bound model's part count; 0 when none is bound (and by default).
    int (*modelPartCount)(const CDeformableModelInstance& model) = [](const CDeformableModelInstance&) {
        return 0;
    };
    // Part 0 .. count - 1: its box in its bone's space and its bone (-1 none);
    // by default both are left as they were.
    void (*modelPart)(const CDeformableModelInstance& model, int part, CBoundingBox3D* box, int* bone) =
        [](const CDeformableModelInstance&, int, CBoundingBox3D*, int*) {};
    // Whether the part is shown; false outside the model's parts (and by
    // default).
    bool (*modelPartShown)(const CDeformableModelInstance& model, int part) = [](const CDeformableModelInstance&,
                                                                                 int) { return false; };
    // The bone's current transform in the model's frame; the identity by
    // default.
    CXForm (*modelBoneMatrix)(const CDeformableModelInstance& model, int bone) =
        [](const CDeformableModelInstance&, int) { return xformIdentity; };
    // The skinned model instance's name: set one, and the one it has (null
    // by default).
    void (*setDeformableModelName)(CDeformableModelInstance* model, const char* name) =
        [](CDeformableModelInstance*, const char*) {};
    const char* (*deformableModelName)(const CDeformableModelInstance* model) =
        [](const CDeformableModelInstance*) -> const char* { return nullptr; };
    // The simulated box's state lines of the archive: reads them, writes them
    // (each line after indentation); by default nothing is read or written.
    void (*loadSimBox)(CBox* box, CInStream& s) = [](CBox*, CInStream&) {};
    void (*saveSimBox)(CBox* box, COutStream& s, const char* indentation) = [](CBox*, COutStream&, const char*) {};
    // The motion controller's current motion and time, read and written the
    // same way; by default nothing is read or written.
    void (*loadMotionState)(CMotionController* motion, CInStream& s) = [](CMotionController*, CInStream&) {};
    void (*saveMotionState)(CMotionController* motion, COutStream& s, const char* indentation) =
        [](CMotionController*, COutStream&, const char*) {};

    // --- the characters --------------------------------------------------------------
    // The hero's position; false (out untouched) when there is no hero.
    bool (*heroPosition)(CVector* out) = [](CVector*) { return false; };
    // The heroes in play, entry 0 the hero; their count (at most max), 0 by
    // default.
    int (*heroes)(CVorakActor** out, int max) = [](CVorakActor**, int) { return 0; };
    // A character's dead state: 0 alive (and by default).
    int (*deadState)(CVorakActor* character) = [](CVorakActor*) { return 0; };
    // A character's hit points over its maximum; 1 (full health) by default.
    float (*healthFraction)(CVorakActor* character) = [](CVorakActor*) { return 1.0f; };
    // A character's weapons (the set pointers of its inventory); their count
    // (at most max), 0 by default.
    int (*characterWeapons)(CVorakActor* character, CVorakActor** out, int max) = [](CVorakActor*, CVorakActor**,
                                                                                      int) { return 0; };
    // True for a weapon that someone carries (its holder draws it); false by
    // default.
    bool (*weaponHeld)(CVorakActor* weapon) = [](CVorakActor*) { return false; };
    // The actors a character's carry hands hold (the hands' non-null entries,
    // in hand order); their count (at most max), 0 by default.
    int (*carriedActors)(CVorakActor* character, CVorakActor** out, int max) = [](CVorakActor*, CVorakActor**,
                                                                                   int) { return 0; };
    // For an actor that is a character: the origin, in its body frame, of the
    // bone of body part `part`; false when it has none (and by default).
    bool (*bodyPartBoneOrigin)(CVorakActor* actor, int part, CVector* origin) = [](CVorakActor*, int, CVector*) {
        return false;
    };

    // --- the game, its views and the loading screen ----------------------------------
    // The vision mode of the game view being drawn (2 aura, 3 zoom, 4 slow
    // motion, 6 and 8 blood rage); 0 when none (and by default).
    int (*renderViewVisionMode)() = [] { return 0; };
    // The game views' room lists: the rooms of view `view` (false past the
    // last view, and by default); *count set, *rooms pointing into the view.
    bool (*viewRooms)(int view, const int** rooms, int* count) = [](int, const int**, int*) { return false; };
    // True for a glass pane that is a mirror drawn now; false by default.
    bool (*mirrorToDraw)(CVorakActor* glass) = [](CVorakActor*) { return false; };
    // The game's debug display switch: non-zero shows the shadow-map tiles;
    // 0 by default.
    int (*debugDisplayMode)() = [] { return 0; };
    // The game's generic specular map on a texture stage.
    void (*selectGenericSpecularTexture)(int stage) = [](int) {};
    // The loading screen's progress line.
    void (*loadingProgress)(const char* message, float fraction) = [](const char*, float) {};
    // The game's sky, drawn first in a frame.
    void (*renderSky)() = [] {};

    // --- the combat effects ------------------------------------------------------------
    // An explosion of the fire (position, radius, strength, an unused value,
    // its kind and velocity).
    void (*createExplosion)(CVector* position, float radius, float strength, float unused, int kind,
                            CVector velocity) = [](CVector*, float, float, float, int, CVector) {};
    // One debris particle of the fire: position, velocity, debris type, size,
    // trail switch, life in seconds, colour 0xAARRGGBB, an unused value, the
    // type's variant.
    void (*createDebris)(CVector* position, const CVector& velocity, int type, float size, int emitTrail,
                         float life, unsigned colour, float unused, int variant) =
        [](CVector*, const CVector&, int, float, int, float, unsigned, float, int) {};
    // The gore's notice that level room parts were shown or hidden.
    void (*roomPartsChanged)() = [] {};
    // The fire's and the gore's drawing counters (fire polygons, vertices,
    // gore polygons, vertices) into four ints, and their reset; zeros and
    // nothing by default.
    void (*effectDrawCounters)(int* fireAndGore) = [](int* c) { c[0] = c[1] = c[2] = c[3] = 0; };
    void (*resetEffectDrawCounters)() = [] {};
    // Sets how many pieces of ambient rubbish the level has.
    void (*setRubbishCount)(int count) = [](int) {};
    // The effects' passes of a frame, in the scene's order: the targeting
    // effect's textures (at the set's texture cache), the opaque gore, fire
    // and rubbish, the transparent fire and gore, the targeting effect, the
    // effects before and after the HDR pass.
    void (*targetFxCache)() = [] {};
    void (*goreRender)() = [] {};
    void (*fireRender)() = [] {};
    void (*rubbishRender)() = [] {};
    void (*fireRenderTransparent)() = [] {};
    void (*goreRenderTransparent)() = [] {};
    void (*targetFxRender)() = [] {};
    void (*renderEffects)() = [] {};
    void (*renderEffectsPostHDR)() = [] {};

    // --- test seams: the real calls by default ---------------------------------------
    // The scene's passes (CVorakSet::render and renderScene, the vision
    // modes' and the mirrors' re-renders): the level's visibility from a view
    // position and its render list (the actors to draw into out, at most
    // kMaxSceneActors; their count); the level's fog, opaque geometry (pass 0;
    // mirror true inside a mirror's view), one glow sprite, transparent,
    // self-illuminated, water and fog passes, one queued spot; the weather;
    // the HDR pass over a window; the four vision modes' renderers, one glass
    // pane's mirror view (true when it drew, which moved the visibility) and
    // the main characters' shadow maps. None can fail.
    void (*computeVis)(const CVector* viewPos) = worldcalls::computeVis;
    int (*getActorRenderList)(CVorakActor** out) = worldcalls::getActorRenderList;
    void (*levelApplyFog)() = ::levelApplyFog;
    void (*levelRender)(int pass, bool mirror) = ::levelRender;
    void (*levelRenderGlow)(const CVector& pos, float size, unsigned colour, int flags,
                            int useWhiteTexture) = ::levelRenderGlow;
    void (*levelRenderTransparent)() = ::levelRenderTransparent;
    void (*levelRenderSelfIlluminated)() = ::levelRenderSelfIlluminated;
    void (*levelRenderWater)() = ::levelRenderWater;
    void (*levelRenderFog)() = ::levelRenderFog;
    void (*renderSpot)(int spot) = ::levelRenderSpot;
    void (*weatherRender)() = worldcalls::weatherRender;
    void (*hdrRender)(float x, float y, float w, float h) = ::hdrRender;
    void (*renderAuraVision)() = worldcalls::renderAuraVision;
    void (*renderZoomVision)() = worldcalls::renderZoomVision;
    void (*renderSlowMo)() = worldcalls::renderSlowMo;
    void (*renderBloodRage)() = worldcalls::renderBloodRage;
    bool (*renderMirrorView)(CVorakActor* glass) = worldcalls::renderMirrorView;
    void (*renderShadowPS2)() = worldcalls::renderShadowPS2;
    // How the scene's mesh renderer and the level hand their work to the
    // renderer: a material selected (never null), one static mesh or
    // hardware brush drawn (never null), a list of render packets (skinned
    // meshes under the bone matrices set before; the level's batches of
    // render parts), an indexed vertex list with the texture selected. The
    // mesh renderer applies the scene's rules around these calls (unlit
    // materials, the second-texture blend, the specular pass, the spots, aura
    // vision, bare geometry while a shadow map is drawn). None can fail.
    void (*selectMaterial)(CMaterial* material) = worldcalls::selectMaterial;
    void (*drawMesh)(CMesh* mesh) = worldcalls::drawMesh;
    void (*drawRenderPackets)(CRenderPacket** list, int count) = worldcalls::drawRenderPackets;
    void (*drawVertices)(const SVertex* v, int vertexCount, unsigned short* indices,
                         int triangleCount) = worldcalls::drawVertices;
    // What path finding asks of the level: the room holding p (-1 in none);
    // whether a room is open to the sky (false for an index that is not a
    // room); whether room b is one of the rooms connected to room a (false
    // when a is not a room); a query against the level's geometry (the walk
    // test's ray and cross-section; also every query of the rigid bodies,
    // the simulated boxes and the soft body's triangle search) and one
    // through the scene (the flight test's sphere, which the scene hands to
    // the level unchanged), each true on a hit.
    int (*findRoomForPoint)(const CVector& p) = worldcalls::findRoomForPoint;
    bool (*isRoomOutdoors)(int room) = worldcalls::isRoomOutdoors;
    bool (*areRoomsAdjacent)(int a, int b) = worldcalls::areRoomsAdjacent;
    bool (*levelCollision)(CCollisionInfo& q) = worldcalls::levelCollision;
    bool (*sceneCollision)(CCollisionInfo& q) = worldcalls::levelCollision;
};

// The record in force.
const SWorldImports& worldImports();
// Replaces the record: the composition root once, tests through a fixture
// that puts the previous record back.
void setWorldImports(const SWorldImports& imports);
