// Gore: blood splats and pools on the level's surfaces.
#pragma once

class CGore {
public:
    // Takes the gore vertex lists from the renderer's aligned memory; fatal
    // when it runs out.
    void init();
    // Frees them; safe without init.
    void kill();
};

extern CGore ourGore;
extern CGore* gGore;  // &ourGore
