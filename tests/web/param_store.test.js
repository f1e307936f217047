// The page's copy of the parameter positions: snapshot and events in, edits
// out, listeners by index.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fixture = require('./snapshot_fixture.json');
const S = require('../../resources/web/param_store.js');

function storeWithLog() {
  const store = S.createStore(fixture.params);
  const sent = [];
  store.setSender((id, x) => sent.push([id, x]));
  return { store, sent };
}

test('starts at every default, in normalised units', () => {
  const { store } = storeWithLog();
  assert.equal(store.count, fixture.params.length);
  assert.equal(store.value(store.indexOf('osc1Filter1Cutoff')), 1);
  assert.equal(store.value(store.indexOf('osc1Pitch')), 0.5);
  assert.ok(Math.abs(store.value(store.indexOf('futureKnob')) - Math.SQRT1_2) < 1e-12, 'skew 2 default');
  assert.ok(Math.abs(store.plainById('volume') + 6) < 1e-9);
  assert.equal(store.indexOf('nope'), -1);
  assert.ok(Number.isNaN(store.plainById('nope')));
});

test('events update only the named parameters and tell only their listeners', () => {
  const { store, sent } = storeWithLog();
  const calls = [];
  const cut = store.indexOf('osc1Filter1Cutoff');
  store.onValue(cut, (x, origin) => calls.push(['cutoff', x, origin]));
  store.onValue(store.indexOf('reverbMix'), (x) => calls.push(['mix', x]));
  assert.equal(store.applyValues({ osc1Filter1Cutoff: 0.5, unknownId: 0.3, osc1Pitch: 0.5 }), 1, 'pitch was already there');
  assert.deepEqual(calls, [['cutoff', 0.5, 'engine']]);
  assert.equal(store.plain(cut), 1268.75);
  assert.equal(store.applyValues({ osc1Filter1Cutoff: 0.5 }), 0, 'an unchanged value tells nobody');
  assert.equal(store.applyValues(null), 0);
  assert.deepEqual(sent, [], 'engine values are never sent back');
});

test('edits snap where the engine puts them and go out once each', () => {
  const { store, sent } = storeWithLog();
  const pitch = store.indexOf('osc1Pitch');
  const heard = [];
  store.onValue(pitch, (x, origin) => heard.push(origin));
  store.edit(pitch, 0.52);
  store.edit(store.indexOf('osc1Wave'), 0.33);
  store.edit(store.indexOf('reverbMix'), 0.4321);
  store.editPlain(store.indexOf('osc1Filter1Cutoff'), 1268.75);
  store.edit(-1, 0.5);
  assert.deepEqual(sent, [['osc1Pitch', 25 / 48], ['osc1Wave', 0.4], ['reverbMix', 0.4321], ['osc1Filter1Cutoff', 0.5]]);
  assert.equal(store.plain(pitch), 1);
  assert.deepEqual(heard, ['user']);
});

test('modulation positions: listed ones move, the rest stop', () => {
  const { store } = storeWithLog();
  const pos = store.indexOf('osc1Pos');
  const mix = store.indexOf('reverbMix');
  const seen = [];
  store.onMove(pos, (m) => seen.push(['pos', m]));
  store.onMove(mix, (m) => seen.push(['mix', m]));
  store.applyMoves({ osc1Pos: 0.25, reverbMix: 0.5, nope: 0.1, volume: -1 });
  store.applyMoves({ osc1Pos: 0.3 });
  store.applyMoves({ osc1Pos: 0.3 });
  store.clearMoves();
  assert.deepEqual(seen, [['pos', 0.25], ['mix', 0.5], ['pos', 0.3], ['mix', -1], ['pos', -1]]);
  assert.equal(store.movedCount(), 0);
  assert.equal(store.move(pos), -1);
});
