// A particle-system description: defaults, clamps, the current form's system
// block and the legacy form's keys (see ptclsysinfo.h).
#include "effects/particles/ptclsysinfo.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"

namespace {

// Fills a particle-system description from text in two ways. loadText reads the current form by
// position: it resets the description, takes the values in a fixed order, ends the program on one
// it cannot read, and clamps the result with slam. storeLegacyKey takes one key and value at a
// time and reads leniently, so a bad number becomes 0 or leaves the field alone. It neither resets
// nor clamps, which leaves both to its caller. Colours from either form go through
// packPtclSysColour.
void clampEach(CVector& v, float range) { v = limit(v, range); }

// --- the current form's values --------------------------------------------------

[[noreturn]] void corrupt() { GTFO("SParticleSysInfo::loadText - Corrput"); }

// Each value stands on its own line after exactly one label line, which is
// skipped whatever it says.
void label(CInStream& in) { in.skipLine(1); }

int readInt(CInStream& in) {
    label(in);
    int v = 0;
    if (in.scanf("%d\n", &v) != 1) corrupt();
    return v;
}

bool readFlag(CInStream& in) { return readInt(in) != 0; }

float readFloat(CInStream& in) {
    label(in);
    float v = 0.0f;
    if (in.scanf("%f\n", &v) != 1) corrupt();
    return v;
}

CVector readVector(CInStream& in) {
    label(in);
    CVector v(0.0f, 0.0f, 0.0f);
    if (in.scanf("%f,%f,%f\n", &v.x, &v.y, &v.z) != 3) corrupt();
    return v;
}

uint32_t readColour(CInStream& in) {
    label(in);
    int a = 0, r = 0, g = 0, b = 0;
    // The order is alpha, red, green, blue: "255,128,0,64" becomes 0xFF800040.
    if (in.scanf("%d,%d,%d,%d\n", &a, &r, &g, &b) != 4) corrupt();
    return packPtclSysColour(a, r, g, b);
}

// A whole line of at most 63 characters; the rest of a longer line is
// dropped. A line at the end of the data is unreadable.
void readName(CInStream& in, char* out) {
    label(in);
    // out must have room for kPtclSysNameSize bytes, whatever the length of the line.
    if (in.getLine(out, kPtclSysNameSize) < 0) corrupt();
}

// --- the legacy form's values ---------------------------------------------------

// The leading number of a value as the standard conversions read it (0 when
// there is none); integers held to the int range, floats that are no number
// read 0 and out-of-range ones become infinite.
const char* numberAt(const char* s, long* out) {
    char* end = nullptr;
    errno = 0;
    long v = strtol(s, &end, 10);
    // With no digits end stays at s, and the returned pointer is how scanNumbers tells a missing
    // number from a real 0.
    if (end == s) v = 0;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *out = v;
    return end;
}

const char* numberAt(const char* s, float* out) {
    char* end = nullptr;
    double v = strtod(s, &end);
    // The text "nan" is consumed although it reads as 0, so a scan goes on to the number after it.
    if (end == s || std::isnan(v)) v = 0.0;
    // The plain cast is kept for values in the float range, since converting a larger double is
    // undefined behaviour.
    if (v > FLT_MAX) *out = HUGE_VALF;
    else if (v < -FLT_MAX) *out = -HUGE_VALF;
    else *out = float(v);
    return end;
}

int toInt(const char* value) { return ptclSysLeadingInt(value); }

float toFloat(const char* value) {
    float v = 0.0f;
    numberAt(value, &v);
    return v;
}

// Up to n numbers separated by blanks, as "%f %f %f" scans them: the scan
// stops at the first that is missing, and the values it did not reach stay
// as they were. The count read.
template <class T>
int scanNumbers(const char* value, T* out[], int n) {
    const char* s = value;
    for (int i = 0; i < n; ++i) {
        T v{};
        const char* end = numberAt(s, &v);
        // "1 2" scanned into (5, 6, 7) leaves (1, 2, 7) and returns 2.
        if (end == s) return i;
        *out[i] = v;
        s = end;
    }
    return n;
}

int scanVector(const char* value, CVector* v) {
    float* parts[3] = {&v->x, &v->y, &v->z};
    return scanNumbers(value, parts, 3);
}

// "%f %f %f" in degrees: the components read are stored in radians.
void scanDegrees(const char* value, CVector* v) {
    CVector degrees(0.0f, 0.0f, 0.0f);
    // Scanned into a temporary so that only the components read are converted. Converting v in
    // place would scale the untouched ones, already in radians, a second time. "90" sets x to
    // about 1.571 and leaves y and z.
    const int n = scanVector(value, &degrees);
    float* out[3] = {&v->x, &v->y, &v->z};
    const float in[3] = {degrees.x, degrees.y, degrees.z};
    for (int i = 0; i < n; ++i) *out[i] = in[i] * kPtclSysDegreesToRadians;
}

// "%d %d %d %d" in the order alpha, red, green, blue; channels the scan did
// not reach keep the colour's own.
void scanColour(const char* value, uint32_t* colour) {
    // Starts from the present colour: "128 255" applied to white gives 0x80FFFFFF.
    long a = long(*colour >> 24 & 255), r = long(*colour >> 16 & 255), g = long(*colour >> 8 & 255),
         b = long(*colour & 255);
    long* parts[4] = {&a, &r, &g, &b};
    scanNumbers(value, parts, 4);
    *colour = packPtclSysColour(int(a), int(r), int(g), int(b));
}

// Cuts the text to fit with its terminator. Passing value through "%s" keeps percent signs in it
// from being read as formats.
void copyText(char* out, const char* value) { snprintf(out, kPtclSysNameSize, "%s", value); }

}  // namespace

// "12abc" gives 12 and "abc" gives 0. The cast loses nothing, as numberAt has already held the
// value to the int range.
int ptclSysLeadingInt(const char* text) {
    long v = 0;
    numberAt(text, &v);
    return int(v);
}

uint32_t packPtclSysColour(int a, int r, int g, int b) {
    // Keeps the low 8 bits of each channel rather than clamping: 300 becomes 44 and -1 becomes
    // 255.
    return uint32_t(a & 255) << 24 | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
}

void SPtclSysInfo::reset() {
    // Works while the members are plain data; one that owned memory would have its pointer wiped
    // here. It also zeroes the bytes behind the short default names.
    memset(this, 0, sizeof *this);
    snprintf(Name, sizeof Name, "System");
    ShapeType = kShapePoint;
    BlendMode = kBlendOne;
    ShapeSize = CVector(1.0f, 1.0f, 1.0f);
    ShapeRadiusVar = 0.0f;
    Origin = Velocity = Force = Acceleration = Frequency = EmitAngles = AttractPoint = CVector(0.0f, 0.0f, 0.0f);
    Direction = CVector(0.0f, 0.0f, 1.0f);
    // With a Life of 1 second this settles at about 100 live particles.
    Rate = 100.0f;
    PulseFlag = false;
    PulseTimer = -1.0f;
    Life = 1.0f;
    LifeVar = 0.0f;
    StartSize = 1.0f;
    SizeVar = 0.0f;
    EndSize = 1.0f;
    StartColor = 0xFFFFFFFFu;
    EndColor = 0x00000000u;
    CeilingColor = 0xFFFFFFFFu;
    Speed = 1.0f;
    SpeedVar = 0.0f;
    AttractFlag = false;
    AttractStrength = 0.0f;
    AttachFlag = false;
    Spin = SpinVar = 0.0f;
    UseCollision = false;
    Anchored = false;
    Rotation = RotationVar = 0.0f;
    AnimatedTex = kAnimNone;
    FramesPerSec = 0.0f;
    FrameSize = 0.0f;
    NumFrames = 0;
    texture.mode = 0;
    texture.slot = 0;
    texture.generation = 0;
    snprintf(texture.name, sizeof texture.name, "white.tif");
}

// Does not cover every field: BlendMode and NumFrames, for instance, pass as they are, and the
// drawing and stepping code copes with values out of range.
void SPtclSysInfo::slam() {
    clampEach(Force, 36000.0f);
    clampEach(Velocity, 36000.0f);
    clampEach(EmitAngles, 360.0f);
    clampEach(Frequency, 36000.0f);
    // Allows at most one emission every 0.01 seconds. Values of 0 and below are let through, since
    // they mean a single emission.
    Rate = limit(-100.0f, Rate, 100.0f);
    StartSize = limit(0.0f, StartSize, 100.0f);
    EndSize = limit(0.0f, EndSize, 100.0f);
    SizeVar = limit(0.0f, SizeVar, 100.0f);
    Life = limit(0.0f, Life, 10.0f);
    // Must follow the clamp of Life, its upper bound: Life 20 with LifeVar 15 becomes 10 and 10.
    // Life minus LifeVar then cannot fall below 0.
    LifeVar = limit(0.0f, LifeVar, Life);
    Speed = limit(0.0f, Speed, 5000.0f);
    SpeedVar = limit(-5000.0f, SpeedVar, 5000.0f);
    ShapeRadiusVar = limit(-500.0f, ShapeRadiusVar, 500.0f);
    PulseTimer = limit(-1.0f, PulseTimer, 10.0f);
    Rotation = limit(-kPtclSysTwoPi, Rotation, kPtclSysTwoPi);
    RotationVar = limit(-kPtclSysTwoPi, RotationVar, kPtclSysTwoPi);
    // The emitter runs round and stretched shapes through the same code with a size for each axis,
    // so the round ones are made round here: a sphere of (2, 5, 9) becomes (2, 2, 2).
    switch (ShapeType) {
    case kShapeSphereShell:
    case kShapeHemisphereShell:
    case kShapeSphereVolume:
        ShapeSize.y = ShapeSize.z = ShapeSize.x;
        break;
    case kShapeDisc:
    case kShapeRing:
        ShapeSize.z = ShapeSize.x;
        break;
    default:
        break;
    }
}

void SPtclSysInfo::loadText(CInStream& in) {
    reset();
    // From here on the order of the reads is the format. Labels are skipped unchecked, so a read
    // added, dropped or moved would take its neighbour's value.
    in.skipLine(2);
    int version = 0;
    if (in.scanf("%d\n", &version) != 1) corrupt();
    if (version < 1 || version > 5) GTFO("SParticleSysInfo::load - Bad version %d", version);
    readName(in, Name);
    ShapeType = readInt(in);
    readName(in, texture.name);
    Origin = readVector(in);
    AttractPoint = readVector(in);
    Velocity = readVector(in);
    Force = readVector(in);
    Direction = readVector(in);
    Acceleration = readVector(in);
    Frequency = readVector(in);
    EmitAngles = readVector(in);
    Rate = readFloat(in);
    StartSize = readFloat(in);
    SizeVar = readFloat(in);
    EndSize = readFloat(in);
    Life = readFloat(in);
    LifeVar = readFloat(in);
    StartColor = readColour(in);
    EndColor = readColour(in);
    CeilingColor = readColour(in);
    Speed = readFloat(in);
    SpeedVar = readFloat(in);
    AttractFlag = readFlag(in);
    AttractStrength = readFloat(in);
    AttachFlag = readFlag(in);
    PulseFlag = readFlag(in);
    PulseTimer = readFloat(in);
    if (version <= 4) {
        // Read for every shape, even those that ignore it, to keep the later values in step.
        const float radius = readFloat(in);
        ShapeRadiusVar = readFloat(in);
        ShapeSize = readVector(in);
        // Forms up to 4 give some shapes a single radius, turned here into sizes for each axis: a
        // ring of radius 3 becomes (3, 0, 3). Shapes not listed keep the ShapeSize just read.
        switch (ShapeType) {
        case kShapeSphereShell:
            ShapeSize = CVector(radius, radius, radius);
            break;
        case kShapePlane:
        case kShapeDisc:
            ShapeSize.y = 0.0f;
            break;
        case kShapeRing:
            ShapeSize = CVector(radius, 0.0f, radius);
            break;
        default:
            break;
        }
    } else {
        ShapeSize = readVector(in);
        ShapeRadiusVar = readFloat(in);
    }
    Spin = readFloat(in);
    SpinVar = readFloat(in);
    BlendMode = readInt(in);
    UseCollision = readFlag(in);
    Anchored = readFlag(in);
    Rotation = readFloat(in);
    AnimatedTex = readInt(in);
    FramesPerSec = readFloat(in);
    FrameSize = readFloat(in);
    NumFrames = readInt(in);
    // Older forms have no such value, and RotationVar stays at the 0 from reset.
    if (version >= 4) RotationVar = readFloat(in);
    // Comes last, as its limits and shape rules need the final Life, ShapeType and ShapeSize.
    slam();
}

bool SPtclSysInfo::storeLegacyKey(const char* key, const char* value, int version) {
    // An empty value leaves the field as it was and gets the same answer as an unknown key.
    if (!key || !value || !value[0]) return false;
    // Keys must match exactly, case included.
    const auto is = [key](const char* name) { return strcmp(key, name) == 0; };
    if (is("Name")) copyText(Name, value);
    else if (is("TextureFilename")) copyText(texture.name, value);
    else if (is("ShapeType")) ShapeType = toInt(value);
    else if (is("ShapeRadius")) ShapeSize.x = ShapeSize.y = ShapeSize.z = toFloat(value);
    else if (is("ShapeRadiusVar")) ShapeRadiusVar = toFloat(value);
    else if (is("ShapeSize")) {
        // Depends on the ShapeType stored so far, so that key has to come first. For other shapes
        // the value is ignored, yet the key still counts as known.
        if (ShapeType == kShapePlane || ShapeType == kShapeBox) scanVector(value, &ShapeSize);
    } else if (is("Origin")) scanVector(value, &Origin);
    else if (is("Velocity")) scanVector(value, &Velocity);
    else if (is("Force")) scanVector(value, &Force);
    else if (is("Direction")) scanVector(value, &Direction);
    else if (is("EmitAngles")) scanDegrees(value, &EmitAngles);
    else if (is("Frequency")) scanDegrees(value, &Frequency);
    else if (is("StartColor")) scanColour(value, &StartColor);
    else if (is("EndColor")) scanColour(value, &EndColor);
    else if (is("CeilingColor")) scanColour(value, &CeilingColor);
    else if (is("Rate")) Rate = float(toInt(value));
    else if (is("StartSize")) StartSize = toFloat(value);
    else if (is("EndSize")) EndSize = toFloat(value);
    else if (is("SizeVar")) SizeVar = toFloat(value);
    else if (is("Speed")) Speed = toFloat(value);
    else if (is("SpeedVar")) SpeedVar = toFloat(value);
    else if (is("Life")) Life = toFloat(value);
    else if (is("LifeVar")) LifeVar = toFloat(value);
    else if (is("Spin")) Spin = toFloat(value);
    else if (is("SpinVar")) SpinVar = toFloat(value);
    else if (is("PulseTimer")) {
        PulseTimer = toFloat(value);
        // A positive timer switches pulsing on; 0 or less leaves PulseFlag as it was rather than
        // switching it off.
        if (PulseTimer > 0.0f) PulseFlag = true;
    } else if (is("AttractFlag")) AttractFlag = toInt(value) != 0;
    else if (is("AttractPoint")) scanVector(value, &AttractPoint);
    else if (is("AttractStrength")) AttractStrength = toFloat(value);
    else if (is("AttachFlag")) AttachFlag = toInt(value) != 0;
    else if (is("BlendMode")) BlendMode = toInt(value);
    else if (is("UseCollision")) UseCollision = toInt(value) != 0;
    else if (is("Anchored")) Anchored = toInt(value) != 0;
    else if (version < 2 && (is("AnimatedTex") || is("FramesPerSec") || is("FrameSize") || is("NumFrames")))
        return true;  // the texture animation keys count from version 2
    else if (is("AnimatedTex")) AnimatedTex = toInt(value);
    else if (is("FramesPerSec")) FramesPerSec = toFloat(value);
    else if (is("FrameSize")) FrameSize = toFloat(value);
    else if (is("NumFrames")) NumFrames = toInt(value);
    else return false;
    // Means that the key is known, not that its value was a number: "abc" for Rate stores 0 and
    // still returns true.
    return true;
}
