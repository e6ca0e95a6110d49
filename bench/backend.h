// The GX back end for the benchmarks that draw, started once per program.
#pragma once

namespace bench {

// Points the disc at the demo disc built beside the game (one folder above
// this program) when the options' disc lacks the folder `probe` names, then
// starts the texture cache, the scratch memory and the facade with its
// accelerated back end. Later calls return the first call's answer. False
// when the back end does not start.
bool startGxBackEnd(const char* probe);

}  // namespace bench
