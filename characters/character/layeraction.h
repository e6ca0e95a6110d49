// The layered action control: plays a character's way through a graph of
// actions (animations leading from one pose node to another), choosing at
// every node the action that reaches the wanted node soonest by the graph's
// cost table. The graph is owned elsewhere and only read.
//
// An owner runs, once a frame, for each of its layers: t = the frame time;
// in at most five passes, while t > 0, advance(t, goal), react to the node
// reached, chooseNextAction(goal).
#pragma once

struct SLayerAction {
    int startNode;
    int endNode;
    int direction;   // > 0 start to end only, < 0 end to start only, 0 either way
    float duration;  // seconds; also the action's cost
};

struct SLayerActionGraph {
    static constexpr int kMaxActions = 64;
    static constexpr int kMaxNodes = 64;
    int actionCount;  // at most 64
    SLayerAction actions[kMaxActions];
    // [node][goal]: the least time from node to goal through the graph.
    float cost[kMaxNodes][kMaxNodes];
};

struct SLayerActionControl {
    const SLayerActionGraph* graph = nullptr;
    int currentAction = 0;
    float progress = 0;            // 0 at the start node, 1 at the end node
    float durationOverride = -1;   // above 0: the current action's time instead of its own

    // Action 0 at its start, no override; the graph stays.
    void reset();
    // At a node, picks the action toward goal (the cheapest; ties keep the
    // earlier). Under way, or at the goal, nothing changes. A current action
    // outside the graph is fatal "SLayerActionControl::chooseNextAction -
    // invalid index".
    void chooseNextAction(int goal);
    // Plays the current action for up to time seconds (lowered by what was
    // used); the node reached, or -1 while still under way. Fatal
    // "SLayerActionControl::advance - invalid index" for an action outside.
    int advance(float& time, int goal);
};
