// The wiring of the layers: every call that a lower layer makes into a
// higher one goes through a hook in the lower layer's own header, and this is
// where they are all bound to their real targets. The entry installs them
// before anything else runs; the test program installs the same set, so that
// tests run with the program's own wiring.
#pragma once

// Binds every hook of the lower layers to the subsystems above them: the idle
// check's sound calls and the reset's display shutdown, the fatal and
// disc-status screens, the ARAM heaps, the sound device around a movie, the
// game values that rumble and the slew camera read, the actors' calls into
// the event list, mission and sound manager, the pools' and the weather's
// conditions, sounds and set name, the archive's actor references
// and nested states, the scene's mesh renderer for model instances, and the
// soft body's level queries. Safe to call again.
void installSystemHooks();
