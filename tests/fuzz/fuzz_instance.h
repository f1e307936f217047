#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/spectrum_analyser.h"
#include "instance/midi.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/test_host.h"

// One instance per process for the targets that drive the whole instance,
// brought back to a fresh instance's state between inputs instead of built
// anew: a construction fills megabytes of fresh delay and string lines, tens
// of milliseconds under the sanitizers, which left the fuzzer a few inputs a
// second. Every kCheckEvery resets (the probe's page snapshot alone costs
// hundreds of inputs), a fresh instance and the reset one run the
// same probe (page calls, idle ticks, a played note) and must answer with the
// same page lines, host calls, saved state and samples, so a reset that
// forgets something an input can change is a finding, not a quiet leak from
// one input into the next.
class FuzzInstance {
public:
    static constexpr double kRate = 48000;
    static constexpr int kBlock = 64;
    static constexpr int kCheckEvery = 1024;

    explicit FuzzInstance(const FuzzFolder& folder)
        : folder(folder), host(folder.data, folder.resources), pristineHost(folder.data, folder.resources) {
        instance = std::make_unique<corvalune::Instance>(host);
        pristine = std::make_unique<corvalune::Instance>(pristineHost);
        freshState = instance->saveState();
    }

    corvalune::Instance& operator*() { return *instance; }
    corvalune::Instance* operator->() { return instance.get(); }

    // The state a fresh instance has, as far as any page call, file, block or
    // idle tick can tell; every kCheckEvery calls it proves so first.
    void reset() {
        if (++resets % kCheckEvery == 0) expectResetIsFresh();
        resetInstance();
    }

    // One host block as the plug-in runs it: the host's values to the engine,
    // the page's MIDI in, every sample finite. Non-finite values reaching the
    // engine are findings too: the host clamps, so none may get past it.
    void renderBlock(float* left, float* right) {
        rendered = true;
        runBlock(*instance, host, left, right);
        for (int i = 0; i < kBlock; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) std::abort();
    }

    TestHost& testHost() { return host; }

private:
    void resetInstance() {
        using corvalune::Instance;
        platformDouble().reset();
        Instance& i = *instance;
        const Instance& p = *pristine;
        i.loadState(freshState.data(), freshState.size());
        i.releaseRetired(std::numeric_limits<double>::infinity());
        // A restore writes the macros object in its full form; a fresh
        // instance holds the empty one (the engine's links are alike).
        i.macrosJson = p.macrosJson;
        i.lastMacrosJson = p.lastMacrosJson;
        if (rendered) {
            // The engine's prepare starts its smoothing from the values it
            // holds, and clears its lines and voices; a block never rendered
            // since the last reset left nothing in them to clear.
            for (int k = 0; k < corvalune::kParamCount; ++k) i.synth.setParam(k, static_cast<float>(host.values[k]));
            i.synth.allNotesOff();
            i.prepare(kRate, kBlock);
            // What prepare leaves as it was: each voice's phases and random
            // sequences, and the order voices were started in.
            std::copy(std::begin(p.synth.voices), std::end(p.synth.voices), std::begin(i.synth.voices));
            i.synth.startCounter = p.synth.startCounter;
            rendered = false;
        }
        i.synth.page.showMoves.store(p.synth.page.showMoves.load());

        // The display taps and the page's side, from the untouched instance.
        i.scopePhase = p.scopePhase;
        std::copy(std::begin(p.scopeRing), std::end(p.scopeRing), std::begin(i.scopeRing));
        std::copy(std::begin(p.spectrumRing), std::end(p.spectrumRing), std::begin(i.spectrumRing));
        i.scopeWrite.store(p.scopeWrite.load());
        i.scopeRead.store(p.scopeRead.load());
        i.spectrumWrite.store(p.spectrumWrite.load());
        i.spectrumRead.store(p.spectrumRead.load());
        i.scopeMode.store(p.scopeMode.load());
        i.midiChannel.store(p.midiChannel.load());
        i.scopeWithSpectrum.store(p.scopeWithSpectrum.load());
        i.meterOn.store(p.meterOn.load());
        i.notesOffRequest.store(p.notesOffRequest.load());
        for (int c = 0; c < 2; ++c) {
            i.meterPeak[c].store(p.meterPeak[c].load());
            i.meterSumSquares[c].store(p.meterSumSquares[c].load());
            i.soundingNotes[c].store(p.soundingNotes[c].load());
        }
        i.meterFrames.store(p.meterFrames.load());
        for (int s = 0; s < corvalune::kSourceCount; ++s) {
            for (int k = 0; k < corvalune::kPlayheadCapacity; ++k) i.playheads[s][k].store(p.playheads[s][k].load());
            i.playheadCounts[s].store(p.playheadCounts[s].load());
        }
        i.pageLive = p.pageLive;
        i.showMoves = p.showMoves;
        i.lastMoves = p.lastMoves;
        i.idleTicks = p.idleTicks;
        std::copy(std::begin(p.lastValues), std::end(p.lastValues), std::begin(i.lastValues));
        std::copy(std::begin(p.lastNotes), std::end(p.lastNotes), std::begin(i.lastNotes));
        for (int c = 0; c < 2; ++c)
            std::copy(std::begin(p.scopeHistory[c]), std::end(p.scopeHistory[c]), std::begin(i.scopeHistory[c]));
        i.scopeSilentSent = p.scopeSilentSent;
        i.spectrumSilentSent = p.spectrumSilentSent;
        i.meterSilentSent = p.meterSilentSent;
        i.playheadsWereActive = p.playheadsWereActive;
        i.spectrumAnalyser.reset();
        i.lastPresetName = p.lastPresetName;
        std::copy(std::begin(p.lastTableNames), std::end(p.lastTableNames), std::begin(i.lastTableNames));
        std::copy(std::begin(p.lastSampleNames), std::end(p.lastSampleNames), std::begin(i.lastSampleNames));
        std::copy(std::begin(p.lastModTargets), std::end(p.lastModTargets), std::begin(i.lastModTargets));
        host.clearRecords();
    }

    static void runBlock(corvalune::Instance& instance, TestHost& host, float* left, float* right) {
        for (int i = 0; i < corvalune::kParamCount; ++i) {
            if (!std::isfinite(host.values[i])) std::abort();
            instance.synth.setParam(i, static_cast<float>(host.values[i]));
        }
        std::vector<corvalune::Midi> in(host.midi.begin(), host.midi.end());
        host.midi.clear();
        corvalune::Midi out[64];
        instance.process(left, right, kBlock, in.data(), static_cast<int32_t>(in.size()), 120, 0, false, out, 64);
    }

    // What an instance answers to a fixed probe: its saved state, the page's
    // lines and host calls of a few calls and idle ticks, and the samples of a
    // played note.
    static std::string probe(corvalune::Instance& instance, TestHost& host) {
        host.clearRecords();
        std::string seen;
        const std::vector<uint8_t> state = instance.saveState();
        seen.append(state.begin(), state.end());
        seen += instance.stateJson();
        // An idle tick and a block before the page speaks (a page left open
        // would be sent events), then the page opens (any call does that)
        // and plays a note.
        for (int b = 0; b < 44; ++b) {
            if (b == 4) {
                instance.message(R"({"msg":"CORV","id":1,"name":"setLite","args":[]})");
                instance.message(R"({"msg":"CORV","id":2,"name":"noteOn","args":[60,100]})");
            }
            float left[kBlock], right[kBlock];
            runBlock(instance, host, left, right);
            seen.append(reinterpret_cast<const char*>(left), sizeof left);
            seen.append(reinterpret_cast<const char*>(right), sizeof right);
            if (b % 8 == 0) instance.idle();
        }
        for (const std::string& line : host.lines) seen += line + '\n';
        for (const std::string& call : host.calls) seen += call + '\n';
        return seen;
    }

    void expectResetIsFresh() {
        resetInstance();
        TestHost freshHost(folder.data, folder.resources);
        platformDouble().reset();
        std::string fresh;
        {
            corvalune::Instance instanceFresh(freshHost);
            fresh = probe(instanceFresh, freshHost);
        }
        platformDouble().reset();
        rendered = true;
        if (probe(*instance, host) != fresh) std::abort();
    }

    const FuzzFolder& folder;
    TestHost host;
    TestHost pristineHost;
    std::unique_ptr<corvalune::Instance> instance;
    // Never driven: the source of a fresh instance's starting values.
    std::unique_ptr<corvalune::Instance> pristine;
    std::vector<uint8_t> freshState;
    uint64_t resets = 0;
    bool rendered = false;  // a block ran since the last reset
};

// A target's home and instance, made on its first input: the shared media in
// place and the parent folder recorded before anything runs.
struct FuzzFixture {
    FuzzFixture() {
        folder.putSharedMedia();
        folder.takeSnapshot();
    }
    FuzzFolder folder;
    FuzzInstance instance{folder};
};
