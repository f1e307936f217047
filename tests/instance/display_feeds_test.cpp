#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/spectrum_analyser.h"
#include "tests/instance/event_line.h"
#include "tests/instance/allocation_counter.h"
#include "tests/instance/test_host.h"

using namespace corvalune;

namespace {

using corvalune::test::Event;
using corvalune::test::parseEvent;

std::vector<float> wave(int frames, const std::function<double(int)>& at) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<float>(at(i));
    return samples;
}

// A sine whose period divides the 2048-point window exactly `bin` times.
std::vector<float> binSine(int frames, double bin, double amplitude) {
    return wave(frames, [=](int i) { return amplitude * std::sin(2 * std::numbers::pi * bin * i / 2048); });
}

// Exactly 2048 / 48000 s per transform, so bin k is k × 23.4375 Hz.
constexpr int kWindow = SpectrumAnalyser::kSize;

struct DisplayFeeds : ::testing::Test {
    TestHost host;
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);

    void feed(const std::vector<float>& left, const std::vector<float>& right) {
        instance->feedDisplays(left.data(), right.data(), static_cast<int32_t>(left.size()));
    }
    void feed(const std::vector<float>& both) { feed(both, both); }

    // Every event the call sends, by name.
    std::vector<Event> sent(const std::function<void()>& action) {
        host.clearRecords();
        action();
        std::vector<Event> events;
        for (const std::string& line : host.lines) events.push_back(parseEvent(line));
        return events;
    }
    nlohmann::json only(const char* name, const std::function<void()>& action) {
        const std::vector<Event> events = sent(action);
        if (events.size() != 1 || events[0].name != name) {
            ADD_FAILURE() << "expected exactly one '" << name << "' event, got " << events.size();
            return nullptr;
        }
        return events[0].payload;
    }
    std::vector<int> spectrum() {
        const nlohmann::json payload = only("spectrum", [&] { instance->sendSpectrum(); });
        return payload.is_object() ? payload["db"].get<std::vector<int>>() : std::vector<int>{};
    }
    void goLive() {
        ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":1,"name":"setLite"})"));
        instance->idle();  // the first live tick, with everything the page did not know yet
    }
};

TEST_F(DisplayFeeds, TheScopeTakesEveryFourthFrameAcrossBlocks) {
    // Blocks of 66 frames: the rhythm must carry over the uneven block ends.
    constexpr double pi = std::numbers::pi;
    const std::vector<float> left = wave(66 * 40, [](int i) { return 0.8 * std::sin(2 * pi * i / 96); });
    const std::vector<float> right = wave(66 * 40, [](int i) { return -0.3 * std::cos(2 * pi * i / 50); });
    for (int start = 0; start < 66 * 40; start += 66)
        instance->feedDisplays(left.data() + start, right.data() + start, 66);
    EXPECT_EQ(instance->scopeWrite.load(), 660);  // frames 0, 4, ..., 2636
    EXPECT_EQ(instance->scopePhase, 0);

    instance->pageLive = true;
    const nlohmann::json trace = only("scope", [&] { instance->sendScope(); });
    ASSERT_EQ(trace["l"].size(), 512u);
    ASSERT_EQ(trace["r"].size(), 512u);
    // The newest 512 captures, oldest first: frames 4 × 148 to 4 × 659.
    for (int j = 0; j < 512; ++j) {
        const int frame = 4 * (148 + j);
        ASSERT_EQ(trace["l"][j], std::lround(left[frame] * 32767.0f)) << j;
        ASSERT_EQ(trace["r"][j], std::lround(right[frame] * 32767.0f)) << j;
    }
    // Frame 600 is a crest of the left sine and of the right cosine.
    EXPECT_EQ(trace["l"][2], 26214);
    EXPECT_EQ(trace["r"][2], -9830);
}

TEST_F(DisplayFeeds, CapturePhaseFollowsTheBlockLength) {
    const struct {
        int frames, decimation, phase;
        std::vector<int> captured;
        int nextPhase;
    } cases[] = {
        {64, 4, 1, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61}, 1},
        {66, 4, 1, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 65}, 3},
        {3, 8, 6, {}, 3},
        {5, 1, 0, {0, 1, 2, 3, 4}, 0},
        {0, 4, 2, {}, 2},
    };
    for (const auto& c : cases) {
        for (int mode : {0, 1}) {
            instance = std::make_unique<Instance>(host);
            instance->scopeMode = mode;
            instance->scopeDecimation = c.decimation;
            instance->scopePhase = c.phase;
            const std::vector<float> ramp = wave(c.frames, [](int i) { return i; });
            feed(ramp);
            // The rhythm goes on while the scope is off, so it stays steady when it
            // comes back.
            EXPECT_EQ(instance->scopePhase, c.nextPhase) << c.frames << " frames, mode " << mode;
            std::vector<int> captured;
            for (int k = 0; k < instance->scopeWrite.load(); ++k)
                captured.push_back(static_cast<int>(instance->scopeRing[k].left));
            EXPECT_EQ(captured, mode == 1 ? c.captured : std::vector<int>{}) << c.frames << " frames";
        }
    }
}

TEST_F(DisplayFeeds, ScopeValuesAreClampedAndRoundedHalfAway) {
    instance->scopeDecimation = 1;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    feed({1.5f, -1.5f, 0.5f, -0.5f, 1e-5f, inf, nan}, {1.0f, -1.0f, 0.0f, 0.0f, 0.0f, -inf, 0.25f});
    instance->pageLive = true;
    const nlohmann::json trace = only("scope", [&] { instance->sendScope(); });
    ASSERT_EQ(trace["l"].size(), 512u);
    const std::vector<int> left(trace["l"].end() - 7, trace["l"].end());
    const std::vector<int> right(trace["r"].end() - 7, trace["r"].end());
    // A NaN sample is drawn on the centre line, not as a wild integer.
    EXPECT_EQ(left, (std::vector<int>{32767, -32767, 16384, -16384, 0, 32767, 0}));
    EXPECT_EQ(right, (std::vector<int>{32767, -32767, 0, 0, 0, -32767, 8192}));
    EXPECT_EQ(trace["l"][0], 0);  // the history started silent
}

TEST_F(DisplayFeeds, ScopeSendsOneSilentTraceAndNothingWithoutFrames) {
    instance->pageLive = true;
    EXPECT_TRUE(sent([&] { instance->sendScope(); }).empty());  // no audio running

    const std::vector<float> silence(2048), tone = binSine(2048, 8, 0.5);
    feed(silence);
    const nlohmann::json flat = only("scope", [&] { instance->sendScope(); });
    EXPECT_EQ(flat, (nlohmann::json{{"l", std::vector<int>(512, 0)}, {"r", std::vector<int>(512, 0)}}));
    feed(silence);
    EXPECT_TRUE(sent([&] { instance->sendScope(); }).empty());
    EXPECT_EQ(instance->scopeRead.load(), instance->scopeWrite.load());  // drained all the same

    feed(tone);
    only("scope", [&] { instance->sendScope(); });
    feed(silence);
    only("scope", [&] { instance->sendScope(); });  // the first silent trace after sound
}

TEST_F(DisplayFeeds, TheSpectrumPeaksInTheBandOfTheSineAtItsLevel) {
    instance->pageLive = true;
    instance->scopeMode = 2;
    const struct {
        double bin, amplitude;
        int band, tenths;
    } cases[] = {
        {835, 1.0, 159, 0},     // 19570 Hz: the first bin of the top band
        {872, 1.0, 159, 0},     // and its last
        {834, 1.0, 158, 0},     // the last bin of the band below
        {100, 0.5, 110, -60},   // 2344 Hz, band centre 2379 Hz; 20 log10 0.5 = -6.02 dB
        {40, 0.1, 89, -200},    // 937.5 Hz, band 89 covers bins 40 and 41
        {300, 0.01, 135, -400}, // 7031 Hz, band 135 covers bins 295 to 307
    };
    for (const auto& c : cases) {
        instance->spectrumAnalyser.reset();
        feed(binSine(kWindow, c.bin, c.amplitude));
        const std::vector<int> db = spectrum();
        ASSERT_EQ(db.size(), 160u);
        const auto peak = std::max_element(db.begin(), db.end());
        EXPECT_EQ(peak - db.begin(), c.band) << "bin " << c.bin;
        EXPECT_EQ(*peak, c.tenths) << "bin " << c.bin;
        EXPECT_EQ(std::count(db.begin(), db.end(), *peak), 1) << "bin " << c.bin;
    }
    // The Hann window spreads a centred sine over its neighbours at half level,
    // and the band edges split bins 834 and 835.
    instance->spectrumAnalyser.reset();
    feed(binSine(kWindow, 835, 1.0));
    const std::vector<int> db = spectrum();
    EXPECT_EQ(db[159], 0);
    EXPECT_EQ(db[158], -60);
    EXPECT_EQ(db[0], -1200);
}

TEST_F(DisplayFeeds, BandsNarrowerThanABinReadBetweenBins) {
    // A constant 0.4 through the window: |X(0)| = 0.8, |X(1)| = 0.4, then 0.
    instance->pageLive = true;
    instance->scopeMode = 2;
    feed(std::vector<float>(kWindow, 0.4f));
    const std::vector<int> db = spectrum();
    const double bin = 48000.0 / 2048;
    const struct {
        int band;
        double below, above;  // the magnitudes of the bins around its centre
    } cases[] = {{0, 0.8, 0.4}, {1, 0.8, 0.4}, {5, 0.4, 0.0}, {6, 0.4, 0.0}};
    for (const auto& c : cases) {
        const double pos = 20 * std::pow(1000.0, c.band / 159.0) / bin;
        const double m = c.below + (pos - std::floor(pos)) * (c.above - c.below);
        EXPECT_NEAR(db[c.band], 200 * std::log10(m), 0.6) << "band " << c.band;
    }
    EXPECT_EQ(db[0], -68);  // 20 Hz: 0.8 + 0.853 × (0.4 − 0.8) = 0.459, −6.77 dB
    EXPECT_EQ(db[4], -80);  // 23.8 Hz: bin 1 is the band's only bin
    EXPECT_EQ(db[30], -1200);
}

TEST_F(DisplayFeeds, BandsFallByOneAndAHalfDecibelsPerReport) {
    instance->pageLive = true;
    instance->scopeMode = 2;
    feed(binSine(kWindow, 835, 1.0));
    EXPECT_EQ(spectrum()[159], 0);
    feed(std::vector<float>(kWindow, 0.0f));
    EXPECT_EQ(spectrum()[159], -15);
    EXPECT_EQ(spectrum()[159], -30);  // analysed again with nothing new
    // A rate no device has leaves the levels as they stand.
    host.rate = 0;
    EXPECT_EQ(spectrum()[159], -30);
    host.rate = 48000;
    EXPECT_EQ(spectrum()[159], -45);
}

TEST_F(DisplayFeeds, SpectrumSendsOneSilentReport) {
    instance->pageLive = true;
    instance->scopeMode = 2;
    feed(std::vector<float>(256, 0.0f));
    EXPECT_EQ(spectrum(), std::vector<int>(160, -1200));
    EXPECT_TRUE(sent([&] { instance->sendSpectrum(); }).empty());
    feed(binSine(kWindow, 100, 0.5));
    EXPECT_EQ(spectrum()[110], -60);
}

TEST_F(DisplayFeeds, MeterReportsPeakAndRmsAndResetsOnRead) {
    instance->pageLive = true;
    instance->scopeMode = 0;
    // Left: two blocks of ±0.25 and ±0.5; right: a full sine of period 64.
    const auto square = [](double a) { return wave(64, [a](int i) { return i % 2 ? -a : a; }); };
    const std::vector<float> sine = wave(64, [](int i) { return std::sin(2 * std::numbers::pi * i / 64); });
    feed(square(0.25), sine);
    feed(square(0.5), sine);
    EXPECT_EQ(instance->meterFrames.load(), 128u);
    // rms left = sqrt((64 × 0.0625 + 64 × 0.25) / 128) = 0.395: −8.06 dB; right 1/√2: −3.01 dB.
    EXPECT_EQ(only("meter", [&] { instance->sendMeter(); }),
              nlohmann::json::parse(R"({"peak":[-60,0],"rms":[-81,-30]})"));
    EXPECT_EQ(instance->meterFrames.load(), 0u);
    EXPECT_EQ(instance->meterPeak[0].load(), 0.0f);
    EXPECT_EQ(instance->meterSumSquares[1].load(), 0.0f);

    // Read and cleared: the next report is silent, once.
    EXPECT_EQ(host.lines, std::vector<std::string>{"__corvEvent('meter',{\"peak\":[-60,0],\"rms\":[-81,-30]})"});
    EXPECT_EQ(only("meter", [&] { instance->sendMeter(); }),
              nlohmann::json::parse(R"({"peak":[-1200,-1200],"rms":[-1200,-1200]})"));
    feed(std::vector<float>(64, 0.0f));
    EXPECT_TRUE(sent([&] { instance->sendMeter(); }).empty());
    EXPECT_EQ(instance->meterFrames.load(), 0u);  // emptied though nothing was sent

    // No frames measured: the RMS reads as silence whatever the peak.
    instance->meterPeak[0] = 0.5f;
    EXPECT_EQ(only("meter", [&] { instance->sendMeter(); }),
              nlohmann::json::parse(R"({"peak":[-60,-1200],"rms":[-1200,-1200]})"));

    // A NaN sample leaves the peak alone but spoils that channel's sum.
    std::vector<float> spoiled = square(0.5);
    spoiled[3] = std::numeric_limits<float>::quiet_NaN();
    feed(spoiled, square(0.5));
    EXPECT_EQ(only("meter", [&] { instance->sendMeter(); }),
              nlohmann::json::parse(R"({"peak":[-60,-60],"rms":[-1200,-60]})"));

    // The switch: nothing measured while it is off.
    instance->meterOn = false;
    feed(square(0.5));
    EXPECT_EQ(instance->meterFrames.load(), 0u);
    EXPECT_EQ(instance->meterPeak[0].load(), 0.0f);
}

TEST_F(DisplayFeeds, ModesSwitchWhatIsMeasuredAndSent) {
    const struct {
        const char* scope;
        const char* meter;
        bool scopeRing, spectrumRing;
        std::vector<std::string> even, odd;
    } cases[] = {
        {R"(["off"])", "[true]", false, false, {"meter"}, {"meter"}},
        {R"(["scope"])", "[true]", true, false, {"scope", "meter"}, {"scope", "meter"}},
        {R"(["spectrum",true])", "[true]", true, true, {"scope", "spectrum", "meter"}, {"scope", "meter"}},
        {R"(["waterfall",false])", "[true]", false, true, {"spectrum", "meter"}, {"meter"}},
        {R"(["scope"])", "[false]", true, false, {"scope"}, {"scope"}},
        {R"(["off"])", "[false]", false, false, {}, {}},
    };
    const std::vector<float> tone = binSine(1024, 100, 0.5);
    for (const auto& c : cases) {
        const std::string label = std::string(c.scope) + " meter " + c.meter;
        instance = std::make_unique<Instance>(host);
        goLive();  // tick 1
        instance->message(std::string(R"({"msg":"CORV","id":2,"name":"setScope","args":)") + c.scope + "}");
        instance->message(std::string(R"({"msg":"CORV","id":3,"name":"setMeter","args":)") + c.meter + "}");
        for (const bool even : {true, false}) {  // ticks 2 and 3
            feed(tone);
            EXPECT_EQ(instance->scopeWrite.load() > instance->scopeRead.load(), c.scopeRing) << label;
            EXPECT_EQ(instance->spectrumWrite.load() > instance->spectrumRead.load(), c.spectrumRing) << label;
            std::vector<std::string> names;
            for (const Event& e : sent([&] { instance->idle(); })) names.push_back(e.name);
            EXPECT_EQ(names, even ? c.even : c.odd) << label << (even ? " even" : " odd");
        }
    }
}

TEST_F(DisplayFeeds, FullRingsDropAndAPageThatIsNotLiveGetsNothing) {
    instance->scopeMode = 2;  // both rings fill
    // A ramp whose value tells which frame a capture came from.
    const int frames = 40000;
    const std::vector<float> ramp = wave(frames, [](int i) { return i / 65536.0; });
    for (int start = 0; start < frames; start += 1000)
        instance->feedDisplays(ramp.data() + start, ramp.data() + start, 1000);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(sent([&] { instance->idle(); }).empty());

    // Full at one short of their size; what came after was dropped.
    EXPECT_EQ(instance->scopeWrite.load(), kScopeRingSize - 1);
    EXPECT_EQ(instance->spectrumWrite.load(), kSpectrumRingSize - 1);
    EXPECT_EQ(instance->scopeRead.load(), 0);
    EXPECT_EQ(instance->spectrumRead.load(), 0);
    EXPECT_EQ(instance->meterFrames.load(), static_cast<uint32_t>(frames));
    EXPECT_EQ(instance->scopeRing[kScopeRingSize - 2].left, ramp[4 * (kScopeRingSize - 2)]);

    // The first report shows the newest frames stored before the ring filled.
    instance->pageLive = true;
    const nlohmann::json trace = only("scope", [&] { instance->sendScope(); });
    for (int j = 0; j < 512; ++j) {
        const int frame = 4 * (kScopeRingSize - 1 - 512 + j);
        ASSERT_EQ(trace["l"][j], std::lround(ramp[frame] * 32767.0f)) << j;
    }
    EXPECT_EQ(instance->scopeRead.load(), kScopeRingSize - 1);

    // The spectrum drain keeps the newest 2048 of the 16383 samples.
    spectrum();
    const SpectrumAnalyser& analyser = *instance->spectrumAnalyser;
    EXPECT_EQ(analyser.writePos, (kSpectrumRingSize - 1) % kWindow);
    for (int k = 0; k < kWindow; ++k)
        ASSERT_EQ(analyser.ring[(analyser.writePos + k) % kWindow], ramp[kSpectrumRingSize - 1 - kWindow + k]) << k;

    // Drained, the rings take the current output again.
    const std::vector<float> now(64, -0.5f);
    feed(now);
    const nlohmann::json current = only("scope", [&] { instance->sendScope(); });
    EXPECT_EQ(current["l"][511], -16384);
}

TEST_F(DisplayFeeds, ProcessFeedsTheFinalOutputWithoutAllocating) {
    std::vector<float> left(64), right(64);
    Midi note[] = {{0, 0x90, 69, 127}};
    instance->scopeMode = 2;
    instance->process(left.data(), right.data(), 64, note, 1, 0, 0, false, nullptr, 0);
    // The captures are the samples the host was handed back.
    ASSERT_EQ(instance->scopeWrite.load(), 16);
    ASSERT_EQ(instance->spectrumWrite.load(), 64);
    float loudest = 0;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(instance->scopeRing[k].left, left[4 * k]);
        EXPECT_EQ(instance->scopeRing[k].right, right[4 * k]);
        loudest = std::max(loudest, std::fabs(left[4 * k]));
    }
    EXPECT_GT(loudest, 0.0f) << "the note sounds";
    for (int k = 0; k < 64; ++k) EXPECT_EQ(instance->spectrumRing[k], (left[k] + right[k]) * 0.5f);
    EXPECT_EQ(instance->meterFrames.load(), 64u);

    // Every mode, the meter on, and rings that fill up during the run.
    std::vector<float> bigLeft(512), bigRight(512);
    long allocations = 0;
    for (int mode : {0, 1, 2}) {
        instance->scopeMode = mode;
        allocation_counter::start();
        for (int block = 0; block < 200; ++block)
            instance->process(bigLeft.data(), bigRight.data(), 512, nullptr, 0, 0, 0, false, nullptr, 0);
        allocations += allocation_counter::stop();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(instance->spectrumWrite.load(), kSpectrumRingSize - 1);
    EXPECT_EQ(instance->scopeWrite.load(), kScopeRingSize - 1);
}

}  // namespace
