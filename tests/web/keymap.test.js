// Playing notes from the computer keyboard.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const K = require('../../resources/web/keymap.js');

test('the home row plays a chromatic octave and a half from C', () => {
  const t = K.createKeyTracker(3);
  const codes = ['KeyA', 'KeyW', 'KeyS', 'KeyE', 'KeyD', 'KeyF', 'KeyT', 'KeyG', 'KeyY', 'KeyH', 'KeyU', 'KeyJ', 'KeyK', 'KeyO', 'KeyL', 'KeyP', 'Semicolon', 'Quote'];
  assert.deepEqual(codes.map((c) => t.noteFor(c)), codes.map((c, i) => 48 + i));
  assert.equal(t.down('KeyQ'), null, 'keys outside the map do nothing');
});

test('a held key repeats nothing and stops the note it started, whatever the octave', () => {
  const t = K.createKeyTracker(3);
  assert.deepEqual(t.down('KeyA'), { note: 48 });
  assert.equal(t.down('KeyA'), null, 'auto-repeat');
  assert.deepEqual(t.down('KeyX'), { octave: 4 });
  assert.deepEqual(t.down('KeyD'), { note: 64 });
  assert.deepEqual(t.up('KeyA'), { note: 48 });
  assert.equal(t.up('KeyA'), null);
  assert.deepEqual(t.releaseAll(), [64]);
  assert.deepEqual(t.releaseAll(), []);
});

test('octaves stop at the ends of the MIDI range', () => {
  const t = K.createKeyTracker(K.MAX_OCTAVE);
  assert.equal(t.down('KeyX'), null);
  assert.equal(t.noteFor('KeyA'), 108);
  assert.equal(t.noteFor('Quote'), 125, 'the top octave still fits below 128');
  t.setOctave(-5);
  assert.equal(t.octave(), K.MIN_OCTAVE);
  assert.equal(t.down('KeyZ'), null);
  assert.equal(t.noteFor('KeyA'), 0);
});
