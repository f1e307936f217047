#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/synth.h"
#include "instance/denormal_flush.h"
#include "instance/instance.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kSeconds = 4;
constexpr int kBlocks = kRate * kSeconds / kBlock;
// A chord about every 10 ms; 481 and 64 share no factor, so over time the
// chords land on every offset of a block.
constexpr int kChordSpacing = 481;

// The instance asks its host nothing while it renders; this one answers the
// constructor's folder question with a folder it cannot make.
class QuietHost : public corvalune::Instance::Host {
public:
    void runInPage(const std::string&) override {}
    double paramValue(int32_t) override { return 0; }
    double paramNormalized(int32_t) override { return 0; }
    void setParamValue(int32_t, double) override {}
    void gestureBegin(int32_t) override {}
    void gestureEnd(int32_t) override {}
    void restoreValues(const std::vector<double>&) override {}
    void midiFromPage(const corvalune::Midi&) override {}
    void resizeEditor(int32_t, int32_t) override {}
    bool isStandalone() override { return true; }
    double sampleRate() override { return kRate; }
    std::string resourcesFolder() override { return "/nonexistent"; }
    std::string dataFolder() override { return "/nonexistent"; }
};

// The block-by-block event lists: at every chord the previous triad is let go
// and the next one struck, each key on its own.
std::vector<std::vector<corvalune::Midi>> denseStream() {
    std::vector<std::vector<corvalune::Midi>> blocks(kBlocks);
    int previous = -1;
    for (int k = 0, at = 0; at < kBlocks * kBlock; ++k, at += kChordSpacing) {
        auto& events = blocks[at / kBlock];
        const int32_t offset = at % kBlock;
        const int root = 48 + (k * 7) % 24;
        const auto velocity = static_cast<uint8_t>(60 + (k * 13) % 61);
        for (int interval : {0, 4, 7}) {
            if (previous >= 0) events.push_back({offset, 0x80, static_cast<uint8_t>(previous + interval), 0});
        }
        for (int interval : {0, 4, 7}) events.push_back({offset, 0x90, static_cast<uint8_t>(root + interval), velocity});
        previous = root;
    }
    return blocks;
}

void setCounters(benchmark::State& state) {
    const double samples = static_cast<double>(kBlocks) * kBlock * state.iterations();
    // Seconds per output sample with an SI prefix: "34.5n" is 34.5 ns.
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(samples));
}

// The stream through the instance, as the plug-in drives it: the events are
// copied into its input array every block, then handed over.
void BM_InstanceDenseMidi(benchmark::State& state) {
    const auto stream = denseStream();
    QuietHost host;
    auto instance = std::make_unique<corvalune::Instance>(host);
    instance->prepare(kRate, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    corvalune::Midi in[512], out[512];
    int written = 0;
    for (auto _ : state) {
        for (const auto& events : stream) {
            std::copy(events.begin(), events.end(), in);
            written += instance->process(left.data(), right.data(), kBlock, in, static_cast<int32_t>(events.size()),
                                         0, 0, false, out, 512);
            benchmark::DoNotOptimize(left.data());
        }
    }
    benchmark::DoNotOptimize(written);
    setCounters(state);
}
BENCHMARK(BM_InstanceDenseMidi)->Unit(benchmark::kMillisecond);

// The same notes straight into the engine, split at the same offsets: what the
// instance adds is the difference. The flushed variant runs each block with
// denormals flushed as the instance does, leaving only the instance's own
// bookkeeping in the difference.
template <bool kFlushed>
void engineDenseMidi(benchmark::State& state) {
    const auto stream = denseStream();
    auto synth = std::make_unique<corvalune::Synth>();
    synth->prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        for (const auto& events : stream) {
            std::conditional_t<kFlushed, corvalune::DenormalFlush, int> flush{};
            benchmark::DoNotOptimize(flush);
            synth->noteOutCount = 0;
            int pos = 0;
            for (const corvalune::Midi& e : events) {
                if (e.offset > pos) {
                    synth->process(left.data() + pos, right.data() + pos, e.offset - pos, pos);
                    pos = e.offset;
                }
                if (e.status == 0x90)
                    synth->noteOn(e.data1, e.data2 / 127.0f);
                else
                    synth->noteOff(e.data1);
            }
            if (kBlock > pos) synth->process(left.data() + pos, right.data() + pos, kBlock - pos, pos);
            benchmark::DoNotOptimize(left.data());
        }
    }
    setCounters(state);
}
void BM_EngineDenseMidi(benchmark::State& state) { engineDenseMidi<false>(state); }
void BM_EngineDenseMidiFlushed(benchmark::State& state) { engineDenseMidi<true>(state); }
BENCHMARK(BM_EngineDenseMidi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineDenseMidiFlushed)->Unit(benchmark::kMillisecond);

// One block with a full input array of controllers: in order (the usual case)
// and in reverse offset order, the in-place sort's worst case.
void BM_InstanceFullInput(benchmark::State& state) {
    const bool reversed = state.range(0) != 0;
    QuietHost host;
    auto instance = std::make_unique<corvalune::Instance>(host);
    instance->prepare(kRate, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    std::vector<corvalune::Midi> events;
    for (int k = 0; k < 512; ++k) {
        const int32_t offset = reversed ? 63 - k / 8 : k / 8;
        events.push_back({offset, 0xB0, 1, static_cast<uint8_t>(k % 128)});
    }
    corvalune::Midi in[512], out[512];
    for (auto _ : state) {
        std::copy(events.begin(), events.end(), in);
        benchmark::DoNotOptimize(instance->process(left.data(), right.data(), kBlock, in, 512, 0, 0, false, out, 512));
    }
}
BENCHMARK(BM_InstanceFullInput)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
