// Stand-in body of the scene's spot queue, until the scene is built.
#include "world/scene/vorakset.h"

void CVorakSet::addSpotNextFrame(CVector* pos, CVector* orient, float focal, textureStruct* tex, int blend,
                                 CVorakActor* owner) {
    // TODO: placeholder
    (void)pos;
    (void)orient;
    (void)focal;
    (void)tex;
    (void)blend;
    (void)owner;
}
