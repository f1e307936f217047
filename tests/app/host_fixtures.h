#pragma once

#include <RtAudio.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/iplug/config.h"
#include "app/iplug/instance_info.h"
#include "app/iplug/plug_app.h"

namespace corvalune_test {

// A plug-in whose output is a ramp that runs on from block to block: frame k
// of everything it ever rendered is k on the left channel and -k on the
// right. Cutting device buffers into blocks in any way must therefore give
// one unbroken ramp.
class RampPlug : public iplug::IPlugAPP {
public:
    explicit RampPlug(const iplug::InstanceInfo& info) : iplug::IPlugAPP(info, MakeConfig()) {}

    static iplug::Config MakeConfig() {
        iplug::Config config;
        config.channelIOStr = "0-2";
        config.plugType = iplug::kInstrument;
        config.pluginName = "Ramp";
        return config;
    }

    void ProcessBlock(double** inputs, double** outputs, int frames) override {
        if (inputs != nullptr || outputs == nullptr) ++badCalls;
        if (frames != 64) ++badCalls;
        if (outputs) {
            if (firstFrames.size() < firstFrames.capacity()) firstFrames.push_back(outputs[0]);
            for (int j = 0; j < frames; ++j) {
                const double value = constant ? 1.0 : static_cast<double>(rendered.load() + j);
                outputs[0][j] = value;
                outputs[1][j] = constant ? 1.0 : -value;
            }
        }
        rendered += frames;
        ++blocks;
    }
    void OnReset() override { ++resets; }

    bool constant = false;
    std::atomic<long> rendered{0};
    std::atomic<int> blocks{0};
    std::atomic<int> badCalls{0};
    int resets = 0;
    // The output pointer of each block, while there is room (no allocation
    // on the audio thread).
    std::vector<double*> firstFrames = [] {
        std::vector<double*> v;
        v.reserve(256);
        return v;
    }();
};

// Held by every test that talks to the JACK server, across test processes:
// a dummy server that sees many clients come and go from several processes
// at once can stall for long. Not held after the wait runs out.
class JackLock {
public:
    explicit JackLock(int waitSeconds = 120) {
        fd = open("/tmp/corvalune-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        held = true;
    }
    ~JackLock() {
        if (fd >= 0) close(fd);  // releases the lock
    }
    JackLock(const JackLock&) = delete;
    JackLock& operator=(const JackLock&) = delete;

    bool held = false;

private:
    int fd = -1;
};

// The sample rate of the running JACK server; none when there is no server.
inline std::optional<unsigned> jackRate() {
    static const std::optional<unsigned> rate = []() -> std::optional<unsigned> {
        try {
            RtAudio probe(RtAudio::UNIX_JACK);
            if (probe.getDeviceCount() == 0) return std::nullopt;
            const RtAudio::DeviceInfo info = probe.getDeviceInfo(0);
            if (info.sampleRates.empty()) return std::nullopt;
            return info.sampleRates.front();
        } catch (const RtAudioError&) {
            return std::nullopt;
        }
    }();
    return rate;
}

// Polls until done() holds or the time is up.
inline bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace corvalune_test
