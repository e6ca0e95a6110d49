// Window side of the PAD stand-in: SDL2 game controllers and the keyboard.
//
// Controllers take the ports in the order they are found, each the lowest
// free port; a detached controller frees its port (the port then reads as
// unplugged). Port 0 is always connected in a window: the keyboard drives it,
// together with the controller on port 0 if there is one (buttons of both
// count; a stick or trigger takes the larger deflection of the two). The
// mappings are listed in platform/README-pad.md.
#include <SDL.h>

#include <cstdlib>

#include "platform/host/host.h"
#include "platform/pad/pad_sdl.h"

namespace {

SDL_GameController* sController[PAD_MAX_CONTROLLERS] = {};
SDL_JoystickID sControllerId[PAD_MAX_CONTROLLERS] = {};
bool sSdlReady = false;

struct ButtonMap {
    SDL_GameControllerButton from;
    u16 to;
};
const ButtonMap kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
    {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_TRIGGER_Z},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
};

struct KeyMap {
    SDL_Scancode key;
    u16 to;
};
const KeyMap kKeyButtons[] = {
    {SDL_SCANCODE_RETURN, PAD_BUTTON_A},    {SDL_SCANCODE_SPACE, PAD_BUTTON_A},
    {SDL_SCANCODE_BACKSPACE, PAD_BUTTON_B}, {SDL_SCANCODE_ESCAPE, PAD_BUTTON_B},
    {SDL_SCANCODE_X, PAD_BUTTON_X},         {SDL_SCANCODE_Y, PAD_BUTTON_Y},
    {SDL_SCANCODE_Z, PAD_TRIGGER_Z},        {SDL_SCANCODE_TAB, PAD_BUTTON_START},
    {SDL_SCANCODE_P, PAD_BUTTON_START},     {SDL_SCANCODE_Q, PAD_TRIGGER_L},
    {SDL_SCANCODE_E, PAD_TRIGGER_R},        {SDL_SCANCODE_LEFT, PAD_BUTTON_LEFT},
    {SDL_SCANCODE_RIGHT, PAD_BUTTON_RIGHT}, {SDL_SCANCODE_UP, PAD_BUTTON_UP},
    {SDL_SCANCODE_DOWN, PAD_BUTTON_DOWN},
};

// Full deflection of a stick driven by keys, in raw units.
constexpr int kKeyStick = 100;
// An analog trigger pressed this far (0..255) also reads as the digital click.
constexpr int kTriggerClick = 230;

s8 axisToRaw(Sint16 v, bool negate) {
    int r = v / 256;  // -128..127
    if (negate) r = -r;
    if (r > 127) r = 127;
    return static_cast<s8>(r);
}

u8 triggerToRaw(Sint16 v) {
    if (v <= 0) return 0;
    return static_cast<u8>(v * 255 / 32767);
}

s8 larger(s8 a, s8 b) { return std::abs(static_cast<int>(a)) >= std::abs(static_cast<int>(b)) ? a : b; }

void dropDetached() {
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        if (sController[i] && !SDL_GameControllerGetAttached(sController[i])) {
            SDL_GameControllerClose(sController[i]);
            sController[i] = nullptr;
        }
    }
}

bool isOpen(SDL_JoystickID id) {
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i)
        if (sController[i] && sControllerId[i] == id) return true;
    return false;
}

void openNew() {
    const int count = SDL_NumJoysticks();
    for (int d = 0; d < count; ++d) {
        if (!SDL_IsGameController(d)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(d);
        if (id < 0 || isOpen(id)) continue;
        int port = 0;
        while (port < PAD_MAX_CONTROLLERS && sController[port]) ++port;
        if (port == PAD_MAX_CONTROLLERS) return;
        SDL_GameController* c = SDL_GameControllerOpen(d);
        if (!c) continue;
        sController[port] = c;
        sControllerId[port] = id;
    }
}

void readControllerInto(SDL_GameController* c, PADStatus& s) {
    for (const ButtonMap& m : kControllerButtons)
        if (SDL_GameControllerGetButton(c, m.from)) s.button |= m.to;
    s.stickX = axisToRaw(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), false);
    s.stickY = axisToRaw(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), true);
    s.substickX = axisToRaw(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), false);
    s.substickY = axisToRaw(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY), true);
    s.triggerLeft = triggerToRaw(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.triggerRight = triggerToRaw(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    if (s.triggerLeft >= kTriggerClick) s.button |= PAD_TRIGGER_L;
    if (s.triggerRight >= kTriggerClick) s.button |= PAD_TRIGGER_R;
}

void readKeyboardInto(PADStatus& s) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys) return;
    auto down = [&](SDL_Scancode k) { return k < count && keys[k] != 0; };
    for (const KeyMap& m : kKeyButtons)
        if (down(m.key)) s.button |= m.to;
    const int sx = (down(SDL_SCANCODE_D) ? kKeyStick : 0) - (down(SDL_SCANCODE_A) ? kKeyStick : 0);
    const int sy = (down(SDL_SCANCODE_W) ? kKeyStick : 0) - (down(SDL_SCANCODE_S) ? kKeyStick : 0);
    const int cx = (down(SDL_SCANCODE_L) ? kKeyStick : 0) - (down(SDL_SCANCODE_J) ? kKeyStick : 0);
    const int cy = (down(SDL_SCANCODE_I) ? kKeyStick : 0) - (down(SDL_SCANCODE_K) ? kKeyStick : 0);
    s.stickX = larger(s.stickX, static_cast<s8>(sx));
    s.stickY = larger(s.stickY, static_cast<s8>(sy));
    s.substickX = larger(s.substickX, static_cast<s8>(cx));
    s.substickY = larger(s.substickY, static_cast<s8>(cy));
    if (down(SDL_SCANCODE_Q)) s.triggerLeft = 255;
    if (down(SDL_SCANCODE_E)) s.triggerRight = 255;
}

}  // namespace

void padSdlInit() {
    if (sSdlReady) return;
    HostScope scope;
    sSdlReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void padSdlRead(PADStatus* status) {
    HostScope scope;
    if (sSdlReady) {
        SDL_GameControllerUpdate();
        dropDetached();
        openNew();
    }
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        PADStatus& s = status[i];
        if (sController[i]) {
            readControllerInto(sController[i], s);
            s.err = PAD_ERR_NONE;
        } else {
            s.err = i == 0 ? PAD_ERR_NONE : PAD_ERR_NO_CONTROLLER;
        }
    }
    readKeyboardInto(status[0]);
}

void padSdlMotor(s32 chan, u32 command) {
    if (chan < 0 || chan >= PAD_MAX_CONTROLLERS || !sController[chan]) return;
    HostScope scope;
    // The game stops the motor itself; the effect's own length only bounds a
    // rumble that is never stopped (the game's running limit is 10 s).
    if (command == PAD_MOTOR_RUMBLE)
        SDL_GameControllerRumble(sController[chan], 0xC000, 0xC000, 10000);
    else
        SDL_GameControllerRumble(sController[chan], 0, 0, 0);
}
