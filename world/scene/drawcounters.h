// The running drawing counters that a render updates, read before and after
// a view renders to learn what it drew, and zeroed by the game at the start
// of each drawn frame: twelve of the scene (its six pairs of polygons and
// vertices: mirrors, glows, shadows, spots, actors, the screen overlay), two
// of the portal set (its level geometry), two of the fire and two of gore.
#pragma once

constexpr int kDrawingCounterCount = 18;

// The index of a counter in the order above.
enum EDrawingCounter : int {
    kCounterScenePairs = 0,  // pair k of the scene (ERenderStat) at 2 k, 2 k + 1
    kCounterLevel = 12,
    kCounterFire = 14,
    kCounterGore = 16,
};

// Copies the kDrawingCounterCount counters, in the order above. Cannot fail.
void readDrawingCounters(int* counters);
// Sets every counter to 0. Cannot fail.
void resetDrawingCounters();
