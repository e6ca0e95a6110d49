// CItem: a loose prop a character can hold. A level may place it already
// held (its carrier named in its properties); let go, it falls and tumbles
// as a simulated box for at most five seconds; it may be marked droppable.
// Characters ask canDropItem when they drop what they hold, and the carrier
// lets it go through stopBeingCarried.
#pragma once
#include "anim/rigid/box.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CItem : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr float kFallSeconds = 5.0f;
    // The box keeps no weight of its own; the item's fall uses this.
    static constexpr float kBoxWeight = 10.0f;

    CModelInstance model;
    CVorakActor* carrier = nullptr;
    CVorakActor* lastCarrier = nullptr;  // ignored by its collisions while it falls
    CBox simBox;                         // asleep (mode 0) until dropped
    int canDrop = 0;
    int isLit = 0;  // non-zero: the ambient light pulses while it draws
    float opacity = 1.0f;
    float fallTime = 0.0f;  // seconds of fall left

    CItem();

    // The fall while nobody holds it; nothing while held.
    void process(float dt) override;
    // The model at its opacity (the mirror polygon type below full
    // opacity); true when the box was visible.
    bool render() override;
    // The base warp, then the box takes the actor's position and orientation.
    void warpTo(const CVector& pos, const CVector& orient) override;
    // 3 while nobody carries it, 0 while carried.
    int getPickupType(CVorakActor*) override { return carrier ? 0 : 3; }
    void startBeingCarried(CVorakActor* by) override { carrier = by; }
    // The drop: the carrier becomes the last carrier, the box is set up
    // again from the actor, takes the velocity (none: at rest) and falls for
    // five seconds.
    void stopBeingCarried(CVector* velocity) override;
    CVorakActor* whoIsCarryingMe() override { return carrier; }
    void archive() override;
    // Caches the model, takes its box and sets the box up asleep; a named
    // carrier processes it first. False only when the base setup fails.
    bool setup(char* errorText, CStrList& cacheList) override;
    // Whether a carrier may let go of the item.
    virtual bool canDropItem() { return canDrop != 0; }

private:
    void setupSimBox();
};
