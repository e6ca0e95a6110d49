// The sound device's sample store, which aramInit creates, belongs to the
// sound subsystem; this stands in for it until that lands.
#include "runtime/memory/aram.h"

// TODO: placeholder (the sound device takes 4,194,304 bytes of ARAM as its
// sample store here).
void initAudioHeap() {}
