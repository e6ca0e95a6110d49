// The game in progress: the frame loop's object, which measures the frame
// time and steps the time factor into the frame clock
// (runtime/base/frametime.h, game/loop/frametime.cpp), the home of the values
// that every subsystem reads each frame (the pad ports of the players, the
// diagnostic overlay's page), and of the
// player's controls: the control mode with its map of logical buttons and
// axes to pad buttons and sticks, and the reading of the pad into the hero's
// control record once per simulated frame (game/controls/playercontrols.cpp).
//
// Lower layers never include this header: the composition root hands them
// the values they need through their own hooks.
#pragma once
#include "game/controls/gamebutton.h"
#include "platform/os/types.h"
#include "runtime/math/hudtimer.h"

struct SControls;
class CBitFont;
class CVorakActor;

// The video queue: 8 paths of at most 63 characters ("video\" and a name).
constexpr int kVideoQueueSize = 8;
constexpr int kVideoNameSize = 64;
// The credits mission, compared without case.
extern const char* const kCreditsMission;

constexpr int kMessageTextSize = 256;  // messageText: 255 characters and the terminator

// One frame of 1/30 second in units of 1/65536 s (65536 / 30, truncated).
constexpr int kInitialFrameUnits = 2184;
constexpr int kFrameUnitsPerSecond = 65536;
constexpr int kFrameMinUnits = 65;     // just under a millisecond
constexpr int kFrameMaxUnits = 16384;  // a quarter second

class CGame {
public:
    // Sets the default controls (defaultControls).
    CGame();

    // --- frame time (game/loop/frametime.cpp) -------------------------------
    // The frame is measured in units of 1/65536 second from getTime, 18
    // ticks a unit, into the frame clock (runtime/base/frametime.h: deltaT,
    // videoDeltaT, frameSeconds and frameTimeFactor, the factor in force,
    // which the tween moves); only what the clock does not hold is kept here.
    // The getTime value at the end of the previous measurement.
    u32 lastTime = 0;
    // The factor the tween moves toward, and the seconds of real time left
    // in the tween.
    float timeFactorTarget = 1.0f;
    float timeFactorTweenLeft = 0.0f;
    // Pad port of player 0 and player 1; -1 when the player has none.
    int controllerPort[2] = {-1, -1};
    // 0 no overlay, 1 to 8 a page of the diagnostic overlay.
    int debugDisplayMode = 0;
    // The difficulty of the game in progress; 2 sets the flag "combatModeHard".
    int difficulty = 2;
    // The value of the condition "isNudityEnabled".
    int nudityEnabled = 1;
    // Set while the script has taken the hero's controls away: the pad is
    // not read.
    int heroControlsOff = 0;
    // The script's letterbox mode: 0 off, 1 both bars, 2 the bottom bar only;
    // while it is non-zero a scripted cinematic runs.
    int letterboxMode = 0;
    // Cleared by the script while the hero takes no damage and enemies do
    // not attack.
    int allowDamageFlag = 1;
    int allowEnemyAttackFlag = 1;
    // The menu's "Enemies" option: 1 "Frozen" (creatures without a script
    // victim leave the hero alone), 0 "Thawed".
    int enemiesFrozen = 0;
    // Set while the script's messages (its subtitles) are drawn.
    int scriptMessagesOn = 1;

    // Controls. padButtonMap[b] is the pad button (kPadA...) of logical
    // button b, -1 for none; each axis word is the pad axis (kPadAxis...)
    // feeding that slot of the record, -1 for none.
    int padButtonMap[kLogicalButtonCount];
    int moveAxis = -1, strafeAxis = -1, turnAxis = -1, lookAxis = -1;
    int mapMoveXAxis = -1, mapMoveYAxis = -1, mapZoomAxis = -1;  // kept with the map
    int invertMove = 0, invertStrafe = 0, invertTurn = 0, invertLook = 0;  // negate when set
    float turnScale = 1.0f, lookScale = 1.0f;
    int controlType = 1;  // 1 pad
    int controlMode = kControlDualStickSimple;  // EPlayerControlMode
    int cameraMode = kCameraModeNormal;         // EGameCameraMode
    int optionsMenuWord[2] = {2, 1};            // kept for the options menu

    // All maps to none, control type 1, the options words 2 and 1, the map of
    // the current control mode, no inversions, both scales 1. Cannot fail.
    void defaultControls();
    // Installs a mode's map and makes it the control mode; false (nothing
    // changed) for a value outside 0 to 2.
    bool setPlayerControlMode(EPlayerControlMode mode);
    // The localized name of a mode; fatal "Invalid control mode" for any other
    // value.
    const char* getPlayerControlModeText(EPlayerControlMode mode);
    // The localized name of a logical button; "bogus" for one without a name.
    const char* getLogicalButtonName(ELogicalButton button);
    // Stores 0 or 1 as the camera mode; false (nothing changed) otherwise.
    bool setCameraMode(EGameCameraMode mode);
    // The pad axis of a logical axis (the seven axis words in order); -1 for
    // none and for an index outside 0 to 6.
    int getLogicalAxis(int axis) const;

    // Once per simulated frame: the hero's control record from its player's
    // pad, or forgotten input while a page is open, the script holds the
    // controls or they are off. Cannot fail.
    void playerControls();
    // Reads the pad of the player's port into the record; a player other than
    // 0 or 1, or one without a port, gets a reset record. Cannot fail.
    void gamepadControls(SControls* controls, int player);
    // Forgets all input: every hero's record reset (hero 0 keeps its
    // cameraLock) and, unless keepPadLatches, the pads' latched changes
    // cleared, so a held button gives no press until it is pressed again.
    void debounceControls(bool keepPadLatches);

    // Starts measuring: lastTime = now; deltaT = 2184 (1/30 s);
    // videoDeltaT = frameSeconds = 1/30. Called before the first frame of
    // any loop that uses frame time. Cannot fail.
    void initFrameTime();
    // Measures the frame just presented: waits (spinning on the clock) until
    // it has lasted at least 65 units, caps it at 16384 (a quarter second),
    // steps the factor tween by the unscaled time and scales by the factor;
    // sets the frame clock (deltaT, videoDeltaT, frameSeconds,
    // frameTimeFactor), lastTime, the tween and the animated materials'
    // clock. A clock that runs backwards restarts the measurement from its
    // new value. The argument is not used. Cannot fail.
    void computeFrameTime(int unused);
    // Sets the target factor; reached in `seconds` of real time when
    // seconds > 0, at once otherwise (frameTimeFactor then changes now).
    // Any factor is accepted (0 freezes the scaled time).
    void setTimeFactor(float factor, float seconds);
    // The frame loop's entry and exit: the factor back to 1 at once, no
    // tween. Cannot fail.
    void resetTimeFactor();

    // --- the frame loop (game/loop/gameloop.cpp) -----------------------------
    int infiniteAmmo = 0, aiDisabled = 0;  // cheat switches, reset by the loop
    int heroInvulnerable = 0;              // cheat switch, kept between games
    int bigHead = 0, bigFeet = 0;          // cheat switches, reset by the loop
    int debugKeys = 0;                     // set by the code that unlocks everything
    int showCollision = 0, showTriggers = 0;
    int showSubtitles = 1, showBloodDecals = 1, bloodVariant = 0;
    // Non-zero: severed body parts of red blood are neither stepped nor drawn.
    int bloodSuppressed = 0;
    // The actor of diagnostic page 8, the character debugCharacter names; null
    // for none.
    CVorakActor* debugActor = nullptr;
    float playTime = 0.0f;              // seconds of play (unscaled)
    int blankFrames = 0;                // frames still to be cleared to black
    float gravity = 32.0f;
    unsigned char creditsSpecialOn = 0;
    // The videos the mission queued, played in order after its loop.
    char videoQueue[kVideoQueueSize][kVideoNameSize] = {};
    int videoCount = 0;

    // Runs the loaded and reset mission until it ends: set-up, frames until
    // the menu step or the script's end of mission leaves, tear-down.
    void gameLoop();
    // Advances the world one frame; nothing while a page is open.
    void simulate();
    // Draws one frame into the back buffer, the diagnostic overlay included.
    void renderGameScreen();
    // The game's own events and the in-game pages; false ends the loop.
    bool processGameMenu();
    // Opens the controller page when the player's pad is gone.
    void processKeys();
    // An empty per-frame hook.
    void processCheatCodes();
    // The main view's vision-mode sound: one non-positional loop while a
    // mode with a sound is on (aura and zoom vision "auraVision.wav", slow
    // motion "slowMo.wav", blood rage "bloodrage-loop.wav"); back in any
    // other mode the loop that played is killed and "normal_activate.wav"
    // plays once.
    void processVisionSounds();
    // True in the credits mission.
    bool inCreditsMission();

    // --- starting and ending games (game/loop/gamestart.cpp) ---------------
    // A fresh game at a mission file; fatal "NO HERO" when it makes none.
    void newGame(const char* mission);
    // Runs the chain from the pending load state until it names no mission.
    void loadStateAndRun();
    // Names the mission the chain loads next (a name too long for the state's
    // field is fatal).
    void chainToNextMission(const char* mission);
    // Queues "video\" plus the base name; fatal "CGame::queueVideo - too
    // many" when 8 are queued, and "... - video name too long" for a name
    // whose base name does not fit an entry.
    void queueVideo(const char* name);
    // The pending state's level, ammunition and ownership into the hero's
    // guns, and the guns the mission index grants. Nothing without a hero.
    void giveHeroWeapons();

    // Start-up and shutdown steps; none of them can fail.
    void init();
    void installController();
    void kill();

    // The running mission's index: n - 1 for a name "n_..." with n from 1
    // to 10, -1 otherwise (no mission, no number, another number).
    int getCurrentMissionIndex();
    // The views processed and rendered this frame: the main view and, while
    // the inset window is shown, the inset view sized from insetRect.
    // Cannot fail.
    void rebuildViewList();

    // Screen extras (game/screen/screenextras.cpp): the timed message, the
    // inset window, the sky, the screen warp, full-screen bitmaps, the
    // title-safe area and the idle dimming.
    char messageText[kMessageTextSize] = {};
    float messageTimer = 0.0f;  // seconds left; 0 = no message
    CBitFont* messageFont = nullptr;
    unsigned char insetShown = 0;
    float insetRect[4] = {};  // left, top, right, bottom in a 640 x 480 frame
    unsigned char screenWarpOn = 0;
    float screenWarpAmount = 1.0f;

    // Shows text centred for seconds (negative: 1 + length / 20), in the
    // title font; a longer text than the field holds is cut to 255
    // characters. A null or empty text removes the message. Cannot fail.
    void displayMessage(const char* text, float seconds, float fade, int unused);
    // Draws the message, fading out over its last second. Cannot fail.
    void drawMessages();
    // Counts the message down by the scaled frame time, stopping at 0 (once
    // a frame, by the frame loop). Cannot fail.
    void advanceMessageTimer();
    // Shows the inset window with the inset view reset to follow nothing;
    // the view list takes it at its next rebuild. Cannot fail.
    void activateInsetWindow(float left, float top, float right, float bottom);
    // Hides the inset window and rebuilds the view list at once. Cannot fail.
    void hideInsetWindow();
    // Draws the star sky with its planet, two moons and scrolling haze.
    // Cannot fail.
    void renderSky();
    // Draws the back buffer again through a waving grid of 2 nx by 2 ny
    // cells of step pixels around (cx, cy); fatal for a centre off the
    // screen, a step below 1, a negative cell count or a grid past the warp
    // arrays.
    void renderScreenWarp(int cx, int cy, int step, int nx, int ny);
    // Shows an image full screen for seconds (0: until Enter, Escape or
    // Start; negative: five frames), then hands the pad back to the game.
    // Fatal as a texture that cannot be loaded.
    void displayBitmap(const char* file, float seconds);
    // Draws the selected texture over the whole screen. Cannot fail.
    void renderLoadScreen(const char* unused);
    // Selects the shared specular texture on a stage. Cannot fail.
    void selectGenericSpecularTexture(int stage);
    // The title-safe area: its width (84 % of PIXX), its left border and its
    // top border (8 % of PIXY), in pixels.
    int getSafeAreaSizeX();
    int getSafeAreaBorderX();
    int getSafeAreaBorderY();
    // The idle dimming alone: after 300 seconds without input the screen
    // darkens to 75 % black over 3 seconds; any input lifts it at once.
    // Cannot fail.
    void renderScreenSaver();
};

extern CGame ourGame;
// 0 while playing; counts up while the hero is dead; negative: the
// game-over page is to be shown.
extern float gameOverTimer;
// The self-destruct count-down: 90 seconds of scaled time, held at 0.
extern CHUDTimer destructTimer;
// Handles of the credits music.
extern int hCreditsSnd;
extern CGame* gGame;  // &ourGame
