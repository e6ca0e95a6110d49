// The actor type registry: one CActorType record per actor class, filled at
// static initialisation. The mission creates actors from the class names of
// its file through it, each class keeps its archive version in it, and it
// answers the run-time type questions of the game (actorCast, class
// expressions).
//
// Class identity is a 32-bit hash of the class name over its letters and
// digits, case folded: C_Door, cdoor and CDoor are one class. Names are never
// compared as strings after registration; of two names with one hash the first
// registered wins.
//
// Every actor class follows one pattern (see ACTOR_TYPE_DECLARE below): a
// static registryEntry built by its static initialiser, a static fileVersion,
// getActorType() returning the entry, and a free create function named after
// the class (CDoorCreateFunc). The game's objects are linked whole, so every
// registration is part of the program; the force-link routine
// doesntReallyDoAnything (system/forcelink.h) names the concrete classes that
// nothing else refers to once more besides.
#pragma once
#include <new>

class CVorakActor;

typedef CVorakActor* (*ActorCreateFunc)();

constexpr int kMaxActorTypes = 200;
constexpr int kActorClassNameSize = 40;

class CActorType {
public:
    char className[kActorClassNameSize];
    CActorType* parent;        // the base class's record; null for the root
    ActorCreateFunc createFunc;  // null for an abstract class
    int* fileVersion;          // the class's archive version variable
    int currentFileVersion;    // highest archive version the class reads
    int nameHash;              // actorNameHash(className)
    int instanceSize;          // bytes of one instance; 0 when abstract

    // Fills the record and appends it to the registry. A 201st record is fatal
    // "Too many actor types!"; a name longer than 39 characters is fatal too.
    CActorType(const char* name, CVorakActor* (*create)(), int* fileVersion, int currentVersion,
               CActorType* parent, int size);
    CActorType(const CActorType&) = delete;
    CActorType& operator=(const CActorType&) = delete;

    // True when this type or one of its ancestors has the hash.
    bool isOfTypeHash(int hash) const;
};

// The registry, in registration order.
extern CActorType* actorTypeList[kMaxActorTypes];
extern int actorTypeCount;

// One step of the name hash: letters and digits (case folded) are hashed,
// other characters leave the hash as it is; -1 (end of input) is hashed as -1.
int hashChar(int hash, int c);
// The hash of a whole name; 0 for null or a name without letters or digits.
int actorNameHash(const char* name);

// The first registered type whose hash equals that of name; null when none.
CActorType* findActorTypeByClassName(const char* name);
// A new, constructed actor of the named class (not yet archived or set up).
// Fatal: "Can't create actor of unknown class type: %s", "Can't create
// instance of abstract type %s", "Not enough memory to create %s".
CVorakActor* createActorOfType(const char* name);
// actor when its class is, or derives from, the class of hash; else null
// (null for a null actor).
CVorakActor* actorCast(CVorakActor* actor, int hash);
// The value of a class expression for a type: 1 true, 0 false, -1 syntax error.
// Names, "!", "(" ")" and the operators "&", "&&", "|", "||" (none between two
// terms means "|"), evaluated left to right without precedence.
int evaluateClassExpression(const CActorType* type, const char* expression);


// Declares the members of the class pattern inside an actor class.
#define ACTOR_TYPE_DECLARE()              \
public:                                   \
    static CActorType registryEntry;      \
    static int fileVersion;               \
    CActorType* getActorType() const override { return &registryEntry; }

// Defines the create function, the file version and the registry entry of a
// concrete class (in its source file). VERSION is its current archive version.
#define ACTOR_TYPE_DEFINE(CLASS, PARENT, VERSION)                                         \
    CVorakActor* CLASS##CreateFunc() { return new (std::nothrow) CLASS; }                                \
    int CLASS::fileVersion = VERSION;                                                     \
    CActorType CLASS::registryEntry(#CLASS, CLASS##CreateFunc, &CLASS::fileVersion, VERSION, \
                                    &PARENT::registryEntry, int(sizeof(CLASS)))

// The same for an abstract class: no create function, size 0.
#define ACTOR_TYPE_DEFINE_ABSTRACT(CLASS, PARENT, VERSION) \
    int CLASS::fileVersion = VERSION;                      \
    CActorType CLASS::registryEntry(#CLASS, nullptr, &CLASS::fileVersion, VERSION, &PARENT::registryEntry, 0)
