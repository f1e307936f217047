// How plain values read on the panel, and how typed text turns back into a
// plain value. Each unit of the catalogue gets the precision a player reads
// at a glance: milliseconds below a second, kHz above 1000 Hz, notes by name.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./param_model.js'));
  else root.CorvFormat = factory(root.CorvParam);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (P) {
  'use strict';

  const NOTE_NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
  const NOTE_STEPS = { c: 0, d: 2, e: 4, f: 5, g: 7, a: 9, b: 11 };

  // Note 60 is C4, as in the factory sample names ("Grand Piano C4").
  function noteName(n) {
    const k = Math.round(n);
    return NOTE_NAMES[((k % 12) + 12) % 12] + (Math.floor(k / 12) - 1);
  }

  function parseNoteName(text) {
    const m = /^\s*([a-gA-G])\s*(#|b)?\s*(-?\d+)\s*$/.exec(text);
    if (!m) return NaN;
    let n = NOTE_STEPS[m[1].toLowerCase()] + (Number(m[3]) + 1) * 12;
    if (m[2] === '#') n += 1;
    else if (m[2] === 'b') n -= 1;
    return n;
  }

  function fixed(x, digits) {
    const s = x.toFixed(digits);
    // Avoid "-0" and "-0.0" for values that round to zero.
    return /^-0(\.0*)?$/.test(s) ? s.slice(1) : s;
  }

  function signed(x, digits) {
    const s = fixed(x, digits);
    return x > 0 && Number(s) !== 0 ? '+' + s : s;
  }

  function percent(info, v) {
    const pct = v * 100;
    const digits = Math.abs(pct) < 10 && Math.abs(pct - Math.round(pct)) > 0.05 ? 1 : 0;
    return (info.min < 0 ? signed(pct, digits) : fixed(pct, digits)) + '%';
  }

  function seconds(v) {
    const ms = v * 1000;
    if (ms < 10) return fixed(ms, 2) + ' ms';
    if (ms < 100) return fixed(ms, 1) + ' ms';
    if (ms < 999.5) return fixed(ms, 0) + ' ms';
    if (v < 10) return fixed(v, 2) + ' s';
    return fixed(v, 1) + ' s';
  }

  function hertz(v) {
    if (v < 10) return fixed(v, 2) + ' Hz';
    if (v < 100) return fixed(v, 1) + ' Hz';
    if (v < 999.5) return fixed(v, 0) + ' Hz';
    if (v < 9995) return fixed(v / 1000, 2) + ' kHz';
    return fixed(v / 1000, 1) + ' kHz';
  }

  function pan(v) {
    const amount = Math.round(Math.abs(v) * 100);
    if (amount === 0) return 'C';
    return (v < 0 ? 'L' : 'R') + amount;
  }

  // The text of a plain value of one parameter.
  function format(info, plain) {
    if (info.kind === 1) return plain >= 0.5 ? (info.choices[1] || 'On') : (info.choices[0] || 'Off');
    if (info.kind === 2) {
      const i = Math.trunc(plain - info.min);
      return info.choices[i] !== undefined ? info.choices[i] : String(Math.trunc(plain));
    }
    const v = plain;
    switch (info.unit) {
      case '%': return percent(info, v);
      case 'st': return (info.step > 0 ? signed(v, 0) : signed(v, 2)) + ' st';
      case 'ct': return (info.min < 0 ? signed(v, 1) : fixed(v, 1)) + ' ct';
      case 'Hz': return hertz(v);
      case 's': return seconds(v);
      case 'dB': return signed(v, 1) + ' dB';
      case 'pan': return pan(v);
      case 'deg': return fixed(v, 0) + '\u00b0';
      case 'ratio': return fixed(v, 2) + '\u00d7';
      case 'bit': return fixed(v, 1) + ' bit';
      case 'BPM': return fixed(v, 1) + ' BPM';
      case 'note': return noteName(v);
      case 'vel': return fixed(v, 0);
      default: {
        const digits = Math.abs(v) >= 100 ? 0 : Math.abs(v) >= 10 ? 1 : 2;
        return fixed(v, digits) + (info.unit ? ' ' + info.unit : '');
      }
    }
  }

  function formatNormalised(info, x) {
    return format(info, P.plainFromNormalised(info, x));
  }

  // Reads a number with an optional scale suffix; returns [value, rest].
  function leadingNumber(text) {
    const m = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)\s*(.*)$/i.exec(text);
    return m ? [Number(m[1]), m[2].trim().toLowerCase()] : [NaN, ''];
  }

  // The unit a value field shows when it is not the parameter's own: "ms"
  // over seconds, "kHz" over hertz; empty otherwise.
  function shownUnit(info, shown) {
    const rest = leadingNumber(String(shown || ''))[1];
    if (info.unit === 's' && rest === 'ms') return 'ms';
    if (info.unit === 'Hz' && rest === 'khz') return 'khz';
    return '';
  }

  // A typed value back to a legal plain value, or NaN when the text makes no
  // sense for the parameter. Accepts the forms `format` writes ("1.2 kHz",
  // "80 ms", "L30", "C#3", a choice's name); a bare number is read in the
  // unit the field showed (`shown`, its text before typing), so "500" over
  // "300 ms" is 500 ms, and in the parameter's unit without one.
  function parse(info, text, shown) {
    const t = String(text).trim();
    if (t === '') return NaN;
    if (info.kind !== 0) {
      const lower = t.toLowerCase();
      const byName = info.choices.findIndex((c) => c.toLowerCase() === lower);
      if (byName >= 0) return P.legal(info, info.min + byName);
      if (info.kind === 1) {
        if (['on', 'yes', 'true'].includes(lower)) return 1;
        if (['off', 'no', 'false'].includes(lower)) return 0;
      }
      const [n] = leadingNumber(t);
      return isNaN(n) ? NaN : P.legal(info, n);
    }
    if (info.unit === 'note') {
      const byName = parseNoteName(t);
      if (!isNaN(byName)) return P.legal(info, byName);
    }
    if (info.unit === 'pan') {
      const m = /^\s*([lrc])\s*(\d*\.?\d*)\s*$/i.exec(t);
      if (m) {
        if (m[1].toLowerCase() === 'c') return P.legal(info, 0);
        const amount = m[2] === '' ? 100 : Number(m[2]);
        return P.legal(info, (m[1].toLowerCase() === 'l' ? -amount : amount) / 100);
      }
      const [n] = leadingNumber(t);
      return isNaN(n) ? NaN : P.legal(info, n / 100);
    }
    const [n, typed] = leadingNumber(t);
    if (isNaN(n)) return NaN;
    const rest = typed === '' ? shownUnit(info, shown) : typed;
    let v = n;
    switch (info.unit) {
      case '%': v = n / 100; break;
      case 'Hz': if (rest.startsWith('k')) v = n * 1000; break;
      case 's': if (rest.startsWith('ms')) v = n / 1000; break;
      default: break;
    }
    return P.legal(info, v);
  }

  return { noteName, parseNoteName, format, formatNormalised, parse };
});
