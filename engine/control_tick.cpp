#include "engine/synth.h"

namespace corvalune {

// The control-rate update, every 16 rendered samples. Modulation, sources,
// voices, filters and the other effects join it in their own steps.
void Synth::updateControl() {
    for (int k = 0; k < movedCount; ++k) {
        const int i = movedList[k];
        params[i] = baseParams[i];
        movedByMod[i] = 0;
    }
    movedCount = 0;
    anyPerVoiceTarget = false;

    computeTargets();

    phaser.update(params[param("phaserStages")] > 0.5f ? 8 : 4, kControlInterval,
                  params[param("phaserRate")], params[param("phaserDepth")],
                  params[param("phaserWidth")]);
}

}  // namespace corvalune
