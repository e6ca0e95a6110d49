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
};

extern CLevelMap ourLevelMap;
extern CLevelMap* gLevelMap;  // &ourLevelMap
