#pragma once

#include "app/iplug/app_host_link.h"
#include "app/iplug/config.h"
#include "app/iplug/instance_info.h"
#include "app/iplug/midi_msg.h"
#include "app/iplug/plug_api_base.h"
#include "app/iplug/plug_processor.h"
#include "app/iplug/queue.h"

namespace iplug {

// The framework's standalone-application adapter: the base of a plug-in that
// runs as its own program. The application host feeds it MIDI from the MIDI
// thread through the two device queues and calls AppProcess from the audio
// thread for every block.
class IPlugAPP : public IPlugAPIBase, public IPlugProcessor {
public:
    IPlugAPP(const InstanceInfo& info, const Config& config);
    ~IPlugAPP() override = default;

    // Audio thread: one block of the current block size (frames is not used).
    // Device MIDI first, each message echoed towards the page, then device
    // system-exclusive messages, then the page's MIDI, all at offset 0; then
    // ProcessBlock.
    void AppProcess(double** inputs, double** outputs, int frames);

    // Audio thread: status, data 1 and data 2 to the MIDI output at once.
    bool SendMidiMsg(const IMidiMsg& msg) override;
    bool SendSysEx(const SysExEntry& sysEx) override;

    // Main thread: sizes the main window so that its client area is width x
    // height, keeping its top-left corner; false when the size is unchanged.
    bool EditorResize(int width, int height) override;

    IPlugAPPHostLink* const appHost;
    // Filled by the MIDI thread, emptied by the audio thread: messages of 1 to
    // 3 bytes, and system-exclusive messages of 4 to 512 bytes.
    IPlugQueue<IMidiMsg> deviceMidiQueue{kMidiQueueSize};
    IPlugQueue<SysExEntry> deviceSysExQueue{kSysExQueueSize};
};

}  // namespace iplug
