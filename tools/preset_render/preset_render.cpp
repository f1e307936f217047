// corvalune_preset_render: renders factory presets offline and measures them
// as they are played. For each selected record it writes one WAV file of the
// performance its listening plan gives it (a hit, one key, a phrase, a held
// chord, two bars of rhythm) and prints one line: that performance's loudness
// (K-weighted, loudest 400 ms) and peak, one note per octave from C1 to C7 at
// full velocity, the span of its octaves, its answer to velocity, its centroid
// and pitch, and the "volume" that levels it to the bank's loudness without a
// note or chord passing the ceiling. A table per category closes the run;
// --tsv prints the lines for tools/preset_render/apply_levels.py.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/factory_presets.h"
#include "engine/core/param_catalogue.h"
#include "tools/preset_render/as_played.h"
#include "tools/preset_render/factory_preset_player.h"
#include "tools/preset_render/listening_plan.h"
#include "tools/preset_render/sound_measurement.h"
#include "tools/preset_render/wav_writer.h"

using namespace corvalune;

namespace {

// Ranges and names each add records, and any match selects one; the category narrows the
// selection; with neither ranges nor names, every record that passes the category is chosen.
struct Options {
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::string> names;
    std::string category;
    std::string out = "preset_renders";
    // The build must define this macro for the default to compile.
    std::string resources = CORVALUNE_FACTORY_SAMPLES_DIR;
    bool wav = true;
    bool tsv = false;
    // The number of worker threads, clamped to 1..64 when given.
    int jobs = 4;
};

void usage() {
    std::fprintf(stderr,
                 "usage: corvalune_preset_render [--index N | --index A-B]... [--name TEXT]... [--category CAT]\n"
                 "                               [--out DIR] [--resources DIR] [--no-wav] [--tsv] [--jobs N]\n"
                 "  Renders the selected factory presets (all when nothing is selected) to DIR/NNN Name.wav\n"
                 "  and prints one line of measurements per preset. --name matches part of a name, any case.\n"
                 "  --resources is the folder a sample name \"Factory/<file>\" is read from, as the\n"
                 "  application's resources folder is (default: %s).\n",
                 CORVALUNE_FACTORY_SAMPLES_DIR);
}

// Goes through unsigned char so bytes above 127 never reach std::tolower as negative values.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument, or yields an empty string when the flag comes last; for
        // --index and --jobs, the empty string makes stoi throw, and parse then returns false.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--index") {
            const std::string v = value();
            // "5" selects one record and "3-7" selects 3 through 7 inclusive. "7-3" selects
            // nothing. "-3" or "3-" leaves an empty side, so stoi throws.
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
        } else if (a == "--jobs") {
            try {
                // Out-of-range counts are clamped: 0 becomes 1 and 100 becomes 64.
                o.jobs = std::clamp(std::stoi(value()), 1, 64);
            } catch (...) {
                return false;
            }
        } else {
            // Any unknown argument fails the whole parse, and main then prints usage and returns
            // 2.
            return false;
        }
    }
    return true;
}

bool selected(const Options& o, int index) {
    const FactoryPreset& p = factoryPresets[index];
    // The category must match exactly, case included; the names were stored lowercased by parse,
    // so the name match ignores case.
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
    // Slashes, backslashes and colons become underscores, keeping each file directly in the out
    // folder: index 7 "Tape/Hiss" gives "007 Tape_Hiss.wav".
    for (const char* c = name; *c; ++c) s += (*c == '/' || *c == '\\' || *c == ':') ? '_' : *c;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%03d ", index);
    return prefix + s + ".wav";
}

struct Row {
    AsPlayed played;
    SoundMeasurement sound;
    std::string error;
};

// The first listed entry wins; without one, the table default applies.
double volumeOf(const FactoryPreset& p) {
    for (int k = 0; k < p.count; ++k)
        if (p.values[k].param == param("volume")) return p.values[k].value;
    return paramTable[param("volume")].def;
}

// The "volume" that levels the record, on the catalogue's 0.1 dB grid.
double levelledVolume(const FactoryPreset& p, const AsPlayed& a) {
    // Rounded to tenths, then clamped to the parameter's range. A record at -3.0 needing +1.26 dB
    // gives -1.74, which rounds to -1.7.
    const ParamInfo& info = paramTable[param("volume")];
    return std::clamp(std::round((volumeOf(p) + a.levelCorrectionDb()) * 10) / 10, static_cast<double>(info.min),
                      static_cast<double>(info.max));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Works on a sorted copy. An empty list gives 0, and an even count gives the mean of the two
    // middle values: {1,2,3,4} gives 2.5.
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void printLine(const Options& o, int index, const Row& row) {
    const FactoryPreset& p = factoryPresets[index];
    const AsPlayed& a = row.played;
    // Thirty tab-separated fields in the order of the header main prints: seven identity and level
    // fields, seven octave loudnesses, seven octave peaks, then nine more. Changing this line
    // without the header misaligns every column after the change.
    if (o.tsv) {
        std::printf("%d\t%s\t%s\t%s\t%.2f\t%.2f\t%.2f", index, p.name, p.category, playingWayName(a.plan.way),
                    a.loudness, a.peakDb, a.worstPeakDb());
        for (double l : a.noteLoudness) std::printf("\t%.1f", l);
        for (double l : a.notePeakDb) std::printf("\t%.1f", l);
        std::printf("\t%.2f\t%.2f\t%.0f\t%.2f\t%.1f\t%.1f\t%d\t%.2f\t%.2f\n", a.octaveSpanDb(), a.velocityDb,
                    row.sound.centroid, row.sound.pitchHz, volumeOf(p), levelledVolume(p, a), a.finite ? 1 : 0,
                    a.brightnessDb, a.touchDb());
        return;
    }
    // "%-26.26s" cuts long names to 26 characters so the columns line up.
    std::printf("%3d %-26.26s %-10s %-7s %6.1f %6.1f %6.1f ", index, p.name, p.category, playingWayName(a.plan.way),
                a.loudness, a.peakDb, a.worstPeakDb());
    for (double l : a.noteLoudness) std::printf("%6.1f", l);
    std::printf(" %5.1f %5.1f %6.0f %-4s %6.1f>%6.1f%s\n", a.octaveSpanDb(), a.touchDb(), row.sound.centroid,
                noteName(row.sound.pitchHz).c_str(), volumeOf(p), levelledVolume(p, a),
                a.finite ? "" : "  NOT FINITE");
}

// Per category: loudness as played, velocity response and octave span, the
// figures the bank is held to.
void printCategories(const std::vector<int>& chosen, const std::vector<Row>& rows) {
    // std::map prints categories in alphabetical order. rows holds one slot per factory record, so
    // each row is looked up by record index.
    std::map<std::string, std::vector<int>> byCategory;
    for (int index : chosen) byCategory[factoryPresets[index].category].push_back(index);
    std::printf("\n%-10s %3s  %-23s %5s  %-17s  %-11s %6s\n", "category", "n", "loudness min/med/max", "sprd",
                "touch min/med/max", "span med/max", "peak");
    std::vector<double> all;
    for (const auto& [category, indices] : byCategory) {
        std::vector<double> loud, vel, span;
        double peak = -200;
        for (int index : indices) {
            const AsPlayed& a = rows[index].played;
            loud.push_back(a.loudness);
            all.push_back(a.loudness);
            vel.push_back(a.touchDb());
            // Only melodic records feed the span column; a category without any prints "-".
            if (a.plan.melodic) span.push_back(a.octaveSpanDb());
            peak = std::max(peak, a.worstPeakDb());
        }
        // Every category in the map has at least one record, so loud and vel are never empty here.
        const auto [lo, hi] = std::minmax_element(loud.begin(), loud.end());
        const auto [vlo, vhi] = std::minmax_element(vel.begin(), vel.end());
        char spans[32] = "-";
        if (!span.empty())
            std::snprintf(spans, sizeof spans, "%5.1f %5.1f", median(span), *std::max_element(span.begin(), span.end()));
        std::printf("%-10s %3zu  %6.1f %6.1f %6.1f   %5.1f  %5.1f %5.1f %5.1f  %-11s %6.1f\n", category.c_str(),
                    indices.size(), *lo, median(loud), *hi, *hi - *lo, *vlo, median(vel), *vhi, spans, peak);
    }
    if (!all.empty())
        std::printf("bank       %3zu  median %.1f (target %.1f)\n", all.size(), median(all), kBankLoudness);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    // create_directories throws std::filesystem::filesystem_error on failure, and nothing here
    // catches it.
    if (o.wav) std::filesystem::create_directories(o.out);
    std::vector<int> chosen;
    for (int index = 0; index < kFactoryPresetCount; ++index)
        if (selected(o, index)) chosen.push_back(index);

    // Each worker plays its share of the records on an engine of its own.
    std::vector<Row> rows(kFactoryPresetCount);
    // Each worker writes only the rows of records in its own share, so no two threads touch the
    // same Row before the join.
    std::vector<std::thread> workers;
    for (int w = 0; w < o.jobs; ++w)
        workers.emplace_back([&, w] {
            FactoryPresetPlayer player(o.resources);
            // Round-robin shares: with 4 jobs, worker 1 plays chosen[1], chosen[5], chosen[9] and
            // so on. A worker whose share is empty still builds its player.
            for (size_t k = w; k < chosen.size(); k += o.jobs) {
                const int index = chosen[k];
                Row& row = rows[index];
                // A failed sample load leaves its sentence in row.error, but the record is still
                // played with its values applied; the error is printed later, in index order.
                player.load(index, row.error);
                std::vector<float> left, right;
                row.played = playAsPlayed(player, index, kListeningTiming, left, right);
                // Every plan's first note starts at 0, so its length is the moment the first key
                // is released.
                const double firstRelease =
                    row.played.plan.performance.empty() ? 0 : row.played.plan.performance[0].length;
                row.sound = measureSound(left, right, player.sampleRate(), firstRelease);
                if (o.wav)
                    writeFloatWav(o.out + "/" + fileName(index, factoryPresets[index].name), left, right,
                                  static_cast<int>(player.sampleRate()));
            }
        });
    // Nothing is printed until every worker has joined, so lines come out in index order however
    // the threads finish.
    for (std::thread& t : workers) t.join();

    if (o.tsv)
        std::printf("index\tname\tcategory\tway\tloud\tpeak\tworst\tC1\tC2\tC3\tC4\tC5\tC6\tC7\tpeakC1\tpeakC2\tpeakC3\tpeakC4\tpeakC5\tpeakC6\tpeakC7\tspan\tvelocity"
                    "\tcentroid\tpitch\tvolume\tlevelled\tfinite\tbright\ttouch\n");
    else
        std::printf("%3s %-26s %-10s %-7s %6s %6s %6s %6s%6s%6s%6s%6s%6s%6s %5s %5s %6s %-4s %13s\n", "#", "name",
                    "category", "played", "loud", "peak", "worst", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "span",
                    "touch", "cent", "f0", "volume>level");
    // A fault is a worst peak at or above 0 dBFS, or any non-finite output; a load error is
    // reported but does not count.
    int faults = 0;
    for (int index : chosen) {
        const Row& row = rows[index];
        if (!row.error.empty()) std::fprintf(stderr, "%d %s: %s\n", index, factoryPresets[index].name, row.error.c_str());
        if (row.played.worstPeakDb() >= 0 || !row.played.finite) ++faults;
        printLine(o, index, row);
    }
    if (!o.tsv) printCategories(chosen, rows);
    if (faults) std::fprintf(stderr, "%d preset(s) reach 0 dBFS or produce non-finite output\n", faults);
    // Exit 1 when any fault was found, otherwise 0; bad arguments exit 2 earlier.
    return faults ? 1 : 0;
}
