#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/factory_presets.h"
#include "tools/preset_render/factory_preset_player.h"

// Records whose descriptions promise something a listener checks by ear: a
// tail that ends, a string that rings on, mallets that die away. Each promise
// was once broken.

using namespace corvalune;

namespace {

const std::string kResources = std::string(CORVALUNE_SOURCE_DIR) + "/resources/Factory";

int indexOf(const std::string& name) {
    for (int index = 0; index < kFactoryPresetCount; ++index)
        if (name == factoryPresets[index].name) return index;
    return -1;
}

// Mean power of both channels between `from` and `to` seconds, in dBFS.
double rmsDb(const std::vector<float>& left, const std::vector<float>& right, double rate, double from, double to) {
    const size_t a = static_cast<size_t>(from * rate), b = std::min(left.size(), static_cast<size_t>(to * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += 0.5 * (left[i] * left[i] + right[i] * right[i]);
    return 10 * std::log10(sum / std::max<size_t>(1, b - a) + 1e-30);
}

struct Window {
    double from, to;
};

// Keys held together from the start for `hold` seconds. The level in `late`,
// taken relative to the level in `early` (or to full scale when `early` is
// empty), lies under `limitDb`, or above it when `above` is set.
struct EnvelopeCase {
    const char* name;
    std::vector<int> keys;
    double hold;
    double seconds;
    Window late;
    Window early;
    double limitDb;
    bool above;
};

TEST(FactoryRecordPromises, TailsRingsAndDecaysAreAsDescribed) {
    const EnvelopeCase cases[] = {
        // A hall drifting into space still ends: it once held -69 dBFS 20 s
        // after the chord was let go.
        {"Deep Space", {36, 43, 48, 52}, 3, 16, {15, 16}, {0, 0}, -90, false},
        // "Play it like a guitar": a held note still rings a second on (it
        // once died within 0.3 s).
        {"Plucked String", {60}, 2, 1.3, {1.0, 1.2}, {0, 0.2}, -30, true},
        // Struck wooden mallets die away while the key is held (they once
        // sustained at half level for as long as it was held).
        {"Old Growth", {60}, 6, 5.2, {4.5, 5}, {0, 0.3}, -40, false},
    };
    FactoryPresetPlayer player(kResources);
    for (const EnvelopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = indexOf(c.name);
        ASSERT_GE(index, 0);
        std::string error;
        ASSERT_TRUE(player.load(index, error)) << error;
        std::vector<FactoryPresetPlayer::Note> notes;
        for (int key : c.keys) notes.push_back({0, c.hold, key, 100});
        std::vector<float> left, right;
        player.render(notes, c.seconds, {}, left, right);
        const double rate = player.sampleRate();
        const double reference = c.early.to > c.early.from ? rmsDb(left, right, rate, c.early.from, c.early.to) : 0;
        const double level = rmsDb(left, right, rate, c.late.from, c.late.to) - reference;
        if (c.above)
            EXPECT_GT(level, c.limitDb);
        else
            EXPECT_LT(level, c.limitDb);
    }
}

}  // namespace
