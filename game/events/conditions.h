// The argument parsers that conditions and event commands share: actors by
// name, variable or "$" (the hero), positions as literals or actors, and the
// table of boolean actor variables that "testActorBool" reads and
// "setActorBool" writes.
//
// Conditions are parsed straight from their text at every evaluation; each
// meta-function reads its argument list with the stream's own scanf over the
// text, into fixed buffers of the width given here (game/events/eventlist.h).
#pragma once
#include <cstdint>

#include "game/events/eventlist.h"

class CVorakActor;
class CVector;

// The result of parseActor for an actor that is absent without an error: an
// unbound '@' variable, "$" without a hero, or a variable bound to an actor of
// another class. Never dereferenced.
inline CVorakActor* const kAbsentActor = reinterpret_cast<CVorakActor*>(uintptr_t(16));

// Advances pos over white space.
void skipSpace(const char* text, int& pos);
// Copies message into syntaxErrorBuf; returns -1.
int conditionParseError(const char* text, int pos, const char* message);
// The actor an argument names, checked against a class (a non-zero hash, or
// else the class name): an actor, kAbsentActor, or null on an error ("Must
// specify actor name", "Actor "%s" does not exist.", "Actor "%s" is of type
// %s, this command requires an actor of type %s.") with its text in
// syntaxErrorBuf.
CVorakActor* parseActor(const char* name, int classHash, const char* className);
// A position at text[pos]: "{ x, y, z }" or an actor's name. 1 with out set,
// 0 for an absent actor, -1 on an error. Advances pos past what it read.
int parseVector(const char* text, int& pos, CVector& out);
// The integer text starts with when it reads as a decimal integer, else the
// value of the counter of that name (0 when there is none).
int parseIntOperand(const char* text);
// "<" 0, "<=" 1, "==" 2, "!=" 3, ">=" 4, ">" 5; anything else 6.
int parseRelOp(const char* text);

// One boolean actor variable: a 32-bit truth word of an actor class.
struct SActorVar {
    int kind;  // 0: a 32-bit truth word
    char name[kActorVarNameSize];
    char className[kActorVarNameSize];
    // The word in an actor of that class.
    int* (*field)(CVorakActor* actor);
};
extern const SActorVar gActorVarList[];
extern const int gActorVarCount;
