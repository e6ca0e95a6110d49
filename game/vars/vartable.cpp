// The tunable-variable table.
#include "game/vars/vartable.h"

#include <cstring>
#include <new>

// Keeps a registry of pointers to other code's variables, so that they can be listed, read and
// stepped by category and name. The records form a linked list in registration order, while
// category names sit in a separate slot array; insert and remove update both, since categories are
// listed from the slots and members from the list. Values go through readValue and writeValue,
// which cast the pointer by the record's type, so a variable must stay alive as long as its record
// is used.
CGlobalVarTable globalVarTable;
CGlobalVarTable* gGVars = &globalVarTable;

namespace {

// Copies text cut to the record's 63 characters.
void copyCut(char (&out)[kGVarNameSize], const char* text) {
    // strncpy writes no terminator when the text fills the count, so the last byte is set by hand.
    strncpy(out, text ? text : "", kGVarNameSize - 1);
    out[kGVarNameSize - 1] = 0;
}

float readValue(const SGlobalVar& v) {
    switch (v.type) {
        // A float holds whole numbers exactly only up to 16777216, so a larger int may come back
        // rounded.
        case kGVarInt: return (float)*static_cast<const int*>(v.value);
        case kGVarFloat: return *static_cast<const float*>(v.value);
        case kGVarBool: return *static_cast<const bool*>(v.value) ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

void writeValue(SGlobalVar& v, float x) {
    switch (v.type) {
        case kGVarInt: *static_cast<int*>(v.value) = (int)x; break;
        case kGVarFloat: *static_cast<float*>(v.value) = x; break;
        case kGVarBool: *static_cast<bool*>(v.value) = x != 0.0f; break;
        default: break;
    }
}

}  // namespace

// insert takes a null slot as free, so all slots have to start as null.
CGlobalVarTable::CGlobalVarTable() : head(nullptr), tail(nullptr), categories{} {}

CGlobalVarTable::~CGlobalVarTable() {
    for (SGlobalVar* v = head; v;) {
        SGlobalVar* next = v->next;
        delete v;
        v = next;
    }
    head = tail = nullptr;
    for (char*& c : categories) {
        delete[] c;
        c = nullptr;
    }
    // Only the pointer to this very table is cleared; destroying another table leaves gGVars
    // alone.
    if (gGVars == this) gGVars = nullptr;
}

// The keys are cut the same way as the stored names, so a name longer than 63 characters still
// finds its record, and names that differ only after that count as the same variable.
SGlobalVar* CGlobalVarTable::find(const char* category, const char* name) {
    char c[kGVarNameSize], n[kGVarNameSize];
    copyCut(c, category);
    copyCut(n, name);
    for (SGlobalVar* v = head; v; v = v->next)
        if (strcmp(v->category, c) == 0 && strcmp(v->name, n) == 0) return v;
    return nullptr;
}

SGlobalVar* CGlobalVarTable::insert(const char* category, const char* name, void* value, int type, float min,
                                    float max, float increment) {
    if (!category) category = "";
    if (!name) name = "";
    int slot = -1, freeSlot = -1;
    for (int i = 0; i < kGVarCategorySlots && slot < 0; ++i) {
        // The search notes the first free slot on the way but goes on, as the category may sit in
        // a later one. Slots freed by remove are used again, so slot order need not be the order
        // of registration.
        if (categories[i] && strcmp(categories[i], category) == 0) slot = i;
        else if (!categories[i] && freeSlot < 0) freeSlot = i;
    }
    if (slot < 0) {
        if (freeSlot < 0) return nullptr;
        const size_t size = strlen(category) + 1;
        char* copy = new (std::nothrow) char[size];
        if (!copy) return nullptr;
        memcpy(copy, category, size);
        categories[freeSlot] = copy;
    }
    if (SGlobalVar* existing = find(category, name)) {
        // The type stays that of the first registration, so the new pointer must point to a
        // variable of the same type.
        existing->value = value;
        return existing;
    }
    SGlobalVar* v = new (std::nothrow) SGlobalVar;
    if (!v) return nullptr;
    copyCut(v->category, category);
    copyCut(v->name, name);
    v->type = type;
    v->value = value;
    v->minValue = min;
    v->maxValue = max;
    v->increment = increment;
    if (type == kGVarBool) {
        v->minValue = 0.0f;
        v->maxValue = 1.0f;
        v->increment = 1.0f;
    }
    // readValue needs the type and pointer already stored. A null pointer is accepted; get then
    // gives 0 and stepping does nothing.
    v->initialValue = value ? readValue(*v) : 0.0f;
    v->next = nullptr;
    // Appending at the tail keeps registration order, which getCategoryMemberName counts by.
    v->prev = tail;
    if (tail) tail->next = v;
    else head = v;
    tail = v;
    return v;
}

SGlobalVar* CGlobalVarTable::insert(const char* category, const char* name, float* value) {
    return insert(category, name, value, kGVarFloat, 0.0f, 1.0f, 0.1f);
}

SGlobalVar* CGlobalVarTable::insert(const char* category, const char* name, bool* value) {
    return insert(category, name, value, kGVarBool, 0.0f, 1.0f, 1.0f);
}

void CGlobalVarTable::remove(const char* category, const char* name) {
    SGlobalVar* v = find(category, name);
    if (!v) return;
    if (v->prev) v->prev->next = v->next;
    else head = v->next;
    if (v->next) v->next->prev = v->prev;
    else tail = v->prev;
    char cut[kGVarNameSize];
    // The record is about to be freed, and the scan for other members still needs its category
    // name.
    memcpy(cut, v->category, sizeof cut);
    delete v;
    for (SGlobalVar* r = head; r; r = r->next)
        if (strcmp(r->category, cut) == 0) return;
    for (char*& c : categories) {
        if (c && strcmp(c, category) == 0) {
            delete[] c;
            c = nullptr;
        }
    }
}

float CGlobalVarTable::get(const char* category, const char* name) {
    SGlobalVar* v = find(category, name);
    return v && v->value ? readValue(*v) : 0.0f;
}

float CGlobalVarTable::getMin(const char* category, const char* name) {
    SGlobalVar* v = find(category, name);
    return v ? v->minValue : 0.0f;
}

float CGlobalVarTable::getMax(const char* category, const char* name) {
    SGlobalVar* v = find(category, name);
    return v ? v->maxValue : 0.0f;
}

float CGlobalVarTable::getIncrement(const char* category, const char* name) {
    SGlobalVar* v = find(category, name);
    return v ? v->increment : 0.0f;
}

// Only the limit in the direction of the step is applied: with a maximum of 1 and a step of 0.1,
// 0.95 goes up to 1, while 5 goes down to 4.9. An int of 3 with a step of 0.5 goes up to 3.5 and
// is stored as 3 again, so ints need whole steps. For a bool, up sets it and down clears it.
void CGlobalVarTable::step(const char* category, const char* name, float direction) {
    SGlobalVar* v = find(category, name);
    if (!v || !v->value) return;
    float x = readValue(*v);
    if (direction > 0) {
        x += v->increment;
        if (x > v->maxValue) x = v->maxValue;
    } else {
        x -= v->increment;
        if (x < v->minValue) x = v->minValue;
    }
    writeValue(*v, x);
}

void CGlobalVarTable::increment(const char* category, const char* name) { step(category, name, 1.0f); }

void CGlobalVarTable::decrement(const char* category, const char* name) { step(category, name, -1.0f); }

int CGlobalVarTable::getCategoryCount() {
    int count = 0;
    for (const char* c : categories)
        if (c) ++count;
    return count;
}

const char* CGlobalVarTable::getCategoryName(int index) {
    if (index < 0 || index >= kGVarCategorySlots) return nullptr;
    for (const char* c : categories) {
        if (!c) continue;
        // Free slots do not count: with slots 0 and 2 used, index 1 gives slot 2. Removing a
        // category therefore shifts the indexes behind it, and the returned name is the table's
        // own copy, valid until its category goes.
        if (index-- == 0) return c;
    }
    return nullptr;
}

int CGlobalVarTable::getCategoryMemberCount(const char* category) {
    if (!category) return 0;
    int count = 0;
    for (SGlobalVar* v = head; v; v = v->next)
        if (strcmp(v->category, category) == 0) ++count;
    return count;
}

const char* CGlobalVarTable::getCategoryMemberName(const char* category, int index) {
    if (category) {
        for (SGlobalVar* v = head; v; v = v->next) {
            if (strcmp(v->category, category) != 0) continue;
            // The index counts down over matching records only, and the name returned points into
            // the record, so it is valid until that variable is removed.
            if (index-- == 0) return v->name;
        }
    }
    return "No label match";
}
