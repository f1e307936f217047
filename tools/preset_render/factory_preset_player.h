#pragma once

// Plays a record of the factory table offline, loaded the way the control page
// loads it, so that what is measured here is what a player hears.

#include <memory>
#include <string>
#include <vector>

namespace corvalune {

class Instance;

class FactoryPresetPlayer {
public:
    // One key pressed for a while; times in seconds from the start.
    struct Note {
        double start;
        double length;
        int key;
        int velocity;
    };

    // The transport as a host reports it: tempo 0 is no tempo at all (the
    // engine then runs on its own "slicerTempo"), as in the standalone app.
    struct Transport {
        double tempo = 0;
        bool playing = false;
    };

    // A sample "Factory/" + file is read from `resourcesFolder` + "/" + file,
    // as the instance reads it from the application's resources folder.
    explicit FactoryPresetPlayer(std::string resourcesFolder, double sampleRate = 48000);
    ~FactoryPresetPlayer();
    FactoryPresetPlayer(const FactoryPresetPlayer&) = delete;
    FactoryPresetPlayer& operator=(const FactoryPresetPlayer&) = delete;

    // A fresh engine with record `index` applied: every parameter sent as the
    // page sends it (its default unless the record sets it, the slicer steps
    // from the record's pattern), then the record's sample loaded by the
    // instance. False with a sentence in `error` when the sample could not be
    // loaded; the values are applied all the same.
    bool load(int index, std::string& error);

    // Renders `seconds` of the notes, fed in as MIDI at their sample
    // positions, with the mod wheel (0-127) moved there before the first
    // note. Each call starts from the record freshly applied, so renders do
    // not hear each other's tails.
    void render(const std::vector<Note>& notes, double seconds, Transport transport, std::vector<float>& left,
                std::vector<float>& right, int modWheel = 0);

    double sampleRate() const { return rate; }
    // The root key of the sample the record loaded, -1 without one.
    int sampleRoot() const;

private:
    struct PlayerHost;
    bool apply(std::string& error);
    // What the plug-in does before every block: hands the engine every value.
    void pushValues();

    std::unique_ptr<PlayerHost> host;
    std::unique_ptr<Instance> instance;
    double rate;
    int loaded = -1;
    bool used = false;
};

}  // namespace corvalune
