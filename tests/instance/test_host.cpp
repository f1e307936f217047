/*
 * Records every host call the instance makes as "name(arguments)" in calls, in order, before
 * acting on it, and keeps each page script in lines. Parameter values are held as plain values:
 * setParamValue and restoreValues pass them through constrain, and paramNormalized constrains
 * again before converting, because tests also write values directly. Indices outside the catalogue
 * are still recorded, read as 0 and never written.
 */
#include "tests/instance/test_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

using corvalune::formatNumber;
using corvalune::kParamCount;
using corvalune::paramTable;

namespace {

bool valid(int32_t index) { return index >= 0 && index < kParamCount; }

}  // namespace

TestHost::TestHost(std::string dataFolder, std::string resourcesFolder)
    : data(std::move(dataFolder)), resources(std::move(resourcesFolder)) {
    // Each parameter starts at its catalogue default.
    for (int i = 0; i < kParamCount; ++i) values[i] = paramTable[i].def;
}

double TestHost::constrain(int32_t index, double value) {
    const corvalune::ParamInfo& p = paramTable[index];
    // NaN is handled first because std::clamp would pass it through; it becomes the default.
    double v = std::isnan(value) ? p.def : std::clamp(value, static_cast<double>(p.min), static_cast<double>(p.max));
    // Toggles and choices are rounded to whole values; a stepped continuous value is snapped, so
    // with step 0.5 the value 1.3 gives round(2.6) times 0.5, which is 1.5.
    if (p.kind != corvalune::kKindContinuous)
        v = std::round(v);
    else if (p.step > 0)
        v = std::round(v / p.step) * p.step;
    return v;
}

void TestHost::runInPage(const std::string& script) {
    calls.push_back("runInPage");
    lines.push_back(script);
}

double TestHost::paramValue(int32_t index) {
    calls.push_back("paramValue(" + std::to_string(index) + ")");
    return valid(index) ? values[index] : 0.0;
}

double TestHost::paramNormalized(int32_t index) {
    calls.push_back("paramNormalized(" + std::to_string(index) + ")");
    if (!valid(index)) return 0.0;
    // Tests assign raw numbers to values, such as 20000 for a cutoff, so the stored value is
    // clamped here before normalising.
    return corvalune::normalisedFromPlain(paramTable[index], constrain(index, values[index]));
}

void TestHost::setParamValue(int32_t index, double value) {
    // The record shows the value as the instance sent it, before constrain changes it.
    calls.push_back("setParamValue(" + std::to_string(index) + "," + formatNumber(value) + ")");
    if (valid(index)) values[index] = constrain(index, value);
}

void TestHost::gestureBegin(int32_t index) { calls.push_back("gestureBegin(" + std::to_string(index) + ")"); }

void TestHost::gestureEnd(int32_t index) { calls.push_back("gestureEnd(" + std::to_string(index) + ")"); }

void TestHost::restoreValues(const std::vector<double>& plain) {
    calls.push_back("restoreValues(" + std::to_string(plain.size()) + ")");
    // Only the first kParamCount values are used; a shorter list leaves the remaining parameters
    // as they were.
    const int n = std::min<int>(static_cast<int>(plain.size()), kParamCount);
    for (int i = 0; i < n; ++i) values[i] = constrain(i, plain[i]);
}

void TestHost::midiFromPage(const corvalune::Midi& m) {
    calls.push_back("midiFromPage(" + std::to_string(m.offset) + "," + std::to_string(m.status) + "," +
                    std::to_string(m.data1) + "," + std::to_string(m.data2) + ")");
    midi.push_back(m);
}

void TestHost::resizeEditor(int32_t width, int32_t height) {
    calls.push_back("resizeEditor(" + std::to_string(width) + "," + std::to_string(height) + ")");
    editorWidth = width;
    editorHeight = height;
}

bool TestHost::isStandalone() {
    calls.push_back("isStandalone()");
    return standalone;
}

double TestHost::sampleRate() {
    calls.push_back("sampleRate()");
    return rate;
}

std::string TestHost::resourcesFolder() {
    calls.push_back("resourcesFolder()");
    return resources;
}

std::string TestHost::dataFolder() {
    calls.push_back("dataFolder()");
    return data;
}

int TestHost::count(const std::string& name) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        // A record counts when it is exactly the name or the name followed by '(', so
        // count("paramValue") matches "paramValue(3)" but not "paramValueX".
        return c.compare(0, name.size(), name) == 0 && (c.size() == name.size() || c[name.size()] == '(');
    }));
}

void TestHost::clearRecords() {
    lines.clear();
    // The parameter values are kept, so a test can clear the records and still read the state
    // built so far.
    calls.clear();
    midi.clear();
}
