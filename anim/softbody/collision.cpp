// The soft body against the level: the triangles around the body, asked
// for once a step; the collision spheres swept against them in two of the
// twenty passes and against two cached planes per sphere in the others;
// the bones of the limbs tested as segments and pulled back when they cross
// a wall; the body's roll from the friction of its trunk; and the bounding
// box and sphere of the spheres.
#include <cmath>
#include <cstring>

#include "anim/softbody/sbmath_internal.h"
#include "anim/softbody/softbody.h"

using sbmath::limitLength;
using sbmath::maxf;
using sbmath::minf;

namespace {

// One cached plane; two per sphere.
struct SFastSetCollision {
    s32 valid;
    float t;
    CVector normal;
    // The normal times the sphere's centre at contact, in level space. The plane bounds the centre
    // and not the surface, which is why fastTest needs no radius.
    float offset;
};

// Module state of one step: one body is stepped at a time.
SFastSetCollision planes[2 * kSoftBsimMaxSpheres];
// Written at the end of each test, while a sphere's prevCentre moves on only after a full sweep.
// The cached passes measure their motion from here.
CVector reference[kSoftBsimMaxSpheres];  // each sphere's centre at its last test
// Filled in pass 0 and read until the next pass 0, by the sphere sweeps and by the bone segments
// alike, so pass 0 has to come first in a step.
SSoftBodyTri levelTris[kSoftBsimMaxLevelTris];
int levelTriCount = 0;
CVector testMin, testMax;

// The earliest hit of a moving sphere against the step's triangles; none
// when its sweep misses the test box.
bool sweepSphere(const CVector& start, float radius, const CVector& delta, float* t, CVector* normal) {
    if (levelTriCount == 0) return false;
    const CVector finish = start + delta;
    // Compares the swept extent with the test box axis by axis. A sphere of radius 0.5 going from
    // x 0 to x 2 covers -0.5 to 2.5; one axis without overlap is enough to skip all the triangles.
    for (int a = 0; a < 3; ++a) {
        const float* s = &start.x;
        const float* f = &finish.x;
        const float lo = minf(s[a], f[a]) - radius, hi = maxf(s[a], f[a]) + radius;
        if (hi < (&testMin.x)[a] || lo > (&testMax.x)[a]) return false;
    }
    // Starts a little above 1 so that a contact right at the end of the move still counts. The
    // same best and n are handed to each triangle in turn.
    float best = 1.00001f;
    CVector n = vzero;
    bool hit = false;
    for (int i = 0; i < levelTriCount; ++i)
        if (movingSphereHitsLevelTriangle(start, radius, delta, levelTris[i], &best, &n)) hit = true;
    if (hit) {
        *t = best;
        *normal = n;
    }
    return hit;
}

// Möller–Trumbore: the nearest t (0..1) at which the segment from o along d
// crosses a triangle of the step.
bool segmentHitsSet(const CVector& o, const CVector& d, float* tHit) {
    // Any start above 1 means no hit, since only fractions from 0 to 1 are accepted below.
    float best = 2.0f;
    for (int i = 0; i < levelTriCount; ++i) {
        const SSoftBodyTri& tri = levelTris[i];
        const CVector e1 = tri.corner[1] - tri.corner[0];
        const CVector e2 = tri.corner[2] - tri.corner[0];
        const CVector p = d.crossProduct(e2);
        const float det = e1 * p;
        // The segment runs almost parallel to the triangle, or the triangle has no area; dividing
        // by det would blow up. Taking the absolute value lets triangles be hit from either side.
        if (std::fabs(det) < 1e-6f) continue;
        const float inv = 1.0f / det;
        const CVector s = o - tri.corner[0];
        const float u = (s * p) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const CVector q = s.crossProduct(e1);
        const float v = (d * q) * inv;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float t = (e2 * q) * inv;
        if (t >= 0.0f && t <= 1.0f && t < best) best = t;
    }
    if (best > 1.0f) return false;
    // boneVsSet only asks whether there is a crossing and passes null here.
    if (tHit) *tHit = best;
    return true;
}

// The smallest hit fraction of centre c (moving by v) against the sphere's
// valid cached planes, below 1.000001.
bool fastTest(int sphere, const CVector& c, const CVector& v, float* t, CVector* normal) {
    float best = 1.000001f;
    bool hit = false;
    for (int k = 0; k < 2; ++k) {
        const SFastSetCollision& p = planes[2 * sphere + k];
        if (!p.valid) continue;
        const float cn = c * p.normal;
        // Only a centre behind the plane is a hit. Written negated, so a NaN distance is skipped
        // as well.
        if (!(cn < p.offset)) continue;
        const float vn = v * p.normal;
        // The fraction of v at which the centre met the plane. With offset 5, a centre now at 4
        // and a motion of -2 along the normal, it is 1 - (-1 / -2) = 0.5: the centre came from 6
        // and crossed 5 halfway. A start already behind the plane gives a negative value, which
        // becomes 0 and takes the whole motion back.
        float tt = vn != 0.0f ? 1.0f - (cn - p.offset) / vn : 0.0f;
        if (!(tt >= 0.0f)) tt = 0.0f;
        if (tt > 1.0f) tt = 1.0f;
        if (tt < best) {
            best = tt;
            *normal = p.normal;
            hit = true;
        }
    }
    if (hit) *t = best;
    return hit;
}

}  // namespace

void SSoftBodyTri::computeNormal() {
    normal = sbmath::unit((corner[1] - corner[0]).crossProduct(corner[2] - corner[0]));
}

// ---------------------------------------------------------------------------
// Bounds.

void CSBSboundingBox::set(const CSBSCollisionList& list) {
    // An inverted box, so the first sphere added replaces all six sides. With an empty list it
    // stays inverted.
    min = CVector(1e37f, 1e37f, 1e37f);
    max = CVector(-1e37f, -1e37f, -1e37f);
    for (int i = 0; i < 6; ++i) {
        extremeCentre[i] = vzero;
        extremeRadius[i] = 0.0f;
    }
    add(list);
}

// Only ever widens the box. Beside the sides it keeps the sphere that made each one, at 2 * axis
// for the low side and 2 * axis + 1 for the high side; the bounding sphere is built from these.
void CSBSboundingBox::add(const CSBSCollisionList& list) {
    for (int i = 0; i < list.count(); ++i) {
        const CSBSCollision& s = list.spheres[i];
        const CVector& c = s.point->pos;
        const float r = s.bone->contactRadius;
        for (int a = 0; a < 3; ++a) {
            const float v = (&c.x)[a];
            if (v - r < (&min.x)[a]) {
                (&min.x)[a] = v - r;
                extremeCentre[2 * a] = c;
                extremeRadius[2 * a] = r;
            }
            if (v + r > (&max.x)[a]) {
                (&max.x)[a] = v + r;
                extremeCentre[2 * a + 1] = c;
                extremeRadius[2 * a + 1] = r;
            }
        }
    }
}

// Starts from the pair of extreme spheres that lie farthest apart, then grows over each sphere
// that still sticks out. The result encloses the body closely but is not the smallest possible
// sphere.
void CSBSboundingSphere::set(const CSBSboundingBox& b, const CSBSCollisionList& list) {
    centre = vzero;
    radius = 0.0f;
    if (list.count() == 0) return;
    int widest = 0;
    float widestSpan = -1.0f;
    for (int a = 0; a < 3; ++a) {
        const float span = (b.extremeCentre[2 * a + 1] - b.extremeCentre[2 * a]).length() +
                           b.extremeRadius[2 * a] + b.extremeRadius[2 * a + 1];
        if (span > widestSpan) {
            widestSpan = span;
            widest = a;
        }
    }
    centre = (b.extremeCentre[2 * widest] + b.extremeCentre[2 * widest + 1]) * 0.5f;
    radius = widestSpan * 0.5f;
    for (int i = 0; i < list.count(); ++i) {
        const CSBSCollision& s = list.spheres[i];
        const CVector d = s.point->pos - centre;
        const float dl = d.length();
        const float r = s.bone->contactRadius;
        if (dl + r <= radius + 0.01f) continue;
        // The new sphere spans from the far side of the old one to the far side of s. With radius
        // 2, distance 3 and contact radius 1 it grows to 3 and the centre moves 1 towards s, so
        // the old far side stays where it was.
        const float grown = (radius + dl + r) * 0.5f;
        if (dl > 0.0f) centre += d * ((grown - radius) / dl);
        radius = grown;
    }
}

// ---------------------------------------------------------------------------
// The collision pass.

void CSoftBsimList::setRoll(const CVector& tau) {
    const float f = rollFactor;
    if (lThigh && rThigh && rThigh->simParent) {
        const CVector d = limitLength(tau.crossProduct((rThigh->anchor->pos - lThigh->anchor->pos) * f), 0.2f);
        rThigh->anchor->pos += d;
        lThigh->anchor->pos -= d;
    }
    if (lClavicle && rClavicle && rClavicle->simParent) {
        const CVector d = limitLength(tau.crossProduct((rClavicle->end.pos - lClavicle->end.pos) * f), 0.3f);
        rClavicle->end.pos += d;
        lClavicle->end.pos -= d;
        const CVector d2 = tau.crossProduct((rClavicle->anchor->pos - lClavicle->anchor->pos) * f);
        rClavicle->anchor->pos += d2;
        lClavicle->anchor->pos -= d2;
    }
}

// Point positions are relative to the body and position carries them into level space, where
// triangles, planes and remembered centres live. Passes 0 and 8 sweep against the triangles; the
// others rely on the planes those two left behind.
void CSoftBsimList::setCollision(int iteration, const CVector& position, CVorakActor* character) {
    const bool fast = iteration != 0 && iteration != 8;
    if (iteration == 0) {
        box.add(spheres);
        sphere.set(box, spheres);
        const float speed = bodyVelocity.length();
        // Limits the query when the fitted sphere is larger than the body can account for. With a
        // reach of 30 and a travel of 2 in the step the limit is 32; a radius of 40 is replaced by
        // 31, centred halfway along the travel.
        if (sphere.radius > 1.0f + 0.5f * dt * speed + reach) {
            sphere.centre = bodyVelocity * (dt * 0.5f * (rootBone >= 0 ? 1.0f : -1.0f));
            sphere.radius = 0.5f * dt * speed + reach;
        }
        // After a restart there are no remembered centres yet, and a sweep from stale ones would
        // cross half the level. They are seeded from the points' own previous and present
        // positions.
        if (!prevCollision) {
            for (int i = 0; i < spheres.count(); ++i) {
                CSBSCollision& s = spheres.spheres[i];
                s.prevCentre = s.point->prevPos + position;
                s.goodCentre = s.point->pos + position;
                s.goodAnchor = s.bone->anchor->pos + position;
            }
        }
        const CVector centre = sphere.centre + position;
        levelTriCount = 0;
        // A position that is not finite asks for nothing. The count stays 0, and sweeps and
        // segment tests then report no hit.
        if (sbmath::finite(centre) && std::isfinite(sphere.radius)) {
            levelTriCount = findLevelTrisInSphere(centre, sphere.radius, levelTris, kSoftBsimMaxLevelTris, character);
            if (levelTriCount < 0) levelTriCount = 0;
            if (levelTriCount > kSoftBsimMaxLevelTris) levelTriCount = kSoftBsimMaxLevelTris;
        }
        testMin = centre - CVector(10.0f, 10.0f, 10.0f);
        testMax = centre + CVector(10.0f, 10.0f, 10.0f);
        for (int i = 0; i < levelTriCount; ++i) levelTris[i].computeNormal();
    }

    CVector friction = vzero;
    for (int i = 0; i < spheres.bodyCount; ++i) {
        sphereTriListCollision(iteration, i, position, &friction);
        // The bone segments are tested on the full passes and once more on the last. If a bone is
        // still left across a wall, its sphere is collided again, because the attempt to free it
        // may have moved the point.
        if ((!fast || iteration == kSoftBsimIterations - 1) && spheres.spheres[i].rayTest &&
            boneVsSet(i, position))
            sphereTriListCollision(iteration, i, position, &friction);
    }
    if (iteration == 0) setRoll(friction);
    // Limb spheres come after setRoll, so they are tested where the roll has put them. They pass
    // no friction sum.
    for (int i = spheres.bodyCount; i < spheres.count(); ++i) sphereTriListCollision(iteration, i, position, nullptr);
}

// Finds the contact along the sphere's motion, pushes the point out along the normal, takes back
// as much sliding as friction allows, and then checks that this correction does not itself run
// into something. Returns whether the point was moved.
bool CSoftBsimList::sphereTriListCollision(int iteration, int index, const CVector& position, CVector* tau) {
    CSBSCollision& s = spheres.spheres[index];
    SLoc& p = *s.point;
    SSoftBsim& b = *s.bone;
    SFastSetCollision& plane0 = planes[2 * index];
    SFastSetCollision& plane1 = planes[2 * index + 1];
    const bool fast = iteration != 0 && iteration != 8;
    const float radius = b.contactRadius;
    const CVector c = p.pos + position;
    CVector v, n = vzero;
    float t = 1.0f;
    bool hit = false;

    if (fast) {
        v = c - reference[index];
        hit = fastTest(index, c, v, &t, &n);
    } else {
        v = c - s.prevCentre;
        // A long move that the point's own velocity does not explain is a relocation and not
        // motion. Sweeping it would catch the sphere on whatever lies between the two places.
        if (iteration == 0 && v.length() > 10.0f && (v - p.vel * prevDt).length() > 10.0f) {
            // The sphere jumped: start again from here.
            s.prevCentre = s.goodCentre = c;
            s.goodAnchor = b.anchor->pos + position;
            p.prevPos = (p.pos + p.prevPos) * 0.5f;
            plane0.valid = 0;
        } else {
            hit = sweepSphere(s.prevCentre, radius, v, &t, &n);
            if (hit) {
                plane0.valid = 1;
                plane0.t = t;
                plane0.normal = n;
                // c - v * (1 - t) is the centre at contact: with c at 10, v of 4 and t of 0.25
                // that is 7.
                plane0.offset = n * (c - v * (1.0f - t));
                plane1.valid = 0;
            } else {
                plane0.valid = 0;
            }
        }
    }

    bool moved = false;
    if (hit) {
        // From the present centre back to just short of the contact, by one percent of the motion.
        // A fall of 2 with t at 0.5 gives 1.02 upwards.
        const CVector back = v * (t - 1.01f);
        const float depth = back * n;
        if (!(depth > 0.0f)) {
            plane0.valid = 0;
        } else {
            CVector g = back - n * depth;
            bool limited = false;
            const float gl = g.length();
            // The sideways part of back would undo all sliding. Friction may take back at most
            // depth times the coefficient: with depth 1 and friction 0.8, a slide of 2 is reduced
            // by 0.8 only. Below that limit the sphere sticks.
            if (gl > depth * b.friction) {
                g = gl > 0.0f ? g * (depth * b.friction / gl) : vzero;
                limited = true;
            }
            // A limb that has gone deep is let through rather than
            // wedged across a wall.
            bool through = false;
            if (iteration > 0 && (s.rayTest || b.friction == 0.0f) && (!limited || b.friction == 0.0f)) {
                const CVector w = p.pos + back - b.anchor->pos;
                const float wl = w.length();
                // The cosine between the bone, from its anchor to the corrected centre, and the
                // wall's normal. Near 1, the wall pushes the end straight away from its own
                // anchor, which is then likely on the other side.
                const float cb = wl > 0.0f ? (w * n) / wl : 0.0f;
                if (cb > 0.7f) {
                    const float speed = b.end.vel.length();
                    const float glen = g.length();
                    // Instead of holding a slow limb, lets it creep 0.02 along the way it was
                    // sliding.
                    if (speed < 4.0f && glen > 0.0f) g = g * (-0.02f / glen);
                    if (cb > 0.98f && (speed < 0.4f || wl > 1.1f * b.boneLength + 4.0f * speed * dt || s.stuck > 6))
                        through = true;
                    if (wl > 1.25f * b.boneLength + 4.0f * speed * dt + 0.5f && s.stuck > 6) through = true;
                }
            }
            if (through) {
                plane0.valid = 0;
            } else {
                const CVector before = p.pos;
                if (iteration == 0) {
                    // The first pass pushes out further by the depth beyond 0.2, within a limit.
                    // On a body at rest a depth of 3 gives 2.8, cut to 1, so the point moves 4
                    // along the normal.
                    float x = depth - 0.2f;
                    if (x > 0.0f) {
                        float lim = 1.0f + 1.5f * bodyVelocity.length() * dt;
                        if (lim > 12.0f) lim = 12.0f;
                        if (x > lim) x = lim;
                        p.pos += n * x;
                    }
                }
                p.pos += n * depth + g;
                moved = true;
                if (iteration == 0 && tau && (&b == pelvis || &b == spine || &b == spine1)) *tau += g.crossProduct(n);
                // The response itself must not carry the sphere through the level.
                const CVector q = before + back;
                const CVector delta = p.pos - q;
                float t2 = 1.0f;
                CVector m;
                if (fast) {
                    if (plane1.valid && fastTest(index, q + delta + position, delta, &t2, &m))
                        p.pos -= delta * (1.01f - t2);
                } else if (sweepSphere(q + position, radius, delta, &t2, &m)) {
                    plane1.valid = 1;
                    plane1.t = t2;
                    plane1.normal = m;
                    // Must be computed before the next statement, since it relies on p.pos still
                    // being the end of delta. The second plane lets the cached passes hold a
                    // sphere in a corner.
                    plane1.offset = m * (p.pos + position - delta * (1.0f - t2));
                    p.pos -= delta * (1.01f - t2);
                }
            }
        }
    }
    reference[index] = p.pos + position;
    if (!fast) s.prevCentre = p.pos + position;
    return moved;
}

// Tests the bone from its sphere to its anchor. A clear bone is remembered as the good pose that
// later repairs start from; a crossing that stays is counted in stuck, which
// sphereTriListCollision reads to decide when to let the limb through.
bool CSoftBsimList::boneVsSet(int index, const CVector& position) {
    CSBSCollision& s = spheres.spheres[index];
    if (!s.rayTest) return false;
    const CVector a = s.point->pos + position;
    const CVector d = s.bone->anchor->pos - s.point->pos;
    bool crossing = false;
    if (segmentHitsSet(a, d, nullptr)) crossing = !resolveBoneCollision(index, position);
    if (!crossing) {
        s.goodCentre = s.point->pos + position;
        s.goodAnchor = s.bone->anchor->pos + position;
        s.stuck = 0;
    } else if (s.stuck < 10000) {
        ++s.stuck;
    }
    return crossing;
}

// Blends from the last good pose to the present one and looks for the first step at which the bone
// meets a triangle, which tells from which side it entered.
bool CSoftBsimList::resolveBoneCollision(int index, const CVector& position) {
    CSBSCollision& s = spheres.spheres[index];
    const CVector c = s.point->pos + position;
    const CVector g = s.goodCentre;
    if (!((g - c).length() < 10.0f)) return false;
    const CVector dg = s.goodAnchor - g;
    const CVector d = s.bone->anchor->pos - s.point->pos;
    const float span = maxf((c - g).length(), (d - dg).length());
    // Finer for larger moves: a span of 0.1 gives 8 steps, and from 0.4 on it is 20.
    int steps = int(minf(40.0f * span, 16.0f)) + 4;
    if (steps > 20) steps = 20;
    int found = -1;
    float tHit = 0.0f;
    for (int k = 0; k <= steps; ++k) {
        const float sk = float(k) / float(steps);
        if (segmentHitsSet(c * sk + g * (1.0f - sk), d * sk + dg * (1.0f - sk), &tHit)) {
            found = k;
            break;
        }
    }
    if (found < 0) return false;
    // One step before the crossing, where the bone was still clear: found at 5 of 8, this is 0.5.
    // The hit fraction is then applied to that earlier pose, giving a place on the near side of
    // the wall.
    const float s2 = maxf(float(found) / float(steps) - 1.0f / float(steps), 0.0f);
    const CVector o = c * s2 + g * (1.0f - s2);
    const CVector e = d * s2 + dg * (1.0f - s2);
    return resolveBoneCollision2(index, o + e * tHit, position);
}

// Shifts both ends of the bone sideways so that it passes through hit, or a little beyond. True
// only when the moved bone no longer crosses; on failure the ends stay where they were moved.
bool CSoftBsimList::resolveBoneCollision2(int index, const CVector& hit, const CVector& position) {
    CSBSCollision& s = spheres.spheres[index];
    SLoc& point = *s.point;
    SLoc& anchor = *s.bone->anchor;
    const CVector c = point.pos + position;
    const CVector d = anchor.pos - point.pos;
    const float l = d.length();
    if (!(l > 1e-6f)) return false;
    const CVector u = d / l;
    const float proj = u * (hit - c);
    const float rest = l - proj;
    CVector w = hit - (c + u * proj);
    const float wl = w.length();
    // Overshoots to get clear of the surface: an offset of 0.46 becomes 1.04 * 0.5 = 0.52.
    if (wl > 0.0f) w = w * (1.04f * (wl + 0.04f) / wl);
    const float mA = anchor.mass * (proj < 0.0f ? 10.0f : 1.0f);
    const float mP = point.mass * (rest < 0.0f ? 10.0f : 1.0f);
    const float denominator = mA * rest * rest + mP * proj * proj;
    if (!(denominator > 0.0f)) return false;
    // Chosen so that the bone moves by exactly w at the hit. With equal masses and a hit in the
    // middle both ends move by w; with the hit at the anchor only the anchor moves. The heavier
    // end moves less.
    const float k = l / denominator;
    point.pos += w * (k * mA * rest);
    anchor.pos += w * (k * mP * proj);
    return !segmentHitsSet(point.pos + position, anchor.pos - point.pos, nullptr);
}
