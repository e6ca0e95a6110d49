// Rule lists: conditional behaviour attached to a placed object without a
// script. Up to five rules, each a condition and a command string, kept in
// the order they were read; evaluating the list raises the command of the
// first rule whose condition holds, and no other. Doors hold one as their
// "openRules" and do their default only when no rule fires.
//
// The actor property archive reads and writes the rules' texts in place
// (world/actor/archive.cpp): a count line, then one line per rule of the two
// quoted texts joined by " => ", between braces.
#pragma once

struct SRule {
    char condition[100];  // at most 99 characters
    char command[100];
};

class CRuleList {
public:
    int count;  // 0..5
    SRule rules[5];

    // The index of the first rule, in order, whose condition is active; -1
    // when none is (always for an empty list).
    int test();
    // Raises the command of that rule and returns true; false, doing nothing,
    // when no rule holds.
    bool process();
    // No rules.
    void empty() { count = 0; }
};
