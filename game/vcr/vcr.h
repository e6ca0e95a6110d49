// Recorded input: the cache of recordings that replay pad input.
#pragma once

class CVcr {
public:
    // Both empty the recording cache (every recording freed, count 0).
    // Neither can fail.
    void init();
    void kill();
};

extern CVcr theVcr;
extern CVcr* gVcr;  // &theVcr
