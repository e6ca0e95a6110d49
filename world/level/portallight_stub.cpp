// Stand-in bodies of the projected lights, until they are built: a light
// record reads whole, so that a level loads.
#include <cstring>

#include "runtime/base/gtfo.h"
#include "world/level/levelio.h"
#include "world/level/portallight.h"

// Gives a light its defaults and reads one record, leaving the stream just after it and the light
// with a finished matrix. loadBinary sets the defaults, reads the fields in file order, then
// derives direction and worldToLight from them. Both bodies are also defined in portallight.cpp,
// so a program can link only one of the two files.
CPortalLight::CPortalLight() {
    // TODO: placeholder
    position = CVector(0.0f, 0.0f, 0.0f);
    orientation = CVector(0.0f, 0.0f, 0.0f);
    focalLength = 28.0f;
    farDistance = 128.0f;
    nearDistance = 1.0f;
    omni = 1;
    enabled = 1;
    actorLightFlag = 0;
    lightsVertices = 1;
    reserved = 1;
    useMaterials = 0;
    direction.identity();
    memset(worldToLight, 0, sizeof worldToLight);
    name[0] = 0;
    colour = 0xFFFFFF;
    castsSpot = 0;
    memset(&texture, 0, sizeof texture);
    spinRate = 0.0f;
    opacity = 0.25f;
    roomCount = 0;
    memset(rooms, 0, sizeof rooms);
}

void CPortalLight::loadBinary(CInStream& s) {
    // TODO: placeholder
    static const char* const who = "CPortalLight::loadBinary";
    *this = CPortalLight();
    // The read order is the record's layout; a field moved or left out would shift every value
    // after it.
    levelio::readName(s, name, kLightNameSize, who);
    position = levelio::readVector(s, who);
    orientation = levelio::readVector(s, who);
    focalLength = levelio::readFloat(s, who);
    omni = levelio::readS32(s, who);
    actorLightFlag = levelio::readS32(s, who);
    colour = levelio::readS32(s, who);
    farDistance = levelio::readFloat(s, who);
    lightsVertices = levelio::readS32(s, who);
    reserved = levelio::readS32(s, who);
    useMaterials = levelio::readS32(s, who);
    opacity = levelio::readFloat(s, who);
    const int count = levelio::readS32(s, who);
    // Has to precede the loop, which writes count entries into an array of fixed size.
    if (count < 0 || count > kMaxLightRooms)
        GTFO("CPortalLight::loadBinary - Light %s reaches %d rooms (0 to %d allowed)", name, count, kMaxLightRooms);
    for (int i = 0; i < count; ++i) rooms[i] = levelio::readS32(s, who);
    roomCount = count;
    direction.genMatrix(orientation);
    // A focal length of 18 leaves x and y unscaled, while 36 doubles them and so halves the width
    // of the cone |x| <= z.
    const float scale = focalLength / 18.0f;
    for (int r = 0; r < 3; ++r) {
        worldToLight[r][0] = direction.m[r][0] * scale;
        worldToLight[r][1] = direction.m[r][1] * scale;
        worldToLight[r][2] = direction.m[r][2];
        worldToLight[r][3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        worldToLight[3][c] =
            -(position.x * worldToLight[0][c] + position.y * worldToLight[1][c] + position.z * worldToLight[2][c]);
    worldToLight[3][3] = 1.0f;
}
