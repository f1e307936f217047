#pragma once

namespace corvalune {

// Operator states of the six-operator FM source in one voice.
struct FmVoice {
    float phase[6] = {};
};

}  // namespace corvalune
