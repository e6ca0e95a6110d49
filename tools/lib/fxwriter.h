// Writer of effect files (".fx"), in both text forms the game reads:
//
// - the current form: a first line of any text, the header version (0, 1 or
//   2), the system count, from version 2 the render-pass flag (1 before the
//   HDR pass, 0 after it), then one block per system: two lines of any text,
//   the system version (1 to 5) and each value on its own line after a label
//   line. Versions 1 to 4 write the shape as a radius, ShapeRadiusVar and
//   ShapeSize; version 5 as ShapeSize and ShapeRadiusVar; versions 4 and 5
//   end with RotationVar.
// - the legacy form: "version=", "numSystems=" and a "BEGINSYSTEM()" ...
//   "ENDSYSTEM()" block of "Key=value" lines per system, angles in degrees,
//   the rate a whole number, no Acceleration, Rotation, RotationVar or
//   render-pass flag; "ShapeSize" for the shape types 2 and 4, "ShapeRadius"
//   (the x size) for the others; the texture animation keys from version 2.
//
// Line ends are LF. The writer writes what it is given (any version, any
// count, colour channels outside 0..255), so that tests can make damaged
// files; parseEffectText reads the description the demo disc's effects are
// written from.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fx {

struct Vec {
    float x = 0, y = 0, z = 0;
};

// Four channels in the files' order: alpha, red, green, blue.
struct Colour {
    int a = 255, r = 255, g = 255, b = 255;
};

// One system, its fields named and defaulted as the game's description.
// Angles are radians (the legacy writer turns EmitAngles and Frequency into
// degrees).
struct System {
    int version = 5;  // the current form's system version
    std::string Name = "System";
    std::string TextureFilename = "white.tif";
    int ShapeType = 0;
    int BlendMode = 1;
    Vec ShapeSize{1, 1, 1};
    std::optional<float> ShapeRadius;  // versions 1 to 4; ShapeSize.x when unset
    float ShapeRadiusVar = 0;
    Vec Origin, Velocity, Force;
    Vec Direction{0, 0, 1};
    Vec Acceleration, Frequency, EmitAngles;
    float Rate = 100;
    int PulseFlag = 0;
    float PulseTimer = -1;
    float Life = 1, LifeVar = 0;
    float StartSize = 1, SizeVar = 0, EndSize = 1;
    Colour StartColor, EndColor{0, 0, 0, 0}, CeilingColor;
    float Speed = 1, SpeedVar = 0;
    int AttractFlag = 0;
    Vec AttractPoint;
    float AttractStrength = 0;
    int AttachFlag = 0;
    float Spin = 0, SpinVar = 0;
    int UseCollision = 0, Anchored = 0;
    float Rotation = 0, RotationVar = 0;
    int AnimatedTex = 0;
    float FramesPerSec = 0, FrameSize = 0;
    int NumFrames = 0;
};

enum class Form { Current, Legacy };

struct Effect {
    Form form = Form::Current;
    int version = 2;           // the header version, or the legacy "version"
    std::optional<int> count;  // the system count written; the systems' number when unset
    int renderBeforeHDR = 1;   // header version 2
    std::string title = "Quillor effect";  // the current form's first line, the legacy form's comment
    std::vector<System> systems;
};

// The file of the effect in its form.
std::string write(const Effect& effect);

// Reads a description, one statement a line, '#' starting a comment:
//   form current|legacy [VERSION]   header version (current, default 2) or
//                                   legacy version (default 2)
//   count N                         the system count written
//   beforehdr 0|1                   the render-pass flag (header version 2)
//   title TEXT                      the first line or comment
//   system [VERSION]                a system follows (version default 5)
//   KEY VALUE...                    a field of the last system, KEY as in
//                                   System: a number, "x y z" for a
//                                   vector, "a r g b" for a colour, the rest
//                                   of the line for Name and
//                                   TextureFilename (63 characters at most)
// False with "line N: why" in error for an unknown statement or key, a bad
// number or a field before any system.
bool parseEffectText(const std::string& text, Effect* out, std::string* error);

}  // namespace fx
