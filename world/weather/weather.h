// The weather: rain, snow or a thunderstorm around the camera. Up to 1000
// streaks or flakes fall in a square around the camera, each resting on the
// floor found under it, and wrap to the far side of the square when the
// camera moves; rain and the storm before it bring random lightning with a
// full-screen flash, a bolt sprite and thunder; rain plays a rain loop, and a
// level listed in the wind table plays its wind loop.
//
// The game loop calls process once a frame after the event list; the scene
// calls render in its transparent pass after fire and gore, starts every
// level with no weather and has the textures cached through cache(); the
// event commands "setWeather" and "lightning" change it in play, and a
// mission's load, cache reset and end call reset. The moon and the stars show
// only while there is no weather. Its sounds, the event test and the
// mission's set name are reached through the world's import record.
#pragma once
#include "runtime/math/vector.h"

struct textureStruct;

// The kinds of weather, by the names "setWeather" takes.
enum EWeather : int { kWeatherNone = 0, kWeatherRain = 1, kWeatherSnow = 2, kWeatherPrestorm = 3 };

constexpr int kWeatherParticles = 1000;
constexpr int kWeatherAmbientSoundSize = 128;

class CWeather {
public:
    EWeather type = kWeatherNone;  // the current weather
    float fallSpeed = 0.0f;        // units a second the particles fall
    float lightningTimer = 0.0f;   // seconds to the next lightning
    int flashOn = 0;               // a flash is showing
    float flashLevel = 0.0f;       // its brightness 0..1, also the seconds it has left

    // Back to no weather; the particle buffers are freed. Cannot fail.
    void reset();
    // One frame: the flash, the bolt, the sound loops, the particles and the
    // lightning. Cannot fail.
    void process();
    // Switches to a weather (EWeather: 0 none, 1 rain, 2 snow, 3 prestorm);
    // nothing when it is already in force. Fatal "CWeather::allocMemory -
    // Out of it" when the particles cannot be allocated.
    void setWeather(int type);
    // Loads what a weather needs before it is switched on (its textures and,
    // for rain and snow, the particle buffers); fatal as setWeather.
    void cache(int type);
    // A lightning strike now: a flash of the level (also its seconds), with
    // the bolt and thunder when withThunder is non-zero. Cannot fail.
    void lightningNow(float level, int withThunder);
    // Chooses the wind loop of the mission's set from the wind table and
    // caches its sample. Cannot fail.
    void cache();
    // Draws the flash, the bolt and the particles around the camera. Cannot
    // fail.
    void render();
};

extern CWeather ourWeather;
extern CWeather* gWeather;  // &ourWeather

// The module's state (tests read and set it).
extern CVector* rainLoc;       // particle positions, null until rain or snow
extern float* groundHeight;    // the floor under each particle
extern float maxRainZone;      // half the side of the particles' square
extern CVector prevViewPos;    // the camera of the last render
extern float boltTimer;        // the bolt shows while above 0
extern char ambientSound[kWeatherAmbientSoundSize];  // the wind loop, "" none
extern int ambientSoundHandle, rainSoundHandle;
extern textureStruct rainTexture, snowTexture, boltTexture;

// One row of the wind table: a set's wind loop and whether its sample is
// kept loaded.
struct SWeatherWind {
    const char* setName;
    const char* sound;
    bool preCache;
};
extern const SWeatherWind kWeatherWindTable[];
extern const int kWeatherWindCount;
