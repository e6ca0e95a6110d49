// Recorded input: the cache of recordings that replay pad input.
#pragma once

class CCharacter;

class CVcr {
public:
    // The character whose controls the recording drives; null when none.
    CCharacter* character = nullptr;
    // 0 idle, 1 playing, 2 finished.
    int state = 0;

    // Both empty the recording cache (every recording freed, count 0).
    // Neither can fail.
    void init();
    void kill();
    // The player goes idle and every cached recording is freed (a mission
    // change). Cannot fail.
    void resetCache();
};

extern CVcr theVcr;
extern CVcr* gVcr;  // &theVcr
