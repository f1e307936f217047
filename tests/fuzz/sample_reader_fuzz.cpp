// The sample reader: any bytes in a ".wav" file either fail with a sentence or
// decode to one or two channels of equal length (float files as stored, so
// possibly not finite), which the sample builder then turns into a playable
// sample whose every stored value is finite, with a sane root pitch.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sources/sample.h"
#include "instance/audio_file.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder folder;
    const std::string path = folder.data + "/Fuzz C4.wav";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::vector<float>> channels;
    float rate = 0;
    std::string error;
    if (!corvalune::decodeAudioFile(path, channels, rate, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    // A file may declare any rate, 0 included: the sample builder is the one to refuse it.
    if (channels.empty() || channels.size() > 2 || !std::isfinite(rate)) std::abort();
    for (const auto& c : channels)
        if (c.size() != channels[0].size()) std::abort();
    const float* pointers[2] = {channels[0].data(), channels.back().data()};
    const auto sample = corvalune::Sample::fromPcm(pointers, static_cast<int32_t>(channels.size()),
                                                   static_cast<int64_t>(channels[0].size()), rate, "Fuzz C4.wav");
    if (sample) {
        if (sample->frames < 4 || static_cast<size_t>(sample->frames) > channels[0].size()) std::abort();
        if (!(sample->rootHz > 0) || !std::isfinite(sample->rootHz)) std::abort();
        for (double s : sample->levelSums)
            if (!std::isfinite(s)) std::abort();
        for (const auto& copy : sample->levels)
            for (const auto& channel : copy)
                for (float v : channel)
                    if (!std::isfinite(v) || std::fabs(v) > 4) std::abort();
    }
    return 0;
}
