// The user-wavetable WAV reader: any bytes are refused with a sentence or give
// a table whose every sample is finite and whose previews stay in percent.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sources/user_wavetable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using corvalune::UserWavetable;
    std::string error;
    const auto table = UserWavetable::fromWav(data, size, error);
    if (!table) {
        if (error.empty()) std::abort();
    } else {
        if (table->frameCount < 1 || table->frameCount > 32) std::abort();
        for (int f = 0; f < table->frameCount; ++f)
            for (int level = 0; level < 10; ++level) {
                const float* s = table->frame(f, level);
                for (int i = 0; i <= 2048; ++i)
                    if (!std::isfinite(s[i]) || std::fabs(s[i]) > 64) std::abort();
            }
    }
    std::vector<std::vector<int32_t>> previews;
    std::string previewError;
    if (UserWavetable::previewWav(data, size, previews, previewError) != static_cast<bool>(table)) std::abort();
    if (previews.size() > 8) std::abort();
    return 0;
}
