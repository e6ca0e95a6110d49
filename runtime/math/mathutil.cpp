// Math, random and string utilities.
#include "runtime/math/mathutil.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/os/clib.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/math/matrix.h"

namespace {

// Random values, angles, smoothing and text handling share this code. The random helpers scale
// draws from the runtime's import to a fraction where 32767 gives exactly 1, and several take more
// than one draw, so changing their number or order changes the values that later calls receive.
// Angles are in radians and are wrapped in double before being returned as float. The text helpers
// expect terminated strings.
constexpr double kPiD = 3.14159265358979323846;
constexpr double kTwoPiD = 2.0 * kPiD;
constexpr float kPi = (float)kPiD;

// One draw as the fraction r = draw / 32767.0.
double drawFraction() { return runtimeImports().randomDraw() / (double)kConsoleRandMax; }

float fsin(float a) { return (float)std::sin((double)a); }
float fcos(float a) { return (float)std::cos((double)a); }

// sqrt(v), 0 when v is not positive.
float sqrtOrZero(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

bool isWhite(char c) { return std::isspace((unsigned char)c) != 0; }

}  // namespace

float fRand(float a, float b) {
    const double r = drawFraction();
    return (float)((double)a + ((double)b - (double)a) * r);
}

float fRand0To1() { return (float)drawFraction(); }

int randomDraw() { return runtimeImports().randomDraw(); }

int iRand(int a, int b) {
    const double r = drawFraction();
    // In double: b - a may not fit an int. v lies between a and b + 1.
    const double v = std::trunc((double)a + ((double)b - (double)a + 0.99999) * r);
    if (v < a) return a;
    if (v > b) return b;
    return (int)v;
}

bool randBool(float p) { return drawFraction() < (double)p; }

CVector randomDirectionVector() {
    const float x = (float)(2.0 * drawFraction() - 1.0);
    const float t = (float)(2.0 * drawFraction() - 1.0);
    // y is scaled to the room x leaves and z takes the remainder, so the length comes out as 1
    // within rounding. The root helper returns 0 if rounding makes that remainder negative.
    const float y = t * sqrtOrZero(1.0f - x * x);
    float z = sqrtOrZero(1.0f - x * x - y * y);
    if (drawFraction() < 0.5) z = -z;
    return CVector(x, y, z);
}

CVector randomPointInUnitSphere() {
    const float t1 = (float)(2.0 * drawFraction() - 1.0);
    // Cubing pulls x toward the centre, so 0.5 becomes 0.125; y is squared for the same effect,
    // with fabs keeping its sign.
    const float x = t1 * t1 * t1;
    const float t2 = (float)(2.0 * drawFraction() - 1.0);
    const float y = t2 * std::fabs(t2) * sqrtOrZero(1.0f - x * x);
    const float t3 = (float)(2.0 * drawFraction() - 1.0);
    const float z = t3 * sqrtOrZero(1.0f - x * x - y * y);
    return CVector(x, y, z);
}

CVector perterbVector(const CVector& v, float maxAngle) { return perterbVector(v, maxAngle, maxAngle); }

// The vector is split into heading and pitch, each is shifted by up to its maximum either way, and
// the result is rebuilt at the original length. The minus sign on y means that a positive pitch
// points down.
CVector perterbVector(const CVector& v, float maxPitch, float maxHeading) {
    const float m = v.length();
    const CVector o = delta2Orient(v);
    const float heading = o.y + maxHeading * (float)(2.0 * drawFraction() - 1.0);
    const float pitch = o.x + maxPitch * (float)(2.0 * drawFraction() - 1.0);
    const float cp = fcos(pitch);
    return CVector(m * (cp * fsin(heading)), m * -fsin(pitch), m * (cp * fcos(heading)));
}

bool isBetween(float lo, float x, float hi) { return lo <= x && x <= hi; }

float limit(float lo, float x, float hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

float limit(float x, float m) {
    if (x < -m) return -m;
    if (x > m) return m;
    return x;
}

CVector limit(const CVector& v, float m) { return CVector(limit(v.x, m), limit(v.y, m), limit(v.z, m)); }

float wrapPi(float a) {
    if (std::fabs(a) <= kPi) return a;
    const double d = a;
    // The floor counts whole turns, so any number of them is removed at once: for 4.0 it yields 1,
    // and the result is about -2.28.
    return (float)(d + kPiD - kTwoPiD * std::floor((d + kPiD) / kTwoPiD) - kPiD);
}

float wrap2Pi(float a) {
    double b = (double)a - kTwoPiD * std::trunc((double)a / kTwoPiD);
    if (b > kTwoPiD) b -= kTwoPiD;
    // Truncation leaves a negative angle negative, so -1 gets one turn added and becomes about
    // 5.28.
    if (b < 0.0) b += kTwoPiD;
    return (float)b;
}

float clampAngularDisplacement(float a, float m) {
    if (std::fabs(a) <= m) return a;
    // Wrapping before limiting picks the short way round: -6.0 with a limit of 0.5 becomes 0.28,
    // where limiting first would give -0.5.
    if (std::fabs(a) > kPi) a = wrapPi(a);
    return limit(a, m);
}

float lag(float target, float rate, float current, float dt) {
    // A product of 1 or more would overshoot the target, so it is returned directly, as it is for
    // a rate of 0 or less. A rate of 5 with a dt of 0.1 closes half the gap.
    if (rate * dt >= 1.0f || rate <= 0.0f) return target;
    return current + dt * rate * (target - current);
}

// The change is at most rate * dt, and a target within that step is met exactly. From 0 toward 10
// at a rate of 20 and a dt of 0.1, the result is 2.
float rateLimit(float target, float rate, float current, float dt) {
    const float step = rate * dt;
    const float d = target - current;
    if (d > step) return current + step;
    if (d < -step) return current - step;
    return target;
}

char* skipSpace(char* s) {
    while (isWhite(*s)) ++s;
    return s;
}

const char* skipSpace(const char* s) {
    while (isWhite(*s)) ++s;
    return s;
}

void trimSpace(char* s) {
    size_t n = strlen(s);
    while (n > 0 && isWhite(s[n - 1])) --n;
    // Ending the string here first also stops the leading scan when the text is all white space.
    s[n] = '\0';
    size_t lead = 0;
    while (isWhite(s[lead])) ++lead;
    // The ranges overlap, hence memmove, and the extra 1 carries the terminator along.
    if (lead > 0) memmove(s, s + lead, n - lead + 1);
}

bool simplePatternMatch(const char* pattern, const char* text, bool caseSensitive) {
    auto same = [caseSensitive](char p, char t) {
        if (caseSensitive) return p == t;
        return std::tolower((unsigned char)p) == std::tolower((unsigned char)t);
    };
    // Greedy walk that, on a mismatch, lets the last star take one more
    // character. This answers exactly as trying the rest of the pattern
    // against every suffix of the text, without the exponential cost.
    const char* star = nullptr;   // the pattern just after the last '*'
    const char* resume = nullptr; // where the text resumes after that star
    while (*text) {
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            if (!*pattern) return true;
            star = pattern;
            resume = text;
        } else if (*pattern && (*pattern == '?' || same(*pattern, *text))) {
            ++pattern;
            ++text;
        } else if (star) {
            // For "a*bc" against "abbc", the first try fails at the second b; the star then takes
            // one b and "bc" matches the rest.
            pattern = star;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // Leftover stars can match nothing, but a leftover '?' or letter still needs a character, so
    // "a?" does not match "a".
    return *pattern == '\0';
}
