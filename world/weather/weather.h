// The weather: rain, snow or a thunderstorm around the camera, with its
// lightning and its sound loops.
#pragma once

// The kinds of weather, by the names "setWeather" takes.
enum EWeather : int { kWeatherNone = 0, kWeatherRain = 1, kWeatherSnow = 2, kWeatherPrestorm = 3 };

class CWeather {
public:
    EWeather type = kWeatherNone;  // the current weather

    // Back to no weather: streaks, lightning and the weather's sounds
    // stopped. Cannot fail.
    void reset();
    // One frame of the weather. Cannot fail.
    void process();
    // Switches to a weather (EWeather: 0 none, 1 rain, 2 snow, 3 prestorm).
    void setWeather(int type);
    // Loads what a weather needs before it is switched on.
    void cache(int type);
    // A lightning flash of seconds, with thunder when sound is non-zero.
    void lightningNow(float seconds, int sound);
    // Caches the textures of the weather in force. Cannot fail.
    void cache();
    // Draws the weather around the camera. Cannot fail.
    void render();
};


extern CWeather ourWeather;
extern CWeather* gWeather;  // &ourWeather
