// Presets as the page saves, loads, imports and finds them.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fixture = require('./snapshot_fixture.json');
const S = require('../../resources/web/param_store.js');
const PL = require('../../resources/web/preset_logic.js');

function live() {
  return { tables: Array(8).fill(''), samples: Array(8).fill(''), mods: Array(14).fill(''), macros: PL.normaliseMacros(null) };
}

test('loading a preset sends what differs and resets what it does not list', () => {
  const store = S.createStore(fixture.params);
  store.applyValues({ reverbMix: 0.9, osc1Pitch: 0.5 });
  const state = live();
  state.samples[2] = 'Factory/Gong C3.wav';
  state.mods[0] = 'osc1Pos';
  const plan = PL.planPresetLoad(store, fixture.factory[1], state);
  const byId = Object.fromEntries(plan.params.map(([i, x]) => [store.info(i).id, x]));
  assert.deepEqual(Object.keys(byId).sort(), ['osc1Filter1Cutoff', 'osc1Pitch', 'reverbMix', 'reverbOn']);
  assert.equal(byId.osc1Filter1Cutoff, 0.5);
  assert.equal(byId.osc1Pitch, 0.25);
  assert.equal(byId.reverbMix, 0.3, 'an unlisted parameter returns to its default');
  assert.deepEqual(plan.samples, [[0, 'Factory/Harp D4.wav'], [2, '']]);
  assert.deepEqual(plan.tables, []);
  assert.deepEqual(plan.mods, Array(14).fill(''), 'targets the preset does not name are cleared');
  assert.equal(plan.macros, null, 'both have no macros');
  assert.equal(plan.name, 'Dark Pluck');
});

test('a saved preset loads back without a single call', () => {
  const store = S.createStore(fixture.params);
  store.applyValues({ osc1Filter1Cutoff: 0.37, osc1Wave: 0.2, futureKnob: 0.123 });
  const state = live();
  state.tables[1] = 'Harmonics.wav';
  state.mods[6] = 'reverbMix';
  state.macros = PL.normaliseMacros({ names: ['Bright'], links: [{ macro: 1, id: 'osc1Filter1Cutoff', amount: 0.3 }] });
  const preset = PL.presetFromState(store, { name: 'Mine', pack: 'Pads', category: 'Pad' }, state);
  assert.equal(Object.keys(preset.values).length, fixture.params.length, 'every parameter by id, in plain units');
  assert.equal(preset.values.osc1Wave, 1);
  assert.deepEqual(preset.tables, { osc2: 'Harmonics.wav' });
  assert.equal(preset.mods.m1, 'reverbMix');
  assert.equal(Object.keys(preset.mods).length, 14);
  const plan = PL.planPresetLoad(store, JSON.parse(PL.presetFileText(preset)), state);
  assert.deepEqual([plan.params.length, plan.tables.length, plan.samples.length, plan.mods, plan.macros], [0, 0, 0, null, null]);
  assert.equal(JSON.parse(PL.presetFileText(preset)).format, 'corvalune-preset');
});

test('macro objects keep only what the instance accepts', () => {
  const m = PL.normaliseMacros({
    names: ['A', 5, 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'],
    links: [
      { macro: 1, id: 'osc1Pos', amount: 2 },
      { macro: 0, id: 'x', amount: 0.5 }, { macro: 9, id: 'x', amount: 0.5 }, { macro: 1.5, id: 'x', amount: 0.5 },
      { macro: '1', id: 'x', amount: 0.5 }, { macro: 2, id: 7, amount: 0.5 }, { macro: 2, id: 'y' }, null,
      { macro: 8, id: 'reverbMix', amount: -0.25 },
    ],
  });
  assert.deepEqual(m.names, ['A', '', 'C', 'D', 'E', 'F', 'G', 'H']);
  assert.deepEqual(m.links, [{ amount: 1, id: 'osc1Pos', macro: 1 }, { amount: -0.25, id: 'reverbMix', macro: 8 }]);
  assert.ok(PL.sameMacros({ links: [], names: [] }, null));
});

test('imported files: a preset, a pack, an array of presets, or nothing usable', () => {
  const one = PL.parseImport(JSON.stringify({ format: 'corvalune-preset', version: 1, name: 'Solo', pack: 'P', values: {} }));
  assert.deepEqual([one.kind, one.pack, one.presets.length], ['preset', 'P', 1]);
  const packText = PL.packFileText('Keys', [{ name: 'A', values: { volume: -3 } }, { name: 'B', values: {}, origin: 'user' }]);
  const pack = PL.parseImport(packText);
  assert.deepEqual([pack.kind, pack.pack, pack.presets.map((p) => p.name)], ['pack', 'Keys', ['A', 'B']]);
  assert.ok(pack.presets.every((p) => p.pack === 'Keys' && p.format === 'corvalune-preset' && p.origin === undefined));
  const arr = PL.parseImport(JSON.stringify([{ format: 'corvalune-preset', name: 'X', values: {} }, { name: 'no values' }]));
  assert.deepEqual([arr.kind, arr.presets.length], ['presets', 1]);
  for (const bad of ['not json', '{"format":"other","values":{}}', '{"format":"corvalune-preset","name":"x"}', '[]', '{"format":"corvalune-preset","values":{},"name":"  "}']) {
    assert.ok(PL.parseImport(bad).error, bad);
  }
});

test('search, origin, category and favourites narrow the browser list', () => {
  const list = [
    { name: 'Dark Pluck', category: 'Pluck', author: 'Ardane', pack: 'Factory', description: 'woody', origin: 'factory' },
    { name: 'Glass Pad', category: 'Pad', author: 'Me', pack: 'Mine', description: 'shimmering glass', origin: 'user' },
    { name: 'Bass Drone', category: 'Bass', author: 'Ardane', pack: 'Factory', description: '', origin: 'factory' },
  ];
  const names = (f, fav) => PL.filterPresets(list, f, fav).map((p) => p.name);
  assert.deepEqual(names({ query: 'glass' }), ['Glass Pad']);
  assert.deepEqual(names({ query: 'ardane drone' }), ['Bass Drone'], 'every word must match');
  assert.deepEqual(names({ origin: 'factory' }), ['Dark Pluck', 'Bass Drone']);
  assert.deepEqual(names({ category: 'Pad' }), ['Glass Pad']);
  assert.deepEqual(names({ origin: 'user', pack: 'Mine' }), ['Glass Pad']);
  assert.deepEqual(names({ origin: 'favourites' }, new Set([PL.presetKey(list[2])])), ['Bass Drone']);
  assert.deepEqual(PL.categoryCounts(list.concat([{ name: 'Z', category: 'Pad' }])), [['Bass', 1], ['Pad', 2], ['Pluck', 1]]);
  assert.equal(PL.neighbour(list, list[2], 1).name, 'Dark Pluck', 'wraps around');
  assert.equal(PL.neighbour(list, null, -1).name, 'Bass Drone');
  assert.equal(PL.neighbour([], null, 1), null);
});

test('names are cleaned as the instance cleans them', () => {
  const cases = [[' My: Pad? ', 'My Pad'], ['a"#@,;:<>*^|?\\/b', 'ab'], ['  ', ''], ['Bass / Lead', 'Bass  Lead']];
  for (const [raw, want] of cases) assert.equal(PL.cleanName(raw), want);
});

test('the arrows step through what the browser shows, and through everything once it is closed', () => {
  const list = [
    { name: 'Acid Bass', category: 'Bass', origin: 'factory' }, { name: 'Glass Pad', category: 'Pad', origin: 'factory' },
    { name: 'Sub Bass', category: 'Bass', origin: 'factory' }, { name: 'Mine', category: 'Lead', origin: 'user' },
  ];
  const search = { origin: 'all', category: '', pack: '', query: 'bass' };
  const names = (l) => l.map((p) => p.name);
  assert.deepEqual(names(PL.stepList(list, search, new Set(), true)), ['Acid Bass', 'Sub Bass']);
  assert.deepEqual(names(PL.stepList(list, search, new Set(), false)), names(list), 'a closed search narrows nothing');
  assert.deepEqual(names(PL.stepList(list, { query: 'nothing' }, new Set(), true)), names(list), 'an empty view steps through all');
  assert.equal(PL.neighbour(PL.stepList(list, search, new Set(), false), list[0], 1).name, 'Glass Pad');
  assert.equal(PL.neighbour(PL.stepList(list, search, new Set(), true), list[0], 1).name, 'Sub Bass');
});

test('a preset can be saved under every factory category and the user\'s own', () => {
  assert.deepEqual(PL.FACTORY_CATEGORIES, ['Atmosphere', 'Bass', 'Bell', 'Choir', 'Clap', 'Hat', 'Keys', 'Kick', 'Lead', 'Lo-fi',
    'Other', 'Pad', 'Percussion', 'Pluck', 'Rhythm', 'Snare', 'Stabs', 'Strings']);
  assert.deepEqual(PL.saveCategories([]), PL.FACTORY_CATEGORIES, 'without presets all 18 are there');
  const cats = PL.saveCategories([{ category: 'Bass' }, { category: 'Drones' }, { category: ' Arps ' }, { category: '' }, { category: 3 }, null, { category: 'Drones' }]);
  assert.deepEqual(cats, PL.FACTORY_CATEGORIES.concat(['Arps', 'Drones']));
});
