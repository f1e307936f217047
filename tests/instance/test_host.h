#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/midi.h"

// A host for the instance's tests: it keeps the parameter values itself
// (plain values, starting at the catalogue defaults), records every line the
// instance runs in the page and every call it makes, and answers the questions
// about rate and folders from its public fields.
class TestHost : public corvalune::Instance::Host {
public:
    explicit TestHost(std::string dataFolder = "/nonexistent/corvalune-test-data",
                      std::string resourcesFolder = "/nonexistent/corvalune-test-resources");

    void runInPage(const std::string& script) override;
    double paramValue(int32_t index) override;
    double paramNormalized(int32_t index) override;
    void setParamValue(int32_t index, double value) override;
    void gestureBegin(int32_t index) override;
    void gestureEnd(int32_t index) override;
    void restoreValues(const std::vector<double>& values) override;
    void midiFromPage(const corvalune::Midi& midi) override;
    void resizeEditor(int32_t width, int32_t height) override;
    bool isStandalone() override;
    double sampleRate() override;
    std::string resourcesFolder() override;
    std::string dataFolder() override;

    // A plain value as the framework keeps it: clamped to the range, whole for
    // toggles and choices, on the step for stepped parameters.
    static double constrain(int32_t index, double value);

    // How many recorded calls have this name.
    int count(const std::string& name) const;
    // Forgets the recorded lines, calls and MIDI; the values stay.
    void clearRecords();

    std::vector<std::string> lines;           // every script run in the page
    std::vector<std::string> calls;           // every call, as "name(arguments)"
    std::vector<corvalune::Midi> midi;        // every event queued from the page
    std::array<double, corvalune::kParamCount> values;  // plain values
    std::string data;
    std::string resources;
    double rate = 48000;
    bool standalone = true;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
};
