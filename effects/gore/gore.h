// Gore: blood splats and pools on the level's surfaces.
#pragma once

class CInStream;

class CGore {
public:
    // Takes the gore vertex lists from the renderer's aligned memory; fatal
    // when it runs out.
    void init();
    // Frees them; safe without init.
    void kill();
    // Removes all gore from the level. Cannot fail.
    void reset();
    // The level's room parts were shown or hidden. Cannot fail.
    void roomPartsChanged();
    // Reads the gore's part of a mission file, which holds nothing. Cannot
    // fail.
    void load(CInStream& s);
};

extern CGore ourGore;
extern CGore* gGore;  // &ourGore
