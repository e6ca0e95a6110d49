// The layered action control on a small graph of four nodes: which action
// a node chooses toward a goal, how an action plays, and the fatal indices.
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/character/layeraction.h"
#include "game/controls/controlrecord.h"

namespace {

// Nodes 0 to 3. Actions: 0: 0->1 both ways (1 s); 1: 1->2 forward only
// (2 s); 2: 0->2 both ways (5 s); 3: 2->3 backward only (1 s, plays 3->2);
// 4: 0->1 forward only (1 s, ties with action 0). Costs are shortest paths.
SLayerActionGraph makeGraph() {
    SLayerActionGraph g{};
    g.actionCount = 5;
    g.actions[0] = {0, 1, 0, 1.0f};
    g.actions[1] = {1, 2, 1, 2.0f};
    g.actions[2] = {0, 2, 0, 5.0f};
    g.actions[3] = {2, 3, -1, 1.0f};
    g.actions[4] = {0, 1, 1, 1.0f};
    for (auto& row : g.cost)
        for (float& c : row) c = 999.0f;
    for (int n = 0; n < 4; ++n) g.cost[n][n] = 0.0f;
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < g.actionCount; ++i) {
            const SLayerAction& a = g.actions[i];
            for (int goal = 0; goal < 4; ++goal) {
                if (a.direction >= 0) g.cost[a.startNode][goal] = std::min(g.cost[a.startNode][goal], a.duration + g.cost[a.endNode][goal]);
                if (a.direction <= 0) g.cost[a.endNode][goal] = std::min(g.cost[a.endNode][goal], a.duration + g.cost[a.startNode][goal]);
            }
        }
    return g;
}

TEST(LayerAction, AtANodeTheCheapestActionTowardTheGoalIsChosen) {
    const SLayerActionGraph g = makeGraph();
    const struct {
        const char* what;
        int action;
        float progress;
        int goal;
        int chosen;
        float progress2;
    } cases[] = {
        {"from 0 toward 2 through 1 (3 s) rather than directly (5 s)", 2, 0.0f, 2, 0, 0.0f},
        {"ties keep the lower index", 0, 0.0f, 1, 0, 0.0f},
        {"at the goal nothing changes", 1, 1.0f, 2, 1, 1.0f},
        {"from 2 back to 0: action 2 played backward (5 s) beats 1 (one way)", 1, 1.0f, 0, 2, 1.0f},
        {"under way (progress 0.5) nothing changes", 2, 0.5f, 3, 2, 0.5f},
        {"a forward-only action just chosen ignores a new choice", 1, 0.0f, 0, 1, 0.0f},
        {"at the start of a backward-only action the goal is already reached", 3, 0.0f, 2, 3, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLayerActionControl l;
        l.graph = &g;
        l.reset();
        l.currentAction = c.action;
        l.progress = c.progress;
        l.chooseNextAction(c.goal);
        EXPECT_EQ(l.currentAction, c.chosen);
        EXPECT_EQ(l.progress, c.progress2);
    }
}

TEST(LayerAction, AdvancePlaysForTheTimeItHasAndLeavesTheRest) {
    const SLayerActionGraph g = makeGraph();
    SLayerActionControl l;
    l.graph = &g;
    l.reset();
    EXPECT_EQ(l.durationOverride, -1.0f);
    l.currentAction = 1;  // 1->2 in 2 s
    float t = 0.5f;
    EXPECT_EQ(l.advance(t, 2), -1);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(l.progress, 0.25f);
    t = 2.0f;
    EXPECT_EQ(l.advance(t, 2), 2);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(l.progress, 1.0f);
    // Both ways, midway, equal costs from both nodes: forward.
    SLayerActionGraph flat = g;
    flat.cost[0][3] = flat.cost[1][3] = 10.0f;
    l.graph = &flat;
    l.currentAction = 0;
    l.progress = 0.5f;
    t = 1.0f;
    EXPECT_EQ(l.advance(t, 3), 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // An override of 0 or below is the action's own duration.
    l.currentAction = 1;
    l.progress = 0.0f;
    l.durationOverride = 0.0f;
    t = 1.0f;
    EXPECT_EQ(l.advance(t, 2), -1);
    EXPECT_FLOAT_EQ(l.progress, 0.5f);
    l.durationOverride = 4.0f;
    l.progress = 0.0f;
    t = 1.0f;
    l.advance(t, 2);
    EXPECT_FLOAT_EQ(l.progress, 0.25f);
    // A control record resets whole.
    SControls c;
    c.move = 1;
    c.buttons[3] = {SGameButton::kHeld, 2.0f};
    c.cameraLock = 1;
    c.reset();
    EXPECT_EQ(c.move, 0.0f);
    EXPECT_EQ(c.buttons[3].state, SGameButton::kUp);
    EXPECT_EQ(c.buttons[3].heldTime, 0.0f);
    EXPECT_EQ(c.cameraLock, 0);
}

TEST(LayerActionDeath, AnActionOutsideTheGraphIsFatal) {
    const SLayerActionGraph g = makeGraph();
    SLayerActionControl l;
    l.graph = &g;
    l.currentAction = 5;
    EXPECT_EXIT(l.chooseNextAction(0), testing::ExitedWithCode(10), "chooseNextAction - invalid index");
    float t = 1.0f;
    l.currentAction = -1;
    EXPECT_EXIT(l.advance(t, 0), testing::ExitedWithCode(10), "advance - invalid index");
}

}  // namespace
