// Rule lists: up to five rules of a condition and a command; the first rule
// whose condition holds has its command raised. Actors keep rule lists among
// their properties, and the actor property archive reads and writes them
// field by field.
#pragma once

struct SRule {
    char condition[100];
    char command[100];
};

class CRuleList {
public:
    int count;  // 0..5
    SRule rules[5];

    // The index of the first rule whose condition is active; -1 when none.
    int test();
    // Raises the command of that rule and returns 1; 0 when no rule holds.
    int process();
    // No rules.
    void empty() { count = 0; }
};
