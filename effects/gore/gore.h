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
    // One frame of the gore. Cannot fail.
    void process();
    // Reads the gore's part of a mission file, which holds nothing. Cannot
    // fail.
    void load(CInStream& s);
    // Removes the splats and pools on room parts that breakers or the level
    // have hidden. Cannot fail.
    void roomPartsChanged();

    // Polygons and vertices drawn by the gore's passes, added from the
    // renderer's running counters; the game clears them each drawn frame.
    int drawnPolyCount = 0;
    int drawnVertexCount = 0;
};

extern CGore ourGore;
extern CGore* gGore;  // &ourGore
