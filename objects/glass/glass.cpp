// The pane: its archive, collision, shattering into the shared shard pool,
// the falling shards and the drawing of pane, glow, shards and reflection.
#include "objects/glass/glass.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "effects/fire/fire.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/screen.h"
#include "runtime/math/mathutil.h"
#include "runtime/files/strlist.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Carries a breakable pane from loading to its last shard. Damage, a named event polled in process
// and a grenade found while drawing lead to shatter, which cuts the pane into 128 shards in a
// block borrowed from a shared pool and copies a few into the pane as stuck pieces. Afterwards
// process steps the borrowed shards until their timer ends, and renderTransparent draws shards
// instead of the quad. Another pane's shattering can take the block back between steps, so
// shardBlock and shardTimer are tested before the shards are touched.
ACTOR_TYPE_DEFINE(CGlass, CVorakActor, 13);

CGlassShard CGlass::masterShardList[kPoolSize];
int CGlass::nextShard = 0;
textureStruct CGlass::reflection = {0, 0, "reflect.tif", 0};
CGlass* CGlass::blockOwner[kBlocks] = {};

namespace {

constexpr int kPurposeSight = 1;
constexpr int kPurposeCamera = 4;
constexpr int kGroundGlass = 12;
constexpr int kPolyMirror = 0x40;
constexpr int kPolyNormal = 0xC0;
constexpr int kPolyLightMapped = 0x4C0;
// The render texture the mirror pass keeps a mirror's reflected view in.
constexpr int kReflectionSlot = 2;
constexpr float kDrawDistance = 50.0f;
constexpr float kSpecDepth = 100.0f;

// The view's rotation with the viewer brought to the origin, as a whole
// 4 x 4 matrix in the renderer's row order (a point's coordinates times the
// rows, the translation in the last row), as the projected lights build
// theirs.
void worldToView(float* m) {
    CMatrix view;
    view.genMatrix(CMini3D::getViewOrientation());
    const CVector eye = CMini3D::getViewPosition();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[r * 4 + c] = view.m[r][c];
        m[r * 4 + 3] = 0.0f;
    }
    // The eye's position goes through the same rotation and is negated, so a point at the eye
    // comes out as (0, 0, 0).
    for (int c = 0; c < 3; ++c) m[12 + c] = -(eye.x * view.m[0][c] + eye.y * view.m[1][c] + eye.z * view.m[2][c]);
    m[15] = 1.0f;
}

constexpr float kPi = 3.14159265f;
constexpr float kNoFloor = -999.9f;

// The two faces share no vertices because their normals differ, so the six are drawn in plain
// order as two triangles.
unsigned short shardIndices[6] = {0, 1, 2, 3, 4, 5};

void setPosition(SVertex& v, const CVector& p) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}
CVector positionOf(const SVertex& v) { return CVector(v.x, v.y, v.z); }

// The negated unit normal of a triangle; zero when it has no area.
CVector faceNormal(const SVertex* t) {
    const CVector a = positionOf(t[0]), b = positionOf(t[1]), c = positionOf(t[2]);
    CVector n = (b - a).crossProduct(c - b);
    const float len = n.length();
    // The negated test also sends a length that is not a number to the zero vector.
    if (!(len > 0.0f)) return CVector(0, 0, 0);
    return n * (-1.0f / len);
}

// Casts 10 units straight down against the level, with actors ignored. With nothing in reach the
// result is -999.9, which wins a minimum against any higher floor.
float floorBelow(const CVector& from) {
    CCollisionInfo q;
    q.setupRay(from, from - CVector(0, 10.0f, 0));
    q.ignoreAllActors();
    return worldImports().levelCollision(q) ? q.hitPoint.y : kNoFloor;
}

}  // namespace

// Turns world-space triangles into a particle: position takes the centre and the vertices become
// offsets along the world axes. Pool slots are reused, so motion, floor and life are set afresh
// after the base create.
void CGlassShard::create(SVertex* six, float dropHeight, float floor) {
    for (int i = 0; i < 6; ++i) vertices[i] = six[i];
    const CVector centre = (positionOf(six[0]) + positionOf(six[1]) + positionOf(six[2])) * 0.333f;
    // The centre subtracted here is also the starting position, so position plus offset gives back
    // the original corner although 0.333 is not exactly a third.
    for (SVertex& v : vertices) setPosition(v, positionOf(v) - centre);
    const CVector front = faceNormal(&vertices[0]);
    const CVector back = faceNormal(&vertices[3]);
    for (int i = 0; i < 6; ++i) {
        const CVector& n = i < 3 ? front : back;
        vertices[i].nx = n.x;
        vertices[i].ny = n.y;
        vertices[i].nz = n.z;
    }
    CVector at = centre;
    CVector still(0, 0, 0);
    collisionMode = 2;
    CVorakParticle::create(&at, &still, 9999.9f);
    angles = spin = velocity = CVector(0, 0, 0);
    // Varies the fall by up to a tenth either way, so that shards released together do not drop in
    // step.
    acceleration = acceleration * fRand(0.9f, 1.1f);
    groundHeight = floor;
    collisionMode = 1;
    floorHeight = dropHeight;
    life = 9999.9f;
}

int CGlassShard::hit(CVector*) {
    // The exact comparison works because the next line copies the same value. Later landings
    // therefore leave spin and size alone, as does a first one when the pane's base is already at
    // ground level.
    if (floorHeight == groundHeight) return 0;
    floorHeight = groundHeight;
    // 4 pi radians per second is two turns a second, so up to four turns on an angle within the
    // two-second timer.
    spin = CVector(fRand(-4 * kPi, 4 * kPi), fRand(-4 * kPi, 4 * kPi), fRand(-4 * kPi, 4 * kPi));
    velocity.x = fRand(-4.0f, 4.0f);
    velocity.z = fRand(-4.0f, 4.0f);
    const float sx = fRand(0.0625f, 0.5f);
    const float sz = fRand(0.0625f, 0.5f);
    // One pair of factors serves all six vertices, so the front and back faces still coincide
    // after shrinking.
    for (SVertex& v : vertices) {
        v.x *= sx;
        v.z *= sz;
    }
    return 0;
}

CGlass::CGlass() {
    glassTexture.mode = 13;
    snprintf(glassTexture.name, sizeof glassTexture.name, "REDSPARK.TIF");
}

// Without this, blockOwner would keep a dangling pointer that a later shatter dereferences.
CGlass::~CGlass() { releaseBlock(); }

// Detaches the pane from its block without touching the shards there. The cleared pointer and
// timer end stepping and drawing; stuck shards are the pane's own copies and stay.
void CGlass::releaseBlock() {
    for (CGlass*& owner : blockOwner)
        if (owner == this) owner = nullptr;
    shardBlock = nullptr;
    shardTimer = 0.0f;
}

// The order of calls is the file format. Fields are gated by the version that brought them in, and
// retired ones are still read into a throwaway so that the fields after them line up.
void CGlass::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveVector(&glassSize, "glassSize");
    archiveString(glassTexture.name, kTextureNameSize, "glassTexture");
    // These versions hold an integer here that is discarded, so opacity keeps the value it had,
    // 0.5 by default. Version 1 and versions from 8 on hold the float.
    if (v >= 2 && v <= 7) {
        int dropped = 0;
        archiveInt(&dropped, "opacity");
    } else {
        archiveFloat(&opacity, "opacity");
        if (opacity > 1.0f) opacity = 1.0f;
    }
    if (v >= 3) {
        archiveInt(&shattered, "shattered");
        archiveString(breakEvent, "breakEvent");
    }
    if (v >= 4) archiveInt(&mirrorFlag, "mirrorFlag");
    if (v >= 5) archiveString(breakableCondition, "breakableCondition");
    if (v >= 6 && v <= 8) {
        int dropped = 0;
        archiveInt(&dropped, "backgroundFlag");
        archiveDroppedString("brokenTexture");
    }
    if (v >= 7) archiveString(breakWavName, "breakWavName");
    if (v >= 8) {
        archiveFloat(&glowBias, "glowBias");
        archiveFloat(&glowScale, "glowScale");
        archiveString(glowTexture.name, kTextureNameSize, "glowTexture");
    }
    if (v == 9) {
        int dropped = 0;
        archiveInt(&dropped, "selfLit");
    }
    if (v >= 11) archiveFloat(&glowScaleY, "glowScaleY");
    if (v >= 12) archiveFloat(&glowOpacity, "glowOpacity");
    if (v >= 13) archiveInt(&reflectInEditor, "reflectInEditor");
}

bool CGlass::setup(char* errorText, CStrList& cacheList) {
    glassSize.z = 0.1f;
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    if (strcasecmp(glassTexture.name, "HEADLITE.RAW") == 0)
        snprintf(glassTexture.name, sizeof glassTexture.name, "REDSPARK.TIF");
    // The pane's textures are selected now, while the mission's textures are
    // being cached, so that its first frame in view reads nothing from disc.
    CMini3D::texture(&glassTexture, 0);
    if (glowTexture.name[0]) CMini3D::texture(&glowTexture, 0);
    CMini3D::texture(&reflection, 0);
    if (breakWavName[0]) worldImports().cacheSfxSample(breakWavName);
    renderOpaque = 0;
    renderTransparentFlag = 1;
    // Has to come before the next line, which tests the first character: a pane with no event to
    // poll is not processed until shatter turns processing on.
    if (strcmp(breakEvent, "none") == 0) breakEvent[0] = '\0';
    neverProcess = breakEvent[0] ? 0 : 1;
    CBoundingBox3D box;
    // The pane's origin is the middle of its bottom edge: a 4 by 4 pane spans x from -2 to 2 and y
    // from 0 to 4. shatter and renderMe rely on the same layout.
    box.min = CVector(-glassSize.x / 2, 0, -0.05f);
    box.max = CVector(glassSize.x / 2, glassSize.y, 0.05f);
    setBoundingBox(box);
    return true;
}

bool CGlass::collideWithMe(CCollisionInfo& q) {
    if (shattered && !mirrorFlag) {
        // Collision is switched off by the first query after the break, not by shatter. A broken
        // mirror skips this branch and goes on colliding.
        collisionOff = 1;
        return false;
    }
    if (q.purpose == kPurposeSight || q.purpose == kPurposeCamera) return false;
    if (!collideWithMyBoundingBox(q)) return false;
    q.hitGroundType = kGroundGlass;
    return true;
}

// The amount of damage plays no part. Repeated hits are harmless because shatter returns at once
// on a broken pane.
void CGlass::getHurt(SDamageInfo&) {
    if (worldImports().conditionActive(breakableCondition)) shatter(nullptr);
}

void CGlass::process(float dt) {
    if (!shattered) {
        if (breakEvent[0] && worldImports().conditionActive(breakEvent)) shatter(nullptr);
        return;
    }
    // The step that takes the timer below zero still moves the shards; the next one, or the loss
    // of the block, reaches the else branch and stops processing.
    if (shardTimer > 0.0f && shardBlock) {
        shardTimer -= dt;
        for (int i = 0; i < kShardsPerPane; ++i) {
            CGlassShard& s = shardBlock[i];
            s.angles += s.spin * dt;
            s.process();
        }
    } else {
        neverProcess = 1;
    }
}

void CGlass::shatter(CVector*) {
    if (shattered) return;
    // Probes two units in front of and behind the pane and keeps the lower floor: 0 and -3 give
    // -3. A side with no floor in reach decides the result with -999.9.
    const float floorHeight = std::fmin(floorBelow(location.pos() + dirMat.xformB2I(CVector(0, 0, 2))),
                                        floorBelow(location.pos() + dirMat.xformB2I(CVector(0, 0, -2))));
    shattered = 1;
    // nextShard moves in steps of 128, so 256 is block 2, and after 384 it wraps to 0.
    const int block = nextShard / kShardsPerPane;
    // The block's previous pane gives it up before this one fills it.
    if (blockOwner[block] && blockOwner[block] != this) blockOwner[block]->releaseBlock();
    blockOwner[block] = this;
    shardBlock = &masterShardList[nextShard];
    nextShard = (nextShard + kShardsPerPane) % kPoolSize;
    // Panes without a break event were set not to process in setup, so without this their shards
    // would hang still.
    neverProcess = 0;
    shardTimer = kShardSeconds;

    const float w = glassSize.x, h = glassSize.y;
    const auto world = [&](float x, float y) { return location.pos() + dirMat.xformB2I(CVector(x, y, 0)); };
    const CVector topLeft = world(-w / 2, h), bottomLeft = world(-w / 2, 0), bottomRight = world(w / 2, 0);
    // An eighth of each edge makes 8 by 8 cells of two triangles, exactly the 128 shards of a
    // block. A change to the grid must keep that match.
    const CVector across = (bottomRight - bottomLeft) * 0.125f;
    const CVector up = (topLeft - bottomLeft) * 0.125f;
    const float dropHeight = location.pos().y;
    stuckShardCount = 0;
    int skip = 0;  // cells' shards still refused after a stuck one
    int n = 0;
    const auto vertex = [](const CVector& p, float u, float v) {
        SVertex out{};
        setPosition(out, p);
        out.u = u;
        out.v = v;
        return out;
    };
    // A stuck copy of a shard, by chance, unless one was taken within the
    // last cell; refused then counts the shards after it that may not give
    // one (the rest of its cell and the whole next cell).
    const auto maybeStick = [&](const CGlassShard& shard, const CVector& shift, int refused) {
        // Read before the decrement, so the shard that uses up the last refusal is itself refused.
        const bool allowed = skip == 0;
        if (skip > 0) --skip;
        if (!allowed || stuckShardCount >= kMaxStuck) return;
        if (iRand(0, 5) != 3) return;
        CGlassShard& stuck = stuckShards[stuckShardCount++];
        // A full copy taken right after create, so it still has its starting place when the pooled
        // shard falls or the block changes hands. process never steps it.
        stuck = shard;
        stuck.position += shift;
        skip = refused;
    };
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const CVector P = bottomLeft + across * float(c) + up * float(r);
            const CVector Q = P + across, R = Q + up, S = P + up;
            const float u0 = c / 8.0f, u1 = (c + 1) / 8.0f, v0 = r / 8.0f, v1 = (r + 1) / 8.0f;
            // The second three repeat the first in reverse, which turns the back face's normal the
            // other way.
            SVertex one[6] = {vertex(P, u0, v0), vertex(Q, u1, v0), vertex(R, u1, v1),
                              vertex(R, u1, v1), vertex(Q, u1, v0), vertex(P, u0, v0)};
            CGlassShard& first = shardBlock[n++];
            first.create(one, dropHeight, floorHeight);
            // This triangle has the cell's bottom and right sides, so it touches the frame in row
            // 0 or column 7. The other triangle has the top and left sides and is tested for row 7
            // or column 0.
            if (r == 0 || c == 7) {
                // Moves the stuck copy outwards by up to one cell: on a pane 4 high, a draw of 0.4
                // in row 0 lowers it by 0.2.
                const CVector shift = (r == 0 ? up * -fRand0To1() : CVector(0, 0, 0)) +
                                      (c == 7 ? across * fRand0To1() : CVector(0, 0, 0));
                maybeStick(first, shift, 3);
            } else if (skip > 0) {
                // Refusals count shards, not candidates, so those away from the frame use them up
                // too.
                --skip;
            }
            SVertex two[6] = {vertex(P, u0, v0), vertex(R, u1, v1), vertex(S, u0, v1),
                              vertex(S, u0, v1), vertex(R, u1, v1), vertex(P, u0, v0)};
            CGlassShard& second = shardBlock[n++];
            second.create(two, dropHeight, floorHeight);
            if (c == 0 || r == 7) {
                const CVector shift = (r == 7 ? up * fRand0To1() : CVector(0, 0, 0)) +
                                      (c == 0 ? across * -fRand0To1() : CVector(0, 0, 0));
                maybeStick(second, shift, 2);
            } else if (skip > 0) {
                --skip;
            }
        }
    }
    breakSfx = startSfxTracked(breakWavName);
}

bool CGlass::renderTransparent() {
    if (gSet->inMirrorView == this) return false;  // a mirror is not in its own reflection
    if (!shattered) {
        // Goes straight to shatter, so breakableCondition is not asked. A pane broken here falls
        // through and is drawn as shards in the same call.
        for (int i = 0; i < gGrenadeCount && i < kMaxGrenades; ++i) {
            const CVector local = dirMat.xformI2B(gGrenadePos[i] - location.pos());
            if (local.y >= 0 && local.y <= glassSize.y && local.x >= -glassSize.x / 2 && local.x <= glassSize.x / 2 &&
                local.z >= -0.5f && local.z <= 0.5f) {
                shatter(nullptr);
                break;
            }
        }
    }
    if (!shattered) {
        if (gSet->shadowRenderMode) return false;
        return renderMe();
    }
    const CVector eye = CMini3D::getViewPosition();
    // Run twice, plain and then specular, so that texture and blend are set once a pass and not
    // once a shard.
    const auto drawShards = [&](bool spec) {
        if (shardTimer > 0.0f && shardBlock) {
            for (int i = 0; i < kShardsPerPane; ++i) {
                CGlassShard& s = shardBlock[i];
                if ((s.position - eye).length() > kDrawDistance) continue;
                CMini3D::setOrigin(s.position);
                CBoundingBox3D ball;
                ball.min = CVector(-0.5f, -0.5f, -0.5f);
                ball.max = CVector(0.5f, 0.5f, 0.5f);
                // Skipping here, before instance, keeps instance and instanceRestore paired.
                if (!gSet->isBoxVisible(ball)) continue;
                CMini3D::instance(s.angles, CVector(0, 0, 0));
                if (spec) {
                    specMap(s.vertices, 6, shardIndices, 2);
                } else {
                    CMini3D::polyList(s.vertices, 6, shardIndices, 2);
                }
                CMini3D::instanceRestore();
            }
        }
        // Outside the timer test, so stuck shards stay after the falling ones are gone. They do
        // not turn and their offsets lie along the world axes, so setting the origin is enough.
        for (int i = 0; i < stuckShardCount; ++i) {
            CGlassShard& s = stuckShards[i];
            if ((s.position - eye).length() > kDrawDistance) continue;
            CMini3D::setOrigin(s.position);
            if (spec) {
                specMap(s.vertices, 6, shardIndices, 2);
            } else {
                CMini3D::polyList(s.vertices, 6, shardIndices, 2);
            }
        }
    };
    CMini3D::texture(&glassTexture, 0);
    CMini3D::setDestBlend(0);
    CMini3D::setOpacity(opacity);
    CMini3D::enableBlend();
    drawShards(false);
    CMini3D::texture(&reflection, 0);
    CMini3D::setDestBlend(1);
    CMini3D::setTextureClamp(0, 0);
    drawShards(true);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    return true;
}

bool CGlass::renderMe() {
    const float w = glassSize.x / 2, h = glassSize.y / 2;
    CMini3D::setOrigin(location.pos() + dirMat.xformB2I(CVector(0, glassSize.y / 2, 0)));
    CMini3D::instance(dirMat, CVector(0, 0, 0));
    CBoundingBox3D box;
    box.min = CVector(-w, -h, 0);
    box.max = CVector(w, h, 0);
    if (!gSet->isBoxVisible(box)) {
        CMini3D::instanceRestore();
        return false;
    }
    const float corners[4][4] = {{w, h, 1, 0}, {-w, h, 0, 0}, {-w, -h, 0, 1}, {w, -h, 1, 1}};
    SVertex quad[8];
    // Vertices 0 to 3 and 4 to 7 lie at the same corners with opposite normals. The first six
    // indices draw one face and the last six the other.
    for (int i = 0; i < 8; ++i) {
        const float* c = corners[i % 4];
        quad[i] = SVertex{c[0], c[1], 0, 0, 0, i < 4 ? -1.0f : 1.0f, c[2], c[3]};
    }
    unsigned short indices[12] = {2, 1, 0, 2, 0, 3, 7, 4, 6, 4, 5, 6};
    CMini3D::texture(&glassTexture, 0);
    CMini3D::setDestBlend(0);
    CMini3D::setOpacity(opacity);
    CMini3D::enableBlend();
    CMini3D::setTextureClamp(3, 3);
    // Requires that the kept view belongs to this very mirror. The view is drawn opaque on one
    // face, then the glass texture, opacity and blending are put back for the pane on top.
    if (mirrorFlag && gSet->mirrorCopied == this && !gSet->inMirrorView && !gSet->getShadowRenderMode()) {
        // The reflected view, kept by the mirror pass, under the glass.
        float worldToTexture[16];
        worldToScreenCopy(worldToTexture, backBufferCopyFill());
        CMini3D::setWorldToLightMatrix(worldToTexture, 1.0f, 1024.0f);
        CMini3D::selectRenderTexture(kReflectionSlot, 0);
        CMini3D::disableBlend();
        CMini3D::setOpacity(1.0f);
        CMini3D::setPolyType(kPolyLightMapped);
        CMini3D::polyList(quad, 8, indices + 6, 2);
        CMini3D::texture(&glassTexture, 0);
        CMini3D::setOpacity(opacity);
        CMini3D::enableBlend();
    }
    if (mirrorFlag) CMini3D::setPolyType(kPolyMirror);
    CMini3D::polyList(quad, 8, indices, 4);
    CMini3D::setPolyType(kPolyNormal);
    if (!mirrorFlag && !selfIlluminated) {
        CMini3D::texture(&reflection, 0);
        CMini3D::setDestBlend(1);
        CMini3D::setTextureClamp(0, 0);
        specMap(quad, 8, indices, 4);
        CMini3D::setDestBlend(0);
    }
    if (glowTexture.name[0]) {
        // Unit direction from the pane's centre to the viewer, turned into the pane's axes so that
        // it can be added to the quad's corners.
        CVector d = CMini3D::getViewPosition() - (location.pos() + dirMat.xformB2I(CVector(0, glassSize.y / 2, 0)));
        d.normalize();
        d = dirMat.xformI2B(d);
        SVertex glow[4];
        for (int i = 0; i < 4; ++i) {
            glow[i] = quad[i];
            glow[i].x = glow[i].x * glowScale + d.x * glowBias;
            glow[i].y = glow[i].y * glowScaleY + d.y * glowBias;
            glow[i].z = glow[i].z + d.z * glowBias;
        }
        CMini3D::setDestBlend(1);
        // Fades the glow as the view becomes oblique: with glowOpacity 0.5, d.z of 1 gives 0.5,
        // 0.25 gives 0.25, and edge-on gives 0.
        CMini3D::setOpacity(std::sqrt(std::fabs(d.z)) * glowOpacity);
        CMini3D::texture(&glowTexture, 0);
        CMini3D::polyList(glow, 4, indices, 2);
        CMini3D::setDestBlend(0);
    }
    CMini3D::disableBlend();
    CMini3D::setOpacity(1.0f);
    CMini3D::instanceRestore();
    CMini3D::enableClipping();
    return true;
}

// The caller selects texture and blending first. Drawing leaves opacity at 1, while the early
// return leaves it untouched, so set opacity again before drawing anything else.
void specMap(SVertex* vertices, int count, unsigned short* indices, int triangles) {
    const float origin[3] = {0, 0, 0};
    float d = CMini3D::rotateZ(origin);
    // Keeps the opacity at or below 0.5 for an origin behind the viewer. It falls to 0.25 at depth
    // 50 and 0 at 100.
    if (d < 0.0f) d = 0.0f;
    if (d > kSpecDepth) return;
    CMini3D::setOpacity((kSpecDepth - d) / 200.0f);
    // The view's rotation with the viewer brought to the origin, as a whole
    // 4 x 4 matrix in the renderer's row order (a point's coordinates times
    // the rows, the translation in the last row), as the projected lights
    // build theirs.
    float worldToTexture[16];
    worldToView(worldToTexture);
    CMini3D::setWorldToLightMatrix(worldToTexture, 1.0f, 1024.0f);
    CMini3D::setPolyType(kPolyLightMapped);
    CMini3D::polyList(vertices, count, indices, triangles);
    CMini3D::setPolyType(kPolyNormal);
    CMini3D::setOpacity(1.0f);
}

// The projection gives s = (x / z + 1) / 2 and t = (1 - y / z) / 2 of what
// this matrix makes of a point, so x and y take the view's screen mapping
// (centre, size and aspect) and z stays the depth.
void worldToScreenCopy(float* m, float fill) {
    worldToView(m);
    // Put into the projection, ax and bx give s = (screenSizeX * aspectMod1 * x / z +
    // screenCenterX) / PIXX. A centre of 320 on a width of 640 makes bx 0, so a point straight
    // ahead gets s = 0.5.
    const float ax = 2.0f * CMini3D::screenSizeX * CMini3D::aspectMod1 / float(PIXX);
    const float bx = 2.0f * CMini3D::screenCenterX / float(PIXX) - 1.0f;
    // The negative sign cancels the one in t. With a centre of 240 on a height of 480 and fill
    // 0.75, by is 0.25 and a point straight ahead gets t = 0.375, the middle of the filled part.
    const float ay = -2.0f * fill * CMini3D::screenSizeY * CMini3D::aspectMod2 / float(PIXY);
    const float by = 1.0f - 2.0f * fill * CMini3D::screenCenterY / float(PIXY);
    // The translation row is mapped too. The centre offsets multiply z because the projection
    // later divides by it.
    for (int r = 0; r < 4; ++r) {
        const float x = m[r * 4], y = m[r * 4 + 1], z = m[r * 4 + 2];
        m[r * 4] = ax * x + bx * z;
        m[r * 4 + 1] = ay * y + by * z;
    }
}
