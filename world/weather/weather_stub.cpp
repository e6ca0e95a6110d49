// Stand-in body of the weather, until it is built: there is never any.
#include "world/weather/weather.h"

CWeather ourWeather;
CWeather* gWeather = &ourWeather;

void CWeather::reset() {
    // TODO: placeholder
}

void CWeather::process() {
    // TODO: placeholder
}

void CWeather::setWeather(int) {
    // TODO: placeholder
}

void CWeather::cache(int) {
    // TODO: placeholder
}

void CWeather::lightningNow(float, int) {
    // TODO: placeholder
}

void CWeather::cache() {
    // TODO: placeholder
}

void CWeather::render() {
    // TODO: placeholder
}
