// Stand-in bodies of the level map, until the front end is built.
#include "frontend/levelmap/levelmap.h"

CLevelMap ourLevelMap;
CLevelMap* gLevelMap = &ourLevelMap;

void CLevelMap::buildMapTexture() {
    // TODO: placeholder
}

void CLevelMap::updateObjectives() {
    // TODO: placeholder
}

void CLevelMap::clearDarkFog() {
    // TODO: placeholder
}

void CLevelMap::killSounds() {
    // TODO: placeholder
}

void CLevelMap::initMap() {
    // TODO: placeholder
}

void CLevelMap::processMiniMap() {
    // TODO: placeholder
}
