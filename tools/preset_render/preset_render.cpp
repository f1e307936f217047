// corvalune_preset_render: renders factory presets offline and measures them.
// For each selected record it writes one WAV file of a performance that suits
// its category and prints one line of figures: the peak of one note at
// velocity 100 and of a four-note chord, loudness, attack, decay, the level
// still there when the key is released, spectral centroid and pitch.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/factory_presets.h"
#include "tools/preset_render/factory_preset_player.h"
#include "tools/preset_render/listening_plan.h"
#include "tools/preset_render/sound_measurement.h"
#include "tools/preset_render/wav_writer.h"

using namespace corvalune;

namespace {

struct Options {
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::string> names;
    std::string category;
    std::string out = "preset_renders";
    std::string resources = CORVALUNE_FACTORY_SAMPLES_DIR;
    bool wav = true;
    bool tsv = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: corvalune_preset_render [--index N | --index A-B]... [--name TEXT]... [--category CAT]\n"
                 "                               [--out DIR] [--resources DIR] [--no-wav] [--tsv]\n"
                 "  Renders the selected factory presets (all when nothing is selected) to DIR/NNN Name.wav\n"
                 "  and prints one line of measurements per preset. --name matches part of a name, any case.\n"
                 "  --resources is the folder a sample name \"Factory/<file>\" is read from, as the\n"
                 "  application's resources folder is (default: %s).\n",
                 CORVALUNE_FACTORY_SAMPLES_DIR);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--index") {
            const std::string v = value();
            const size_t dash = v.find('-');
            try {
                const int from = std::stoi(v.substr(0, dash));
                const int to = dash == std::string::npos ? from : std::stoi(v.substr(dash + 1));
                o.ranges.emplace_back(from, to);
            } catch (...) {
                return false;
            }
        } else if (a == "--name") {
            o.names.push_back(lower(value()));
        } else if (a == "--category") {
            o.category = value();
        } else if (a == "--out") {
            o.out = value();
        } else if (a == "--resources") {
            o.resources = value();
        } else if (a == "--no-wav") {
            o.wav = false;
        } else if (a == "--tsv") {
            o.tsv = true;
        } else {
            return false;
        }
    }
    return true;
}

bool selected(const Options& o, int index) {
    const FactoryPreset& p = factoryPresets[index];
    if (!o.category.empty() && o.category != p.category) return false;
    if (o.ranges.empty() && o.names.empty()) return true;
    for (const auto& [from, to] : o.ranges)
        if (index >= from && index <= to) return true;
    for (const std::string& n : o.names)
        if (lower(p.name).find(n) != std::string::npos) return true;
    return false;
}

std::string fileName(int index, const char* name) {
    std::string s;
    for (const char* c = name; *c; ++c) s += (*c == '/' || *c == '\\' || *c == ':') ? '_' : *c;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%03d ", index);
    return prefix + s + ".wav";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.wav) std::filesystem::create_directories(o.out);
    FactoryPresetPlayer player(o.resources);
    const double rate = player.sampleRate();

    if (o.tsv)
        std::printf("index\tname\tcategory\tpeak1\tpeak4\tloud\tattack\tdecay\topen\theld\tcentroid\tpitch\tnote\tperf\tfinite\n");
    else
        std::printf("%3s %-28s %-10s %6s %6s %6s %6s %7s %6s %6s %7s %-4s %6s\n", "#", "name", "category", "pk1",
                    "pk4", "loud", "att", "decay", "held", "cent", "f0", "note", "perf");
    int clipped = 0;
    for (int index = 0; index < kFactoryPresetCount; ++index) {
        if (!selected(o, index)) continue;
        const FactoryPreset& p = factoryPresets[index];
        std::string error;
        if (!player.load(index, error)) std::fprintf(stderr, "%d %s: %s\n", index, p.name, error.c_str());
        const int root = player.sampleRoot();
        const ListeningPlan plan = listeningPlan(p.category, root >= 0 ? root : categoryKey(p.category));

        std::vector<float> left, right;
        player.render({{0, plan.hold, plan.key, 100}}, plan.seconds, plan.transport, left, right);
        const SoundMeasurement one = measureSound(left, right, rate, plan.hold);
        std::vector<FactoryPresetPlayer::Note> chord;
        for (int o4 : {0, 4, 7, 11}) chord.push_back({0, plan.hold, plan.key + o4, 100});
        player.render(chord, plan.seconds, plan.transport, left, right);
        const SoundMeasurement four = measureSound(left, right, rate, plan.hold);
        player.render(plan.performance, plan.performanceSeconds, plan.transport, left, right);
        const SoundMeasurement perf = measureSound(left, right, rate, plan.hold);
        if (o.wav) writeFloatWav(o.out + "/" + fileName(index, p.name), left, right, static_cast<int>(rate));

        const bool finite = one.finite && four.finite && perf.finite;
        if (one.peakDb >= 0 || four.peakDb >= 0 || !finite) ++clipped;
        if (o.tsv) {
            std::printf("%d\t%s\t%s\t%.2f\t%.2f\t%.2f\t%.4f\t%.3f\t%d\t%.2f\t%.0f\t%.2f\t%s\t%.2f\t%d\n", index, p.name,
                        p.category, one.peakDb, four.peakDb, one.loudnessDb, one.attack, one.decay,
                        one.decayOpen ? 1 : 0, one.heldDb, one.centroid, one.pitchHz, noteName(one.pitchHz).c_str(),
                        perf.peakDb, finite ? 1 : 0);
        } else {
            std::printf("%3d %-28.28s %-10s %6.1f %6.1f %6.1f %6.3f %6.2f%s %6.1f %6.0f %7.1f %-4s %6.1f%s\n", index,
                        p.name, p.category, one.peakDb, four.peakDb, one.loudnessDb, one.attack, one.decay,
                        one.decayOpen ? "+" : " ", one.heldDb, one.centroid, one.pitchHz,
                        noteName(one.pitchHz).c_str(), perf.peakDb, finite ? "" : "  NOT FINITE");
        }
        std::fflush(stdout);
    }
    if (clipped) std::fprintf(stderr, "%d preset(s) reach 0 dBFS or produce non-finite output\n", clipped);
    return clipped ? 1 : 0;
}
