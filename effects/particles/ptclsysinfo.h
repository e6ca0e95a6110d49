// One particle-system description of an effect file: the emitter shape, the
// emission rate and direction, the particles' life, size, colour, spin and
// forces, the texture and its animation, and how the system is drawn. What
// each field does at run time is the particle system's (ptclsys.h).
//
// Colours are 32-bit words with alpha in the top byte, then red, green and
// blue; angles are radians. reset() gives the defaults, slam() the clamps
// that every loaded description goes through.
#pragma once
#include <cstdint>

#include "render/texture/texture.h"
#include "runtime/math/vector.h"

class CInStream;

// A description's name and texture file name: 63 characters and the NUL.
constexpr int kPtclSysNameSize = 64;
// 2 pi as the clamps of Rotation and RotationVar hold it.
constexpr float kPtclSysTwoPi = 6.2831855f;
// Degrees to radians as the legacy form converts them.
constexpr float kPtclSysDegreesToRadians = 0.017453292f;

// Emitter shapes (ShapeType); any other value emits from a point.
enum EPtclSysShape : int {
    kShapePoint = 0,
    kShapeSphereShell = 1,        // equal radii
    kShapePlane = 2,              // a flat rectangle, launched along the direction
    kShapeDisc = 3,               // equal x and z radii
    kShapeBox = 4,                // always drawn in the system's frame
    kShapeHemisphereShell = 5,
    kShapeRing = 6,               // equal x and z radii
    kShapeSphereVolume = 7,       // equal radii
    kShapeEllipsoidShell = 8,
    kShapeEllipsoidVolume = 9,
    kShapeEllipse = 10,
    kShapeEllipticRing = 11,
};

// Destination blends (BlendMode); any other value acts as 0.
enum EPtclSysBlend : int {
    kBlendInverseSourceAlpha = 0,  // the ordinary alpha blend
    kBlendOne = 1,                 // additive
    kBlendSourceColour = 2,
    kBlendInverseSourceColour = 3,
    kBlendZero = 4,
    kBlendSubtract = 5,
};

// Texture animation (AnimatedTex): frames side by side, left to right.
enum EPtclSysAnimation : int {
    kAnimNone = 0,           // the whole texture
    kAnimOnce = 1,           // from frame 0, holding at the last frame
    kAnimOnceRandom = 2,     // from a random frame, holding at the last
    kAnimLoop = 3,           // from frame 0, looping
    kAnimLoopRandom = 4,     // from a random frame, looping
    kAnimRandomStart = 5,    // as 2
};

struct SPtclSysInfo {
    char Name[kPtclSysNameSize];  // kept, not used at run time
    int ShapeType;
    int BlendMode;
    CVector ShapeSize;            // half extents or radii of the emitter
    float ShapeRadiusVar;         // random change of a shell's radius
    CVector Origin;               // offset from the effect's position
    CVector Velocity;             // the system's own start velocity
    CVector Force;                // constant acceleration of every particle
    CVector Direction;            // emission direction
    CVector Acceleration;         // the system's own acceleration
    CVector Frequency;            // turning rate of an attached system's frame
    CVector EmitAngles;           // spread: x pitch, y heading
    float Rate;                   // emissions a second
    bool PulseFlag;               // emissions gathered into pulses
    float PulseTimer;             // pulse period, seconds
    float Life, LifeVar;          // particle life and its random change
    float StartSize, SizeVar, EndSize;
    uint32_t StartColor, EndColor;
    uint32_t CeilingColor;        // kept, not used at run time
    float Speed, SpeedVar;        // launch speed and its random change
    bool AttractFlag;
    CVector AttractPoint;         // in the particles' frame
    float AttractStrength;
    bool AttachFlag;              // particles live in the system's frame
    float Spin, SpinVar;          // turning of a particle's quad
    bool UseCollision;            // a particle's path is tested when emitted
    bool Anchored;                // ribbons from the anchor to each particle
    float Rotation, RotationVar;  // start angle of a particle's quad
    int AnimatedTex;
    float FramesPerSec;
    float FrameSize;              // kept, not used at run time
    int NumFrames;
    textureStruct texture;        // its name is TextureFilename in the files

    // Every field to its default: a white, additive point emitter of 100
    // particles a second living 1 s, texture "white.tif". Cannot fail.
    void reset();
    // Clamps Force, Velocity, EmitAngles, Frequency, Rate, the sizes, Life,
    // LifeVar (to the clamped Life), Speed, SpeedVar, ShapeRadiusVar,
    // PulseTimer, Rotation and RotationVar to their legal ranges, then
    // completes ShapeSize by shape type (1, 5, 7: y and z from x; 3, 6: z
    // from x). Applying it twice changes nothing. Cannot fail.
    void slam();
    // Reads one system block of the current form (two lines of any text,
    // the system version 1 to 5, then each value after one label line) and
    // slams it. Fatal "SParticleSysInfo::loadText - Corrput" for a value
    // that cannot be read, "SParticleSysInfo::load - Bad version %d" for a
    // version outside 1 to 5.
    void loadText(CInStream& in);
    // Stores one legacy "Key=value" pair (the file's version decides whether
    // the texture animation keys count); true when the key is one of the
    // legacy form's. A key without a value and an unknown key store
    // nothing. Cannot fail.
    bool storeLegacyKey(const char* key, const char* value, int version);

    const char* textureFilename() const { return texture.name; }
};

// The leading integer of a text as the standard string-to-integer
// conversion reads it (blanks first, then a sign and digits), held to the
// int range; 0 when there is none.
int ptclSysLeadingInt(const char* text);

// A colour word from four channels in the order alpha, red, green, blue, each
// masked to 0..255 (so an out-of-range channel leaves the others as they
// are).
uint32_t packPtclSysColour(int a, int r, int g, int b);
