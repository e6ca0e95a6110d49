// String lists and file lists.
#include "runtime/files/strlist.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"
#include "runtime/files/pod.h"

// Keeps an ordered list of strings that the list itself owns, and fills such a list with file
// names from the pods and a directory search. add and addf lead to insert, which copies the text
// to the heap; removeRange and removeAll free those copies. Searching and sorting both ignore
// case. Bad indices and lack of memory end in reallyGTFO through this macro, which records the
// line it is used on.
#define LIST_GTFO(...)                 \
    do {                               \
        gtfoSourceFile = "edittool";   \
        gtfoSourceLine = __LINE__;     \
        reallyGTFO(__VA_ARGS__);       \
    } while (0)

CStrList::CStrList() : count(0), capacity(0), items(nullptr) {}

CStrList::~CStrList() { removeAll(); }

void CStrList::insert(int index, const char* text) {
    if (index < 0 || index > count) LIST_GTFO("CStrList::insert - invalid index");
    if (count + 1 > capacity) {
        // Room for 20 more entries than needed, so a run of adds reallocates once in 21.
        int grown = count + 1 + 20;
        char** block = (char**)ourRealloc(items, grown * (int)sizeof(char*));
        if (!block) LIST_GTFO("CStrList::insert - out of memory");
        items = block;
        capacity = grown;
    }
    // Null is stored as an empty string, because find and sortRange hand the entries to stricmp.
    size_t length = strlen(text ? text : "");
    char* copy = (char*)ourMalloc((int)length + 1);
    if (!copy) LIST_GTFO("CStrList::insert - out of memory");
    memcpy(copy, text ? text : "", length + 1);
    // The copy is already made, so text may itself be an entry of this list.
    memmove(items + index + 1, items + index, (count - index) * sizeof(char*));
    items[index] = copy;
    ++count;
}

int CStrList::add(const char* text) {
    insert(count, text);
    return count - 1;
}

int CStrList::addf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, so 1024 or more means the text was cut.
    if (n < 0 || n >= (int)sizeof(text)) LIST_GTFO("CStrList::addf - too long!");
    return add(text);
}

int CStrList::find(const char* text) const {
    for (int i = 0; i < count; ++i)
        if (stricmp(items[i], text) == 0) return i;
    return -1;
}

void CStrList::swap(int a, int b) {
    if (a < 0 || a >= count || b < 0 || b >= count) LIST_GTFO("CStrList::swap - invalid indices");
    char* t = items[a];
    items[a] = items[b];
    items[b] = t;
}

void CStrList::sortRange(int first, int last) {
    // Comes before the range check so that sorting an empty list, 0 to -1, is accepted.
    if (first >= last) return;
    if (first < 0 || last >= count) LIST_GTFO("CStrList::sort - invalid range!");
    qsort(items + first, last - first + 1, sizeof(char*),
          [](const void* a, const void* b) { return stricmp(*(char* const*)a, *(char* const*)b); });
}

void CStrList::removeRange(int first, int last) {
    if (first < 0 || first > last || last >= count) LIST_GTFO("CStrList::remove - invalid range");
    for (int i = first; i <= last; ++i) ourFree(items[i]);
    // last is included in the range: removing 1 to 2 from five entries moves two pointers down and
    // leaves three.
    memmove(items + first, items + last + 1, (count - last - 1) * sizeof(char*));
    count -= last - first + 1;
}

void CStrList::removeAll() {
    for (int i = 0; i < count; ++i) ourFree(items[i]);
    if (items) ourFree(items);
    items = nullptr;
    count = capacity = 0;
}

void buildFileListShort(CStrList* list, const char* folder, const char* pattern) {
    char search[256];
    if (folder && *folder) snprintf(search, sizeof(search), "%s\\%s", folder, pattern ? pattern : "");
    else snprintf(search, sizeof(search), "%s", pattern ? pattern : "");

    if (gPod) {
        SPodFileSearch found;
        for (bool more = gPod->findFirstFile(search, &found); more && found.info.name[0];
             more = gPod->findNextFile(&found)) {
            char name[256], ext[256], shortName[520];
            splitFilename(found.info.name, nullptr, nullptr, name, ext);
            const char* e = ext[0] == '.' ? ext + 1 : ext;
            snprintf(shortName, sizeof(shortName), "%s.%s", name, e);
            // The same name can turn up in more than one pod.
            if (list->find(shortName) < 0) list->add(shortName);
        }
    }

    // Then the disc's own directory search, which finds nothing on the console.
    int before = list->getCount();
    CFileFinder finder;
    for (bool more = finder.open(search); more; more = finder.next()) {
        bool known = false;
        // before stays fixed, so the finder's names are compared with the entries from before its
        // search and not with each other.
        for (int i = 0; i < before; ++i)
            if (stricmp(list->get(i), finder.foundName) == 0) known = true;
        if (!known) list->add(finder.foundName);
    }
    finder.close();
}
