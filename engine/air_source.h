#pragma once

namespace corvalune {

// Air noise state of one source in one voice.
struct AirVoice {
    float state[4] = {};
};

}  // namespace corvalune
