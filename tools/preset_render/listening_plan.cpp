#include "tools/preset_render/listening_plan.h"

#include <initializer_list>

namespace corvalune {

namespace {

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

}  // namespace

int categoryKey(const std::string& category) { return category == "Bass" ? 36 : 60; }

ListeningPlan listeningPlan(const std::string& category, int key) {
    ListeningPlan plan;
    plan.key = key;
    auto note = [&](double start, double length, int offset, int velocity = 100) {
        plan.performance.push_back({start, length, key + offset, velocity});
    };
    if (isOneOf(category, {"Kick", "Snare", "Clap", "Hat", "Percussion"})) {
        plan.hold = 0.2;
        plan.seconds = 2.5;
        note(0, 0.2, 0);
        plan.performanceSeconds = 2.5;
    } else if (category == "Bass") {
        plan.hold = 0.8;
        plan.seconds = 3;
        const int phrase[] = {0, 0, 12, 0, 7, 3, 5, 0};
        for (int i = 0; i < 8; ++i) note(0.25 * i, 0.22, phrase[i]);
        plan.performanceSeconds = 3.5;
    } else if (category == "Lead") {
        plan.hold = 1;
        plan.seconds = 3;
        const int phrase[] = {0, 3, 7, 10, 12, 10, 7, 3};
        for (int i = 0; i < 8; ++i) note(0.4 * i, i == 7 ? 1.2 : 0.38, phrase[i]);
        plan.performanceSeconds = 6;
    } else if (isOneOf(category, {"Pluck", "Keys", "Bell"})) {
        plan.hold = 2;
        plan.seconds = 5;
        const int phrase[] = {0, 4, 7, 12};
        for (int i = 0; i < 4; ++i) note(0.5 * i, 1.5, phrase[i]);
        note(2.5, 2.5, -12, 90);
        note(2.5, 2.5, 4, 90);
        plan.performanceSeconds = 8;
    } else if (category == "Stabs") {
        plan.hold = 0.3;
        plan.seconds = 3;
        for (double t : {0.0, 0.75, 1.5})
            for (int o : {0, 3, 7, 10}) note(t, 0.25, o);
        plan.performanceSeconds = 4.5;
    } else if (category == "Rhythm") {
        // Two bars at 120 BPM with the host's transport running.
        plan.transport = {120, true};
        plan.hold = 4;
        plan.seconds = 6;
        for (int o : {-12, 0, 3, 7}) note(0, 4, o);
        plan.performanceSeconds = 6;
    } else if (category == "Other") {
        plan.hold = 1;
        plan.seconds = 3;
        note(0, 1, 0);
        plan.performanceSeconds = 3;
    } else {
        // Pads, strings, choirs, atmospheres and lo-fi: a chord held while it swells.
        plan.hold = 4;
        plan.seconds = 7;
        for (int o : {-12, -5, 0, 4}) note(0, 5, o);
        plan.performanceSeconds = 9;
    }
    return plan;
}

}  // namespace corvalune
