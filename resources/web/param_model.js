// Parameter records and the rule between a control's normalised position and
// the plain value the engine holds. The instance converts every "setParam"
// with the same rule, so the page can show the exact value before any echo.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.CorvParam = factory();
})(typeof globalThis !== 'undefined' ? globalThis : this, function () {
  'use strict';

  const KIND_CODES = { continuous: 0, toggle: 1, choice: 2 };

  // Halves go away from zero, as the engine rounds; Math.round alone would
  // send -2.5 to -2.
  function roundHalfAway(x) {
    return x < 0 ? -Math.round(-x) : Math.round(x);
  }

  function clamp(x, lo, hi) {
    return x < lo ? lo : x > hi ? hi : x;
  }

  function num(v, fallback) {
    return typeof v === 'number' && isFinite(v) ? v : fallback;
  }

  // One record of the meta JSON's "params" list, made safe to compute with:
  // a kind given as text or number, missing numbers defaulted, the choices
  // always an array.
  function makeInfo(raw, index) {
    const kind = typeof raw.kind === 'number' ? raw.kind : (KIND_CODES[raw.kind] ?? 0);
    const min = num(raw.min, 0);
    let max = num(raw.max, 1);
    if (!(max > min)) max = min;
    const skew = num(raw.skew, 1) > 0 ? num(raw.skew, 1) : 1;
    return {
      index,
      id: String(raw.id ?? ''),
      name: String(raw.name ?? raw.id ?? ''),
      section: String(raw.section ?? ''),
      kind,
      min,
      max,
      def: clamp(num(raw.def, min), min, max),
      skew,
      step: num(raw.step, 0) > 0 ? raw.step : 0,
      unit: String(raw.unit ?? ''),
      choices: Array.isArray(raw.choices) ? raw.choices.map(String) : [],
    };
  }

  function isContinuous(info) { return info.kind === 0; }
  function isToggle(info) { return info.kind === 1; }
  function isChoice(info) { return info.kind === 2; }

  // Normalised position of a plain value: ((v - min) / (max - min))^(1/skew).
  function toNormalised(info, plain) {
    const span = info.max - info.min;
    if (!(span > 0)) return 0;
    let t = clamp((num(plain, info.min) - info.min) / span, 0, 1);
    if (info.skew !== 1) t = Math.pow(t, 1 / info.skew);
    return t;
  }

  // Plain value of a normalised position, before the legal-value rounding.
  function toPlain(info, x) {
    const t = clamp(num(x, 0), 0, 1);
    const shaped = info.skew !== 1 ? Math.pow(t, info.skew) : t;
    return clamp(info.min + (info.max - info.min) * shaped, info.min, info.max);
  }

  // The value the engine keeps for a plain value: clamped, then a toggle or
  // choice to a whole number and a stepped value to a multiple of its step.
  function legal(info, plain) {
    let v = clamp(num(plain, info.min), info.min, info.max);
    if (info.kind !== 0) v = roundHalfAway(v);
    else if (info.step > 0) v = roundHalfAway(v / info.step) * info.step;
    // "+ 0" turns a rounded -0 into 0.
    return clamp(v, info.min, info.max) + 0;
  }

  // What an edit to position x ends up as in the engine.
  function plainFromNormalised(info, x) {
    return legal(info, toPlain(info, x));
  }

  // The position a control settles on after an edit to x (choices, toggles
  // and stepped values jump to their legal positions).
  function snapNormalised(info, x) {
    if (info.kind === 0 && !(info.step > 0)) return clamp(num(x, 0), 0, 1);
    return toNormalised(info, plainFromNormalised(info, x));
  }

  // Number of distinct positions, or 0 for a free continuous parameter.
  function stepCount(info) {
    if (info.kind !== 0) return Math.round(info.max - info.min) + 1;
    if (info.step > 0) return Math.floor((info.max - info.min) / info.step + 1e-9) + 1;
    return 0;
  }

  // A plain value `direction` notches up or down (wheel, arrow keys): whole
  // steps for choices and stepped values, 1% of the normalised travel per
  // notch otherwise.
  function nudge(info, x, direction, fine) {
    if (stepCount(info) > 0) {
      const step = info.kind !== 0 ? 1 : info.step;
      const plain = plainFromNormalised(info, x) + direction * step;
      return toNormalised(info, legal(info, plain));
    }
    return clamp(x + direction * (fine ? 0.001 : 0.01), 0, 1);
  }

  function defaultNormalised(info) {
    return toNormalised(info, legal(info, info.def));
  }

  function isBipolar(info) {
    return info.kind === 0 && info.min < 0 && info.max > 0;
  }

  return {
    KIND_CODES,
    roundHalfAway,
    clamp,
    makeInfo,
    isContinuous,
    isToggle,
    isChoice,
    toNormalised,
    toPlain,
    legal,
    plainFromNormalised,
    snapNormalised,
    stepCount,
    nudge,
    defaultNormalised,
    isBipolar,
  };
});
