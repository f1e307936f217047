// Where every parameter of a catalogue ends up on the panel.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fixture = require('./snapshot_fixture.json');
const S = require('../../resources/web/param_store.js');
const L = require('../../resources/web/layout_plan.js');

test('every parameter gets exactly one place; unknown ones go to Other', () => {
  const store = S.createStore(fixture.params);
  const plan = L.buildPlan(store);
  const count = new Map();
  for (const g of plan.groups.values()) for (const it of g.items) count.set(it.index, (count.get(it.index) || 0) + 1);
  assert.equal(count.size, store.count);
  assert.ok([...count.values()].every((n) => n === 1));
  assert.deepEqual(plan.group('other').items.map((it) => store.info(it.index).id), ['futureKnob']);
  assert.equal(plan.groupOf(store.indexOf('osc1Filter1Cutoff')), 'src.f1.main.1');
  assert.equal(plan.groupOf(store.indexOf('osc1KeyLow')), 'src.ranges.1');
  assert.equal(plan.label(store.indexOf('osc1Filter1Cutoff')), 'Cutoff');
  assert.equal(plan.label(store.indexOf('osc1FmIndex')), 'Index');
  assert.equal(plan.group('src.fm.2').items.length, 0, 'a source the catalogue lacks gives empty groups');
});

test('the full catalogue layout names every id of the eight sources once', () => {
  const ids = new Set();
  for (const def of L.allGroupDefs()) for (const id of def.ids) {
    assert.ok(!ids.has(id), 'twice: ' + id);
    ids.add(id);
  }
  // 1 + 8 x 117 + 32 range limits + the 228 global parameters of the catalogue.
  assert.equal(ids.size, 1197);
});

test('labels drop the prefixes their group already says', () => {
  const cases = [
    ['1 Filter A LFO 1 rate', ['Filter A ', 'LFO 1 '], 'Rate'],
    ['3 FM carrier ratio', ['FM '], 'Carrier ratio'],
    ['Tape hiss mode', ['Tape '], 'Hiss mode'],
    ['Filter A ', ['Filter A '], 'Filter A '],
    ['Volume', [], 'Volume'],
  ];
  for (const [name, strip, want] of cases) assert.equal(L.shortLabel(name, strip), want);
});

test('Type and Wave decide which controls a source shows', () => {
  const v = (t, w) => L.sourceView(t, w);
  assert.deepEqual([v(0, 7).typeGroup, v(0, 7).usesPosition, v(0, 7).showSample], ['wave', true, false]);
  assert.deepEqual([v(0, 0).usesPosition, v(0, 11).usesPosition, v(0, 39).usesPosition, v(0, 39).showTablePicker], [false, false, true, true]);
  assert.deepEqual([v(0, 40).showSample, v(0, 40).usesFold], [true, false]);
  assert.deepEqual([v(2, 40).typeGroup, v(2, 40).showSample, v(2, 40).usesSub], ['fm', false, false]);
  assert.equal(v(3.9, 0).typeGroup, 'pd', 'a choice value used as an index is truncated');
  assert.equal(v(9, 0).typeGroup, 'air');
  assert.deepEqual([3, 10, 12, 26, 29, 38].map(L.isWavetable), [true, true, true, true, true, true]);
  assert.deepEqual([0, 2, 11, 27, 28, 39, 40].map(L.isWavetable), [false, false, false, false, false, false, false]);
});
