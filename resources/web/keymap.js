// Playing from the computer keyboard: two rows laid out like a piano octave
// and a half (A W S E D F T G Y H U J K O L P ; '), Z and X shift octaves.
// Keys are read by their position (KeyboardEvent.code), so the layout is the
// same on every national keyboard.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.CorvKeymap = factory();
})(typeof globalThis !== 'undefined' ? globalThis : this, function () {
  'use strict';

  const CODE_OFFSETS = {
    KeyA: 0, KeyW: 1, KeyS: 2, KeyE: 3, KeyD: 4, KeyF: 5, KeyT: 6, KeyG: 7, KeyY: 8, KeyH: 9,
    KeyU: 10, KeyJ: 11, KeyK: 12, KeyO: 13, KeyL: 14, KeyP: 15, Semicolon: 16, Quote: 17,
  };
  const MIN_OCTAVE = -1;
  const MAX_OCTAVE = 8;

  // Keeps which note each held key started, so that releasing a key after an
  // octave change still stops the note it began.
  function createKeyTracker(startOctave) {
    let octave = typeof startOctave === 'number' ? startOctave : 3;
    const held = new Map();

    function noteFor(code) {
      const off = CODE_OFFSETS[code];
      if (off === undefined) return null;
      const n = (octave + 1) * 12 + off;
      return n >= 0 && n <= 127 ? n : null;
    }

    // Returns {note} to start, {octave} after a shift, or null when the key
    // means nothing here (or repeats a held key).
    function down(code) {
      if (code === 'KeyZ' || code === 'KeyX') {
        const next = Math.max(MIN_OCTAVE, Math.min(MAX_OCTAVE, octave + (code === 'KeyZ' ? -1 : 1)));
        if (next === octave) return null;
        octave = next;
        return { octave };
      }
      if (held.has(code)) return null;
      const note = noteFor(code);
      if (note === null) return null;
      held.set(code, note);
      return { note };
    }

    function up(code) {
      if (!held.has(code)) return null;
      const note = held.get(code);
      held.delete(code);
      return { note };
    }

    // Focus left the page: every held note must stop.
    function releaseAll() {
      const notes = [...held.values()];
      held.clear();
      return notes;
    }

    function setOctave(o) {
      octave = Math.max(MIN_OCTAVE, Math.min(MAX_OCTAVE, Math.round(o)));
      return octave;
    }

    return { down, up, releaseAll, setOctave, octave: () => octave, noteFor };
  }

  // A key that plays a note or shifts the octave.
  function isPlayingKey(code) {
    return CODE_OFFSETS[code] !== undefined || code === 'KeyZ' || code === 'KeyX';
  }

  return { CODE_OFFSETS, createKeyTracker, isPlayingKey, MIN_OCTAVE, MAX_OCTAVE };
});
