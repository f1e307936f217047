// The page's settings, display modes, build stamp and change log text.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const A = Object.assign({}, require('../../resources/web/app_settings.js'), require('../../resources/web/app_dialogs.js'));

test('saved settings are checked field by field', () => {
  assert.deepEqual(A.mergeSettings(null), A.DEFAULT_SETTINGS);
  const s = A.mergeSettings({ midiChannel: 5, scale: 1.5, display: 'waterfall', meter: false, showMoves: false, keyboardOctave: 4,
    favourites: ['a', 3, 'b'], author: 'Me', page: 'effects', source: 8, extra: 1 });
  assert.deepEqual(s, Object.assign({}, A.DEFAULT_SETTINGS, { midiChannel: 5, scale: 1.5, display: 'waterfall', meter: false,
    showMoves: false, keyboardOctave: 4, favourites: ['a', 'b'], author: 'Me', page: 'effects', source: 8 }));
  const bad = A.mergeSettings({ midiChannel: 17, scale: 3, display: 'x', meter: 'yes', keyboardOctave: 2.5, favourites: 'a', page: 'nope', source: 0 });
  assert.deepEqual(bad, A.DEFAULT_SETTINGS);
  assert.notEqual(A.mergeSettings(null).favourites, A.DEFAULT_SETTINGS.favourites, 'defaults are copied, not shared');
});

test('each display mode asks the instance for the right feeds', () => {
  const cases = [['scope', ['scope', false]], ['spectrum', ['spectrum', false]], ['both', ['spectrum', true]],
    ['waterfall', ['waterfall', false]], ['off', ['off', false]], ['other', ['scope', false]]];
  for (const [mode, want] of cases) assert.deepEqual(A.scopeCall(mode), want, mode);
});

test('build stamp and change log read as text', () => {
  assert.equal(A.buildDate('2611261623'), '2026-11-26 16:23');
  assert.equal(A.buildDate('dev'), 'dev');
  const blocks = A.markdownBlocks('# Changelog\nIntro line.\n\n## 1.2.0 - 2026-01-01\n### Added\n- One\n- Two\n### Fixed\n* Three\n');
  assert.deepEqual(blocks, [
    { tag: 'h2', text: 'Changelog' }, { tag: 'p', text: 'Intro line.' }, { tag: 'h3', text: '1.2.0 - 2026-01-01' },
    { tag: 'h4', text: 'Added' }, { tag: 'ul', items: ['One', 'Two'] }, { tag: 'h4', text: 'Fixed' }, { tag: 'ul', items: ['Three'] },
  ]);
  assert.deepEqual(A.markdownBlocks(''), []);
});

test('the Size menu offers the whole range the instance accepts and shows the size in use', () => {
  const Shell = require('../../resources/web/shell.js');
  assert.equal(Shell.SCALES[0], 0.5);
  assert.equal(Shell.SCALES[Shell.SCALES.length - 1], 2);
  assert.ok(Shell.SCALES.every((s, k) => k === 0 || s > Shell.SCALES[k - 1]), 'ascending');
  assert.ok(Shell.SCALES.includes(1));
  const cases = [[1, '1', '100 %'], [0.5, '0.5', '50 %'], [1.2495, '1.25', '125 %'], [0.7397, 'now', '74 %'], [2, '2', '200 %'], [0, '1', '100 %']];
  for (const [inUse, value, text] of cases) {
    const { choices, value: shown } = Shell.sizeChoices(inUse);
    assert.equal(shown, value, String(inUse));
    assert.equal(choices.find(([v]) => v === shown)[1], text, String(inUse));
    const scales = choices.map(([v]) => (v === 'now' ? inUse : Number(v)));
    assert.ok(scales.every((s, k) => k === 0 || s > scales[k - 1]), 'the size in use sits in order');
  }
  // A saved size from anywhere in the range is kept.
  assert.equal(A.mergeSettings({ scale: 0.75 }).scale, 0.75);
});
