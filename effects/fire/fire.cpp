// The fire manager: its pools, the frame and drawing order, the create
// operations of bullets, lightning, explosions and muzzle flashes, the
// billboard batch, reset and caching.
#include "effects/fire/fire.h"

#include <cmath>
#include <utility>

#include "effects/debris/debris.h"
#include "effects/fire/firecalls.h"
#include "game/events/eventlist.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"

// Keeps the fire's pools, starts new shots, bolts, explosions and flashes in them, and steps and
// draws them once a frame. A create operation takes the slot at its pool's rotation index and
// moves the index on, wrapping to 0 at the end, so the slot it takes may still be in use.
// process() ages the slots; render() and renderTransparent() then draw the live ones.
// Camera-facing quads go through one shared batch, turned by a matrix that renderTransparent()
// sets first, and are drawn when the batch is flushed. Sounds, effects and view shakes go through
// the table fireCalls() returns.
CFire ourFire;
CFire* gFire = &ourFire;
int gResettingBreakers = 0;

namespace {
constexpr int kBillboardMaxVertices = 2048;
constexpr int kBillboardMaxIndices = 3072;
constexpr int kExplosionEffectCaches = 10;

// The billboard batch of the blended pass.
struct SBillboardBatch {
    // Temporary storage from the renderer, fetched again whenever a quad is queued into an empty
    // batch; the batch does not own it.
    SD3DLVertex* vertices = nullptr;
    int vCount = 0;
    // Counts indices, not triangles: a quad adds 6, and the flush divides by 3.
    int pCount = 0;
    unsigned short faceList[kBillboardMaxIndices];
    textureStruct* texture = nullptr;
    int blendMode = 0;
    int polyType = 64;
    int fog = 1;
};
SBillboardBatch& batch() {
    static SBillboardBatch b;
    return b;
}

// Turns sprite axes into world axes. renderTransparent() rebuilds it and renderBillboardStrip()
// reads it, so quads queued earlier in a frame get the previous blended pass's view.
CMatrix spriteMatrix;

// The renderer's counters keep running across passes, so a pass saves them at its start and adds
// only the difference: 1000 polygons before and 1250 after add 250.
void addDrawCounts(CFire& fire, int polys, int vertices) {
    fire.drawnPolyCount += CMini3D::polyCount - polys;
    fire.drawnVertexCount += CMini3D::vertexCount - vertices;
}
}  // namespace

SFirePools& firePools() {
    // Built inside the function, so global objects elsewhere may call this during their own
    // start-up without depending on the order in which source files are initialised.
    static SFirePools* pools = [] {
        static SFirePools p;
        return &p;
    }();
    return *pools;
}

void CFire::reset() {
    SFirePools& p = firePools();
    for (CMuzzleFlash& f : p.muzzleFlashList) f.life = 0.0f;
    p.nextMuzzleFlash = 0;
    for (CExplosion& e : p.explosionList) e.reset();
    p.nextExplosion = 0;
    for (CBullet& b : p.bulletList) b.reset();
    p.nextBullet = 0;
    resetBulletSounds();
    for (CLightning& l : p.lightningList) l.reset();
    p.nextBolt = 0;
    resetDebrisPools();
}

void CFire::process() {
    // Read before any pool steps, so the whole frame sees one value of the flag.
    hackGravity = gEventList->isActive("HACKGRAVITY") ? 1 : 0;
    SFirePools& p = firePools();
    const float dt = frameSeconds;
    processDebrisPools();
    for (CMuzzleFlash& f : p.muzzleFlashList) {
        // A life of 0 or less marks a free flash slot; there is no separate active flag.
        if (f.life <= 0.0f) continue;
        // With 0.02 s of life and frames of 1/60 s, a flash is left with about 0.003 s after one
        // step and is still drawn, then ends on the second.
        f.life -= dt;
        f.follow();
    }
    // Explosions step before bullets and grenades, so an explosion one of those starts during this
    // frame gets its first step in the next.
    for (CExplosion& e : p.explosionList) e.process();
    processShells();
    for (CBullet& b : p.bulletList)
        if (b.active) b.process();
    processGrenades();
    for (CLightning& l : p.lightningList)
        if (l.active) l.process();
}

void CFire::render() {
    const int polys = CMini3D::polyCount, vertices = CMini3D::vertexCount;
    CMini3D::enableClipping();
    renderOpaqueKinds();
    // Leaves the renderer opaque and unblended for whatever is drawn next, whichever state the
    // last kind set.
    CMini3D::setOpacity(1.0f);
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
    addDrawCounts(*this, polys, vertices);
}

void CFire::renderTransparent() {
    const int polys = CMini3D::polyCount, vertices = CMini3D::vertexCount;
    SFirePools& p = firePools();
    CMini3D::enableClipping();
    CVector view = CMini3D::getViewOrientation();
    // Drops the view's third angle, so billboards turn with the camera's other two angles but do
    // not roll with it.
    view.z = 0.0f;
    spriteMatrix.genMatrix(view);
    for (CBullet& b : p.bulletList)
        if (b.active) b.render();
    renderFadingKinds();
    for (CLightning& l : p.lightningList)
        if (l.active) l.render();
    renderSteamJets();
    for (CMuzzleFlash& f : p.muzzleFlashList)
        if (f.life > 0.0f) f.render();
    renderDebris();
    CMini3D::setOpacity(1.0f);
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
    addDrawCounts(*this, polys, vertices);
}

void CFire::cacheTextures() {
    const SFireCalls& calls = fireCalls();
    debugPrint("CFire::cacheTextures() {\n");
    calls.cacheModel(CBullet::bulletModel, "bullet.smf");
    calls.cacheModel(CBullet::bulletTime, "bullettrail.smf");
    calls.cacheModel(CBullet::rocketModel, "pansc_missle.smf");
    calls.cacheSample("bullet-by?.wav");
    calls.cacheEffect("rocketTrail.fx");
    calls.cacheModel(CGrenade::grenadeModel, "grenade.smf");
    cacheDebrisTextures();
    calls.cacheModel(machineGunMuzz, "muzzleflashdbl.smf");
    calls.cacheModel(chainGunMuzz, "muzzleflashchain.smf");
    calls.cacheModel(shotGunMuzz, "muzzleflash_sg.smf");
    calls.cacheModel(nailGunMuzz, "muzzleflash_nailgun.smf");
    // Asks for both explosion effects ten times, as many times as there are explosion slots.
    for (int i = 0; i < kExplosionEffectCaches; ++i) {
        calls.cacheEffect(kExplosionFxFilename);
        calls.cacheEffect(kFlamingDebrisFxFilename);
    }
    calls.cacheTexture(&craterTexture[0]);
    calls.cacheTexture(&craterTexture[1]);
    calls.cacheTexture(&lightningTex);
    debugPrint("} CFire::cacheTextures()\n");
    char name[] = "RIC-MT0A.wav";
    for (char c = 'A'; c <= 'I'; ++c) {
        // Index 7 is the letter before the dot, so the loop touches nine names, RIC-MT0A.wav to
        // RIC-MT0I.wav.
        name[7] = c;
        calls.touchSample(name);
    }
    calls.touchSample("GREND-BOUNCE-CT-1.WAV");
}

void CFire::roomPartsChanged() { relaunchHiddenChunks(); }

void CFire::createExplosion(CVector* position, float radius, float strength, float, int kind, CVector) {
    if (kind == 1 && gResettingBreakers == 1) return;
    // Only an exact 0 is replaced; startExplosion() itself uses the radius it is given.
    if (radius == 0.0f) radius = 1.0f;
    startExplosion(*position, radius, strength, kind);
}

void CFire::startExplosion(const CVector& position, float radius, float strength, int kind) {
    SFirePools& p = firePools();
    CExplosion& e = p.explosionList[p.nextExplosion];
    // The slot may still hold a running explosion once the ring has wrapped, so it is cleared
    // before being filled.
    e.reset();
    e.position = position;
    e.kind = kind;
    // Kind 1 stores no radius or strength and stays inactive, yet the effects, sound and shake
    // below still run, and the shake uses the radius and strength passed in.
    if (kind == 1) {
        e.radius = 0.0f;
        e.strength = 0.0f;
        e.active = 0;
    } else {
        e.radius = radius;
        e.strength = strength;
        e.active = 1;
    }
    e.glowTime = 2.0f;
    const SFireCalls& calls = fireCalls();
    const CVector zero(0, 0, 0);
    calls.startEffect(kExplosionFxFilename, position, zero, 0.01f);
    if (kind == 1) calls.startEffect(kFlamingDebrisFxFilename, position, zero, 0.01f);
    p.nextExplosion = (p.nextExplosion + 1) % kMaxExplosions;
    calls.startSfx(gFire, "explode?.wav @ 6.0", nullptr);
    calls.shakeViews(position, radius, strength);
}

void CFire::createBullet(CVector* start, CVector* direction, SDamageInfo* damage, unsigned colourHead,
                         unsigned colourTail, float width) {
    SFirePools& p = firePools();
    p.bulletList[p.nextBullet].create(start, direction, damage, colourHead, colourTail, width);
    // After slot 99 the index returns to 0, so the 101st shot since a reset replaces the first.
    p.nextBullet = (p.nextBullet + 1) % kMaxBullets;
}

void CFire::createMuzzleFlash(CVector* position, CMatrix* direction, CWeapon* weapon) {
    SFirePools& p = firePools();
    p.muzzleFlashList[p.nextMuzzleFlash].start(*position, *direction, weapon);
    p.nextMuzzleFlash = (p.nextMuzzleFlash + 1) % kMaxMuzzleFlashes;
}

void CFire::createLightningBolt2(CVector* from, CVector* to, int, float startHalfWidth, float endHalfWidth) {
    SFirePools& p = firePools();
    CLightning& l = p.lightningList[p.nextBolt];
    l.from = *from;
    l.to = *to;
    l.startHalfWidth = startHalfWidth;
    l.endHalfWidth = endHalfWidth;
    l.active = 1;
    l.life = fRand(0.5f, 1.0f);
    p.nextBolt = (p.nextBolt + 1) % kMaxLightning;
}

void CFire::createFlamesFromGun(CVector*, CVector*, int, int) {
    GTFO("CFire::createFlamesFromGun called.  This is a legacy function");
}

void CFire::renderBillboardStrip(CVector* position, textureStruct* texture, int frame, float halfSize, float angle,
                                 int rows, int columns, unsigned colour, int blendMode, int flipU, int flipV) {
    SBillboardBatch& b = batch();
    // Flushing at 2044 vertices keeps a batch to 511 quads, which need 3066 indices and so fit the
    // 3072 in faceList. The texture and blend mode belong to the whole batch, so a change must
    // draw the queued quads first.
    if (b.vCount + 4 >= kBillboardMaxVertices || blendMode != b.blendMode || texture != b.texture)
        flushBillboards();
    b.blendMode = blendMode;
    b.texture = texture;
    if (!b.vertices || b.vCount == 0)
        b.vertices = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(kBillboardMaxVertices));
    float f = 1.0f;
    if (b.fog) f = 1.0f - CMini3D::returnFog(&position->x);
    const unsigned alpha = colour >> 24;
    // Scales the alpha by the fog factor in integers: alpha 255 at factor 0.5 gives 255 * 127 /
    // 256 = 126. Dividing by 256 means full alpha without fog comes out as 254.
    const unsigned faded = (alpha * unsigned(int(255.0f * f))) / 256u;
    const unsigned c = (colour & 0x00FFFFFFu) | (faded << 24);
    if (rows < 1) rows = 1;
    if (columns < 1) columns = 1;
    // Cells are numbered along the rows: in a 4 by 4 texture, frame 6 is row 1, column 2, so u
    // runs from 0.5 to 0.75 and v from 0.25 to 0.5.
    const int row = frame / columns, column = frame % columns;
    float uMin = float(column) / float(columns), vMin = float(row) / float(rows);
    float uMax = uMin + 1.0f / float(columns), vMax = vMin + 1.0f / float(rows);
    if (flipU == 1) std::swap(uMin, uMax);
    if (flipV == 1) std::swap(vMin, vMax);
    const float s = std::sin(angle), co = std::cos(angle);
    const CVector r = spriteMatrix.xformB2I(CVector(1, 0, 0));
    const CVector u = spriteMatrix.xformB2I(CVector(0, 1, 0));
    // A and B are the sprite's right and up axes turned by the angle within its plane and scaled
    // to half the side, so the quad spins about its centre.
    const CVector A = (r * co + u * s) * halfSize, B = (u * co - r * s) * halfSize;
    const CVector corners[4] = {*position + A + B, *position - A + B, *position - A - B, *position + A - B};
    const float us[4] = {uMax, uMin, uMin, uMax}, vs[4] = {vMin, vMin, vMax, vMax};
    const int n = b.vCount;
    for (int i = 0; i < 4; ++i) {
        SD3DLVertex& v = b.vertices[n + i];
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
        v.reserved = 0;
        v.color = c;
        v.specular = 0;
        v.u = us[i];
        v.v = vs[i];
    }
    // Two triangles sharing the diagonal between corners 1 and 3, offset by n because the indices
    // count from the start of the batch.
    const unsigned short idx[6] = {static_cast<unsigned short>(n + 3), static_cast<unsigned short>(n + 2),
                                   static_cast<unsigned short>(n + 1), static_cast<unsigned short>(n + 3),
                                   static_cast<unsigned short>(n + 1), static_cast<unsigned short>(n)};
    for (int i = 0; i < 6; ++i) b.faceList[b.pCount + i] = idx[i];
    b.vCount += 4;
    b.pCount += 6;
}

void CFire::setBillboardStyle(int polyType, int fog) {
    SBillboardBatch& b = batch();
    // The flush must come before the new type is stored, since it draws with the stored one. Fog
    // needs no flush: it is worked into each quad's alpha when queued.
    if (polyType != b.polyType) flushBillboards();
    b.polyType = polyType;
    b.fog = fog;
}

void CFire::flushBillboards() {
    SBillboardBatch& b = batch();
    const int triangles = b.pCount / 3;
    if (triangles > 0 && b.vertices) {
        if (b.texture)
            CMini3D::texture(b.texture, 0);
        else
            CMini3D::selectWhiteTexture(0);
        CMini3D::setDestBlend(b.blendMode);
        CMini3D::setPolyType(b.polyType);
        // Quads queued with fog on already carry it in their alpha, so the renderer's own fog
        // would fade them twice.
        CMini3D::disableFog();
        CMini3D::polyList(b.vertices, b.vCount, b.faceList, triangles);
    }
    // Emptied even when nothing was drawn, which also makes the next quad fetch a new vertex
    // buffer.
    b.vCount = 0;
    b.pCount = 0;
}

void CFire::createDebris(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                         float life, unsigned colour, float, int variant) {
    launchDebris(position, velocity, type, size, emitTrail, life, colour, variant);
}

void CFire::createGrenade(CVector* position, CVector* velocity, SDamageInfo*, float fuse, int style) {
    launchGrenade(position, velocity, fuse, style);
}

void CFire::createShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model) {
    launchShell(position, orientation, velocity, model);
}

void CFire::createSplash(CVector* position, float size) { launchSplash(position, size); }

void CFire::createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, EDebrisType type, int burning, unsigned colour) {
    launchChunk(origin, orientation, mesh, material, velocity, size, type, burning, colour);
}
