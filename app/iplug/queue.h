#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace iplug {

// A ring between exactly one producing and one consuming thread, neither of
// which ever waits: a push that finds the ring full is refused and the element
// is dropped. The slots are made once, at construction, so pushing and popping
// never allocate. One slot stays empty to tell a full ring from an empty one.
template <typename T>
class IPlugQueue {
    static_assert(std::is_trivially_copyable_v<T>, "elements cross threads by plain copy");

public:
    explicit IPlugQueue(size_t capacity) : slotCount(capacity + 1), slots(new T[capacity + 1]()) {}
    IPlugQueue(const IPlugQueue&) = delete;
    IPlugQueue& operator=(const IPlugQueue&) = delete;

    // Producer side. False, with nothing stored, when the ring is full.
    bool Push(const T& value) {
        const size_t w = writePos.load(std::memory_order_relaxed);
        const size_t next = w + 1 == slotCount ? 0 : w + 1;
        if (next == readPos.load(std::memory_order_acquire)) return false;
        slots[w] = value;
        writePos.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool Pop(T& value) {
        const size_t r = readPos.load(std::memory_order_relaxed);
        if (r == writePos.load(std::memory_order_acquire)) return false;
        value = slots[r];
        readPos.store(r + 1 == slotCount ? 0 : r + 1, std::memory_order_release);
        return true;
    }

    // Either side; a snapshot that may be stale by the time it is used.
    size_t ElementsAvailable() const {
        const size_t w = writePos.load(std::memory_order_acquire);
        const size_t r = readPos.load(std::memory_order_acquire);
        return w >= r ? w - r : w + slotCount - r;
    }

    size_t Capacity() const { return slotCount - 1; }

private:
    const size_t slotCount;
    std::unique_ptr<T[]> slots;
    std::atomic<size_t> writePos{0};
    std::atomic<size_t> readPos{0};
};

}  // namespace iplug
