// The weather: rain, snow or a thunderstorm around the camera, with its
// lightning and its sound loops.
#pragma once

class CWeather {
public:
    // Back to no weather: streaks, lightning and the weather's sounds
    // stopped. Cannot fail.
    void reset();
    // Switches to a weather (EWeather: 0 none, 1 rain, 2 snow, 3 prestorm).
    void setWeather(int type);
    // Loads what a weather needs before it is switched on.
    void cache(int type);
    // A lightning flash of seconds, with thunder when sound is non-zero.
    void lightningNow(float seconds, int sound);
};

extern CWeather ourWeather;
extern CWeather* gWeather;  // &ourWeather
