#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace corvalune {

// Flushes denormal results to zero and reads denormal inputs as zero for as long
// as it lives, then gives the caller back its own setting. Feedback paths that
// decay towards zero would otherwise slow the block down many times over.
class DenormalFlush {
public:
#if defined(__x86_64__) || defined(_M_X64)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;

    DenormalFlush() : saved(_mm_getcsr()) { _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero); }
    ~DenormalFlush() { _mm_setcsr(saved); }

private:
    unsigned saved;
#else
    DenormalFlush() {}
    ~DenormalFlush() {}
#endif

public:
    DenormalFlush(const DenormalFlush&) = delete;
    DenormalFlush& operator=(const DenormalFlush&) = delete;
};

}  // namespace corvalune
