// One line of help for every control, shown under the keyboard while the
// pointer is over it. The catalogue repeats its blocks (eight sources, four
// filters with two LFOs each, four LFOs, two envelopes, eight matrix rows,
// eight macros, sixteen slicer steps), so a block's rows share one line,
// found by the id with the block's number taken out.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.CorvHelp = factory();
})(typeof globalThis !== 'undefined' ? globalThis : this, function () {
  'use strict';

  const SOURCE = {
    On: 'Switches this source on or off.',
    Wave: 'The wave this source plays; the Waves grid shows them all.',
    Pos: 'Moves through the wavetable\u2019s frames; for a sample, its start.',
    Level: 'How loud this source is in the voice.',
    Pitch: 'Transposes this source in semitones.',
    Pan: 'Where this source sits between left and right.',
    Sub: 'Adds a sine an octave below.',
    Mode: 'One-shot plays once, Loop sustains, Grains scatters grains.',
    Length: 'How much of the sample is played.',
    Grain: 'The length of each grain.',
    Density: 'How many grains start each second.',
    Spray: 'How far the grains\u2019 starts scatter.',
    Type: 'What makes the sound: Wave, Resonator, FM, PD or Air.',
    Exciter: 'What sets the resonator ringing.',
    Input: 'Rings the resonator with another source, not its exciter.',
    Gate: 'Shapes the input source with the exciter\u2019s envelope.',
    ExAttack: 'How fast the exciter rises.',
    ExDecay: 'How fast the exciter falls.',
    ExSustain: 'The exciter\u2019s level while the key is held.',
    Colour: 'Makes the exciter darker or brighter.',
    Model: 'Modal rings like bars, bells and plates; String like a string.',
    Structure: 'Spacing of the partials, from harmonic to bell-like.',
    Bright: 'How much high energy rings.',
    Damping: 'How fast the ringing dies away.',
    Strike: 'Where the resonator is struck.',
    Bbd: 'A bucket-brigade line in the string: darker, grainier.',
    Invert: 'Only the odd partials ring: hollow, like a clarinet.',
    FmAlgorithm: 'How the six operators modulate one another.',
    FmRatioMode: 'Harmonic: whole ratios. Free: slides. Fixed: ignores the key.',
    FmVelocity: 'How much playing harder makes it brighter.',
    FmCarrierEnv: 'Carriers follow the amp envelope, or their own.',
    FmCarrier: 'The carriers\u2019 frequency ratio.',
    FmModulator: 'The modulators\u2019 frequency ratio.',
    FmIndex: 'How hard the modulators drive the carriers.',
    FmHarmonics: 'Moves the modulators to other harmonics.',
    FmFeedback: 'Feeds an operator back into itself: edge and noise.',
    FmDetune: 'Detunes the operators against each other.',
    FmMix: 'Balances the carriers.',
    FmModEnv: 'Lets the brightness fall after the attack.',
    Fold: 'Folds the wave back on itself for bright overtones.',
    Symmetry: 'Leans the fold to one side.',
    PdShape: 'The shape the bent sine becomes.',
    PdShape2: 'A second shape on every other cycle; Off for none.',
    PdAmount: 'How far the sine is bent.',
    PdResonance: 'The pitch of the Reso shapes\u2019 formant.',
    PdSkew: 'Leans the wave to one side.',
    PdEnv: 'How far the PD envelope moves the amount.',
    PdAttack: 'How fast the PD envelope rises.',
    PdDecay: 'How fast the PD envelope falls to its sustain.',
    PdSustain: 'The PD envelope\u2019s level while the key is held.',
    PdResEnv: 'How far the PD envelope moves the resonance.',
    PdVelocity: 'How much playing harder opens the distortion.',
    AirType: 'White, Pink, Breath (through a pipe) or Grain noise.',
    AirColour: 'Makes the noise darker or brighter.',
    AirTrack: 'How far the noise\u2019s colour follows the key.',
    AmpAttack: 'How fast the source rises when a key is pressed.',
    AmpAttackCurve: 'The shape of the rise.',
    AmpDecay: 'How fast it falls to the sustain level.',
    AmpDecayCurve: 'The shape of the fall to sustain.',
    AmpSustain: 'The level while the key is held.',
    AmpRelease: 'How fast it fades after the key is let go.',
    AmpReleaseCurve: 'The shape of the fade.',
    Routing: 'Series: filter A then B. Parallel: both side by side.',
    KeyLow: 'The lowest key this source plays.',
    KeyHigh: 'The highest key this source plays.',
    VelLow: 'The softest velocity this source plays.',
    VelHigh: 'The hardest velocity this source plays.',
  };

  const FILTER = {
    On: 'Switches this filter on or off.',
    Type: 'Low-pass, band-pass, high-pass, notch, shelf, vowel\u2026',
    Cutoff: 'The filter\u2019s frequency.',
    Res: 'Emphasis at the cutoff; high values ring.',
    Key: 'How far the cutoff follows the key played.',
    Env: 'How far the filter\u2019s envelope moves the cutoff, up or down.',
    Attack: 'How fast the filter envelope rises.',
    AttackCurve: 'The shape of the filter envelope\u2019s rise.',
    Decay: 'How fast the filter envelope falls to its sustain.',
    DecayCurve: 'The shape of the filter envelope\u2019s fall.',
    Sustain: 'The filter envelope\u2019s level while the key is held.',
    Release: 'How fast the filter envelope falls after the key.',
    ReleaseCurve: 'The shape of the filter envelope\u2019s release.',
  };

  const FILTER_LFO = {
    Shape: 'The wave of this filter LFO.',
    Rate: 'How fast this filter LFO runs.',
    Depth: 'How far this filter LFO moves its destination.',
    Reset: 'Restarts this filter LFO with each key.',
    Single: 'Runs one cycle and stops.',
    Polarity: 'Bipolar swings both ways, Unipolar only up.',
    Dest: 'What this filter LFO moves.',
  };

  const LFO = {
    Shape: 'The wave of this LFO.',
    Rate: 'How fast this LFO runs.',
    Depth: 'How far this LFO moves its destination.',
    Reset: 'Restarts this LFO with each key.',
    Single: 'Runs one cycle and stops.',
    Polarity: 'Bipolar swings both ways, Unipolar only up.',
  };

  const ENVELOPE = {
    Attack: 'How fast this envelope rises.',
    Decay: 'How fast this envelope falls to its sustain.',
    Sustain: 'This envelope\u2019s level while the key is held.',
    Release: 'How fast this envelope falls after the key.',
    Amount: 'How far this envelope moves its destination; negative inverts.',
    AttackCurve: 'The shape of the rise.',
    DecayCurve: 'The shape of the fall to sustain.',
    ReleaseCurve: 'The shape of the release.',
  };

  const MATRIX = {
    Source: 'What drives this matrix row.',
    Amount: 'How far this row moves its destination, up or down.',
  };

  const GLOBAL = {
    oscCount: 'How many sources each voice uses.',
    tune: 'Transposes every source together.',
    spread: 'Detunes the sources against each other for width.',
    filterRouting: 'Series: sum filter A then B. Parallel: both side by side.',
    glide: 'Slides from one note to the next.',
    vibRate: 'How fast the vibrato wobbles.',
    vibDepth: 'How far the vibrato bends the pitch.',
    sweep: 'Bends every note in from this interval away.',
    sweepTime: 'How long the pitch sweep takes.',
    chordOn: 'Each key plays a whole chord built on it.',
    chordQuality: 'Major or minor chords.',
    chordBass: 'Adds a bass note under the chord.',
    chordType: 'Which chord each key plays.',
    fxOn: 'Switches the ensemble on or off.',
    fxBbd: 'The darker sound of a bucket-brigade chip.',
    fxType: 'Ensemble (lush strings) or Chorus.',
    fxRate: 'How fast the ensemble moves.',
    fxDepth: 'How far the ensemble moves.',
    fxMix: 'How much ensemble is heard.',
    phaserOn: 'Switches the phaser on or off.',
    phaserStages: 'Four or eight stages: more notches with eight.',
    phaserRate: 'How fast the phaser sweeps.',
    phaserDepth: 'How far the phaser sweeps.',
    phaserFeedback: 'Sharpens the notches; negative is hollower.',
    phaserWidth: 'The offset between the two sides\u2019 sweeps.',
    driftOn: 'Slow pitch wander, like an old oscillator.',
    driftDepth: 'How far the pitch wanders.',
    driftRate: 'How fast the pitch wanders.',
    driftShape: 'Wander smoothly or in steps.',
    wowOn: 'Slow tape speed change.',
    wowDepth: 'How far the wow bends the pitch.',
    wowRate: 'How fast the wow moves.',
    wowShape: 'Wow as a smooth sine or at random.',
    wowPlace: 'Where wow sits: Pre, Post or on the Out.',
    flutterOn: 'Fast tape speed change.',
    flutterDepth: 'How far the flutter bends the pitch.',
    flutterRate: 'How fast the flutter moves.',
    flutterPlace: 'Where flutter sits: Pre, Post or on the Out.',
    crushOn: 'Fewer bits and a lower sample rate.',
    crushMix: 'How much crushed sound is heard.',
    crushBits: 'How many bits are kept.',
    crushRate: 'The sample rate the sound is brought down to.',
    crushPlace: 'Where the crusher sits: Pre, Post or on the Out.',
    tapeOn: 'Tape drive, hiss and dropouts.',
    tapeDrive: 'How hard the tape is driven.',
    tapeHiss: 'How much tape hiss.',
    tapeHissMode: 'Hiss that follows the playing, or is always there.',
    tapePlace: 'Where the tape sits: Pre, Post or on the Out.',
    tapeMachine: 'A cassette or a VHS machine.',
    tapeDropouts: 'How often the tape drops out.',
    vinylOn: 'Vinyl crackle, noise and wear.',
    vinylCrackle: 'How much crackle.',
    vinylNoise: 'How much surface noise.',
    vinylWear: 'How worn the record sounds.',
    vinylPlace: 'Where the vinyl sits: Pre, Post or on the Out.',
    vinylMode: 'Noise that follows the playing, or is always there.',
    delayOn: 'Switches the delay on or off.',
    delayBbd: 'A warm, darkening analog echo.',
    delayMix: 'How much echo is heard.',
    delaySync: 'Echo time as a note length at the tempo.',
    delayTime: 'The echo time, when not synced.',
    delayNote: 'The echo time as a note length, when synced.',
    delayFeedback: 'How many echoes follow.',
    delayMode: 'Stereo echoes, or Ping-pong from side to side.',
    delayLoCut: 'Thins the echoes\u2019 lows.',
    delayHiCut: 'Darkens the echoes.',
    reverbOn: 'Switches the reverb on or off.',
    reverbMix: 'How much reverb is heard.',
    reverbPredelay: 'The gap before the reverb begins.',
    reverbSize: 'How large the room is.',
    reverbDecay: 'How long the tail takes to fall by 60 dB.',
    reverbDamp: 'How fast the tail loses its highs.',
    reverbLoCut: 'Thins the reverb\u2019s lows.',
    reverbMod: 'Movement in the tail.',
    reverbWidth: 'How wide the reverb spreads.',
    reverbType: 'Hall, Shimmer (a climbing tail) or Spring.',
    reverbFreeze: 'Holds the tail for ever while new sound passes.',
    reverbShimmer: 'How much the shimmer climbs.',
    reverbShift: 'The interval the shimmer climbs by.',
    slicerOn: 'Cuts the sound in time with a pattern of steps.',
    slicerRate: 'The length of each slicer step.',
    slicerLength: 'How many steps repeat.',
    slicerDepth: 'How deep the cuts go.',
    slicerGate: 'How long each step stays open.',
    slicerTempo: 'The tempo of the arpeggiator, slicer and synced delay.',
    slicerPlace: 'The slicer before or after the delay and reverb.',
    slicerStep: 'This step\u2019s level: draw the pattern with the mouse.',
    arpOn: 'Plays the held keys one after another.',
    arpHold: 'Keeps notes sounding after the keys are let go.',
    arpMode: 'The order the arpeggiator plays the keys in.',
    arpRate: 'The length of each arpeggiator step.',
    arpOctaves: 'How many octaves the arpeggio climbs.',
    arpGate: 'How long each arpeggiated note sounds.',
    arpSwing: 'Delays every second step.',
    modDest: 'What the mod wheel moves.',
    volume: 'The output level.',
    macro: 'Moves every control linked to this macro.',
  };

  // The help line of a parameter id, or '' for one the table does not know.
  function helpFor(id) {
    const s = String(id);
    let m = /^(?:osc\dFilter|filter)[12](Lfo[AB])?(\w+)$/.exec(s);
    if (m) return (m[1] ? FILTER_LFO : FILTER)[m[2]] || '';
    if ((m = /^osc\d(\w+)$/.exec(s))) return SOURCE[m[1]] || '';
    if ((m = /^lfo\d(\w+)$/.exec(s))) return LFO[m[1]] || '';
    if ((m = /^env\d(\w+)$/.exec(s))) return ENVELOPE[m[1]] || '';
    if ((m = /^matrix\d(\w+)$/.exec(s))) return MATRIX[m[1]] || '';
    if (/^macro\d$/.test(s)) return GLOBAL.macro;
    if (/^slicerStep\d+$/.test(s)) return GLOBAL.slicerStep;
    return Object.prototype.hasOwnProperty.call(GLOBAL, s) ? GLOBAL[s] : '';
  }

  // Every line there is, for checking that each fits where it is shown.
  function allLines() {
    return [SOURCE, FILTER, FILTER_LFO, LFO, ENVELOPE, MATRIX, GLOBAL].flatMap((t) => Object.values(t));
  }

  return { helpFor, allLines };
});
