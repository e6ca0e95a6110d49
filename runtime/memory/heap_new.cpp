// The global operator new and delete in every form, routed to the game heap
// (rules in heap.h). Allocation failure returns null: game code is built with
// -fcheck-new, so the compiler keeps every caller's null test.
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/host/host.h"
#include "runtime/memory/heap.h"

namespace {

// Blocks of the game heap deleted on another thread (a host library's or a
// test's thread ending with an object the main thread made): the heap has no
// lock, so they wait here, linked through their first payload word (every
// payload holds at least 8 bytes), until the main thread's next allocation
// or release frees them.
std::atomic<void*> handedBack{nullptr};

void handBack(void* p) {
    void* head = handedBack.load(std::memory_order_relaxed);
    do {
        *static_cast<void**>(p) = head;
    } while (!handedBack.compare_exchange_weak(head, p, std::memory_order_release, std::memory_order_relaxed));
}

void freeHandedBack() {
    if (!handedBack.load(std::memory_order_relaxed)) return;
    void* p = handedBack.exchange(nullptr, std::memory_order_acquire);
    while (p) {
        void* next = *static_cast<void**>(p);
        ourFree(p);
        p = next;
    }
}

void* allocate(std::size_t size, std::size_t alignment) {
    if (size == 0) size = 1;
    if (hostGameHeapAllowed()) {
        freeHandedBack();
        if (size > (std::size_t)INT_MAX || alignment > (std::size_t)(1u << 30)) return nullptr;
        if (alignment <= (std::size_t)kHeapAlignment) return ourMalloc((int)size);
        return ourMallocAligned((int)size, (int)alignment);
    }
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void release(void* p) {
    if (!p) return;
    if (!heapContains(&gOurHeap, p)) {
        std::free(p);
    } else if (!hostOnMainThread()) {
        handBack(p);
    } else {
        freeHandedBack();
        ourFree(p);
    }
}

inline std::size_t alignOf(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, alignOf(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, alignOf(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, alignOf(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, alignOf(a));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
