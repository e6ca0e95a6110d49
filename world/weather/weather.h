// The weather: rain, snow or a thunderstorm around the camera, with its
// lightning and its sound loops.
#pragma once

class CWeather {
public:
    // Back to no weather: streaks, lightning and the weather's sounds
    // stopped. Cannot fail.
    void reset();
    // Starts weather of the kind (0 none). Cannot fail.
    void setWeather(int kind);
    // Caches the weather's textures. Cannot fail.
    void cache();
    // Draws the weather around the camera. Cannot fail.
    void render();
};

extern CWeather ourWeather;
extern CWeather* gWeather;  // &ourWeather
