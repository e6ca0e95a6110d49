// The level map page: the map texture drawn from the explored rooms, the
// objectives marked on it and the dark fog over unexplored parts.
#pragma once

class CLevelMap {
public:
    // None of these can fail.
    void buildMapTexture();
    void updateObjectives();
    void clearDarkFog();
    void killSounds();
    // The map's start of a level and the mini-map's step of a frame.
    void initMap();
    void processMiniMap();
};

extern CLevelMap ourLevelMap;
extern CLevelMap* gLevelMap;  // &ourLevelMap
