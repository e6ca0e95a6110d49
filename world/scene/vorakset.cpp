// The scene's actor table.
#include "world/scene/vorakset.h"

CVorakSet ourSet;
CVorakSet* gSet = &ourSet;

void CVorakSet::removeActor(CVorakActor* actor) {
    for (int i = 0; i < actorCount; ++i) {
        if (actorList[i] != actor) continue;
        for (int j = i + 1; j < actorCount; ++j) actorList[j - 1] = actorList[j];
        --actorCount;
        actorList[actorCount] = nullptr;
        return;
    }
}
