#pragma once

#include <cstddef>
#include <new>

// An allocator for vectors whose data must start on a given boundary: tables
// read with whole-vector loads, where a load split across two cache lines
// costs about two.

namespace corvalune {

template <class T, std::size_t kAlignment>
struct AlignedAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = AlignedAllocator<U, kAlignment>;
    };

    AlignedAllocator() = default;
    template <class U>
    AlignedAllocator(const AlignedAllocator<U, kAlignment>&) {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kAlignment)));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(kAlignment)); }

    template <class U>
    bool operator==(const AlignedAllocator<U, kAlignment>&) const {
        return true;
    }
};

}  // namespace corvalune
