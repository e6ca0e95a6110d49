// A growable list of owned strings, and file lists built from the pods.
#pragma once

class CStrList {
public:
    CStrList();
    virtual ~CStrList();
    CStrList(const CStrList&) = delete;
    CStrList& operator=(const CStrList&) = delete;

    virtual void removeRange(int first, int last);
    virtual void sortRange(int first, int last);
    virtual void insert(int index, const char* text);
    virtual void swap(int a, int b);
    virtual void removeAll();

    int add(const char* text);
    int addf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int find(const char* text) const;
    const char* get(int index) const { return items[index]; }
    int getCount() const { return count; }
    int getCapacity() const { return capacity; }

private:
    int count;
    int capacity;
    char** items;
};

// Adds the short names (name and extension) of the files in the pods that
// match pattern (a wildcard list) in folder, each once.
void buildFileListShort(CStrList* list, const char* folder, const char* pattern);
