// The tunable-variable table: live numbers and switches that game code
// exposes to the developer menu. Code registers a pointer to one of its own
// variables under a category and a name, with a type, a range and a step; the
// menu lists the categories, then a category's variables with their values,
// and steps a value within its range, writing straight through the pointer.
// Characters and guns register their tuning values under their own names.
//
// The table never owns the variables: only its records (a doubly linked
// list in registration order) and the heap copies of its category names (128
// slots; a free slot is null). Variables are identified by (category, name),
// compared case-sensitively; both are kept to 63 characters.
#pragma once

constexpr int kGVarCategorySlots = 128;
constexpr int kGVarNameSize = 64;

// Variable types.
enum {
    kGVarInt = 0,    // a 32-bit int
    kGVarFloat = 1,  // a float
    kGVarBool = 2,   // a one-byte bool
};

struct SGlobalVar {
    char category[kGVarNameSize];
    char name[kGVarNameSize];
    int type;
    void* value;
    float minValue, maxValue;
    float initialValue;  // the value when it was registered
    float increment;
    SGlobalVar* next;
    SGlobalVar* prev;
};

class CGlobalVarTable {
public:
    SGlobalVar* head;
    SGlobalVar* tail;
    char* categories[kGVarCategorySlots];

    CGlobalVarTable();
    // Frees every record and category name; gGVars becomes null.
    ~CGlobalVarTable();
    CGlobalVarTable(const CGlobalVarTable&) = delete;
    CGlobalVarTable& operator=(const CGlobalVarTable&) = delete;

    // Registers a variable; the record, or null when all 128 category slots
    // are taken by others (or memory runs out). Registering (category, name)
    // again points the record at the new value and keeps the rest. A bool
    // always has the range 0 to 1 and the step 1.
    SGlobalVar* insert(const char* category, const char* name, void* value, int type, float min, float max,
                       float increment);
    // A float of range 0 to 1 and step 0.1.
    SGlobalVar* insert(const char* category, const char* name, float* value);
    // A bool.
    SGlobalVar* insert(const char* category, const char* name, bool* value);
    // Unregisters a variable; the category goes with its last variable.
    // Nothing for a variable that is not registered.
    void remove(const char* category, const char* name);

    // The current value as a float; 0 when not registered.
    float get(const char* category, const char* name);
    // The record's range and step; 0 when not registered.
    float getMin(const char* category, const char* name);
    float getMax(const char* category, const char* name);
    float getIncrement(const char* category, const char* name);
    // One step up (not beyond the maximum) or down (not below the minimum),
    // written back by type: an int truncated toward zero, a bool true when
    // not 0. Nothing for a variable that is not registered.
    void increment(const char* category, const char* name);
    void decrement(const char* category, const char* name);

    // The number of used category slots.
    int getCategoryCount();
    // The name in the index-th used slot, in slot order; null beyond them.
    const char* getCategoryName(int index);
    // The number of variables of a category.
    int getCategoryMemberCount(const char* category);
    // The name of its index-th variable in registration order; "No label
    // match" when there is none.
    const char* getCategoryMemberName(const char* category, int index);

private:
    SGlobalVar* find(const char* category, const char* name);
    void step(const char* category, const char* name, float direction);
};

extern CGlobalVarTable globalVarTable;
extern CGlobalVarTable* gGVars;  // &globalVarTable; null after its destruction
