// Random numbers and directions, scalar clamps and blends, angle wraps,
// random deflection of vectors, white-space trimming and wildcard matching.
//
// Every random function draws from one generator of integers 0..32767 (the
// C library's rand, seeded once at start-up), taken through the runtime
// record's randomDraw (runtime/imports/runtimeimports.h), where tests install
// a known sequence; a draw becomes the fraction r = draw / 32767.0, so both
// 0 and 1 are reachable.
#pragma once
#include "runtime/math/vector.h"

// a + (b - a) r: both ends included. One draw.
float fRand(float a, float b);
// r. One draw.
float fRand0To1();
// The draw itself, 0..32767. One draw.
int randomDraw();
// An integer from a to b inclusive: a + (b - a + 0.99999) r truncated toward
// zero, then clamped to a..b. With a negative a, truncation gives 0 twice
// the share and a itself only for a draw of 0. One draw.
int iRand(int a, int b);
// True with probability p (r < p). One draw.
bool randBool(float p);
// A unit vector (not uniform over the sphere). Three draws.
CVector randomDirectionVector();
// A point inside the unit ball, clustered toward the centre and the axes.
// Three draws.
CVector randomPointInUnitSphere();
// v turned by up to maxAngle in heading and in pitch, keeping its length.
// Two draws: heading first, then pitch.
CVector perterbVector(const CVector& v, float maxAngle);
CVector perterbVector(const CVector& v, float maxPitch, float maxHeading);

// lo <= x <= hi.
bool isBetween(float lo, float x, float hi);
// lo when x < lo, else hi when x > hi, else x (the lower bound wins).
float limit(float lo, float x, float hi);
// x clamped to -m..m.
float limit(float x, float m);
// Each component clamped to -m..m.
CVector limit(const CVector& v, float m);

// a when |a| <= pi; otherwise a brought into -pi..pi by whole turns.
float wrapPi(float a);
// a brought into 0..2 pi by whole turns.
float wrap2Pi(float a);
// a when |a| <= m; otherwise a wrapped as by wrapPi (when |a| > pi) and
// clamped to -m..m.
float clampAngularDisplacement(float a, float m);
// A first-order approach: target when rate dt >= 1 or rate <= 0, otherwise
// current + dt rate (target - current).
float lag(float target, float rate, float current, float dt);
// current moved toward target by at most rate dt; target itself when it is
// that close.
float rateLimit(float target, float rate, float current, float dt);

// The first character that is not white space.
char* skipSpace(char* s);
const char* skipSpace(const char* s);
// Removes trailing and then leading white space in place.
void trimSpace(char* s);
// True when the whole text matches the pattern: '?' matches any one
// character, '*' any run of characters (none included); other characters
// compare exactly, or after tolower when caseSensitive is false.
bool simplePatternMatch(const char* pattern, const char* text, bool caseSensitive);
