#pragma once

namespace iplug {

// The kind of plug-in API a build runs under; only the standalone application
// exists here, the others are kept so the plug-in can tell itself apart.
enum EAPI { kAPIVST2 = 0, kAPIVST3, kAPIAU, kAPIAUv3, kAPIAAX, kAPIAPP, kAPIWAM, kAPIWEB };

// A direction of audio channels or MIDI ports.
enum ERoute { kInput = 0, kOutput = 1 };

// Where a parameter change came from.
enum EParamSource { kReset, kHost, kPresetRecall, kUI, kDelegate, kRecompile, kUnknown };

// What the plug-in is to its host.
enum EIPlugPluginType { kEffect = 0, kInstrument = 1, kMIDIEffect = 2 };

// Longest text a parameter keeps in each of its fixed fields, without the
// terminating zero.
inline constexpr int kMaxParamTextLength = 31;

}  // namespace iplug
