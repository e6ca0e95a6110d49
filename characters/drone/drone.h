// The drones that follow the hero. Until they are built the hero's record of
// them holds none.
#pragma once

class CDroneManager {
public:
    // Forgets every drone. Cannot fail.
    void reset();
    // One frame of the drones around the hero. Cannot fail.
    void process(float dt);
};
