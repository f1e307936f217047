// The playing strip at the foot of the panel: pitch bend and mod wheel, the
// octave and Hold, and a five-octave keyboard played with the mouse or the
// computer keyboard. Keys light while held here and while the engine
// reports them sounding (which includes notes from MIDI input).
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./widgets.js'), require('./value_format.js'));
  } else root.CorvKeyboard = factory(root.CorvWidgets, root.CorvFormat);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, F) {
  'use strict';
  const h = W.h;
  const WHITE = [0, 2, 4, 5, 7, 9, 11];
  const BLACK_AFTER = { 1: 0, 3: 1, 6: 3, 8: 4, 10: 5 };

  // The letter printed on a computer key.
  function keyLetter(code) {
    if (code === 'Semicolon') return ';';
    if (code === 'Quote') return '\u2019';
    return code.replace(/^Key/, '');
  }

  // Notes lit (sounding or held) that the drawn keys from `first` to `last`
  // cannot show: they light the board's edge on their side instead.
  function offBoard(notes, first, last) {
    const below = [];
    const above = [];
    for (const n of notes) {
      if (n < first) below.push(n);
      else if (n > last) above.push(n);
    }
    return { below: below.sort((a, b) => a - b), above: above.sort((a, b) => a - b) };
  }

  // A wheel: vertical drag, springs back to its centre when `spring` is set.
  function wheel(label, bipolar, spring, onChange) {
    const thumb = h('div', { class: 'wh-thumb' });
    const track = h('div', { class: 'wh-track' }, [thumb]);
    const el = h('div', { class: 'wheel' }, [track, h('div', { class: 'wh-label', text: label })]);
    let value = bipolar ? 0 : 0;
    let drag = null;
    const draw = () => {
      const x = bipolar ? (value + 1) / 2 : value;
      thumb.style.bottom = (x * 100).toFixed(1) + '%';
      el.title = label + ': ' + (bipolar ? (value > 0 ? '+' : '') + Math.round(value * 100) : Math.round(value * 100)) + '%';
    };
    const set = (v, send) => {
      const lo = bipolar ? -1 : 0;
      value = Math.max(lo, Math.min(1, v));
      draw();
      if (send) onChange(value);
    };
    track.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      drag = { y: e.clientY, v: value };
      if (track.setPointerCapture && e.pointerId !== undefined) {
        try { track.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
      }
    });
    track.addEventListener('pointermove', (e) => {
      if (!drag) return;
      const span = bipolar ? 45 : 90;
      set(drag.v + (drag.y - e.clientY) / span, true);
    });
    const end = () => {
      if (!drag) return;
      drag = null;
      if (spring) set(0, true);
    };
    track.addEventListener('pointerup', end);
    track.addEventListener('lostpointercapture', end);
    draw();
    return { el, set: (v) => set(v, false), value: () => value };
  }

  function build(app, container) {
    const first = () => (app.settings.keyboardOctave + 1) * 12;
    const KEYS = 61;
    const keys = [];
    const keyEls = new Map();
    const board = h('div', { class: 'keys' });
    const edges = { below: h('div', { class: 'kb-edge lo' }), above: h('div', { class: 'kb-edge hi' }) };
    const heldByPointer = new Set();
    let whiteWidth = 0;

    function layout() {
      syncOct();
      board.textContent = '';
      keyEls.clear();
      keys.length = 0;
      const start = first();
      let whiteCount = 0;
      for (let n = start; n < start + KEYS; n++) if (WHITE.includes(n % 12)) whiteCount++;
      whiteWidth = 100 / whiteCount;
      let w = 0;
      for (let n = start; n < start + KEYS && n <= 127; n++) {
        const pc = n % 12;
        const isWhite = WHITE.includes(pc);
        const el = h('div', { class: isWhite ? 'key white' : 'key black', 'data-note': String(n) });
        if (isWhite) {
          el.style.left = (w * whiteWidth).toFixed(3) + '%';
          el.style.width = whiteWidth.toFixed(3) + '%';
          if (pc === 0) el.appendChild(h('span', { class: 'key-name', text: F.noteName(n) }));
          w++;
        } else {
          el.style.left = ((w - 0.32) * whiteWidth).toFixed(3) + '%';
          el.style.width = (whiteWidth * 0.64).toFixed(3) + '%';
        }
        const letter = h('span', { class: 'key-letter' });
        el.appendChild(letter);
        keys.push({ note: n, white: isWhite, el, letter });
        keyEls.set(n, el);
        board.appendChild(el);
      }
      board.appendChild(edges.below);
      board.appendChild(edges.above);
      paint();
    }

    function paint() {
      const sounding = app.live.notes;
      const mapped = new Map();
      const tracker = app.keyTracker;
      for (const code of Object.keys(app.Keymap.CODE_OFFSETS)) {
        const n = tracker.noteFor(code);
        if (n !== null) mapped.set(n, keyLetter(code));
      }
      for (const k of keys) {
        k.el.classList.toggle('sounding', sounding.has(k.note));
        k.el.classList.toggle('held', app.heldNotes.has(k.note));
        k.el.classList.toggle('mapped', mapped.has(k.note));
        k.letter.textContent = mapped.get(k.note) || '';
      }
      const first = keys.length ? keys[0].note : 0;
      const last = keys.length ? keys[keys.length - 1].note : 127;
      const lit = offBoard(new Set([...sounding, ...app.heldNotes]), first, last);
      const away = offBoard(mapped.keys(), first, last);
      for (const side of ['below', 'above']) {
        const e = edges[side];
        const notes = lit[side];
        e.classList.toggle('lit', notes.length > 0);
        e.classList.toggle('mapped', away[side].length > 0);
        e.textContent = notes.length ? notes.map(F.noteName).join(' ') : away[side].length ? 'Z/X' : '';
        e.title = notes.length ? 'Playing beyond the keys shown: ' + notes.map(F.noteName).join(', ')
          : away[side].length ? 'The computer keys play ' + (side === 'below' ? 'below' : 'above') + ' the keys shown' : '';
      }
      const notes = [...mapped.keys()];
      compLabel.textContent = notes.length ? 'Computer keys ' + F.noteName(Math.min(...notes)) + '\u2013' + F.noteName(Math.max(...notes)) : '';
    }

    // The key under a point, black keys first (they lie on top).
    function noteAt(clientX, clientY) {
      const r = board.getBoundingClientRect ? board.getBoundingClientRect() : null;
      if (!r || !r.width) return null;
      const x = ((clientX - r.left) / r.width) * 100;
      const y = (clientY - r.top) / r.height;
      if (y < 0.62) {
        for (const k of keys) {
          if (k.white) continue;
          const left = parseFloat(k.el.style.left);
          if (x >= left && x < left + whiteWidth * 0.64) return k.note;
        }
      }
      const wi = Math.floor(x / whiteWidth);
      const whites = keys.filter((k) => k.white);
      return whites[wi] ? whites[wi].note : null;
    }

    let pointerNote = null;
    board.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (board.setPointerCapture && e.pointerId !== undefined) {
        try { board.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
      }
      const n = noteAt(e.clientX, e.clientY);
      if (n === null) return;
      pointerNote = n;
      heldByPointer.add(n);
      app.noteOn(n);
    });
    board.addEventListener('pointermove', (e) => {
      if (pointerNote === null) return;
      const n = noteAt(e.clientX, e.clientY);
      if (n === null || n === pointerNote) return;
      app.noteOff(pointerNote);
      heldByPointer.delete(pointerNote);
      pointerNote = n;
      heldByPointer.add(n);
      app.noteOn(n);
    });
    const end = () => {
      if (pointerNote === null) return;
      app.noteOff(pointerNote);
      heldByPointer.delete(pointerNote);
      pointerNote = null;
    };
    board.addEventListener('pointerup', end);
    board.addEventListener('pointercancel', end);
    board.addEventListener('lostpointercapture', end);

    const bend = wheel('Bend', true, true, (v) => app.sendController('pitchBend', v));
    const mod = wheel('Mod', false, false, (v) => app.sendController('modWheel', v));
    app.on('midiBend', (v) => bend.set(v));
    app.on('midiMod', (v) => mod.set(v));

    const octLabel = h('span', { class: 'oct-label' });
    const compLabel = h('div', { class: 'kb-comp' });
    const shiftOctave = (d) => {
      app.settings.keyboardOctave = Math.max(0, Math.min(5, app.settings.keyboardOctave + d));
      app.keyTracker.setOctave(app.settings.keyboardOctave + 1);
      app.saveSettingsSoon();
      syncOct();
      layout();
    };
    function syncOct() {
      octLabel.textContent = F.noteName(first()) + '\u2013' + F.noteName(first() + KEYS - 1);
    }
    const octave = h('div', { class: 'octave' }, [
      h('button', { class: 'btn small', type: 'button', text: '\u25c0', title: 'Keyboard one octave down', onclick: () => shiftOctave(-1) }),
      octLabel,
      h('button', { class: 'btn small', type: 'button', text: '\u25b6', title: 'Keyboard one octave up', onclick: () => shiftOctave(1) }),
    ]);
    const hold = app.parts.ctl('arpHold', { label: 'Hold' });
    // The help of the control under the pointer, or how to play.
    const playHint = 'Keys A\u2013\u2019 play, Z/X shift octave';
    const hintLine = h('div', { class: 'kb-hint', text: playHint });
    app.on('hint', (text) => { hintLine.textContent = text || playHint; });
    const side = h('div', { class: 'kb-side' }, [octave, compLabel, hold,
      app.parts.ctl('modDest', { as: 'menu', label: 'Wheel' }),
      hintLine]);
    container.appendChild(h('div', { class: 'wheels' }, [bend.el, mod.el]));
    container.appendChild(side);
    container.appendChild(board);
    layout();
    app.on('notes', paint);
    app.on('held', paint);
    app.on('octave', () => { paint(); });
    return { paint, layout };
  }

  return { build, wheel, offBoard, keyLetter };
});
