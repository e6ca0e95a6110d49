// The game-level sound manager: the sample tables, the sound device and the
// channel volumes, brought up by the start-up order and shut down by the
// shutdown order.
#pragma once

class CSound {
public:
    // Brings the sound manager up; a missing sample table leaves it silent.
    void init();
    // Shuts it down; safe without init.
    void kill();
};

extern CSound theSoundThingy;
extern CSound* gSound;  // &theSoundThingy
