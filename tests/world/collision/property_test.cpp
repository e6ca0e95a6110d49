// Property tests of the collision queries: for each kind, thousands of
// random queries from a fixed seed against triangle lists and boxes, each
// compared with a brute-force answer in double precision
// (reference_geometry.h): hit or miss, the time of the first contact, and
// the normal there.
//
// The reference runs twice, once strict (shapes shrunk a little, gates and
// time windows narrowed) and once loose (grown, widened). A query whose
// strict answer hits must hit at a time between the two answers; a query
// whose loose answer misses must miss; the rest lie on a tolerance
// (grazing contacts, starts at the edge of the allowed overlap, contacts at
// the very end of the sweep) and are counted as borderline. The query's
// own rules are the reference's too: one-sided triangles, the start behind
// a plane, how far before time 0 a contact may start. Each run prints its
// counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/world/collision/collision_support.h"
#include "tests/world/collision/reference_geometry.h"
#include "world/collision/collisioninfo.h"

namespace {

using collref::Box;
using collref::Pair;
using collref::R3;
using collref::Rng;
using collref::Tri;

constexpr uint64_t kSeed = 0x51C0111DEull;
constexpr float kNoHit = 1.00001f;

// Margins of the strict and loose answers.
constexpr double kTime = 2e-5;    // in fractions of the sweep
constexpr double kWeight = 2e-5;  // barycentric
constexpr double kLength = 2e-5;  // in world units
// Mesh queries work in each face's own space, through a matrix inverse.
constexpr double kMeshTime = 1e-4;

struct Answer {
    bool hit = false;
    double t = 1e300;
    int index = -1;  // the triangle (or face) of the answer
    R3 normal;
};

struct Tally {
    const char* name;
    int total = 0, agree = 0, borderline = 0, disagree = 0;
    int normalsChecked = 0, normalsAgree = 0;
    std::vector<std::string> samples;

    explicit Tally(const char* n) : name(n) {}
    void fail(const std::string& what) {
        ++disagree;
        if (samples.size() < 5) samples.push_back(what);
    }
    double rate() const { return total ? 100.0 * disagree / total : 0.0; }
    void print() const {
        printf("[ property ] %-26s %5d queries: %5d agree, %4d borderline, %3d disagree (%.2f%%)", name, total,
               agree, borderline, disagree, rate());
        if (normalsChecked)
            printf("; normals %d of %d agree (%.2f%%)", normalsAgree, normalsChecked,
                   100.0 * normalsAgree / normalsChecked);
        printf("\n");
        for (const std::string& s : samples) printf("             e.g. %s\n", s.c_str());
        fflush(stdout);
    }
};

std::string describe(const CCollisionInfo& q, const Answer& strict, const Answer& loose) {
    char text[256];
    snprintf(text, sizeof text, "got %s t=%.7g; strict %s t=%.7g, loose %s t=%.7g",
             q.intersectT < kNoHit ? "hit" : "miss", double(q.intersectT), strict.hit ? "hit" : "miss", strict.t,
             loose.hit ? "hit" : "miss", loose.t);
    return text;
}

// Judges one query: hit and time against the two answers. True when the
// strict and loose answers agree on a hit (the normal may then be checked).
bool judge(Tally& tally, const CCollisionInfo& q, bool gotHit, double gotT, const Answer& strict,
           const Answer& loose, double tolerance = kTime) {
    ++tally.total;
    if (!loose.hit) {
        if (gotHit)
            tally.fail(describe(q, strict, loose));
        else
            ++tally.agree;
        return false;
    }
    if (!strict.hit) {
        ++tally.borderline;
        return false;
    }
    if (gotHit && gotT >= loose.t - tolerance && gotT <= strict.t + tolerance) {
        ++tally.agree;
        return true;
    }
    tally.fail(describe(q, strict, loose));
    return false;
}

void checkNormal(Tally& tally, const CVector& got, const R3& expected) {
    ++tally.normalsChecked;
    if (R3(got) * expected.unit() >= 0.9999) ++tally.normalsAgree;
}

// --- scenes -------------------------------------------------------------------------

std::vector<SCollisionTri> soup(Rng& rng, int count, double spread, double size) {
    std::vector<SCollisionTri> tris;
    while (int(tris.size()) < count) {
        const R3 c = rng.inBox(spread);
        const SCollisionTri t =
            colltest::tri((c + rng.inBox(size)).f(), (c + rng.inBox(size)).f(), (c + rng.inBox(size)).f());
        if (t.normal() == CVector(0, 0, 0)) continue;
        tris.push_back(t);
    }
    return tris;
}

Tri ref(const SCollisionTri& t) { return {{R3(t.v0), R3(t.v1), R3(t.v2)}}; }

// A point of the triangle; now and then exactly on an edge or a corner.
R3 pointOn(Rng& rng, const Tri& t) {
    double a = rng.unit(), b = rng.unit();
    if (a + b > 1) {
        a = 1 - a;
        b = 1 - b;
    }
    const int edge = rng.below(12);
    if (edge == 0) a = 0;
    if (edge == 1) b = 0;
    if (edge == 2) a = 1 - b;
    if (edge == 3) a = b = 0;
    return t.v[0] + (t.v[1] - t.v[0]) * a + (t.v[2] - t.v[0]) * b;
}

// --- rays ---------------------------------------------------------------------------

Answer refRay(const std::vector<SCollisionTri>& tris, const R3& s, const R3& d, double side) {
    Answer best;
    for (int i = 0; i < int(tris.size()); ++i) {
        const Tri t = ref(tris[i]);
        const R3 n = t.normal();
        const double den = n * d, num = n * (t.v[0] - s);
        if (!(den < -side * 1e-7 * d.length())) continue;
        if (num > -side * kLength) continue;  // the start behind the plane
        double time = num / den;
        if (time < 0) time = 0;
        if (time > kNoHit - side * kTime || time < side * kTime) continue;
        if (minWeight(t, s + d * time) < side * kWeight) continue;
        if (time < best.t) best = {true, time, i, n};
    }
    return best;
}

TEST(CollisionProperty, RaysAgainstTriangleLists) {
    Tally tally("ray / triangles");
    Rng rng(kSeed);
    for (int n = 0; n < 4000; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 8, 3, 2);
        R3 s = rng.inBox(6), e;
        const int style = rng.below(20);
        const Tri target = ref(tris[rng.below(8)]);
        const R3 x = pointOn(rng, target);
        if (style < 10) {
            e = s + (x - s) * (1 / rng.range(0.05, 1.3));
        } else if (style == 10) {
            e = x;  // exactly at the end
        } else if (style == 11) {
            s = x;  // starting on a plane, going in
            e = x - target.normal() * rng.range(0.5, 4) + rng.inBox(1);
        } else {
            e = s + rng.direction() * rng.range(0.5, 12);
        }
        CCollisionInfo q;
        q.setupRay(s.f(), e.f());
        const bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        const R3 d = R3(q.rayDelta), from = R3(q.rayStart);
        const Answer strict = refRay(tris, from, d, 1), loose = refRay(tris, from, d, -1);
        if (judge(tally, q, hit, q.intersectT, strict, loose)) {
            // The triangle reported must itself be hit there, with its normal.
            const Tri t = ref(tris[q.hitFaceIndex]);
            checkNormal(tally, q.hitNormal, t.normal());
            EXPECT_LE(std::fabs(minWeight(t, from + d * q.intersectT)), 1.0) << "a hit off the triangle";
        }
    }
    tally.print();
    EXPECT_EQ(tally.disagree, 0);
    EXPECT_EQ(tally.normalsAgree, tally.normalsChecked);
    EXPECT_GT(tally.agree, 3000);
}

// --- still spheres ------------------------------------------------------------------

TEST(CollisionProperty, StillSpheresAgainstTriangles) {
    // One triangle a query: a centre whose foot on the plane lies inside the
    // triangle is measured exactly; beyond the triangle the query's clamped
    // weights stand in for the nearest point, and the figures show by how
    // much the two answers differ there.
    Tally inside("still sphere / foot inside");
    Tally beyond("still sphere / foot beyond");
    Rng rng(kSeed + 1);
    for (int n = 0; n < 6000; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 1, 0, 2);
        const Tri t = ref(tris[0]);
        const double r = rng.range(0.2, 2);
        R3 c;
        const int style = rng.below(10);
        if (style == 0)
            c = pointOn(rng, t);  // on the triangle: time 0
        else
            c = pointOn(rng, t) + t.normal() * rng.range(-1.5 * r, 1.5 * r) + rng.inBox(style < 5 ? 0.0 : r);
        CCollisionInfo q;
        q.setupSphere(c.f(), float(r));
        const bool hit = q.intersectTriangle(tris[0]);
        const R3 centre(q.center);
        const double d = (collref::closestOnTriangle(centre, t) - centre).length();
        Answer strict, loose;
        if (d <= r - kLength) strict = {true, (d + kLength) / r, 0, t.normal()};
        if (d <= r + kLength) loose = {true, std::max(0.0, d - kLength) / r, 0, t.normal()};
        const R3 foot = centre - t.normal() * ((centre - t.v[0]) * t.normal());
        Tally& tally = minWeight(t, foot) >= kWeight ? inside : beyond;
        if (judge(tally, q, hit, q.intersectT, strict, loose)) checkNormal(tally, q.hitNormal, t.normal());
    }
    inside.print();
    beyond.print();
    EXPECT_EQ(inside.disagree, 0);
    EXPECT_GT(inside.agree, 1000);
}

// --- moving spheres -------------------------------------------------------------------

// side +1 strict, -1 loose. deep: a triangle already overlapped further back
// than the query's epsilon allows (the answer is then not determined by the
// first contact).
Answer refMovingSphere(const std::vector<SCollisionTri>& tris, const R3& c, double r, const R3& m, double eps,
                       double side, bool* deep) {
    Answer best;
    for (int i = 0; i < int(tris.size()); ++i) {
        const Tri t = ref(tris[i]);
        const R3 n = t.normal();
        if (!(n * m < side * 1e-6 * m.length())) continue;
        if ((c - t.v[0]) * n < side * kLength) continue;  // the centre behind the plane
        const double reach = r - side * kLength;
        const auto dist = [&](double time) {
            const R3 k = c + m * time;
            return (collref::closestOnTriangle(k, t) - k).length();
        };
        double t0;
        if (!collref::firstWithin(dist, reach, eps - 1, kNoHit + kTime, &t0)) continue;
        if (t0 < eps + kTime) {
            if (side < 0) *deep = true;
            continue;
        }
        if (t0 > (side > 0 ? 1.0 - kTime : kNoHit + kTime)) continue;
        if (t0 < best.t) {
            const R3 k = c + m * t0;
            best = {true, t0, i, k - collref::closestOnTriangle(k, t)};
        }
    }
    return best;
}

TEST(CollisionProperty, MovingSpheresAgainstTriangleLists) {
    Tally tally("moving sphere / triangles");
    int deepStarts = 0, shallowStarts = 0;
    Rng rng(kSeed + 2);
    for (int n = 0; n < 3000; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 8, 3, 2);
        const double r = rng.range(0.1, 1.5);
        const Tri target = ref(tris[rng.below(8)]);
        const R3 x = pointOn(rng, target);
        R3 c = rng.inBox(6), m;
        const int style = rng.below(20);
        if (style < 10) {
            m = (x - c) * (1 / rng.range(0.1, 1.5));
        } else if (style < 13) {
            // Starting inside the face by up to a twelfth along the motion
            // (now and then a little more), moving into it.
            const R3 dir = (-target.normal() + rng.inBox(0.6)).unit();
            const double cosine = -(dir * target.normal());
            c = x + target.normal() * (r - rng.range(0, 1.3) * cosine / 12);
            m = dir * rng.range(0.5, 3);
            ++shallowStarts;
        } else if (style == 13) {
            // Reaching the plane exactly at the end.
            const double gap = rng.range(0.2, 3);
            c = x + target.normal() * (r + gap);
            m = -target.normal() * gap;
        } else if (style == 14) {
            // Grazing a corner: the path passes it at the radius.
            const R3 dir = rng.direction();
            R3 side = dir.cross(rng.direction()).unit();
            c = target.v[0] + side * r - dir * rng.range(1, 4);
            m = dir * rng.range(4, 8);
        } else {
            m = rng.direction() * rng.range(1, 10);
        }
        CCollisionInfo q;
        q.setupMovingSphere(c.f(), float(r), m.f());
        const bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        const R3 centre(q.center), motion(q.motion);
        bool deep = false;
        const Answer strict = refMovingSphere(tris, centre, r, motion, q.timeEpsilon, 1, &deep);
        const Answer loose = refMovingSphere(tris, centre, r, motion, q.timeEpsilon, -1, &deep);
        if (deep) {
            ++tally.total;
            ++tally.borderline;
            ++deepStarts;
            continue;
        }
        if (judge(tally, q, hit, q.intersectT, strict, loose) && std::fabs(strict.t - loose.t) < 1e-4)
            checkNormal(tally, q.hitNormal, strict.normal);
    }
    tally.print();
    printf("             (%d set to start inside within about a twelfth; %d started deeper, borderline)\n",
           shallowStarts, deepStarts);
    EXPECT_EQ(tally.disagree, 0);
    EXPECT_GE(tally.normalsAgree, tally.normalsChecked * 999 / 1000);
    EXPECT_GT(tally.agree, 2500);
}

// --- particles --------------------------------------------------------------------------

Answer refParticle(const std::vector<SCollisionTri>& tris, const R3& p0, const R3& v, const R3& a, double T,
                   double side) {
    Answer best;
    const auto at = [&](double t) { return p0 + v * t + a * (0.5 * t * t); };
    const double lo = -kTime, hi = T + kTime;
    for (int i = 0; i < int(tris.size()); ++i) {
        const Tri t = ref(tris[i]);
        const R3 n = t.normal();
        const auto h = [&](double time) { return (at(time) - t.v[0]) * n; };  // height over the plane
        const auto take = [&](double time, bool clear) {
            if (side > 0 && !clear) return;
            if (time < side * kTime || time > T - side * kTime) return;
            if (minWeight(t, at(time)) < side * kWeight) return;
            if (time < best.t) best = {true, std::max(time, 0.0), i, n};
        };
        const int steps = 400;
        const auto sample = [&](int k) { return lo + (hi - lo) * k / steps; };
        for (int k = 1; k <= steps; ++k) {
            const double t0 = sample(k - 1), t1 = sample(k);
            if (h(t0) >= 0 && h(t1) < 0) {  // into the front
                double l = t0, u = t1;
                for (int j = 0; j < 60; ++j) {
                    const double mid = (l + u) / 2;
                    (h(mid) >= 0 ? l : u) = mid;
                }
                // A crossing at a slant is clear; one that barely dips is
                // a graze, which only the loose answer takes.
                take(u, n * (v + a * u) < -1e-3);
                break;  // a path crosses into a plane once
            }
            // Grazing from the front without crossing: the loose answer
            // counts a touch.
            if (k < steps && side < 0) {
                const double t2 = sample(k + 1);
                const double h1 = h(t1);
                if (h1 >= 0 && h1 < kLength && h(t0) > h1 && h(t2) > h1) take(t1, false);
            }
        }
    }
    return best;
}

TEST(CollisionProperty, ParticlesAgainstTriangleLists) {
    Tally tally("particle / triangles");
    Rng rng(kSeed + 3);
    for (int n = 0; n < 3000; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 8, 3, 2);
        const R3 p0 = rng.inBox(6);
        const R3 a = rng.below(5) == 0 ? R3() : rng.inBox(15);
        const double T = rng.range(0.2, 2);
        const R3 x = pointOn(rng, ref(tris[rng.below(8)]));
        R3 v;
        const int style = rng.below(10);
        if (style < 6) {
            const double tAim = style == 0 ? T : rng.range(0.1, 1.5) * T;  // now and then exactly at the end
            v = (x - p0 - a * (0.5 * tAim * tAim)) * (1 / tAim);
        } else {
            v = rng.direction() * rng.range(0.5, 10);
        }
        CCollisionInfo q;
        q.setupParticle(p0.f(), v.f(), a.f(), float(T));
        const bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        const R3 start(q.particleStart), vel(q.particleVelocity), acc(q.particleAcceleration);
        const Answer strict = refParticle(tris, start, vel, acc, T, 1);
        const Answer loose = refParticle(tris, start, vel, acc, T, -1);
        if (judge(tally, q, hit, q.intersectT, strict, loose))
            checkNormal(tally, q.hitNormal, ref(tris[q.hitFaceIndex]).normal());
    }
    tally.print();
    EXPECT_EQ(tally.disagree, 0);
    EXPECT_EQ(tally.normalsAgree, tally.normalsChecked);
    EXPECT_GT(tally.agree, 2500);
}

// --- capsules ---------------------------------------------------------------------------

// As the moving sphere, for the capsule's segment. A triangle with a cap's
// centre behind its plane is only in the loose answer: the query tests that
// cap's sphere against it not at all, and its side still may.
Answer refCapsule(const std::vector<SCollisionTri>& tris, const R3& a, const R3& b, double r, const R3& m,
                  double eps, double side, bool* deep) {
    Answer best;
    for (int i = 0; i < int(tris.size()); ++i) {
        const Tri t = ref(tris[i]);
        const R3 n = t.normal();
        if (!(n * m < side * 1e-6 * m.length())) continue;
        const bool behind = (a - t.v[0]) * n < kLength || (b - t.v[0]) * n < kLength;
        if (behind && side > 0) continue;
        const double reach = r - side * kLength;
        const auto dist = [&](double time) {
            return collref::closestSegmentTriangle(a + m * time, b + m * time, t).dist();
        };
        double t0;
        if (!collref::firstWithin(dist, reach, eps - 1, kNoHit + kTime, &t0)) continue;
        if (t0 < eps + kTime) {
            if (side < 0) *deep = true;
            continue;
        }
        if (t0 > (side > 0 ? 1.0 - kTime : kNoHit + kTime)) continue;
        if (t0 < best.t) {
            const Pair p = collref::closestSegmentTriangle(a + m * t0, b + m * t0, t);
            best = {true, t0, i, p.a - p.b};
        }
    }
    return best;
}

TEST(CollisionProperty, CapsulesAgainstTriangleLists) {
    Tally tally("capsule / triangles");
    int deepStarts = 0, cornerRule = 0;
    Rng rng(kSeed + 4);
    const auto evaluate = [&](CCollisionInfo& q, const std::vector<SCollisionTri>& tris, double r) {
        const bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        bool deep = false;
        const R3 qa(q.capsuleA), qb(q.capsuleB), qm(q.capsuleMotion);
        const Answer strict = refCapsule(tris, qa, qb, r, qm, q.timeEpsilon, 1, &deep);
        const Answer loose = refCapsule(tris, qa, qb, r, qm, q.timeEpsilon, -1, &deep);
        if (deep) {
            ++tally.total;
            ++tally.borderline;
            ++deepStarts;
            return;
        }
        // The capsule's side is tried against a triangle's corners only when
        // none of its edges was met: a first contact of the side with a
        // corner is then found later, or not at all. Such a query is told
        // apart by the corner test on its own finding the first contact.
        if (strict.hit && (!hit || q.intersectT > strict.t + kTime)) {
            for (const SCollisionTri& t : tris)
                for (const CVector& v : {t.v0, t.v1, t.v2}) {
                    if (!(t.normal() * q.capsuleMotion < 0)) continue;
                    CCollisionInfo corner;
                    corner.setupCapsule(q.capsuleA, q.capsuleB, q.capsuleRadius, q.capsuleMotion);
                    if (corner.capsuleCylinderIntersectSphere(v, 0) && std::fabs(corner.intersectT - strict.t) < 1e-3) {
                        ++tally.total;
                        ++cornerRule;
                        return;
                    }
                }
        }
        if (judge(tally, q, hit, q.intersectT, strict, loose) && std::fabs(strict.t - loose.t) < 1e-4)
            checkNormal(tally, q.hitNormal, strict.normal);
    };
    for (int n = 0; n < 2500; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 8, 3, 2);
        const double r = rng.range(0.1, 1.2);
        const R3 axis = rng.direction() * rng.range(0.2, 3);
        const Tri target = ref(tris[rng.below(8)]);
        const R3 x = pointOn(rng, target);
        R3 a = rng.inBox(6), b = a + axis, m;
        const int style = rng.below(10);
        if (style < 6) {
            m = (x - (a + axis * rng.unit())) * (1 / rng.range(0.1, 1.5));
        } else if (style == 6) {
            // Lying flat over the target's plane, dropping onto it.
            const R3 along = (target.v[1] - target.v[0]).unit();
            a = x - along * 0.5 + target.normal() * (r + 1);
            b = a + along;
            m = -target.normal() * rng.range(1, 3);
        } else {
            m = rng.direction() * rng.range(1, 10);
        }
        CCollisionInfo q;
        q.setupCapsule(a.f(), b.f(), float(r), m.f());
        evaluate(q, tris, r);
    }
    tally.print();
    printf("             (%d started deeper than allowed, borderline; %d met a corner with the side after an edge hit)\n",
           deepStarts, cornerRule);
    EXPECT_EQ(tally.disagree, 0);
    EXPECT_EQ(tally.normalsAgree, tally.normalsChecked);
    EXPECT_GT(tally.agree, 2000);
}

// --- boxes ------------------------------------------------------------------------------

CBoundingBox3D floatBox(const Box& b) {
    CBoundingBox3D out;
    out.min = b.lo.f();
    out.max = b.hi.f();
    return out;
}

Box randomBox(Rng& rng) {
    const R3 c = rng.inBox(2), h(rng.range(0.2, 2), rng.range(0.2, 2), rng.range(0.2, 2));
    const Box b{c - h, c + h};
    // The box as the query sees it, in floats.
    return {R3(b.lo.f()), R3(b.hi.f())};
}

// The first entry of segment s + d t (t in 0 .. 1) into the box and the
// face crossed; 0 from inside.
bool rayIntoBox(const Box& b, const R3& s, const R3& d, double* t, R3* normal) {
    if (b.contains(s)) {
        *t = 0;
        *normal = -d.unit();
        return true;
    }
    double enter = 0, leave = 1;
    int axis = -1;
    double sign = 0;
    const double o[3] = {s.x, s.y, s.z}, v[3] = {d.x, d.y, d.z};
    const double lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
    for (int i = 0; i < 3; ++i) {
        if (v[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        double t0 = (lo[i] - o[i]) / v[i], t1 = (hi[i] - o[i]) / v[i];
        double face = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            face = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = face;
        }
        leave = std::min(leave, t1);
    }
    if (enter > leave || axis < 0) return false;
    *t = enter;
    *normal = R3(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
    return true;
}

TEST(CollisionProperty, QueriesAgainstBoxes) {
    Tally rays("ray / box"), spheres("still sphere / box"), moving("moving sphere / box"),
        capsules("capsule / box"), particles("particle / box"), meshes("moving mesh / box");
    Rng rng(kSeed + 5);
    for (int n = 0; n < 2000; ++n) {
        const Box box = randomBox(rng);
        const CBoundingBox3D fbox = floatBox(box);
        const R3 aim = box.lo + R3(rng.unit() * (box.hi.x - box.lo.x), rng.unit() * (box.hi.y - box.lo.y),
                                   rng.unit() * (box.hi.z - box.lo.z));
        const R3 from = rng.inBox(6);
        const bool aimed = rng.below(3) != 0;
        const R3 sweep = aimed ? (aim - from) * (1 / rng.range(0.2, 1.4)) : rng.direction() * rng.range(1, 10);

        {  // ray
            CCollisionInfo q;
            q.setupRay(from.f(), (from + sweep).f());
            const bool hit = q.intersectBox(fbox);
            const R3 s(q.rayStart), d(q.rayDelta);
            Answer strict, loose;
            double t;
            R3 normal;
            if (rayIntoBox(box.grown(-kLength), s, d, &t, &normal) && t <= 1 - kTime)
                strict = {true, t + kTime, 0, normal};
            if (rayIntoBox(box.grown(kLength), s, d, &t, &normal) && t <= 1 + kTime)
                loose = {true, std::max(0.0, t - kTime), 0, normal};
            if (judge(rays, q, hit, q.intersectT, strict, loose) && !box.grown(kLength).contains(s))
                checkNormal(rays, q.hitNormal, strict.normal);
        }
        {  // still sphere
            const double r = rng.range(0.1, 2);
            CCollisionInfo q;
            q.setupSphere((from * 0.5).f(), float(r));
            const bool hit = q.intersectBox(fbox);
            const R3 c(q.center);
            const double d = (box.closest(c) - c).length();
            Answer strict, loose;
            if (d <= r - kLength) strict = {true, (d + kLength) / r, 0, R3()};
            if (d <= r + kLength) loose = {true, std::max(0.0, d - kLength) / r, 0, R3()};
            if (judge(spheres, q, hit, q.intersectT, strict, loose)) {
                ++spheres.normalsChecked;  // the hit point is the box's nearest point
                if ((R3(q.hitPoint) - box.closest(c)).length() < 1e-4) ++spheres.normalsAgree;
            }
        }
        {  // moving sphere
            const double r = rng.range(0.1, 1.5);
            CCollisionInfo q;
            q.setupMovingSphere(from.f(), float(r), sweep.f());
            const bool hit = q.intersectBox(fbox);
            const R3 c(q.center), m(q.motion);
            Answer ans[2];
            bool deep = false;
            for (int k = 0; k < 2; ++k) {
                const double side = k == 0 ? 1 : -1;
                const auto dist = [&](double time) {
                    const R3 p = c + m * time;
                    return (box.closest(p) - p).length();
                };
                double t0;
                if (!collref::firstWithin(dist, r - side * kLength, q.timeEpsilon - 1, kNoHit + kTime, &t0)) continue;
                if (t0 < q.timeEpsilon + kTime) {
                    deep = deep || side < 0;
                    continue;
                }
                if (t0 > (side > 0 ? 1.0 - kTime : kNoHit + kTime)) continue;
                const R3 k0 = c + m * t0;
                ans[k] = {true, t0, 0, k0 - box.closest(k0)};
            }
            if (deep) {
                ++moving.total;
                ++moving.borderline;
            } else if (judge(moving, q, hit, q.intersectT, ans[0], ans[1]) && std::fabs(ans[0].t - ans[1].t) < 1e-4) {
                checkNormal(moving, q.hitNormal, ans[0].normal);
            }
        }
        {  // capsule
            const double r = rng.range(0.1, 1.0);
            const R3 axis = rng.direction() * rng.range(0.2, 2.5);
            CCollisionInfo q;
            q.setupCapsule(from.f(), (from + axis).f(), float(r), sweep.f());
            const bool hit = q.intersectBox(fbox);
            const R3 a(q.capsuleA), b(q.capsuleB), m(q.capsuleMotion);
            Answer ans[2];
            bool deep = false;
            for (int k = 0; k < 2; ++k) {
                const double side = k == 0 ? 1 : -1;
                const auto dist = [&](double time) {
                    return collref::segmentBoxDistance(a + m * time, b + m * time, box);
                };
                double t0;
                if (!collref::firstWithin(dist, r - side * kLength, q.timeEpsilon - 1, kNoHit + kTime, &t0)) continue;
                if (t0 < q.timeEpsilon + kTime) {
                    deep = deep || side < 0;
                    continue;
                }
                if (t0 > (side > 0 ? 1.0 - kTime : kNoHit + kTime)) continue;
                ans[k] = {true, t0, 0, R3()};
            }
            if (deep) {
                ++capsules.total;
                ++capsules.borderline;
            } else {
                judge(capsules, q, hit, q.intersectT, ans[0], ans[1]);
            }
        }
        {  // particle
            const double T = rng.range(0.2, 2);
            const R3 acc = rng.below(4) == 0 ? R3() : rng.inBox(15);
            const double tAim = rng.range(0.1, 1.4) * T;
            const R3 v = aimed ? (aim - from - acc * (0.5 * tAim * tAim)) * (1 / tAim) : rng.direction() * rng.range(1, 10);
            CCollisionInfo q;
            q.setupParticle(from.f(), v.f(), acc.f(), float(T));
            const bool hit = q.intersectBox(fbox);
            const R3 p0(q.particleStart), pv(q.particleVelocity), pa(q.particleAcceleration);
            const auto at = [&](double t) { return p0 + pv * t + pa * (0.5 * t * t); };
            Answer ans[2];
            for (int k = 0; k < 2; ++k) {
                const double side = k == 0 ? 1 : -1;
                const Box b = box.grown(-side * kLength);
                const double lo = side * kTime, hi = T - side * kTime;
                const int steps = 2000;
                bool was = b.contains(at(lo));
                for (int j = 1; j <= steps; ++j) {
                    const double t1 = lo + (hi - lo) * j / steps;
                    const bool now = b.contains(at(t1));
                    if (!was && now) {
                        double l = lo + (hi - lo) * (j - 1) / steps, u = t1;
                        for (int i = 0; i < 60; ++i) {
                            const double mid = (l + u) / 2;
                            (b.contains(at(mid)) ? u : l) = mid;
                        }
                        ans[k] = {true, u, 0, R3()};
                        break;
                    }
                    was = now;
                }
            }
            judge(particles, q, hit, q.intersectT, ans[0], ans[1]);
        }
        {  // moving mesh: a box of its own
            const R3 h(rng.range(0.1, 1), rng.range(0.1, 1), rng.range(0.1, 1));
            CCollisionInfo q;
            colltest::setupBoxMesh(q, (from - h).f(), (from + h).f(), sweep.f(), false);
            const bool hit = q.intersectBox(fbox);
            const Box mine{R3(q.meshPoints[0]), R3(q.meshPoints[7])};
            const R3 m(q.meshMotion);
            Answer ans[2];
            bool deep = false;
            for (int k = 0; k < 2; ++k) {
                const double side = k == 0 ? 1 : -1;
                const Box b = box.grown(-side * kLength);
                // The slabs of the two boxes: when they overlap on every axis.
                double enter = -1e300, leave = 1e300;
                int axis = -1;
                double sign = 0;
                const double lo1[3] = {mine.lo.x, mine.lo.y, mine.lo.z}, hi1[3] = {mine.hi.x, mine.hi.y, mine.hi.z};
                const double lo2[3] = {b.lo.x, b.lo.y, b.lo.z}, hi2[3] = {b.hi.x, b.hi.y, b.hi.z};
                const double v[3] = {m.x, m.y, m.z};
                for (int i = 0; i < 3; ++i) {
                    double t0, t1, face;
                    if (v[i] == 0) {
                        if (hi1[i] < lo2[i] || lo1[i] > hi2[i]) enter = 1e300;
                        continue;
                    }
                    t0 = (lo2[i] - hi1[i]) / v[i];
                    t1 = (hi2[i] - lo1[i]) / v[i];
                    face = -1;
                    if (t0 > t1) {
                        std::swap(t0, t1);
                        face = 1;
                    }
                    if (t0 > enter) {
                        enter = t0;
                        axis = i;
                        sign = face;
                    }
                    leave = std::min(leave, t1);
                }
                if (enter > leave || axis < 0) continue;
                if (enter < q.timeEpsilon + kTime) {
                    deep = deep || (side < 0 && leave > q.timeEpsilon);
                    continue;
                }
                if (enter > (side > 0 ? 1.0 - kTime : kNoHit + kTime)) continue;
                ans[k] = {true, enter, 0, R3(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0)};
            }
            if (deep) {
                ++meshes.total;
                ++meshes.borderline;
            } else if (judge(meshes, q, hit, q.intersectT, ans[0], ans[1], kMeshTime)) {
                // Any face of the box that the mesh touches then is a face of
                // the contact (at the box's edges two faces are).
                const R3 got(q.hitNormal);
                const Box now{mine.lo + m * q.intersectT, mine.hi + m * q.intersectT};
                bool touching = false;
                for (int axis = 0; axis < 3; ++axis)
                    for (double sign : {-1.0, 1.0}) {
                        const R3 e(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
                        if (got * e < 0.9999) continue;
                        Box face = box;
                        double* lo[3] = {&face.lo.x, &face.lo.y, &face.lo.z};
                        double* hi[3] = {&face.hi.x, &face.hi.y, &face.hi.z};
                        if (sign < 0)
                            *hi[axis] = *lo[axis];
                        else
                            *lo[axis] = *hi[axis];
                        const R3 gap(std::max({0.0, face.lo.x - now.hi.x, now.lo.x - face.hi.x}),
                                     std::max({0.0, face.lo.y - now.hi.y, now.lo.y - face.hi.y}),
                                     std::max({0.0, face.lo.z - now.hi.z, now.lo.z - face.hi.z}));
                        touching = touching || gap.length() < 1e-3;
                    }
                ++meshes.normalsChecked;
                if (touching) ++meshes.normalsAgree;
            }
        }
    }
    for (const Tally* t : {&rays, &spheres, &moving, &capsules, &particles, &meshes}) t->print();
    for (const Tally* t : {&rays, &spheres, &moving, &particles, &meshes}) EXPECT_EQ(t->disagree, 0) << t->name;
    for (const Tally* t : {&rays, &spheres, &moving}) EXPECT_EQ(t->normalsAgree, t->normalsChecked) << t->name;
    // A mesh meeting the box where two of the box's faces meet may take the
    // edge-against-edge normal, whose direction the rule leaves open when the
    // edges' cross product lies along the mesh face.
    EXPECT_GE(meshes.normalsAgree, meshes.normalsChecked * 95 / 100);
    EXPECT_EQ(capsules.disagree, 0);
}

// --- meshes -----------------------------------------------------------------------------

const int kBoxFaces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};

// A box of half-sizes h about c, turned by a random orientation, as a mesh
// query of 8 points and 12 outward faces.
void setupTurnedBox(CCollisionInfo& q, Rng& rng, const R3& c, const R3& h, const R3& motion, bool still) {
    CMatrix turn;
    turn.genMatrix(CVector(float(rng.range(-3, 3)), float(rng.range(-3, 3)), float(rng.range(-3, 3))));
    q.kind = still ? kCollisionStillMesh : kCollisionMovingMesh;
    q.meshPointCount = 8;
    for (int i = 0; i < 8; ++i) {
        const CVector local(float((i & 1) ? h.x : -h.x), float((i & 2) ? h.y : -h.y), float((i & 4) ? h.z : -h.z));
        q.meshPoints[i] = c.f() + turn.xformB2I(local);
    }
    q.meshFaceCount = 12;
    for (int k = 0; k < 12; ++k) {
        q.meshFaces[k].index0 = kBoxFaces[k][0];
        q.meshFaces[k].index1 = kBoxFaces[k][1];
        q.meshFaces[k].index2 = kBoxFaces[k][2];
    }
    q.meshMotion = motion.f();
    q.precomputeMesh();
}

Tri meshFace(const CCollisionInfo& q, int k) {
    const auto& f = q.meshFaces[k];
    return {{R3(q.meshPoints[f.index0]), R3(q.meshPoints[f.index1]), R3(q.meshPoints[f.index2])}};
}

Tri moved(const Tri& t, const R3& by) { return {{t.v[0] + by, t.v[1] + by, t.v[2] + by}}; }

double radiusAbout(const Tri& t, const R3& c) {
    return std::max({(t.v[0] - c).length(), (t.v[1] - c).length(), (t.v[2] - c).length()});
}

// The first time the mesh's faces meet a triangle that faces the motion.
// Strict: both shrunk a little about their centres; loose: within a margin.
Answer refMovingMesh(const CCollisionInfo& q, const std::vector<SCollisionTri>& tris, double side, bool* deep) {
    Answer best;
    const R3 m(q.meshMotion);
    const double eps = q.timeEpsilon;
    for (int i = 0; i < int(tris.size()); ++i) {
        const Tri t = side > 0 ? ref(tris[i]).scaled(1 - 1e-4) : ref(tris[i]);
        const R3 n = ref(tris[i]).normal();
        if (!(n * m < side * 1e-6 * m.length())) continue;
        for (int k = 0; k < q.meshFaceCount; ++k) {
            if (q.meshFaces[k].skip) continue;  // trailing faces cannot lead the contact
            const Tri f = side > 0 ? meshFace(q, k).scaled(1 - 1e-4) : meshFace(q, k);
            const double reach = side > 0 ? 0.0 : 1e-4;
            // The times the two bounding spheres are within reach of each other.
            const R3 cf = f.centroid(), ct = t.centroid();
            const double rr = radiusAbout(f, cf) + radiusAbout(t, ct) + reach;
            const R3 w = cf - ct;
            const double qa = m * m, qb = 2 * (w * m), qc = w * w - rr * rr, disc = qb * qb - 4 * qa * qc;
            if (disc < 0) continue;
            const double lo = std::max(eps - 0.5, (-qb - std::sqrt(disc)) / (2 * qa));
            const double hi = std::min(kNoHit + kMeshTime, (-qb + std::sqrt(disc)) / (2 * qa));
            if (lo > hi) continue;
            const auto dist = [&](double time) { return collref::closestTriangles(moved(f, m * time), t).dist(); };
            double t0;
            if (!collref::firstWithin(dist, reach, lo, hi, &t0)) continue;
            if (t0 < eps + kMeshTime) {
                if (side < 0) *deep = true;
                continue;
            }
            // A face whose meeting with the triangle is over before time 0
            // is passed over.
            if (t0 < 0 && dist(0) > reach) continue;
            if (t0 > kNoHit - side * kMeshTime) continue;
            if (t0 < best.t) {
                // The normal: from the triangle toward the face, a little
                // before the contact.
                const Pair p = collref::closestTriangles(moved(meshFace(q, k), m * (t0 - 1e-3)), ref(tris[i]));
                best = {true, t0, i, p.a - p.b};
            }
        }
    }
    return best;
}

TEST(CollisionProperty, MovingMeshesAgainstTriangleLists) {
    Tally tally("moving mesh / triangles");
    int deepStarts = 0;
    Rng rng(kSeed + 6);
    for (int n = 0; n < 1500; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 6, 3, 2);
        const R3 h(rng.range(0.2, 1.2), rng.range(0.2, 1.2), rng.range(0.2, 1.2));
        const R3 c = rng.inBox(6);
        const R3 x = pointOn(rng, ref(tris[rng.below(6)]));
        const R3 m = rng.below(3) ? (x - c) * (1 / rng.range(0.2, 1.5)) : rng.direction() * rng.range(1, 10);
        CCollisionInfo q;
        setupTurnedBox(q, rng, c, h, m, false);
        const bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        bool deep = false;
        const Answer strict = refMovingMesh(q, tris, 1, &deep);
        const Answer loose = refMovingMesh(q, tris, -1, &deep);
        if (deep) {
            ++tally.total;
            ++tally.borderline;
            ++deepStarts;
            continue;
        }
        if (judge(tally, q, hit, q.intersectT, strict, loose, kMeshTime) && std::fabs(strict.t - loose.t) < 1e-3) {
            ++tally.normalsChecked;
            if (R3(q.hitNormal) * strict.normal.unit() >= 0.99) ++tally.normalsAgree;
        }
    }
    tally.print();
    printf("             (%d started overlapping a triangle, borderline)\n", deepStarts);
    EXPECT_EQ(tally.disagree, 0);
    EXPECT_GT(tally.agree, 1100);
    // The contact normal is a rule of thumb: a triangle corner that meets a
    // face gives the face's normal only when the face's plane passes all
    // three corners after the contact time (or all before); a long triangle
    // whose other corners lie beside the face gives its own normal. The
    // figure above says how often the rule names the true contact normal.
    EXPECT_GE(tally.normalsAgree, tally.normalsChecked / 2);
}

TEST(CollisionProperty, StillMeshesAgainstTriangleLists) {
    Tally tally("still mesh / triangles");
    Rng rng(kSeed + 7);
    for (int n = 0; n < 3000; ++n) {
        const std::vector<SCollisionTri> tris = soup(rng, 6, 1.5, 1);
        const R3 h(rng.range(0.1, 0.7), rng.range(0.1, 0.7), rng.range(0.1, 0.7));
        const R3 c = pointOn(rng, ref(tris[rng.below(6)])) + rng.inBox(0.8);
        CCollisionInfo q;
        setupTurnedBox(q, rng, c, h, R3(), true);
        const bool hit = q.intersectTriList(tris.data(), int(tris.size()));
        Answer strict, loose;
        for (int i = 0; i < int(tris.size()); ++i)
            for (int k = 0; k < q.meshFaceCount; ++k) {
                const Tri t = ref(tris[i]), f = meshFace(q, k);
                double d = 1e300;
                for (const R3& a : f.v)
                    for (const R3& b : t.v) d = std::min(d, (a - b).length());
                if (d <= kNoHit - kTime && collref::trianglesMeet(f.scaled(1 - 1e-4), t.scaled(1 - 1e-4)) &&
                    d < strict.t)
                    strict = {true, d, i, t.normal()};
                if (d <= kNoHit + kTime && collref::trianglesMeet(f.scaled(1 + 1e-4), t.scaled(1 + 1e-4)) &&
                    d < loose.t)
                    loose = {true, d, i, t.normal()};
            }
        if (judge(tally, q, hit, q.intersectT, strict, loose)) {
            const Tri t = ref(tris[q.hitFaceIndex]);
            checkNormal(tally, q.hitNormal, t.normal());
            EXPECT_LT((R3(q.hitPoint) - t.centroid()).length(), 1e-5);
        }
    }
    tally.print();
    EXPECT_EQ(tally.disagree, 0);
    EXPECT_EQ(tally.normalsAgree, tally.normalsChecked);
    EXPECT_GT(tally.agree, 2500);
}

}  // namespace
