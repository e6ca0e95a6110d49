// The layered action control (see layeraction.h).
#include "characters/character/layeraction.h"

#include "runtime/base/gtfo.h"

namespace {

// Moves playback through the action graph one node at a time. advance spends frame time on the
// current action and reports the node it reaches; chooseNextAction then swaps in a follow-up
// action starting at whichever end it faces. Both share currentAction and progress, so an action
// picked at progress 1 plays backward from its end node.
bool validAction(const SLayerActionControl& c) {
    return c.graph && c.currentAction >= 0 && c.currentAction < c.graph->actionCount &&
           c.currentAction < SLayerActionGraph::kMaxActions;
}

// A node number usable as a cost-table index; -1 otherwise.
int node(int n) { return n >= 0 && n < SLayerActionGraph::kMaxNodes ? n : -1; }

// An out-of-range node costs 999, the same figure the search starts from, so such a route cannot
// be chosen unless its duration is negative.
float cost(const SLayerActionGraph& g, int from, int to) {
    from = node(from);
    to = node(to);
    return from < 0 || to < 0 ? 999.0f : g.cost[from][to];
}

}  // namespace

void SLayerActionControl::reset() {
    currentAction = 0;
    progress = 0.0f;
    durationOverride = -1.0f;
}

void SLayerActionControl::chooseNextAction(int goal) {
    if (!validAction(*this)) GTFO("SLayerActionControl::chooseNextAction - invalid index");
    const SLayerAction& a = graph->actions[currentAction];
    int at;
    // A one-way action still at its entry end matches neither test, so a freshly chosen one is not
    // replaced before it plays.
    if (progress < 0.00001f && a.direction <= 0) at = a.startNode;
    else if (progress > 0.99999f && a.direction >= 0) at = a.endNode;
    else return;
    if (at == goal) return;
    float best = 999.0f;
    for (int i = 0; i < graph->actionCount && i < SLayerActionGraph::kMaxActions; ++i) {
        const SLayerAction& b = graph->actions[i];
        if (b.direction >= 0 && b.startNode == at) {
            const float c = b.duration + cost(*graph, b.endNode, goal);
            if (c < best) {
                currentAction = i;
                progress = 0.0f;
                best = c;
            }
        } else if (b.direction <= 0 && b.endNode == at) {
            const float c = b.duration + cost(*graph, b.startNode, goal);
            if (c < best) {
                currentAction = i;
                progress = 1.0f;
                best = c;
            }
        }
    }
}

int SLayerActionControl::advance(float& time, int goal) {
    if (!validAction(*this)) GTFO("SLayerActionControl::advance - invalid index");
    const SLayerAction& a = graph->actions[currentAction];
    const float d = durationOverride > 0.0f ? durationOverride : a.duration;
    if (progress < 0.0f) progress = 0.0f;
    if (progress > 1.0f) progress = 1.0f;
    // Seconds to either end: with d = 2 and progress 0.25, back is 0.5 and ahead 1.5.
    const float back = progress * d, ahead = (1.0f - progress) * d;
    int way = a.direction;
    // A two-way action may turn round midway; totals within 0.0001 fall back to comparing the node
    // costs alone.
    if (way == 0) {
        const float viaStart = back + cost(*graph, a.startNode, goal);
        const float viaEnd = ahead + cost(*graph, a.endNode, goal);
        if (viaStart + 0.0001f < viaEnd) way = -1;
        else if (viaEnd + 0.0001f < viaStart) way = 1;
        else way = cost(*graph, a.startNode, goal) < cost(*graph, a.endNode, goal) ? -1 : 1;
    }
    const float need = way >= 0 ? ahead : back;
    if (time < need) {
        if (d > 0.0f) progress += float(way > 0 ? 1 : -1) * time / d;
        if (progress < 0.0f) progress = 0.0f;
        if (progress > 1.0f) progress = 1.0f;
        time = 0.0f;
        return -1;
    }
    // Leftover time stays with the caller for the next action.
    time -= need;
    if (way < 0) {
        progress = 0.0f;
        return a.startNode;
    }
    progress = 1.0f;
    return a.endNode;
}
