// The panel's logic that needs no DOM: destination pickers that reach every
// parameter, why a source is silent, the keyboard's edges (the panel itself
// is tried in a real engine: chromium/panel.test.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const L = require('../../resources/web/layout_plan.js');
const S = require('../../resources/web/param_store.js');
const Mod = require('../../resources/web/app_modulation.js');

// A catalogue with every id the panel places, all continuous but each
// source's Type.
function fullCatalogue() {
  const params = [];
  for (const def of L.allGroupDefs()) {
    for (const id of def.ids) {
      if (params.some((p) => p.id === id)) continue;
      params.push(/^osc\dType$/.test(id) ? { id, name: id, kind: 'choice', min: 0, max: 4, choices: L.TYPE_NAMES } : { id, name: id, kind: 'continuous' });
    }
  }
  params.push({ id: 'unplaced', name: 'Unplaced', kind: 'continuous' });
  const store = S.createStore(params);
  return { store, plan: L.buildPlan(store) };
}

test('the destination picker lists every parameter by section and each source by its type', () => {
  const { store, plan } = fullCatalogue();
  const continuous = (info) => info.kind === 0;
  const types = [0, 1, 2, 3, 4, 0, 0, 2];
  const items = Mod.targetItems(store, plan, continuous, (k) => types[k - 1]);
  assert.ok(items.length > 400, 'more than the old cut-off of 400');
  const ids = items.map((it) => it.value);
  assert.equal(new Set(ids).size, ids.length, 'each parameter once');
  // Everything is listed but what a source's type does not play.
  const typeTails = { 0: /^(Wave|Pos|Sub|Fold|Symmetry|Mode|Length|Grain|Density|Spray)$/, 1: /^(Exciter|Input|Gate|ExAttack|ExDecay|ExSustain|Colour|Model|Structure|Bright|Damping|Strike|Bbd|Invert)$/,
    2: /^Fm/, 3: /^Pd/, 4: /^Air/ };
  for (const info of store.infos) {
    if (!continuous(info)) continue;
    const m = /^osc(\d)(.*)$/.exec(info.id);
    const t = m ? types[m[1] - 1] : -1;
    const foreign = m && Object.entries(typeTails).some(([type, re]) => Number(type) !== t && re.test(m[2]));
    assert.equal(ids.includes(info.id), !foreign, info.id);
  }
  for (const id of ['osc8Filter2Cutoff', 'filter1Cutoff', 'filter2LfoBRate', 'reverbMix', 'delayFeedback', 'macro8', 'unplaced', 'osc2Structure', 'osc8FmIndex']) {
    assert.ok(ids.includes(id), id);
  }
  // Sections come in one run each, in the panel's order, and name their place.
  const runs = [];
  for (const it of items) if (runs[runs.length - 1] !== it.group) runs.push(it.group);
  assert.equal(new Set(runs).size, runs.length, 'no section is split');
  assert.equal(items.find((it) => it.value === 'osc8Filter2Cutoff').group, 'Source 8 \u00b7 Filter B');
  assert.equal(items.find((it) => it.value === 'filter1Attack').group, 'Sum filter A \u00b7 Envelope');
  assert.equal(items.find((it) => it.value === 'osc3FmIndex').group, 'Source 3 \u00b7 FM');
  assert.equal(items.find((it) => it.value === 'reverbMix').group, 'Reverb');
  assert.ok(runs.indexOf('Source 1') < runs.indexOf('Source 8 \u00b7 Filter B') && runs.indexOf('Source 8 \u00b7 Filter B') < runs.indexOf('Macros'));
});

test('a source that does not sound says why', () => {
  const cases = [
    [1, 1, true, ''], [4, 4, true, ''],
    [5, 4, true, 'Source 5 is silent: \u201cSources\u201d is 4, so only sources 1\u20134 play.'],
    [2, 1, true, 'Source 2 is silent: \u201cSources\u201d is 1, so only source 1 plays.'],
    [3, 8, false, 'Source 3 is silent: it is switched off.'],
    [8, 2, false, 'Source 8 is silent: \u201cSources\u201d is 2, so only sources 1\u20132 play, and it is switched off.'],
  ];
  for (const [k, count, on, want] of cases) assert.equal(L.sourceSilence(k, count, on), want);
});

test('the keyboard finds the notes beyond its keys and names the computer keys', () => {
  const K = require('../../resources/web/keyboard.js');
  assert.deepEqual(K.offBoard(new Set([20, 60, 100, 35, 97]), 36, 96), { below: [20, 35], above: [97, 100] });
  assert.deepEqual(K.offBoard([], 36, 96), { below: [], above: [] });
  assert.deepEqual(['KeyA', 'Semicolon', 'Quote'].map(K.keyLetter), ['A', ';', '\u2019']);
});
