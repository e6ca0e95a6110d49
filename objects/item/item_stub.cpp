// Stand-in of the item, until the placed objects are built.
#include "objects/item/item.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CItem, CVorakActor, 1);

bool CItem::canDropItem() {
    // TODO: placeholder
    return true;
}
