#pragma once

namespace corvalune {

// Phase-distortion state of one source in one voice.
struct PdVoice {
    float phase = 0;
};

// The shared, read-only phase-distortion tables, built once on first use.
struct PdTables {
    static const PdTables* get();
};

}  // namespace corvalune
