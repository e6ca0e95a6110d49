// The actor type registry, the name hash, creation by class name, casts and
// class expressions.
#include "world/actor/actortype.h"

#include <cstdio>
#include <cstring>

#include "runtime/base/gtfo.h"
#include "world/actor/actor.h"

// Keeps one record per actor class and answers questions about classes by comparing name hashes.
// Each record's constructor appends itself to this list during static initialisation; lookups then
// scan the list, type tests climb the parent links, and creation calls the found record's create
// function. The list and its count are zero before any record's constructor runs, whichever source
// file is initialised first. Class expressions are evaluated while they are parsed, by recursive
// descent over the same hash step.
CActorType* actorTypeList[kMaxActorTypes];
int actorTypeCount;

namespace {

bool isAsciiAlnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hashStep(int hash, int c) {
    const unsigned h = unsigned(hash);
    // Rotating by 7 bits makes the order of the characters count, and unsigned arithmetic lets
    // overflow wrap. From hash 0, 'A' arrives folded as 97 and gives 97 * 0x20001 = 0xC20061.
    const unsigned rotated = (h << 7) | (h >> 25);
    return int(rotated + unsigned(c) * 0x20001u);
}

}  // namespace

int hashChar(int hash, int c) {
    if (c == -1) return hashStep(hash, -1);
    if (!isAsciiAlnum(c)) return hash;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return hashStep(hash, c);
}

int actorNameHash(const char* name) {
    int hash = 0;
    if (!name) return hash;
    for (const char* p = name; *p; ++p) hash = hashChar(hash, (unsigned char)*p);
    return hash;
}

CActorType::CActorType(const char* name, CVorakActor* (*create)(), int* version, int currentVersion,
                       CActorType* parentType, int size) {
    if (actorTypeCount >= kMaxActorTypes) GTFO("Too many actor types!");
    if (!name || strlen(name) >= sizeof className) GTFO("Actor class name too long: %s", name ? name : "(null)");
    snprintf(className, sizeof className, "%s", name);
    // Only the address is kept: the parent's record may belong to another source file and not be
    // constructed yet.
    parent = parentType;
    createFunc = create;
    fileVersion = version;
    currentFileVersion = currentVersion;
    nameHash = actorNameHash(name);
    instanceSize = size;
    actorTypeList[actorTypeCount++] = this;
    debugPrintf("Registered actor class '%s'\n", name);
}

bool CActorType::isOfTypeHash(int hash) const {
    for (const CActorType* t = this; t; t = t->parent)
        if (t->nameHash == hash) return true;
    return false;
}

CActorType* findActorTypeByClassName(const char* name) {
    const int hash = actorNameHash(name);
    for (int i = 0; i < actorTypeCount; ++i)
        if (actorTypeList[i]->nameHash == hash) return actorTypeList[i];
    return nullptr;
}

CVorakActor* createActorOfType(const char* name) {
    CActorType* type = findActorTypeByClassName(name);
    if (!type) GTFO("Can't create actor of unknown class type: %s", name);
    if (!type->createFunc) GTFO("Can't create instance of abstract type %s", name);
    CVorakActor* actor = type->createFunc();
    if (!actor) GTFO("Not enough memory to create %s", name);
    return actor;
}

CVorakActor* actorCast(CVorakActor* actor, int hash) {
    if (!actor) return nullptr;
    return actor->isOfTypeHash(hash) ? actor : nullptr;
}

// --- Class expressions ---------------------------------------------------------

namespace {

struct ExpressionParser {
    const CActorType* type;
    const char* p;

    void skipWhite() {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    }

    int term() {
        skipWhite();
        if (*p == '(') {
            ++p;
            const int value = expression();
            if (value < 0) return -1;
            if (*p != ')') return -1;
            ++p;
            return value;
        }
        if (*p == '!') {
            ++p;
            // Negates the next term alone, so "!CDoor | CLamp" reads as (!CDoor) | CLamp.
            const int value = term();
            return value < 0 ? -1 : !value;
        }
        if (!isAsciiAlnum((unsigned char)*p)) return -1;
        int hash = 0;
        while (isAsciiAlnum((unsigned char)*p)) hash = hashChar(hash, (unsigned char)*p++);
        return type && type->isOfTypeHash(hash) ? 1 : 0;
    }

    // Ends at the end of the text or at ')', which it leaves for the caller.
    int expression() {
        // Starting from 0 makes an empty text false and lets the first term, which has no
        // operator, join by "or". Each operator takes the whole value so far as its left side: 1 |
        // 0 & 0 is (1 | 0) & 0 = 0.
        int value = 0;
        for (;;) {
            skipWhite();
            if (*p == 0 || *p == ')') return value;
            bool conjunction = false;
            if (*p == '&') {
                conjunction = true;
                ++p;
                if (*p == '&') ++p;
            } else if (*p == '|') {
                ++p;
                if (*p == '|') ++p;
            }
            // The term is parsed before it is combined, so p moves past it and a syntax error in
            // it is found even when the value is already decided.
            const int t = term();
            if (t < 0) return -1;
            value = conjunction ? (value && t) : (value || t);
        }
    }
};

}  // namespace

int evaluateClassExpression(const CActorType* type, const char* expression) {
    if (!expression) return 0;
    ExpressionParser parser{type, expression};
    return parser.expression();
}
