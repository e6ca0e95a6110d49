// Owners of the remote heaps that aramInit creates. The sound device's
// sample store and the texture heaps belong to their own subsystems; these
// stand in for them until those land.
#include "runtime/aram.h"

// TODO: placeholder (the sound device takes 4,194,304 bytes of ARAM as its
// sample store here).
void initAudioHeap() {}

// TODO: placeholder (the GX texture store takes its ARAM heap and its
// main-memory texture cache here).
void initTextureHeap() {}
