/*
 * Holds the audio side's channel layout, parsed from the config's "inputs-outputs" text, with one
 * connection flag per channel. Also holds the MIDI and type settings and a default ProcessBlock
 * that writes silence. The owner sets the connection flags after construction, as IPlugAPP does
 * once in its constructor and again on every block.
 */
#include "app/iplug/plug_processor.h"

#include <algorithm>
#include <cstdlib>

namespace iplug {

void ParseChannelIO(const std::string& text, int& inputs, int& outputs) {
    const auto count = [](const std::string& part) {
        const bool digits = std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Each side must be one to three digits: "2-2" gives 2 and 2, "x-2" gives 0 and 2, and
        // "1000-2" gives 0 inputs.
        if (part.empty() || part.size() > 3 || !digits) return 0;
        return std::atoi(part.c_str());
    };
    const size_t dash = text.find('-');
    inputs = count(text.substr(0, dash));
    // Without a dash the whole text counts as inputs and outputs are 0, so "2" means two inputs.
    outputs = dash == std::string::npos ? 0 : count(text.substr(dash + 1));
}

IPlugProcessor::IPlugProcessor(const Config& config)
    : latency(config.latency),
      type(config.plugType),
      doesMidiIn(config.plugDoesMidiIn),
      doesMidiOut(config.plugDoesMidiOut) {
    int inputs = 0;
    int outputs = 0;
    ParseChannelIO(config.channelIOStr, inputs, outputs);
    inputConnected.assign(inputs, false);
    // The flags start false until the owner connects them.
    outputConnected.assign(outputs, false);
}

void IPlugProcessor::ProcessBlock(double** /*inputs*/, double** outputs, int frames) {
    // Nothing is written when there are no output buffers; null channel pointers are skipped.
    if (!outputs) return;
    for (int c = 0; c < NOutChannels(); ++c)
        if (outputs[c]) std::fill(outputs[c], outputs[c] + std::max(0, frames), 0.0);
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int first, int count, bool connected) {
    std::vector<bool>& flags = direction == kInput ? inputConnected : outputConnected;
    // The range is clipped to existing channels: first -1 and count 3 on 2 channels touch channels
    // 0 and 1.
    const int end = std::min(static_cast<int>(flags.size()), first + count);
    for (int c = std::max(0, first); c < end; ++c) flags[c] = connected;
}

bool IPlugProcessor::IsChannelConnected(ERoute direction, int channel) const {
    const std::vector<bool>& flags = direction == kInput ? inputConnected : outputConnected;
    // Channels out of range read as disconnected.
    return channel >= 0 && channel < static_cast<int>(flags.size()) && flags[channel];
}

}  // namespace iplug
