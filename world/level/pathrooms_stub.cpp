// Stand-in answers of the rooms for the walk test, until the level's rooms
// and doorways are built: with no rooms loaded no room is open to the sky
// and no two rooms are connected.
#include "world/level/pathfind.h"

bool pathfindingRoomIsOutdoors(int room) {
    // TODO: placeholder
    (void)room;
    return false;
}

bool pathfindingRoomsAreAdjacent(int a, int b) {
    // TODO: placeholder
    (void)a;
    (void)b;
    return false;
}
