// Doors: static models that swing on a hinge, slide up or sideways, tilt
// like a hatch or open as a ring of petals. A door opens on its open event,
// on the hero walking into it (with a side mask and a rule list that can
// refuse), on a scripted character's order and on a switch; it closes on its
// close event and by its own timer unless a living character stands near.
// It raises its open and closed events every frame in those states, blocks
// movement, sight and shots as far as its state and type allow, and tells the
// actors resting on it to let go when it starts to open.
#pragma once
#include "game/events/rulelist.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

// A door's state.
enum eDoorState : int {
    kDoorClosed = 0,
    kDoorOpening = 1,
    kDoorOpen = 2,
    kDoorClosing = 3,
};

// How a door moves (doorType).
enum EDoorType : int {
    kDoorHinged = 0,
    kDoorVerticalSlide = 1,
    kDoorSidewaysSlide = 2,
    kDoorHatch = 3,
    kDoorSphincterTwist = 4,
    kDoorSphincterTilt = 5,
};

class CDoor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kTextSize = 100;

    CModelInstance model;
    int groundType = 0;
    int doorType = kDoorHinged;
    int doorSide = 1;  // sideways slide: 1 toward +x, else -x
    int doorState = kDoorClosed;
    int doorSwing = 0;  // hinged: 0 turns the heading up, else down
    char openEvent[kTextSize] = "defaultDoorOpen";
    char closeEvent[kTextSize] = "defaultDoorClose";
    char eventToTriggerWhenOpen[kTextSize] = "";
    char eventToTriggerWhenClosed[kTextSize] = "";
    CRuleList openRules = {};
    char openSound[kTextSize] = "";
    char closeSound[kTextSize] = "";
    int keyMask = 0;  // kept; nothing reads it
    CVector origPos;
    CVector origOrient;
    float param = 0.0f;     // 0 closed .. maxParam open
    float maxParam = 1.0f;
    float openSpeed = 0.25f;   // seconds for a full opening
    float closeSpeed = 0.5f;   // seconds for a full closing
    CVector handlePos = CVector(0, 0, 0);
    int oneShot = 0;  // 1 one-shot; 2 done (no more processing); above 2 hidden too
    int plotInShadowFlag = 1;   // kept; nothing reads it
    int plotAsBoxInShadow = 0;  // kept; nothing reads it
    int allowedSides = 3;  // bit 0 the +z side, bit 1 the -z side; 0 both
    int allowBulletHoles = 1;
    int sphincterPartCount = 8;
    float sphincterRadius = 6.5f;
    float sphincterOpenBank = 45.0f;  // degrees
    int autoOpen = 1;
    float autoClose = 3.0f;  // seconds; 0 or less never
    float autoCloseTimer = -1.0f;
    int unlockAfterOpening = 1;

    CDoor();

    void process(float dt) override;
    bool render() override;
    bool shouldWeGoTransparent() override;
    bool collideWithMe(CCollisionInfo& q) override;
    bool leaveBulletHolesOnMe() override { return allowBulletHoles != 0; }
    // Takes no damage; the shot stops here.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

    // Puts the door in the state at once (closed: amount 0, open: maxParam,
    // else the amount kept) and poses it; no sound, event or rule. A state
    // outside 0..3 leaves the door still.
    virtual void setState(int state);
    // Where a character stands to open the door, for an offset in the door's
    // frame and the opener's position. Fatal "CDoor::getOpenStandPos -
    // invalid doorType" for types other than 0..3.
    virtual CVector getOpenStandPos(const CVector& offset, const CVector& from);
    // Processes the open rules; when none fired, raises the open event (the
    // door opens when it next finds that event active).
    virtual void open();
    // The handle point a scripted opener turns toward.
    virtual CVector getReferencePoint() { return handlePos; }
    // The pose for the amount: position, orientation and the handle point.
    // Fatal "CDoor::reposition - Unknown type" for a type outside 0..5.
    void reposition();

private:
    void startOpening();
    void finishMovement(eDoorState reached, float at);
    // The hero's side in the door's frame: its local z.
    float localZ(const CVector& p) const;
};
