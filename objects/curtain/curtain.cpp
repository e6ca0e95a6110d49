// The curtain: its grid, its cloth step, its tears and its two faces.
#include "objects/curtain/curtain.h"

#include <cmath>
#include <cstring>
#include <new>

#include "characters/character/character.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Simulates a hanging cloth as a grid of linked vertices and draws it from both sides. setup
// builds the grid, its links and two index lists; process moves the vertices in world space, lets
// constrainVertex correct them, and rebuildBox turns the result into the body positions that
// drawing and getHurt read. getHurt opens a tear by splitting one vertex in two, using spare slots
// reserved in setup. Drawing also feeds back into the simulation, because a curtain that has not
// been seen stops stepping and later returns to its rest shape. The character list and the scratch
// normals are file-wide, so curtains must be stepped and drawn one at a time.
ACTOR_TYPE_DEFINE(CCurtain, CVorakActor, 10);

namespace {

// The cloth advances by this fixed step on each simulated call, whatever dt process is given; dt
// itself is used for the tear cooldown.
constexpr float kStep = 1.0f / 60.0f;
// The cloth goes to sleep when its free, untorn vertices are no faster than this and no further
// from rest than kRestOffset.
constexpr float kRestSpeed = 0.2f;
constexpr float kRestOffset = 0.2f;
constexpr float kTearCooldown = 0.5f;
constexpr float kViewSeconds = 2.0f;
constexpr int kPurposeMovement = 0, kPurposeSight = 1, kPurposeCamera = 4;

// The characters near the cloth in the current step: centre, height and
// radius (shared by every curtain, valid within one call).
int crashCount = 0;
CVector crashCenter[CCurtain::kMaxCrash];
float crashList[CCurtain::kMaxCrash][2];
// The scratch normals of one draw, one a vertex slot.
CVector normals[CCurtain::kMaxGridVertices + CCurtain::kTearSlots];

float horizontalDistance(const CVector& a, const CVector& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A zero vector stays zero, which spares the callers a division by zero for flat triangles and for
// vertices on a character's axis.
CVector normalisedOrZero(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? v * (1.0f / l) : CVector(0, 0, 0);
}

[[noreturn]] void outOfMemory() {
    gtfoSourceFile = "CURTAIN";
    gtfoSourceLine = __LINE__;
    reallyGTFO("CCurtain::setup - Out of memory");
}

}  // namespace

// The origin is the middle of the bottom edge, so the cloth spans y from 0 to its height. This box
// serves until setup builds a grid and rebuildBox fits a new one.
CCurtain::CCurtain() {
    CBoundingBox3D box;
    box.min = CVector(-curtainSize.x / 2, -0.1f, -curtainSize.z / 2);
    box.max = CVector(curtainSize.x / 2, curtainSize.y + 0.1f, curtainSize.z / 2);
    setBoundingBox(box);
}

CCurtain::~CCurtain() { freeGrid(); }

// Leaves null pointers and zero counts, so it can run again at once; setup calls it before
// building, and the destructor at the end. The render vertices come from alloc32 and must go back
// through free32, unlike the arrays made with new.
void CCurtain::freeGrid() {
    if (renderVertices) CMini3D::free32(renderVertices);
    renderVertices = nullptr;
    delete[] clothVertices;
    delete[] frontIndices;
    delete[] backIndices;
    clothVertices = nullptr;
    frontIndices = backIndices = nullptr;
    clothVertexCount = clothVertexCapacity = 0;
    cellColumns = cellRows = triangleCount = 0;
}

void CCurtain::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveVector(&curtainSize, "curtainSize");
    archiveString(curtainTexture.name, kTextureNameSize, "curtainTexture");
    if (v < 7) {
        // The old integer opacity is archived through a local and thrown away; the float member
        // takes over from version 7.
        int dropped = 32768;
        archiveInt(&dropped, "opacity");
    }
    if (v == 2 || v == 3) {
        // Versions 2 and 3 hold the four edges in one number: 1 top, 2 bottom, 4 left, 8 right, so
        // 5 means top and left. From version 4 each edge has its own field.
        int cinched = (cinchedTop ? 1 : 0) | (cinchedBottom ? 2 : 0) | (cinchedLeft ? 4 : 0) | (cinchedRight ? 8 : 0);
        archiveInt(&cinched, "cinched");
        cinchedTop = cinched & 1;
        cinchedBottom = (cinched >> 1) & 1;
        cinchedLeft = (cinched >> 2) & 1;
        cinchedRight = (cinched >> 3) & 1;
    }
    if (v >= 2) {
        archiveFloat(&weight, "weight");
        archiveFloat(&dampen, "dampen");
        archiveFloat(&spring, "spring");
        archiveFloat(&friction, "friction");
        archiveFloat(&gravity, "gravity");
        archiveInt(&hitFloor, "hitFloor");
    }
    if (v >= 3) archiveInt(&simulateMe, "simulateMe");
    if (v >= 4) {
        archiveInt(&cinchedTop, "cinchedTop");
        archiveInt(&cinchedBottom, "cinchedBottom");
        archiveInt(&cinchedLeft, "cinchedLeft");
        archiveInt(&cinchedRight, "cinchedRight");
        archiveInt(&falling, "falling");
        archiveString(letGoEvent, "letGoEvent");
    }
    if (v >= 5) archiveFloat(&patchSize, "patchSize");
    if (v == 6) {
        int dropped = 0;
        archiveInt(&dropped, "blockVirtualDirectorFlag");
    }
    if (v >= 7) {
        archiveFloat(&opacity, "opacity");
        archiveInt(&transp, "transp");
    }
    if (v >= 8) archiveInt(&twoSided, "twoSided");
    if (v >= 9) archiveInt(&zigZag, "zigZag");
    if (v >= 10) archiveFloat(&specFlag, "specFlag");
}

void CCurtain::toWorld(SCurtainVertex& vertex) {
    vertex.worldPosition = location.pos() + dirMat.xformB2I(vertex.bodyPosition);
    // Making both positions equal means constrainVertex sees no travel from wherever the vertex
    // was before.
    vertex.prevWorldPosition = vertex.worldPosition;
}

// The inverse of toWorld for the whole cloth. It must follow any step that moves world positions,
// or the drawing, the tear search and the bounding box would still use the old shape.
void CCurtain::rebuildBox() {
    CBoundingBox3D box;
    box.empty();
    for (int i = 0; i < clothVertexCount; ++i) {
        SCurtainVertex& c = clothVertices[i];
        c.bodyPosition = dirMat.xformI2B(c.worldPosition - location.pos());
        box.add(c.bodyPosition);
    }
    if (clothVertexCount > 0) setBoundingBox(box);
}

bool CCurtain::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    CMini3D::texture(&curtainTexture, 0);
    // A second setup starts from an empty grid rather than leaking the first one.
    freeGrid();
    const float width = curtainSize.x, height = curtainSize.y;
    // The cells across and down, the patch doubled until the grid holds at
    // most 1,000 vertices. Counts are taken in floating point first, so a
    // patch of 0 or less, or a cloth of no cells, ends here: no grid.
    float across = 0.0f, down = 0.0f;
    for (;;) {
        // Written as a negated comparison so that a NaN patch also ends the loop.
        if (!(patchSize > 0.0f)) break;
        across = std::floor(width / patchSize);
        down = std::floor(height / patchSize);
        if (!(across >= 1.0f && down >= 1.0f)) break;
        if ((across + 1.0f) * (down + 1.0f) <= float(kMaxGridVertices)) break;
        // A 20 by 20 cloth with a patch of 0.5 would need 41 x 41 = 1681 vertices; doubling to 1
        // gives 21 x 21 = 441, which fits. The doubled size stays in patchSize.
        patchSize *= 2.0f;
    }
    renderOpaque = 1;
    renderTransparentFlag = transp ? 1 : 0;
    // A curtain without a grid still counts as set up. Its vertex count stays zero, which makes
    // the cloth step, getHurt and renderMe return early.
    if (!(patchSize > 0.0f) || !(across >= 1.0f && down >= 1.0f)) return true;
    cellColumns = int(across);
    cellRows = int(down);
    const int nx = cellColumns + 1, ny = cellRows + 1;
    const int gridCount = nx * ny;
    // The spare slots let getHurt append torn copies without reallocating, so the index lists and
    // links stay valid.
    clothVertexCapacity = gridCount + kTearSlots;
    renderVertices = static_cast<SVertex*>(CMini3D::alloc32(clothVertexCapacity));
    clothVertices = new (std::nothrow) SCurtainVertex[size_t(clothVertexCapacity)];
    if (!clothVertices) outOfMemory();
    // The link counts must start at zero, because the loop below appends with linkCount++.
    std::memset(static_cast<void*>(clothVertices), 0, sizeof(SCurtainVertex) * size_t(clothVertexCapacity));
    clothVertexCount = gridCount;

    // The cells are stretched to fill the cloth exactly: a width of 10 with a patch of 3 gives 3
    // cells of about 3.33.
    const float dx = width / float(cellColumns), dy = height / float(cellRows);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // Vertices run row by row from the top edge, so index / nx is the row. getHurt relies
            // on this order.
            const int index = j * nx + i;
            SCurtainVertex& c = clothVertices[index];
            float z = 0.0f;
            if (zigZag) {
                // The columns repeat the depths 0, -dx/2, 0, +dx/2, which folds the cloth like a
                // screen.
                const int phase = i % 4;
                z = phase == 1 ? -dx / 2 : phase == 3 ? dx / 2 : 0.0f;
            }
            c.restPosition = CVector(-width / 2 + float(i) * dx, height - float(j) * dy, z);
            c.pinned = (j == 0 && cinchedTop) || (j == ny - 1 && cinchedBottom) || (i == 0 && cinchedLeft) ||
                       (i == nx - 1 && cinchedRight);
            if (i > 0) c.links[c.linkCount++] = index - 1;
            if (i < nx - 1) c.links[c.linkCount++] = index + 1;
            // The link to the vertex above must be added last, because getHurt removes it from a
            // torn copy by lowering linkCount. There is no link downwards; the row below holds it
            // as its own link up.
            if (j > 0) c.links[c.linkCount++] = index - nx;
            // Maps the width to 2/256 through 254/256, leaving a small margin at both texture
            // edges.
            c.u = ((c.restPosition.x + width / 2) / width) * (252.0f / 256.0f) + 1.0f / 128.0f;
            if (twoSided) c.u *= 0.5f;
            c.v = (1.0f - c.restPosition.y / height) * (252.0f / 256.0f) + 1.0f / 128.0f;
        }
    }
    // Rest lengths need a second pass, since a link to the right points at a vertex the first pass
    // has not placed yet.
    for (int index = 0; index < gridCount; ++index) {
        SCurtainVertex& c = clothVertices[index];
        for (int l = 0; l < c.linkCount; ++l)
            c.restLengths[l] = (c.restPosition - clothVertices[c.links[l]].restPosition).length();
        c.bodyPosition = c.restPosition;
        c.velocity = CVector(0, 0, 0);
    }

    const int cells = cellColumns * cellRows;
    frontIndices = new (std::nothrow) unsigned short[size_t(cells) * 6];
    backIndices = new (std::nothrow) unsigned short[size_t(cells) * 6];
    if (!frontIndices || !backIndices) outOfMemory();
    triangleCount = 0;
    int k = 0;
    for (int r = 0; r < cellRows; ++r) {
        for (int c = 0; c < cellColumns; ++c) {
            const auto a = static_cast<unsigned short>(r * nx + c);
            const auto b = static_cast<unsigned short>((r + 1) * nx + c);
            const auto d = static_cast<unsigned short>((r + 1) * nx + c + 1);
            const auto e = static_cast<unsigned short>(r * nx + c + 1);
            // Two triangles per cell, with a top left, b below it, d bottom right and e top right.
            // With nx = 3 the first cell is 0 3 4, 0 4 1; the back list holds the same six
            // reversed, 1 4 0, 4 3 0, so it winds the other way.
            const unsigned short front[6] = {a, b, d, a, d, e};
            for (int n = 0; n < 6; ++n) {
                frontIndices[k + n] = front[n];
                backIndices[k + n] = front[5 - n];
            }
            k += 6;
            triangleCount += 2;
        }
    }
    for (int index = 0; index < gridCount; ++index) toWorld(clothVertices[index]);
    rebuildBox();
    return true;
}

// Corrects one vertex for the floor, then the nearby characters, then its links. It needs
// inverseStep, floorLevel and the character list that process prepares for the same step.
void CCurtain::constrainVertex(SCurtainVertex* vertex) {
    SCurtainVertex& c = *vertex;
    const float k = inverseStep;
    auto moveTo = [&](const CVector& to) {
        // A shift of position is also added to the velocity as distance over time: moving 0.1 in a
        // step of 1/60 second adds 6.
        c.velocity = c.velocity + (to - c.worldPosition) * k;
        c.worldPosition = to;
    };
    if (hitFloor && c.worldPosition.y < floorLevel) {
        c.velocity = CVector(0, 0, 0);
        c.worldPosition.y = floorLevel;
        c.onFloor = 1;
    }
    for (int n = 0; n < crashCount; ++n) {
        const CVector& p = crashCenter[n];
        const float h = crashList[n][0], r = crashList[n][1];
        const float flat = horizontalDistance(c.worldPosition, p);
        const float y = c.worldPosition.y;
        // A vertex dropping faster than 0.5 inside a character's cylinder is laid on top of it and
        // loses its downward speed.
        if (c.velocity.y < -0.5f && p.y < y && y < p.y + h && flat < r) {
            c.worldPosition.y = p.y + h;
            c.velocity.y = 0.0f;
            c.onFloor = 1;
            continue;
        }
        if (p.y <= y && y <= p.y + h && flat <= r) {
            CVector to = c.worldPosition;
            // The position at the end of the last step decides the way out: from above it goes to
            // the top, from below to the foot, otherwise sideways to the radius. With a radius of
            // 2 at the origin, a vertex at x = 1 moves to x = 2. On the axis itself there is no
            // direction, and it stays there.
            if (c.prevWorldPosition.y >= p.y + h) {
                to.y = p.y + h;
            } else if (c.prevWorldPosition.y <= p.y) {
                to.y = p.y;
            } else {
                const CVector out = normalisedOrZero(CVector(c.worldPosition.x - p.x, 0, c.worldPosition.z - p.z));
                to.x = p.x + out.x * r;
                to.z = p.z + out.z * r;
                c.onFloor = 1;
            }
            moveTo(to);
        }
    }
    for (int l = 0; l < c.linkCount; ++l) {
        SCurtainVertex& other = clothVertices[c.links[l]];
        const float rest = c.restLengths[l];
        const CVector d = c.worldPosition - other.worldPosition;
        const float len = d.length();
        // A stretched link is restored in full by moving this vertex, while the other end receives
        // the opposite velocity and is not moved. Hanging 1.25 below its neighbour with a rest
        // length of 1, the vertex rises 0.25 and gains 15 upwards, and a free neighbour gains 15
        // downwards.
        if (len > rest) {
            const CVector corr = d * ((len - rest) / len);
            c.worldPosition = c.worldPosition - corr;
            c.velocity = c.velocity - corr * k;
            if (!other.pinned) other.velocity = other.velocity + corr * k;
        } else if (len < rest && len > 0.01f) {
            const CVector push = d * ((rest - len) / len * spring);
            c.worldPosition = c.worldPosition + push;
            c.velocity = c.velocity + push * k;
        }
    }
}

void CCurtain::process(float dt) {
    tearCooldown = std::fmax(0.0f, tearCooldown - dt);
    if (!clothVertexCount) return;
    // Unseen cloth is frozen, and after about 120 such calls (2 seconds at 1/60) it is put back to
    // rest. A falling curtain skips this, so it goes on falling out of view and is not hung up
    // again.
    if (!wasVisible() && !falling) {
        if (viewTimer != 0.0f) {
            viewTimer -= kStep;
            if (viewTimer <= 0.0f) {
                viewTimer = 0.0f;
                for (int i = 0; i < clothVertexCount; ++i) {
                    clothVertices[i].bodyPosition = clothVertices[i].restPosition;
                    toWorld(clothVertices[i]);
                }
            }
        }
        return;
    }
    if (!simulateMe) return;
    const SWorldImports& w = worldImports();
    if (w.conditionActive(letGoEvent)) falling = 1;
    // With an event named, the cloth hangs still until that event fires. process does not clear
    // falling again, so the event need not stay active.
    if (strcmp(letGoEvent, "none") != 0 && !falling) return;
    if (hitFloor) floorLevel = getFloorHeight() + 0.1f;
    inverseStep = 1.0f / kStep;

    // World bounds of the cloth as it stands, used to pick the characters close enough to touch
    // it.
    CVector lo(99999, 99999, 99999), hi(-99999, -99999, -99999);
    for (int i = 0; i < clothVertexCount; ++i) {
        const CVector& p = clothVertices[i].worldPosition;
        lo = CVector(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = CVector(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    crashCount = 0;
    for (int i = 0; i < gSet->characterCount && crashCount < kMaxCrash; ++i) {
        CCharacter* ch = gSet->characterList[i];
        if (!ch || ch->getDeadState() != 0) continue;
        const CVector centre = ch->location.pos();
        // A negative height stands for a default of 6.
        const float h = ch->height < 0.0f ? 6.0f : ch->height, r = ch->radius;
        if (centre.y <= hi.y && centre.y + h >= lo.y && centre.x + r >= lo.x && centre.x - r <= hi.x &&
            centre.z + r >= lo.z && centre.z - r <= hi.z) {
            crashCenter[crashCount] = centre;
            crashList[crashCount][0] = h;
            crashList[crashCount][1] = r;
            ++crashCount;
        }
    }

    stepActive = 1;
    // Decides whether the step can be skipped. A nearby character, a fall or a tear in its
    // cooldown forces the step; otherwise one restless vertex is enough. Torn vertices are left
    // out because they may hang away from their rest place for good and would keep the cloth
    // awake.
    if (crashCount == 0 && !falling && tearCooldown == 0.0f) {
        stepActive = 0;
        for (int i = 0; i < clothVertexCount && !stepActive; ++i) {
            const SCurtainVertex& c = clothVertices[i];
            if (c.pinned || c.torn) continue;
            if (c.velocity.length() > kRestSpeed || (c.bodyPosition - c.restPosition).length() > kRestOffset)
                stepActive = 1;
        }
        if (!stepActive) return;
    }

    for (int i = 0; i < clothVertexCount; ++i) clothVertices[i].onFloor = 0;
    // A dampen of 0.81 keeps 0.9 of the velocity, and the fixed 5 percent loss below brings that
    // to 0.855. Values of 0 or less keep nothing, which avoids the root of a negative number.
    const float keep = dampen > 0.0f ? std::sqrt(dampen) : 0.0f;
    for (int i = 0; i < clothVertexCount; ++i) {
        SCurtainVertex& c = clothVertices[i];
        if (c.pinned) continue;
        c.velocity = c.velocity * keep;
        c.velocity = c.velocity - c.velocity * 0.05f + CVector(0, -32.0f / 60.0f, 0);
        c.worldPosition = c.worldPosition + c.velocity * (1.0f / 60.0f);
        // Vertices are corrected in index order, so in the grid the vertex above has already moved
        // in this step when the one below is pulled towards it.
        constrainVertex(&c);
    }
    bool allOnFloor = true;
    for (int i = 0; i < clothVertexCount; ++i) {
        SCurtainVertex& c = clothVertices[i];
        // Friction waits until the whole cloth is corrected, because links handled later can still
        // add velocity to an earlier vertex.
        if (c.onFloor) c.velocity = c.velocity * friction;
        c.prevWorldPosition = c.worldPosition;
        if (c.worldPosition.y > floorLevel) allOnFloor = false;
    }
    // Once every vertex is at or below the floor level the cloth stops for good, as process
    // returns early without simulateMe. A pinned vertex above the floor prevents this.
    if (hitFloor && allOnFloor) simulateMe = 0;
    rebuildBox();
}

// Tears the cloth at the vertex nearest the hit and lets the hit carry on through it. The hit
// point is measured against body positions.
void CCurtain::getHurt(SDamageInfo& hit) {
    hit.stopped = false;
    if (tearCooldown > 0.0f || !clothVertexCount) return;
    int nearest = -1;
    float best = 9999.9f;
    for (int i = 0; i < clothVertexCount; ++i) {
        const float d = (clothVertices[i].bodyPosition - hit.hitPoint).length();
        if (d < best) best = d, nearest = i;
    }
    if (nearest < 0) return;
    SCurtainVertex& torn = clothVertices[nearest];
    // Three links are found only below the top row and away from the side columns, so the edges do
    // not tear. A torn copy has two links and cannot tear again.
    if (torn.torn || torn.linkCount < 3 || clothVertexCount >= clothVertexCapacity) return;
    // Refusing a vertex beside an existing tear keeps two tears from sharing a link.
    for (int l = 0; l < torn.linkCount; ++l)
        if (clothVertices[torn.links[l]].torn) return;

    torn.torn = 1;
    const int n = clothVertexCount++;
    SCurtainVertex& copy = clothVertices[n];
    copy = torn;
    --copy.linkCount;  // the link to the vertex above
    const int nx = cellColumns + 1;
    const int row = nearest / nx;
    // The rows below now hang from the copy, while the original stays attached to the vertex
    // above. The vertex directly below is marked torn as well.
    for (int i = (row + 1) * nx; i < clothVertexCount; ++i) {
        SCurtainVertex& c = clothVertices[i];
        for (int l = 0; l < c.linkCount; ++l) {
            if (c.links[l] != nearest) continue;
            c.links[l] = n;
            c.torn = 1;
        }
    }
    const int cells = cellColumns * cellRows * 6;
    // Cell row r lies between vertex rows r and r + 1, so the cells from this row on take the copy
    // and those above keep the original, which opens a horizontal slit. For a vertex in the bottom
    // row the loop has nothing to change.
    for (int i = row * cellColumns * 6; i < cells; ++i) {
        if (frontIndices[i] == nearest) frontIndices[i] = static_cast<unsigned short>(n);
        if (backIndices[i] == nearest) backIndices[i] = static_cast<unsigned short>(n);
    }
    torn.velocity = hit.push;
    copy.velocity = hit.push;
    // Besides delaying the next tear, the cooldown keeps process from putting the cloth to sleep
    // while the slit opens.
    tearCooldown = kTearCooldown;
}

bool CCurtain::collideWithMe(CCollisionInfo& q) {
    // Movement, sight and camera queries pass through; other purposes meet the bounding box rather
    // than the cloth's shape.
    if (q.purpose == kPurposeMovement || q.purpose == kPurposeSight || q.purpose == kPurposeCamera) return false;
    if (!collideWithMyBoundingBox(q)) return false;
    q.hitGroundType = kClothGroundType;
    return true;
}

bool CCurtain::render() {
    // An opaque curtain draws here and a transparent one in renderTransparent, so transp keeps it
    // from being drawn in both passes. This pass also skips the shadow render.
    if (gSet->getShadowRenderMode() || transp) return false;
    return renderMe();
}

bool CCurtain::renderTransparent() { return transp ? renderMe() : false; }

void CCurtain::normalAndRender(SVertex* verts, int count, unsigned short* indices, int triangles) {
    for (int i = 0; i < count; ++i) normals[i] = CVector(0, 0, 0);
    for (int t = 0; t < triangles; ++t) {
        const int i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        const CVector p0(verts[i0].x, verts[i0].y, verts[i0].z), p1(verts[i1].x, verts[i1].y, verts[i1].z),
            p2(verts[i2].x, verts[i2].y, verts[i2].z);
        // Each face normal has unit length before it is summed, so small and large triangles weigh
        // the same; a triangle without area adds nothing.
        const CVector n = normalisedOrZero((p1 - p0).crossProduct(p2 - p1));
        normals[i0] = normals[i0] + n;
        normals[i1] = normals[i1] + n;
        normals[i2] = normals[i2] + n;
    }
    for (int i = 0; i < count; ++i) {
        const CVector n = normalisedOrZero(normals[i]);
        verts[i].nx = n.x;
        verts[i].ny = n.y;
        verts[i].nz = n.z;
        verts[i].u = clothVertices[i].u;
        verts[i].v = clothVertices[i].v;
    }
    gSet->renderMesh(&curtainTexture, verts, count, indices, triangles);
}

bool CCurtain::renderMe() {
    if (!clothVertexCount) return false;
    instance();
    if (gSet->isBoxVisible(boundingBox)) {
        updateLastFrameNumberVisible();
        // Refilled whenever the cloth is in view; process counts it down once the cloth is out of
        // sight.
        viewTimer = kViewSeconds;
        // The blend state and opacity are global to the renderer, so they are saved here and put
        // back after both faces are drawn.
        const int blendWas = CMini3D::blendFlag;
        const float opacityWas = CMini3D::opacity;
        if (transp && !CMini3D::shadowFlag) {
            CMini3D::setOpacity(opacity);
            CMini3D::enableBlend();
        }
        for (int i = 0; i < clothVertexCount; ++i) {
            const CVector& p = clothVertices[i].bodyPosition;
            renderVertices[i].x = p.x;
            renderVertices[i].y = p.y;
            renderVertices[i].z = p.z;
        }
        normalAndRender(renderVertices, clothVertexCount, frontIndices, triangleCount);
        // The second face reuses the positions and texture coordinates of the first with the
        // normals turned round, so it must follow normalAndRender, which fills them in.
        for (int i = 0; i < clothVertexCount; ++i) {
            renderVertices[i].nx = -renderVertices[i].nx;
            renderVertices[i].ny = -renderVertices[i].ny;
            renderVertices[i].nz = -renderVertices[i].nz;
        }
        gSet->renderMesh(&curtainTexture, renderVertices, clothVertexCount, backIndices, triangleCount);
        CMini3D::setOpacity(opacityWas);
        if (blendWas)
            CMini3D::enableBlend();
        else
            CMini3D::disableBlend();
    }
    instanceRestore();
    return wasVisible();
}
