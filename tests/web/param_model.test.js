// The normalised/plain rule of the catalogue, as the instance applies it to
// every "setParam", and the text of values with their units.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const P = require('../../resources/web/param_model.js');
const F = require('../../resources/web/value_format.js');

const rec = (o) => P.makeInfo(Object.assign({ id: 'p', name: 'P', section: 's', kind: 'continuous', min: 0, max: 1, def: 0, skew: 1, step: 0, unit: '%', choices: [] }, o), 0);
const cutoff = rec({ id: 'osc1Filter1Cutoff', min: 20, max: 20000, def: 20000, skew: 4, unit: 'Hz' });
const pitch = rec({ id: 'osc1Pitch', min: -24, max: 24, step: 1, unit: 'st' });
const toggle = rec({ kind: 'toggle', choices: ['Off', 'On'], unit: '' });
const choice8 = rec({ kind: 'choice', max: 7, unit: '', choices: ['1', '2', '3', '4', '5', '6', '7', '8'] });
const attack = rec({ min: 0.001, max: 20, def: 0.08, skew: 3.5, unit: 's' });

test('normalised and plain values follow the skew both ways', () => {
  assert.equal(P.toPlain(cutoff, 0.5), 1268.75);
  assert.equal(P.toNormalised(cutoff, 1268.75), 0.5);
  for (const info of [cutoff, attack, pitch]) {
    for (const x of [0, 0.1, 0.37, 0.5, 0.93, 1]) {
      assert.ok(Math.abs(P.toNormalised(info, P.toPlain(info, x)) - x) < 1e-12, info.id + ' ' + x);
    }
  }
  assert.equal(P.toPlain(cutoff, 1.7), 20000, 'positions above 1 clamp');
  assert.equal(P.toPlain(cutoff, -0.2), 20, 'positions below 0 clamp');
  assert.equal(P.toPlain(cutoff, 'x'), 20, 'a non-number counts as 0');
  assert.equal(P.toNormalised(cutoff, 1e9), 1);
});

test('legal values: clamped, toggles and choices rounded half away, steps snapped', () => {
  const cases = [
    [choice8, 2.5, 3],
    [pitch, -0.4, 0],
    [pitch, -0.5, -1],
    [pitch, 30, 24],
    [toggle, 0.62, 1],
    [toggle, 0.5, 1],
    [toggle, 0.49, 0],
    [cutoff, 1268.75, 1268.75],
  ];
  for (const [info, plain, want] of cases) assert.equal(P.legal(info, plain), want, `${info.id} ${plain}`);
  assert.ok(Object.is(P.legal(pitch, -0.4), 0), 'no negative zero');
  assert.equal(P.plainFromNormalised(toggle, 0.5), 1);
  assert.equal(P.plainFromNormalised(pitch, 0.51), 0, '0.48 st rounds to 0');
});

test('edits snap to the position the engine will report', () => {
  assert.equal(P.snapNormalised(choice8, 0.44), 3 / 7);
  assert.equal(P.snapNormalised(pitch, 0.52), 0.5208333333333334);
  assert.equal(P.snapNormalised(cutoff, 0.3333), 0.3333, 'free values are left alone');
  assert.equal(P.stepCount(choice8), 8);
  assert.equal(P.stepCount(pitch), 49);
  assert.equal(P.stepCount(cutoff), 0);
  assert.equal(P.plainFromNormalised(pitch, P.nudge(pitch, 0.5, 1)), 1, 'one notch is one semitone');
  assert.equal(P.plainFromNormalised(choice8, P.nudge(choice8, 1, 1)), 7, 'nudging stops at the end');
  assert.equal(P.defaultNormalised(cutoff), 1);
});

test('records from the meta JSON are made safe to compute with', () => {
  const info = P.makeInfo({ id: 'x', kind: 2, min: 0, max: 3, choices: ['a', 'b', 'c', 'd'] }, 7);
  assert.deepEqual([info.index, info.kind, info.skew, info.step, info.def], [7, 2, 1, 0, 0]);
  const broken = P.makeInfo({ id: 'y', min: 5, max: 5, skew: -1 }, 0);
  assert.equal(broken.skew, 1);
  assert.equal(P.toNormalised(broken, 5), 0, 'an empty range does not divide by zero');
  assert.ok(P.isBipolar(pitch) && !P.isBipolar(cutoff) && !P.isBipolar(toggle));
});

test('values read with their units', () => {
  const u = (unit, o) => rec(Object.assign({ unit }, o));
  const cases = [
    [cutoff, 1268.75, '1.27 kHz'], [cutoff, 20000, '20.0 kHz'], [cutoff, 440, '440 Hz'], [cutoff, 55.5, '55.5 Hz'],
    [u('Hz', { min: 0.02, max: 20 }), 1.5, '1.50 Hz'],
    [attack, 0.0005, '0.50 ms'], [attack, 0.08, '80.0 ms'], [attack, 0.375, '375 ms'], [attack, 1.25, '1.25 s'], [attack, 20, '20.0 s'],
    [u('%'), 0.5, '50%'], [u('%'), 0.055, '5.5%'], [u('%', { min: -1 }), -0.35, '-35%'], [u('%', { min: -1 }), 0.35, '+35%'],
    [pitch, -12, '-12 st'], [pitch, 7, '+7 st'], [pitch, 0, '0 st'], [u('st', { min: -12, max: 12 }), 0.5, '+0.50 st'],
    [u('pan', { min: -1 }), -0.3, 'L30'], [u('pan', { min: -1 }), 0.001, 'C'], [u('pan', { min: -1 }), 1, 'R100'],
    [u('dB', { min: -60, max: 24 }), -6, '-6.0 dB'], [u('dB', { min: -60, max: 24 }), 3, '+3.0 dB'],
    [u('note', { max: 127, step: 1 }), 60, 'C4'], [u('note', { max: 127, step: 1 }), 0, 'C-1'], [u('note', { max: 127, step: 1 }), 127, 'G9'],
    [u('deg', { max: 180 }), 90, '90\u00b0'], [u('ratio', { min: 1, max: 16 }), 4, '4.00\u00d7'], [u('BPM', { min: 60, max: 200 }), 138, '138.0 BPM'],
    [u('bit', { min: 4, max: 16 }), 12, '12.0 bit'], [u('vel', { min: 1, max: 127 }), 100, '100'], [u('ct', { max: 50 }), 12.5, '12.5 ct'],
    [toggle, 1, 'On'], [toggle, 0, 'Off'], [choice8, 2, '3'],
  ];
  for (const [info, plain, want] of cases) assert.equal(F.format(info, plain), want, `${info.unit} ${plain}`);
  assert.equal(F.formatNormalised(cutoff, 0.5), '1.27 kHz');
});

test('typed values turn back into legal plain values', () => {
  const note = rec({ unit: 'note', max: 127, step: 1 });
  const pan = rec({ unit: 'pan', min: -1 });
  const cases = [
    [cutoff, '1.2k', 1200], [cutoff, '1.2 kHz', 1200], [cutoff, '440', 440], [cutoff, '5', 20],
    [attack, '80 ms', 0.08], [attack, '2', 2], [pan, 'L30', -0.3], [pan, 'c', 0], [pan, 'R', 1], [pan, '-50', -0.5],
    [note, 'C#4', 61], [note, 'Bb3', 58], [note, '64', 64], [rec({ unit: '%' }), '50', 0.5], [rec({ unit: '%' }), '50%', 0.5],
    [toggle, 'on', 1], [toggle, 'Off', 0], [choice8, '5', 4], [pitch, '30', 24], [pitch, '2.4', 2],
  ];
  for (const [info, text, want] of cases) assert.ok(Math.abs(F.parse(info, text) - want) < 1e-9, `${info.unit} "${text}" -> ${F.parse(info, text)}`);
  for (const [info, text] of [[cutoff, 'bright'], [cutoff, ''], [note, 'H2'], [toggle, 'maybe']]) {
    assert.ok(Number.isNaN(F.parse(info, text)), `"${text}" is refused`);
  }
  assert.equal(F.parseNoteName('C-1'), 0);
  assert.equal(F.noteName(61), 'C#4');
});

test('a bare number takes the unit the field shows', () => {
  // [info, shown before typing, typed, plain]
  const cases = [
    [attack, '300 ms', '500', 0.5], [attack, '300 ms', '1.5 s', 1.5], [attack, '300 ms', '1.5s', 1.5], [attack, '1.25 s', '2', 2],
    [attack, '80.0 ms', '120 ms', 0.12], [attack, '300 ms', '5', 0.005],
    [cutoff, '1.27 kHz', '2', 2000], [cutoff, '1.27 kHz', '800 Hz', 800], [cutoff, '440 Hz', '2', 20], [cutoff, '20.0 kHz', '2.5', 2500],
    [rec({ unit: '%' }), '50%', '25', 0.25], [pitch, '+7 st', '3', 3], [attack, '', '2', 2],
  ];
  for (const [info, shown, typed, want] of cases) {
    const got = F.parse(info, typed, shown);
    assert.ok(Math.abs(got - want) < 1e-9, `"${typed}" over "${shown}" -> ${got}`);
  }
});
