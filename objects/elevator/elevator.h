// The elevator: a lift car with up to ten stops, called to a floor by a
// keypad and moved by the riding hero's "Elevator up" and "Elevator down"
// buttons. A vertical car travels 16 units a floor along the world y axis, a
// horizontal one 8 along x, 1.5 seconds a floor. The car reverses when the
// rider would be pushed into the level and when the rider presses the button
// against its way; a reversal swaps the floors, so the car arrives back at
// the floor it left. While it travels it loops its sound and crushes the
// parasites in front of it; arriving near the hero it announces the
// building level. Its model's part animation runs toward the last frame
// while it stands and toward the first while it travels.
//
// The hero camera knows the hero rides one by the class (game/views).
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

constexpr int kElevatorFloors = 10;
constexpr int kElevatorNoFloor = -999;
constexpr int kElevatorSoundSize = 32;

enum EElevDirection : int {
    kElevUp = 0,     // vertical cars
    kElevDown = 1,
    kElevLower = 2,  // horizontal cars: toward lower floors
    kElevHigher = 3,
};

class CElevator : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CModelInstance model;  // always "ELEVATOR_ANI.SMF" after setup
    int groundType;
    char loopSound[kElevatorSoundSize];
    int loopHandle;  // the travel loop; after arrival the stop sound
    int startHandle;
    int announcementHandle;
    int stops[kElevatorFloors];  // non-zero: the floor is a stop
    int elevatorType;            // 0 vertical, else horizontal
    int travelPose;              // 1 while travelling
    int currentFloor;
    int targetFloor;  // kElevatorNoFloor when none
    int startingFloor;
    CVector startPos, endPos;
    float travelTime;  // 1.5 s a floor of the current travel
    bool moving;
    float progress;  // 0..1 of the current travel
    float animationRate;
    int physicalBaseLevel;  // building level of floor 0; -1 none

    // Process priority 50 (before what rides it), simulation range 200.
    CElevator();
    ~CElevator() override;

    // Travels to floor unless moving, already there, outside 0..9 or no
    // stop. Cannot fail.
    virtual void callElevator(int floor);
    // Calls the nearest stop beyond the current floor in the direction;
    // nothing without one.
    void processControllerInput(EElevDirection dir);
    // Steps the car to progress, or reverses it when the riding hero would
    // hit the level on the way.
    void moveElevator();
    // Swaps the travel's ends and floors; progress becomes what is left.
    void reverse();
    // Damages the parasites in front of the travelling car.
    void handleParsiteSquishing();

    // Travel with arrival and announcement, the rider's buttons, and the
    // part animation; nothing during a sonic blast.
    void process(float dt) override;
    bool render() override;
    // Every purpose: the model's collision parts (its box without them),
    // reporting groundType.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    // The car model, the fixed box, the travel cleared at startingFloor.
    bool setup(char* errorText, CStrList& cacheList) override;

private:
    void restartLoop();
    void arrive();
    bool heroInCar(const CVorakActor& hero) const;
};
