// The page's copy of every parameter's normalised position and of the live
// modulation positions, with listeners by parameter index so that an event
// touching three parameters updates three controls and nothing else.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./param_model.js'));
  else root.CorvStore = factory(root.CorvParam);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (P) {
  'use strict';

  function createStore(rawParams) {
    const infos = (Array.isArray(rawParams) ? rawParams : []).map((r, i) => P.makeInfo(r || {}, i));
    const count = infos.length;
    const indexById = new Map();
    infos.forEach((info) => { if (!indexById.has(info.id)) indexById.set(info.id, info.index); });
    const values = new Float64Array(count);
    infos.forEach((info) => { values[info.index] = P.defaultNormalised(info); });
    const moves = new Float64Array(count).fill(-1);
    let moved = new Set();
    const valueListeners = new Array(count);
    const moveListeners = new Array(count);
    const anyListeners = [];
    let sender = null;

    function indexOf(id) {
      const i = indexById.get(id);
      return i === undefined ? -1 : i;
    }

    function info(i) { return infos[i]; }

    function addListener(table, i, fn) {
      if (i < 0 || i >= count) return () => {};
      if (!table[i]) table[i] = [];
      table[i].push(fn);
      return () => {
        const list = table[i];
        const k = list.indexOf(fn);
        if (k >= 0) list.splice(k, 1);
      };
    }

    function onValue(i, fn) { return addListener(valueListeners, i, fn); }
    function onMove(i, fn) { return addListener(moveListeners, i, fn); }
    function onAny(fn) { anyListeners.push(fn); }

    function notify(i, origin) {
      const list = valueListeners[i];
      if (list) for (const fn of list.slice()) fn(values[i], origin);
      for (const fn of anyListeners) fn(i, values[i], origin);
    }

    // Stores a position without telling the instance (events, snapshots).
    function set(i, x, origin) {
      if (i < 0 || i >= count) return false;
      const v = typeof x === 'number' ? x : Number(x);
      if (Number.isNaN(v) && Number.isNaN(values[i])) return false;
      if (v === values[i]) return false;
      values[i] = v;
      notify(i, origin || 'engine');
      return true;
    }

    // Where the page sends its own edits: `fn(id, normalised)`.
    function setSender(fn) { sender = fn; }

    // A user edit: the position snaps where the engine will put it, the
    // controls follow at once and the instance is told.
    function edit(i, x) {
      if (i < 0 || i >= count) return;
      const snapped = P.snapNormalised(infos[i], x);
      if (snapped !== values[i]) {
        values[i] = snapped;
        notify(i, 'user');
      }
      if (sender) sender(infos[i].id, snapped);
    }

    function editPlain(i, plain) {
      if (i < 0 || i >= count) return;
      edit(i, P.toNormalised(infos[i], P.legal(infos[i], plain)));
    }

    function value(i) { return values[i]; }
    function plain(i) { return P.plainFromNormalised(infos[i], values[i]); }
    function plainById(id) {
      const i = indexOf(id);
      return i < 0 ? NaN : plain(i);
    }

    // The snapshot's "values" or a "params" event: id -> normalised value.
    function applyValues(obj, origin) {
      if (!obj || typeof obj !== 'object') return 0;
      let changed = 0;
      for (const id of Object.keys(obj)) {
        const i = indexOf(id);
        if (i >= 0 && set(i, Number(obj[id]), origin || 'engine')) changed++;
      }
      return changed;
    }

    // A "moves" event lists every parameter moved right now; anything moved
    // before and missing now has stopped moving.
    function applyMoves(obj) {
      const now = new Set();
      if (obj && typeof obj === 'object') {
        for (const id of Object.keys(obj)) {
          const i = indexOf(id);
          const m = Number(obj[id]);
          if (i < 0 || !(m >= 0)) continue;
          now.add(i);
          if (moves[i] !== m) {
            moves[i] = m;
            const list = moveListeners[i];
            if (list) for (const fn of list.slice()) fn(m);
          }
        }
      }
      for (const i of moved) {
        if (now.has(i)) continue;
        moves[i] = -1;
        const list = moveListeners[i];
        if (list) for (const fn of list.slice()) fn(-1);
      }
      moved = now;
    }

    function clearMoves() { applyMoves({}); }
    function move(i) { return moves[i]; }
    function movedCount() { return moved.size; }

    return {
      count,
      infos,
      info,
      indexOf,
      onValue,
      onMove,
      onAny,
      set,
      setSender,
      edit,
      editPlain,
      value,
      plain,
      plainById,
      applyValues,
      applyMoves,
      clearMoves,
      move,
      movedCount,
    };
  }

  return { createStore };
});
