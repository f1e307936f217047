#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace iplug {

// A growable run of bytes that holds a plug-in's state.
class IByteChunk {
public:
    // Appends size bytes and returns the new size; nothing for size <= 0.
    int PutBytes(const void* data, int size) {
        if (size > 0 && data) {
            const size_t end = bytes.size();
            bytes.resize(end + static_cast<size_t>(size));
            std::memcpy(bytes.data() + end, data, static_cast<size_t>(size));
        }
        return Size();
    }
    int Size() const { return static_cast<int>(bytes.size()); }
    const uint8_t* GetData() const { return bytes.data(); }
    void Clear() { bytes.clear(); }

private:
    std::vector<uint8_t> bytes;
};

}  // namespace iplug
