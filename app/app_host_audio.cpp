#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app_host.h"
#include "app/sound_system.h"
#include "app/wdl/message_box.h"
#include "app/wdl/timer.h"

// The audio side of the application host: the audio object on the sound
// system at hand (JACK, PulseAudio or ALSA), device
// lookup, the stream with its 64-frame blocks and fades, and the stop
// handshake. RtAudio reports failures by throwing RtAudioError; each is
// written out as its error callback would have been and taken as a failed
// call.

namespace iplug {

namespace {

void reportError(const RtAudioError& error) { IPlugAPPHost::ErrorCallback(error.getType(), error.getMessage()); }

}  // namespace

void ApplyFades(double* buffer, int channels, int frames, bool down) {
    if (buffer == nullptr || frames <= 0) return;
    const double n = frames;
    for (int c = 0; c < channels; ++c) {
        double* channel = buffer + static_cast<size_t>(c) * static_cast<size_t>(frames);
        for (int j = 0; j < frames; ++j) channel[j] *= (down ? frames - 1 - j : j) / n;
    }
}

void IPlugAPPHost::ErrorCallback(RtAudioError::Type, const std::string& text) {
    std::fprintf(stderr, "\nerrorCallback: %s\n\n", text.c_str());
}

bool IPlugAPPHost::TryToChangeAudioDriverType() {
    ForgetLostDevices();
    if (audio) {
        CloseAudio();
        audio.reset();
    }
    if (noIO || !screenshotPath.empty()) return true;
    if (state.audioDriverType != 0) return false;
    try {
        audio = std::make_unique<RtAudio>(ChooseAudioApi());
    } catch (const RtAudioError& error) {
        reportError(error);
        audio.reset();
        return false;
    }
    return true;
}

std::string IPlugAPPHost::GetAudioDriverName() const {
    return AudioApiName(audio ? audio->getCurrentApi() : RtAudio::UNIX_JACK);
}

void IPlugAPPHost::ProbeAudioIO() {
    ForgetLostDevices();
    audioInputDevs.clear();
    audioOutputDevs.clear();
    if (!audio) return;
    const uint32_t count = audio->getDeviceCount();
    for (uint32_t id = 0; id < count; ++id) {
        const RtAudio::DeviceInfo info = GetAudioDeviceInfo(id);
        if (info.inputChannels > 0) audioInputDevs.push_back(id);
        if (info.outputChannels > 0) audioOutputDevs.push_back(id);
        if (info.isDefaultInput) defaultInputDev = id;
        if (info.isDefaultOutput) defaultOutputDev = id;
    }
}

RtAudio::DeviceInfo IPlugAPPHost::GetAudioDeviceInfo(uint32_t id) const {
    if (!audio) return {};
    try {
        return audio->getDeviceInfo(id);
    } catch (const RtAudioError& error) {
        reportError(error);
        return {};
    }
}

std::string IPlugAPPHost::DeviceDisplayName(const std::string& libraryName) {
    const size_t colon = libraryName.find(':');
    return colon == std::string::npos ? libraryName : libraryName.substr(colon + 1);
}

std::string IPlugAPPHost::GetAudioDeviceName(uint32_t id) const {
    return DeviceDisplayName(GetAudioDeviceInfo(id).name);
}

std::optional<uint32_t> IPlugAPPHost::GetAudioDeviceID(const char* name) const {
    if (!audio || name == nullptr) return std::nullopt;
    const uint32_t count = audio->getDeviceCount();
    for (uint32_t id = 0; id < count; ++id)
        if (GetAudioDeviceName(id) == name) return id;
    return std::nullopt;
}

bool IPlugAPPHost::TryToChangeAudio() {
    if (noIO || !screenshotPath.empty()) return true;
    // A JACK server that is back after a loss gets the devices and ports anew.
    RestoreLostDevices();
    // Without an audio object there is nothing to look up, and nothing the
    // user could fix in the device lists: stay silent.
    if (!audio) return false;

    std::optional<uint32_t> in = GetAudioDeviceID(state.audioInDev.c_str());
    std::optional<uint32_t> out = GetAudioDeviceID(state.audioOutDev.c_str());
    bool failed = false;
    bool reset = false;
    // A default that can no longer be read has no name: it counts as no
    // default, and the saved name stays for when its device returns.
    const auto fallBack = [&](std::optional<uint32_t>& device, const std::optional<uint32_t>& fallback,
                              const std::vector<uint32_t>& devices, std::string& saved) {
        if (device) return;
        const std::string name = fallback ? GetAudioDeviceName(*fallback) : std::string();
        if (name.empty()) {
            failed = true;
            return;
        }
        device = fallback;
        if (!devices.empty()) saved = name;
        reset = true;
    };
    fallBack(in, defaultInputDev, audioInputDevs, state.audioInDev);
    fallBack(out, defaultOutputDev, audioOutputDevs, state.audioOutDev);
    if (reset) UpdateINI();
    if (failed) MessageBox(gHWND, "Please check the audio settings", "Error", MB_OK);
    if (in && out) return InitAudio(*in, *out, state.audioSampleRate, state.bufferSize);
    return false;
}

bool IPlugAPPHost::InitAudio(uint32_t inputId, uint32_t outputId, uint32_t rate, uint32_t frames) {
    ForgetLostDevices();
    if (audio && audio->getCurrentApi() == RtAudio::UNIX_JACK) WatchJackServer();
    if (audio && audio->isStreamOpen()) CloseAudio();

    const int nIn = plug->NInChannels();
    const int nOut = plug->NOutChannels();
    RtAudio::StreamParameters outputParams;
    outputParams.deviceId = outputId;
    outputParams.nChannels = static_cast<unsigned int>(nOut);
    outputParams.firstChannel = 0;
    RtAudio::StreamParameters inputParams;
    inputParams.deviceId = inputId;
    inputParams.nChannels = static_cast<unsigned int>(nIn);
    inputParams.firstChannel = 0;

    // A JACK server runs at one rate and never resamples: a device that offers
    // exactly one rate is opened at that rate, and the settings follow it.
    if (audio) {
        try {
            const RtAudio::DeviceInfo info = audio->getDeviceInfo(outputId);
            if (info.sampleRates.size() == 1 && info.sampleRates[0] != rate) {
                rate = info.sampleRates[0];
                state.audioSampleRate = rate;
            }
        } catch (const RtAudioError&) {
            // An unknown device fails below, where the error is reported.
        }
    }

    bufferFrames = frames;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    options.streamName = kAudioClientName;

    blockPos = 0;
    blockInScratch = false;
    callbacksSinceStart = 0;
    sampleRate = rate;
    audioEnding.store(false);
    audioDone.store(false);

    // The reset runs while no stream exists, so it never meets a block.
    plug->SetBlockSize(static_cast<int>(kBlockFrames));
    plug->SetSampleRate(rate);
    plug->OnReset();

    // Sized before the stream can call back, so that the callback never
    // allocates.
    inputPointers.resize(std::max<size_t>(inputPointers.size(), static_cast<size_t>(nIn)));
    outputPointers.resize(std::max<size_t>(outputPointers.size(), static_cast<size_t>(nOut)));
    blockInputs.assign(static_cast<size_t>(nIn) * kBlockFrames, 0.0);
    blockOutputs.assign(static_cast<size_t>(nOut) * kBlockFrames, 0.0);

    if (!audio) return false;
    try {
        audio->openStream(&outputParams, nIn > 0 ? &inputParams : nullptr, RTAUDIO_FLOAT64, rate, &bufferFrames,
                          &IPlugAPPHost::AudioCallback, this, &options, &IPlugAPPHost::ErrorCallback);
    } catch (const RtAudioError& error) {
        reportError(error);
        return false;
    }
    if (!audio->isStreamOpen()) return false;

    try {
        audio->startStream();
    } catch (const RtAudioError& error) {
        reportError(error);
        return false;
    }
    // Once a stream is open the library hands later errors to the error
    // callback instead of throwing them.
    if (!audio->isStreamRunning()) return false;
    streamStarted = true;
    activeState = state;
    return true;
}

void IPlugAPPHost::CloseAudio() {
    ForgetLostDevices();
    streamStarted = false;
    if (!audio || !audio->isStreamOpen()) return;
    try {
        if (audio->isStreamRunning()) {
            audioEnding.store(true);
            // A device that stopped calling back never answers: give up after
            // a while and abort all the same.
            for (uint32_t waited = 0; !audioDone.load() && waited < kStopTimeoutMs; waited += 10) Sleep(10);
            audio->abortStream();
        }
        audio->closeStream();
    } catch (const RtAudioError& error) {
        reportError(error);
    }
}

int IPlugAPPHost::AudioCallback(void* output, void* input, unsigned int frames, double /*streamTime*/,
                                RtAudioStreamStatus /*status*/, void* user) {
    auto* host = static_cast<IPlugAPPHost*>(user);
    auto* out = static_cast<double*>(output);
    auto* in = static_cast<double*>(input);
    const int n = static_cast<int>(frames);
    const int nIn = in ? host->plug->NInChannels() : 0;
    const int nOut = out ? host->plug->NOutChannels() : 0;

    if (host->audioDone.load()) {
        if (out) std::memset(out, 0, sizeof(double) * static_cast<size_t>(nOut) * frames);
        host->callbacksSinceStart = 1;
        return 0;
    }
    const bool ending = host->audioEnding.load();
    const bool fade = host->callbacksSinceStart == 0 || ending;
    if (fade && nIn > 0) ApplyFades(in, nIn, n, ending);

    double** inputs = nIn > 0 ? host->inputPointers.data() : nullptr;
    double** outputs = nOut > 0 ? host->outputPointers.data() : nullptr;
    constexpr int block = static_cast<int>(kBlockFrames);
    int i = 0;
    while (i < n) {
        if (host->blockPos == 0) {
            if (n - i >= block) {
                // The whole block lies in this buffer: it renders in place.
                for (int c = 0; c < nIn; ++c) host->inputPointers[c] = in + static_cast<size_t>(c) * frames + i;
                for (int c = 0; c < nOut; ++c) host->outputPointers[c] = out + static_cast<size_t>(c) * frames + i;
                host->plug->AppProcess(inputs, outputs, block);
                i += block;
                continue;
            }
            // The block reaches past this buffer: it renders aside, and the
            // frames beyond this buffer play at the start of the next one.
            // Inputs it cannot see yet count as silence.
            const int available = n - i;
            for (int c = 0; c < nIn; ++c) {
                double* aside = host->blockInputs.data() + static_cast<size_t>(c) * block;
                std::memcpy(aside, in + static_cast<size_t>(c) * frames + i, sizeof(double) * available);
                std::memset(aside + available, 0, sizeof(double) * (block - available));
                host->inputPointers[c] = aside;
            }
            for (int c = 0; c < nOut; ++c)
                host->outputPointers[c] = host->blockOutputs.data() + static_cast<size_t>(c) * block;
            host->plug->AppProcess(inputs, outputs, block);
            host->blockInScratch = true;
        }
        const int take = std::min(block - static_cast<int>(host->blockPos), n - i);
        if (host->blockInScratch) {
            for (int c = 0; c < nOut; ++c)
                std::memcpy(out + static_cast<size_t>(c) * frames + i,
                            host->blockOutputs.data() + static_cast<size_t>(c) * block + host->blockPos,
                            sizeof(double) * take);
        }
        host->blockPos = (host->blockPos + static_cast<uint32_t>(take)) % kBlockFrames;
        if (host->blockPos == 0) host->blockInScratch = false;
        i += take;
    }

    if (fade && nOut > 0) ApplyFades(out, nOut, n, ending);
    if (ending) host->audioDone.store(true);
    host->callbacksSinceStart = 1;
    return 0;
}

}  // namespace iplug
