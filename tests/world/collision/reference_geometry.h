// A plain reference geometry in double precision for the collision property
// tests: closest points between points, segments, triangles and boxes, and
// the first time a moving shape comes within a distance of another, found by
// brute search (the distance of two convex shapes under a straight motion is
// convex in time: a golden-section search finds its minimum, bisection the
// first crossing before it). Nothing here shares code with the collision
// queries it checks.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/math/vector.h"

namespace collref {

struct R3 {
    double x = 0, y = 0, z = 0;
    R3() = default;
    R3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    explicit R3(const CVector& v) : x(v.x), y(v.y), z(v.z) {}
    R3 operator+(const R3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    R3 operator-(const R3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    R3 operator*(double f) const { return {x * f, y * f, z * f}; }
    R3 operator-() const { return {-x, -y, -z}; }
    double operator*(const R3& o) const { return x * o.x + y * o.y + z * o.z; }
    R3 cross(const R3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    R3 unit() const {
        const double l = length();
        return l > 0 ? *this * (1 / l) : R3();
    }
    CVector f() const { return CVector(float(x), float(y), float(z)); }
};

struct Tri {
    R3 v[3];
    R3 normal() const { return (v[1] - v[0]).cross(v[2] - v[1]).unit(); }
    R3 centroid() const { return (v[0] + v[1] + v[2]) * (1.0 / 3.0); }
    // The triangle scaled about its centroid.
    Tri scaled(double k) const {
        const R3 c = centroid();
        return {{c + (v[0] - c) * k, c + (v[1] - c) * k, c + (v[2] - c) * k}};
    }
};

struct Pair {
    R3 a, b;  // the closest points, on the first and the second shape
    double dist() const { return (a - b).length(); }
};

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The barycentric weights of p (in the triangle's plane) of v0, v1, v2.
inline void barycentric(const Tri& t, const R3& p, double w[3]) {
    const R3 e0 = t.v[1] - t.v[0], e1 = t.v[2] - t.v[0], q = p - t.v[0];
    const double d00 = e0 * e0, d01 = e0 * e1, d11 = e1 * e1, d20 = q * e0, d21 = q * e1;
    const double den = d00 * d11 - d01 * d01;
    if (den == 0) {
        w[0] = w[1] = w[2] = -1;
        return;
    }
    w[1] = (d11 * d20 - d01 * d21) / den;
    w[2] = (d00 * d21 - d01 * d20) / den;
    w[0] = 1 - w[1] - w[2];
}
inline double minWeight(const Tri& t, const R3& p) {
    double w[3];
    barycentric(t, p, w);
    return std::min(w[0], std::min(w[1], w[2]));
}

// The point of segment ab closest to p.
inline R3 closestOnSegment(const R3& p, const R3& a, const R3& b) {
    const R3 d = b - a;
    const double dd = d * d;
    return dd > 0 ? a + d * clamp01(((p - a) * d) / dd) : a;
}

// The point of the triangle closest to p: the projection when it falls
// inside, else the closest point of the nearest edge.
inline R3 closestOnTriangle(const R3& p, const Tri& t) {
    const R3 n = (t.v[1] - t.v[0]).cross(t.v[2] - t.v[0]);
    const double nn = n * n;
    if (nn > 0) {
        const R3 q = p - n * (((p - t.v[0]) * n) / nn);
        if (minWeight(t, q) >= 0) return q;
    }
    R3 best = closestOnSegment(p, t.v[0], t.v[1]);
    for (int i = 1; i < 3; ++i) {
        const R3 c = closestOnSegment(p, t.v[i], t.v[(i + 1) % 3]);
        if ((c - p).length() < (best - p).length()) best = c;
    }
    return best;
}

// Closest points of segments p0 p1 and q0 q1: the closest points of the two
// lines, each parameter clamped in turn to its segment (the usual closed
// form, with the degenerate segments handled apart).
inline Pair closestSegments(const R3& p0, const R3& p1, const R3& q0, const R3& q1) {
    const R3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1 * d1, e = d2 * d2, f = d2 * r;
    double s, t;
    if (a <= 1e-300 && e <= 1e-300) return {p0, q0};
    if (a <= 1e-300) {
        s = 0;
        t = clamp01(f / e);
    } else {
        const double c = d1 * r;
        if (e <= 1e-300) {
            t = 0;
            s = clamp01(-c / a);
        } else {
            const double b = d1 * d2, den = a * e - b * b;
            s = den > 0 ? clamp01((b * f - c * e) / den) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = clamp01((b - c) / a);
            }
        }
    }
    return {p0 + d1 * s, q0 + d2 * t};
}

// Whether segment pq crosses the triangle (a point of both), and where.
inline bool segmentCrossesTriangle(const R3& p, const R3& q, const Tri& t, R3* at) {
    const R3 n = (t.v[1] - t.v[0]).cross(t.v[2] - t.v[0]);
    const double dp = (p - t.v[0]) * n, dq = (q - t.v[0]) * n;
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq) return false;
    const R3 x = p + (q - p) * (dp / (dp - dq));
    if (minWeight(t, x) < 0) return false;
    if (at) *at = x;
    return true;
}

inline Pair closestSegmentTriangle(const R3& p, const R3& q, const Tri& t) {
    R3 x;
    if (segmentCrossesTriangle(p, q, t, &x)) return {x, x};
    Pair best{p, closestOnTriangle(p, t)};
    const Pair fromQ{q, closestOnTriangle(q, t)};
    if (fromQ.dist() < best.dist()) best = fromQ;
    for (int i = 0; i < 3; ++i) {
        const Pair e = closestSegments(p, q, t.v[i], t.v[(i + 1) % 3]);
        if (e.dist() < best.dist()) best = e;
    }
    return best;
}

// Whether two triangles share a point.
inline bool trianglesMeet(const Tri& a, const Tri& b) {
    for (int i = 0; i < 3; ++i) {
        if (segmentCrossesTriangle(a.v[i], a.v[(i + 1) % 3], b, nullptr)) return true;
        if (segmentCrossesTriangle(b.v[i], b.v[(i + 1) % 3], a, nullptr)) return true;
    }
    return false;
}

inline Pair closestTriangles(const Tri& a, const Tri& b) {
    for (int i = 0; i < 3; ++i) {
        R3 x;
        if (segmentCrossesTriangle(a.v[i], a.v[(i + 1) % 3], b, &x)) return {x, x};
        if (segmentCrossesTriangle(b.v[i], b.v[(i + 1) % 3], a, &x)) return {x, x};
    }
    Pair best{a.v[0], closestOnTriangle(a.v[0], b)};
    const auto keep = [&](const Pair& c) {
        if (c.dist() < best.dist()) best = c;
    };
    for (int i = 0; i < 3; ++i) {
        keep({a.v[i], closestOnTriangle(a.v[i], b)});
        const R3 onA = closestOnTriangle(b.v[i], a);
        keep({onA, b.v[i]});
        for (int j = 0; j < 3; ++j)
            keep(closestSegments(a.v[i], a.v[(i + 1) % 3], b.v[j], b.v[(j + 1) % 3]));
    }
    return best;
}

struct Box {
    R3 lo, hi;
    bool contains(const R3& p, double grow = 0) const {
        return p.x >= lo.x - grow && p.x <= hi.x + grow && p.y >= lo.y - grow && p.y <= hi.y + grow &&
               p.z >= lo.z - grow && p.z <= hi.z + grow;
    }
    R3 closest(const R3& p) const {
        return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
    }
    R3 corner(int i) const { return {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}; }
    Box grown(double g) const { return {lo - R3(g, g, g), hi + R3(g, g, g)}; }
    // The box's faces as twelve triangles.
    void triangles(Tri out[12]) const {
        static const int f[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
        for (int k = 0; k < 12; ++k) out[k] = {{corner(f[k][0]), corner(f[k][1]), corner(f[k][2])}};
    }
};

// The distance of segment pq to the solid box.
inline double segmentBoxDistance(const R3& p, const R3& q, const Box& b) {
    // Clip the segment to the box's slabs: any part left lies inside.
    double t0 = 0, t1 = 1;
    const double o[3] = {p.x, p.y, p.z}, d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    const double lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
        if (d[i] == 0) {
            inside = o[i] >= lo[i] && o[i] <= hi[i];
            continue;
        }
        double a = (lo[i] - o[i]) / d[i], c = (hi[i] - o[i]) / d[i];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        inside = t0 <= t1;
    }
    if (inside) return 0;
    Tri faces[12];
    b.triangles(faces);
    double best = 1e300;
    for (const Tri& f : faces) best = std::min(best, closestSegmentTriangle(p, q, f).dist());
    return best;
}

// The first time in [lo, hi] at which dist(t) <= reach, for a dist convex in
// t; returns false when there is none. *t is lo when it already holds there.
template <class F>
bool firstWithin(F dist, double reach, double lo, double hi, double* t) {
    if (dist(lo) <= reach) {
        *t = lo;
        return true;
    }
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double m1 = b - g * (b - a), m2 = a + g * (b - a);
    double f1 = dist(m1), f2 = dist(m2);
    for (int i = 0; i < 60; ++i) {
        if (f1 < f2) {
            b = m2;
            m2 = m1;
            f2 = f1;
            m1 = b - g * (b - a);
            f1 = dist(m1);
        } else {
            a = m1;
            m1 = m2;
            f1 = f2;
            m2 = a + g * (b - a);
            f2 = dist(m2);
        }
    }
    double tmin = (a + b) / 2;
    if (dist(hi) <= dist(tmin)) tmin = hi;
    if (dist(tmin) > reach) return false;
    double l = lo, h = tmin;  // dist(l) > reach >= dist(h)
    for (int i = 0; i < 56; ++i) {
        const double m = (l + h) / 2;
        (dist(m) <= reach ? h : l) = m;
    }
    *t = h;
    return true;
}

// A repeatable generator (splitmix64).
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(unit() * n); }
    R3 inBox(double h) { return {range(-h, h), range(-h, h), range(-h, h)}; }
    R3 direction() {
        for (;;) {
            const R3 v = inBox(1);
            const double l = v.length();
            if (l > 0.1 && l <= 1) return v * (1 / l);
        }
    }

private:
    uint64_t state;
};

}  // namespace collref
