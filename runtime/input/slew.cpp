// The slew camera.
#include "runtime/input/slew.h"

#include <cmath>

#include "runtime/base/frametime.h"
#include "runtime/base/screen.h"
#include "runtime/input/keyboard.h"
#include "runtime/math/matrix.h"
#include "runtime/input/menucontrols.h"

// Held keys, and the pointer when mouse look is on, move the camera once per call of process. The
// step sizes come first from the frame time, the modifier keys then scale them, and turning is
// applied before moving so that a new heading counts in the same frame. Angles and scale are
// brought back into range last.
CSlew ourSlew;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kHalfPi = static_cast<float>(kPi / 2.0);

// Slew keys (scan codes).
enum {
    kSlewTurnLeft = 0x4f,   // keypad 1
    kSlewTurnRight = 0x51,  // keypad 3
    kSlewForward = 0x48,    // up
    kSlewBack = 0x50,       // down
    kSlewLeft = 0x4b,       // left
    kSlewRight = 0x4d,      // right
    kSlewRise = 0x10,       // Q
    kSlewSink = 0x1e,       // A
    kSlewPitchUp = 0x3f,    // F5
    kSlewPitchDown = 0x42,  // F8
    kSlewBankLeft = 0x47,   // keypad 7
    kSlewBankRight = 0x49,  // keypad 9
    kSlewScaleDown = 0x0c,  // minus
    kSlewScaleUp = 0x0d,    // equals
    kSlewLevel = 0x4c,      // keypad 5
};

float fsin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float fcos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

// A single turn is added or removed, which is enough while the angle stays within 3 pi of zero:
// 4.0 becomes about -2.28.
float wrapOnce(float a) {
    if (a < -kPi) return static_cast<float>(a + 2.0 * kPi);
    if (a > kPi) return static_cast<float>(a - 2.0 * kPi);
    return a;
}

}  // namespace

CSlew::CSlew() { init(); }

void CSlew::init() {
    pos = CVector(0.0f, 0.0f, 0.0f);
    orient = CVector(0.0f, 0.0f, 0.0f);
    scale = 28.0f;
    mouseLook = 0;
    mouseSensitivity = 1.0f;
}

void CSlew::process() {
    const float dt = frameSeconds;
    // These give a quarter turn and 8 units per second; the scale step is proportional to the
    // scale, so zooming feels even at any size.
    float angle = kHalfPi * dt;
    float move = 8.0f * dt;
    float scaleStep = scale * dt;

    CKey& key = *gKey;
    // Alt takes precedence over Shift, and Ctrl alters just the movement. The 8 units per second
    // become 0.4 with Alt, 0.08 with Alt and Ctrl, 80 with Shift and 800 with Shift and Ctrl.
    if (key.pressedAlt()) {
        angle /= 20.0f;
        scaleStep /= 20.0f;
        move /= key.pressedCtrl() ? 100.0f : 20.0f;
    } else if (key.pressedShift()) {
        angle *= 2.0f;
        scaleStep *= 2.0f;
        move *= key.pressedCtrl() ? 100.0f : 10.0f;
    }

    if (key.pressed(kSlewTurnLeft)) orient.y -= angle;
    if (key.pressed(kSlewTurnRight)) orient.y += angle;
    if (key.pressed(kSlewForward)) {
        // Heading 0 moves along +z and a heading of pi/2 along +x. Pitch is ignored, so these keys
        // keep the height.
        pos.x += move * fsin(orient.y);
        pos.z += move * fcos(orient.y);
    }
    if (key.pressed(kSlewBack)) {
        pos.x -= move * fsin(orient.y);
        pos.z -= move * fcos(orient.y);
    }
    if (key.pressed(kSlewLeft)) {
        pos.x += move * fsin(orient.y - kHalfPi);
        pos.z += move * fcos(orient.y - kHalfPi);
    }
    if (key.pressed(kSlewRight)) {
        pos.x += move * fsin(orient.y + kHalfPi);
        pos.z += move * fcos(orient.y + kHalfPi);
    }
    if (key.pressed(kSlewRise)) pos.y += move;
    if (key.pressed(kSlewSink)) pos.y -= move;
    if (key.pressed(kSlewPitchUp)) orient.x -= angle;
    if (key.pressed(kSlewPitchDown)) orient.x += angle;
    if (key.pressed(kSlewBankLeft)) orient.z -= angle;
    if (key.pressed(kSlewBankRight)) orient.z += angle;
    if (key.pressed(kSlewScaleDown)) scale -= scaleStep;
    if (key.pressed(kSlewScaleUp)) scale += scaleStep;
    if (key.pressed(kSlewLevel)) orient = CVector(0.0f, 0.0f, 0.0f);

    if (mouseLook) {
        const int cx = PIXX / 2, cy = PIXY / 2;
        // The offset is a distance already travelled, so frame time is left out: 100 pixels at
        // sensitivity 1 turn the camera by 0.25 radians.
        orient.y += mouseSensitivity * static_cast<float>(mouseX - cx) / 400.0f;
        orient.x += mouseSensitivity * static_cast<float>(mouseY - cy) / 400.0f;
        // Without recentring, the same offset would be added again next frame and the camera would
        // keep spinning.
        setMousePosition(cx, cy);
        if (mouseB & 1) {
            CMatrix m;
            // Built after the pointer's turn, the matrix includes pitch and bank, so this flight
            // follows the full view direction.
            m.genMatrix(orient);
            pos = pos + m.xformB2I(CVector(0.0f, 0.0f, 4.0f * move));
        }
    }

    orient.x = wrapOnce(orient.x);
    orient.y = wrapOnce(orient.y);
    orient.z = wrapOnce(orient.z);
    // At a scale of 0 the proportional step would also be 0, and neither key could bring it back.
    if (scale < 0.01f) scale = 0.01f;
}
