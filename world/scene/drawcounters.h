// The running drawing counters that a render updates, read before and after
// a view renders to learn what it drew: twelve of the scene (its six pairs),
// two of the portal set, two of the fire and two of gore.
#pragma once

constexpr int kDrawingCounterCount = 18;

// Copies the kDrawingCounterCount counters, in the order above. Cannot fail.
void readDrawingCounters(int* counters);
