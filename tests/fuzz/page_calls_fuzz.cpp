// Page call lines into the instance, as the web view would post them: each
// line is one message, then the host's values go to the engine and a block is
// rendered, as the plug-in does before every block. Every sample stays finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/midi.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/test_host.h"

namespace {

constexpr int kBlock = 64;

void renderBlock(TestHost& host, corvalune::Instance& instance) {
    for (int i = 0; i < corvalune::kParamCount; ++i) instance.synth.setParam(i, static_cast<float>(host.values[i]));
    std::vector<corvalune::Midi> in(host.midi.begin(), host.midi.end());
    host.midi.clear();
    float left[kBlock], right[kBlock];
    corvalune::Midi out[64];
    instance.process(left, right, kBlock, in.data(), static_cast<int32_t>(in.size()), 120, 0, false, out, 64);
    for (int i = 0; i < kBlock; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder folder;
    folder.clearData();
    platformDouble().reset();
    TestHost host(folder.data, folder.resources);
    auto instance = std::make_unique<corvalune::Instance>(host);
    instance->prepare(48000, kBlock);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    while (!text.empty() && lines++ < 64) {
        const size_t end = text.find('\n');
        instance->message(std::string(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A panel the call opened is answered with a file inside the data folder.
        while (platformDouble().finishPanel(folder.data + "/Panel.corvalune")) {
        }
        renderBlock(host, *instance);
        host.lines.clear();
        host.calls.clear();
    }
    instance->idle();
    instance.reset();
    folder.expectNothingWrittenOutside();
    return 0;
}
