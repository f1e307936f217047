// Where every parameter sits on the panel: groups of ids by page, the short
// labels inside a titled group, and which groups a source's Type and Wave
// bring forward. Anything the catalogue has that the plan does not name
// still gets a control, in an "Other" group, so no parameter is unreachable.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.CorvLayout = factory();
})(typeof globalThis !== 'undefined' ? globalThis : this, function () {
  'use strict';

  const SOURCE_COUNT = 8;
  const TYPE_NAMES = ['Wave', 'Resonator', 'FM', 'Phase distortion', 'Air'];
  const TYPE_GROUPS = ['wave', 'resonator', 'fm', 'pd', 'air'];
  const WAVE_USER = 39;
  const WAVE_SAMPLE = 40;

  const SOURCE_TAILS = {
    head: ['On', 'Type'],
    osc: ['Wave', 'Pos', 'Level', 'Pitch', 'Pan', 'Sub', 'Fold', 'Symmetry'],
    sample: ['Mode', 'Length', 'Grain', 'Density', 'Spray'],
    resonator: ['Exciter', 'Input', 'Gate', 'ExAttack', 'ExDecay', 'ExSustain', 'Colour', 'Model',
      'Structure', 'Bright', 'Damping', 'Strike', 'Bbd', 'Invert'],
    fm: ['FmAlgorithm', 'FmRatioMode', 'FmVelocity', 'FmCarrierEnv', 'FmCarrier', 'FmModulator', 'FmIndex',
      'FmHarmonics', 'FmFeedback', 'FmDetune', 'FmMix', 'FmModEnv'],
    pd: ['PdShape', 'PdShape2', 'PdAmount', 'PdResonance', 'PdSkew', 'PdEnv', 'PdAttack', 'PdDecay',
      'PdSustain', 'PdResEnv', 'PdVelocity'],
    air: ['AirType', 'AirColour', 'AirTrack'],
    amp: ['AmpAttack', 'AmpAttackCurve', 'AmpDecay', 'AmpDecayCurve', 'AmpSustain', 'AmpRelease', 'AmpReleaseCurve'],
    routing: ['Routing'],
    ranges: ['KeyLow', 'KeyHigh', 'VelLow', 'VelHigh'],
  };

  const FILTER_TAILS = {
    main: ['On', 'Type', 'Cutoff', 'Res', 'Key', 'Env'],
    env: ['Attack', 'AttackCurve', 'Decay', 'DecayCurve', 'Sustain', 'Release', 'ReleaseCurve'],
    lfo1: ['LfoAShape', 'LfoARate', 'LfoADepth', 'LfoAReset', 'LfoASingle', 'LfoAPolarity', 'LfoADest'],
    lfo2: ['LfoBShape', 'LfoBRate', 'LfoBDepth', 'LfoBReset', 'LfoBSingle', 'LfoBPolarity', 'LfoBDest'],
  };

  function range(n, fn) {
    const out = [];
    for (let i = 1; i <= n; i++) out.push(fn(i));
    return out;
  }

  // Global groups: key, page, title, ids, and the prefixes the labels drop.
  const GLOBAL_GROUPS = [
    { key: 'allsources', page: 'sources', title: 'All sources', ids: ['tune', 'spread'] },
    { key: 'sum.routing', page: 'voice', title: 'Filter routing', ids: ['filterRouting'] },
    { key: 'pitch', page: 'voice', title: 'Pitch', ids: ['glide', 'sweep', 'sweepTime'] },
    { key: 'vibrato', page: 'voice', title: 'Vibrato', ids: ['vibRate', 'vibDepth'] },
    { key: 'chord', page: 'voice', title: 'Chord', ids: ['chordOn', 'chordQuality', 'chordBass', 'chordType'] },
    { key: 'arp', page: 'voice', title: 'Arpeggiator', ids: ['arpOn', 'arpHold', 'arpMode', 'arpRate', 'arpOctaves', 'arpGate', 'arpSwing'] },
    { key: 'tempo', page: 'voice', title: 'Tempo', ids: ['slicerTempo'] },
    { key: 'modwheel', page: 'voice', title: 'Mod wheel', ids: ['modDest'] },
    { key: 'output', page: 'voice', title: 'Output', ids: ['volume'] },
    { key: 'ensemble', page: 'effects', title: 'Ensemble', ids: ['fxOn', 'fxBbd', 'fxType', 'fxRate', 'fxDepth', 'fxMix'] },
    { key: 'phaser', page: 'effects', title: 'Phaser', ids: ['phaserOn', 'phaserStages', 'phaserRate', 'phaserDepth', 'phaserFeedback', 'phaserWidth'] },
    { key: 'lofi.drift', page: 'effects', title: 'Drift', strip: ['Drift '], ids: ['driftOn', 'driftDepth', 'driftRate', 'driftShape'] },
    { key: 'lofi.wow', page: 'effects', title: 'Wow', strip: ['Wow '], ids: ['wowOn', 'wowDepth', 'wowRate', 'wowShape', 'wowPlace'] },
    { key: 'lofi.flutter', page: 'effects', title: 'Flutter', strip: ['Flutter '], ids: ['flutterOn', 'flutterDepth', 'flutterRate', 'flutterPlace'] },
    { key: 'lofi.crush', page: 'effects', title: 'Crush', strip: ['Crush '], ids: ['crushOn', 'crushMix', 'crushBits', 'crushRate', 'crushPlace'] },
    { key: 'lofi.tape', page: 'effects', title: 'Tape', strip: ['Tape '], ids: ['tapeOn', 'tapeDrive', 'tapeHiss', 'tapeHissMode', 'tapePlace', 'tapeMachine', 'tapeDropouts'] },
    { key: 'lofi.vinyl', page: 'effects', title: 'Vinyl', strip: ['Vinyl '], ids: ['vinylOn', 'vinylCrackle', 'vinylNoise', 'vinylWear', 'vinylPlace', 'vinylMode'] },
    { key: 'delay', page: 'effects', title: 'Delay', ids: ['delayOn', 'delayBbd', 'delayMix', 'delaySync', 'delayTime', 'delayNote', 'delayFeedback', 'delayMode', 'delayLoCut', 'delayHiCut'] },
    { key: 'reverb', page: 'effects', title: 'Reverb', ids: ['reverbOn', 'reverbType', 'reverbMix', 'reverbPredelay', 'reverbSize', 'reverbDecay', 'reverbDamp', 'reverbLoCut', 'reverbMod', 'reverbWidth', 'reverbFreeze', 'reverbShimmer', 'reverbShift'] },
    { key: 'slicer', page: 'effects', title: 'Slicer', ids: ['slicerOn', 'slicerRate', 'slicerLength', 'slicerDepth', 'slicerGate', 'slicerPlace'] },
    { key: 'slicer.steps', page: 'effects', title: 'Slicer steps', ids: range(16, (j) => 'slicerStep' + j) },
    ...range(4, (k) => ({
      key: 'lfo' + k, page: 'mod', title: 'LFO ' + k, strip: ['LFO ' + k + ' '],
      ids: ['Shape', 'Rate', 'Depth', 'Reset', 'Single', 'Polarity'].map((t) => 'lfo' + k + t),
    })),
    ...range(2, (k) => ({
      key: 'env' + k, page: 'mod', title: 'Envelope ' + k, strip: ['Envelope ' + k + ' '],
      ids: ['Attack', 'Decay', 'Sustain', 'Release', 'Amount', 'AttackCurve', 'DecayCurve', 'ReleaseCurve'].map((t) => 'env' + k + t),
    })),
    { key: 'matrix', page: 'mod', title: 'Matrix', ids: [].concat(...range(8, (k) => ['matrix' + k + 'Source', 'matrix' + k + 'Amount'])) },
    { key: 'macros', page: 'mod', title: 'Macros', ids: range(8, (k) => 'macro' + k) },
  ];

  // The groups of one source k (1..8).
  function sourceGroups(k) {
    const id = (tail) => 'osc' + k + tail;
    const groups = [
      { key: 'src.head', ids: SOURCE_TAILS.head.map(id), title: 'Source ' + k },
      { key: 'src.osc', ids: SOURCE_TAILS.osc.map(id), title: 'Oscillator' },
      { key: 'src.sample', ids: SOURCE_TAILS.sample.map(id), title: 'Sample playback' },
      { key: 'src.resonator', ids: SOURCE_TAILS.resonator.map(id), title: 'Resonator' },
      { key: 'src.fm', ids: SOURCE_TAILS.fm.map(id), title: 'FM', strip: ['FM '] },
      { key: 'src.pd', ids: SOURCE_TAILS.pd.map(id), title: 'Phase distortion', strip: ['PD '] },
      { key: 'src.air', ids: SOURCE_TAILS.air.map(id), title: 'Air', strip: ['Air '] },
      { key: 'src.amp', ids: SOURCE_TAILS.amp.map(id), title: 'Amp envelope', strip: ['Amp '] },
      { key: 'src.routing', ids: SOURCE_TAILS.routing.map(id), title: 'Filter routing' },
      { key: 'src.ranges', ids: SOURCE_TAILS.ranges.map(id), title: 'Key and velocity range' },
    ];
    for (const f of [1, 2]) groups.push(...filterGroups('osc' + k + 'Filter' + f, 'src.f' + f));
    return groups.map((g) => Object.assign({ page: 'sources', source: k }, g));
  }

  function filterGroups(prefix, keyBase) {
    const letter = keyBase.endsWith('1') ? 'A' : 'B';
    const strip = ['Filter ' + letter + ' '];
    const id = (tail) => prefix + tail;
    return [
      { key: keyBase + '.main', ids: FILTER_TAILS.main.map(id), title: 'Filter ' + letter, strip },
      { key: keyBase + '.env', ids: FILTER_TAILS.env.map(id), title: 'Envelope', strip },
      { key: keyBase + '.lfo1', ids: FILTER_TAILS.lfo1.map(id), title: 'LFO 1', strip: strip.concat(['LFO 1 ']) },
      { key: keyBase + '.lfo2', ids: FILTER_TAILS.lfo2.map(id), title: 'LFO 2', strip: strip.concat(['LFO 2 ']) },
    ];
  }

  function sumFilterGroups() {
    return [].concat(filterGroups('filter1', 'sum.f1'), filterGroups('filter2', 'sum.f2'))
      .map((g) => Object.assign({ page: 'voice' }, g));
  }

  function allGroupDefs() {
    const defs = [{ key: 'sources', page: 'sources', title: 'Sources', ids: ['oscCount'] }];
    for (let k = 1; k <= SOURCE_COUNT; k++) defs.push(...sourceGroups(k));
    defs.push(...sumFilterGroups());
    defs.push(...GLOBAL_GROUPS);
    return defs;
  }

  function capitalise(s) {
    return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
  }

  // "1 Filter A LFO 1 rate" in the group "LFO 1" of a filter reads "Rate".
  function shortLabel(name, strip) {
    let s = String(name).replace(/^\d+ /, '');
    for (const p of strip || []) {
      if (s.startsWith(p) && s.length > p.length) s = s.slice(p.length);
    }
    return capitalise(s);
  }

  // Resolves the plan against a catalogue: each group with the indexes of
  // the ids the catalogue has (missing ids are skipped), plus the "Other"
  // groups for every parameter no group names.
  function buildPlan(store) {
    const groups = new Map();
    const placed = new Set();
    const groupOf = new Map();
    const labels = new Map();
    for (const def of allGroupDefs()) {
      const items = [];
      for (const id of def.ids) {
        const i = store.indexOf(id);
        if (i < 0 || placed.has(i)) continue;
        placed.add(i);
        items.push({ index: i, label: shortLabel(store.info(i).name, def.strip) });
      }
      const key = def.source ? def.key + '.' + def.source : def.key;
      const group = { key, page: def.page, title: def.title, source: def.source || 0, items };
      groups.set(key, group);
      for (const it of items) {
        groupOf.set(it.index, key);
        labels.set(it.index, it.label);
      }
    }
    const other = [];
    for (const info of store.infos) {
      if (placed.has(info.index)) continue;
      other.push({ index: info.index, label: info.name });
      groupOf.set(info.index, 'other');
      labels.set(info.index, info.name);
    }
    groups.set('other', { key: 'other', page: 'voice', title: 'Other', source: 0, items: other });
    return {
      groups,
      group: (key) => groups.get(key) || { key, page: '', title: '', source: 0, items: [] },
      groupOf: (i) => groupOf.get(i) || '',
      label: (i) => labels.get(i) || (store.info(i) ? store.info(i).name : ''),
      sourceGroup: (name, k) => groups.get(name + '.' + k) || { key: name, page: 'sources', title: '', source: k, items: [] },
    };
  }

  function isWavetable(w) {
    return (w >= 3 && w <= 10) || (w >= 12 && w <= 26) || (w >= 29 && w <= 38);
  }

  // What a source's editor brings forward for its Type and Wave.
  function sourceView(type, wave) {
    const t = Math.max(0, Math.min(TYPE_GROUPS.length - 1, Math.trunc(type) || 0));
    const w = Math.trunc(wave) || 0;
    const isWave = t === 0;
    return {
      typeGroup: TYPE_GROUPS[t],
      showWave: isWave,
      showSample: isWave && w === WAVE_SAMPLE,
      showTablePicker: isWave && w === WAVE_USER,
      usesPosition: isWave && (isWavetable(w) || w === WAVE_USER),
      usesSub: isWave,
      usesFold: isWave && w !== WAVE_SAMPLE,
    };
  }

  // Why source k (1..8) does not sound, or '' when it does: beyond the
  // "Sources" count (activeCount) or switched off.
  function sourceSilence(k, activeCount, isOn) {
    const reasons = [];
    if (k > activeCount) reasons.push('\u201cSources\u201d is ' + activeCount + ', so only source' + (activeCount === 1 ? ' 1 plays' : 's 1\u2013' + activeCount + ' play'));
    if (!isOn) reasons.push('it is switched off');
    return reasons.length ? 'Source ' + k + ' is silent: ' + reasons.join(', and ') + '.' : '';
  }

  return {
    SOURCE_COUNT,
    sourceSilence,
    TYPE_NAMES,
    TYPE_GROUPS,
    WAVE_USER,
    WAVE_SAMPLE,
    SOURCE_TAILS,
    FILTER_TAILS,
    allGroupDefs,
    shortLabel,
    buildPlan,
    isWavetable,
    sourceView,
  };
});
