/*
 * Holds the release notes as one raw string literal and hands out a view of it; the text is data
 * only, shown as written.
 */
#include "engine/content/changelog.h"

namespace corvalune {
namespace {

// A raw string with an md delimiter keeps quotes, hyphens and line breaks literal, so the Markdown
// needs no escaping; the text must never contain a closing parenthesis followed by md and a double
// quote, which would end the literal early.
constexpr std::string_view kChangelog = R"md(# Changelog

All notable changes to Corvalune are listed here, newest release first. Presets saved with an earlier release load unchanged in every later one.

## 1.2.0 - 2025-11-26

### Added
- Sample source: load your own recordings into any source and play them one-shot, looped or as grains.
- Sample import into the data folder, next to the imported wavetables.
- Factory presets built on recorded instruments, from grand piano and cello to gongs and radio sounds.
- Eight macros, each driving up to sixteen parameters.

### Changed
- The preset browser lists factory and user presets together, grouped by pack.

## 1.1.1 - 2025-09-08

### Fixed
- Hold now releases its notes when it is switched off while the sustain pedal is down.
- User wavetables that carry their cycle length in a "clm " chunk are cut at that length.

## 1.1.0 - 2025-07-21

### Added
- Phase-distortion source with eight shapes and a resonance envelope.
- Air source with white, pink, breath and grain noise.
- Lo-fi section: drift, wow, flutter, crush, tape and vinyl.
- Slicer with thirteen step patterns.

### Changed
- The arpeggiator follows chord mode and Hold.

## 1.0.1 - 2025-04-02

### Fixed
- The delay no longer clicks when its time changes while notes sound.
- MIDI notes sent to the output port keep their timing inside the audio block.

## 1.0.0 - 2025-03-14

### Added
- First release: sixteen voices of up to eight Wave, Resonator and FM sources, each with two filters and its own amplitude envelope.
- Four LFOs, two envelopes and an eight-row modulation matrix.
- Ensemble, chorus, phaser, delay and reverb.
- Standalone application with audio and MIDI device preferences.)md";

}  // namespace

// The view refers to static storage, so it stays valid for the whole run and returning it
// allocates nothing.
std::string_view changelog() { return kChangelog; }

}  // namespace corvalune
