// Modulation targets and macros as the page sets them: the destinations of
// the 14 slots, the macros object, the parameter picker and the right-click
// menu of every control.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./param_model.js'), require('./value_format.js'), require('./preset_logic.js'), require('./layout_plan.js'));
  } else root.CorvAppModulation = factory(root.CorvParam, root.CorvFormat, root.CorvPresets, root.CorvLayout);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (P, F, PL, L) {
  'use strict';

  const SLOT_NAMES = ['LFO 1', 'LFO 2', 'LFO 3', 'LFO 4', 'Envelope 1', 'Envelope 2',
    'Matrix 1', 'Matrix 2', 'Matrix 3', 'Matrix 4', 'Matrix 5', 'Matrix 6', 'Matrix 7', 'Matrix 8'];
  const SLOT_CHIPS = ['LFO 1', 'LFO 2', 'LFO 3', 'LFO 4', 'Env 1', 'Env 2', 'M1', 'M2', 'M3', 'M4', 'M5', 'M6', 'M7', 'M8'];

  // The parameter that sets how far each slot moves its destination.
  const SLOT_DEPTH_IDS = ['lfo1Depth', 'lfo2Depth', 'lfo3Depth', 'lfo4Depth', 'env1Amount', 'env2Amount',
    'matrix1Amount', 'matrix2Amount', 'matrix3Amount', 'matrix4Amount', 'matrix5Amount', 'matrix6Amount', 'matrix7Amount', 'matrix8Amount'];
  const SLOT_KINDS = ['lfo', 'lfo', 'lfo', 'lfo', 'env', 'env', 'mx', 'mx', 'mx', 'mx', 'mx', 'mx', 'mx', 'mx'];

  // Who moves each parameter: id -> [{label, kind, depth 0..1}], from the
  // slots' destinations (depthOf(slot) is the slot's depth) and the macro
  // links, in slot order and then macro order.
  function modAssignments(mods, macros, depthOf) {
    const out = new Map();
    const add = (id, entry) => {
      if (!id) return;
      if (!out.has(id)) out.set(id, []);
      out.get(id).push(entry);
    };
    (mods || []).forEach((id, slot) => add(id, { label: SLOT_NAMES[slot], kind: SLOT_KINDS[slot], depth: depthOf(slot) }));
    const m = PL.normaliseMacros(macros);
    for (const link of m.links) add(link.id, { label: m.names[link.macro - 1] || 'Macro ' + link.macro, kind: 'macro', depth: Math.abs(link.amount) });
    return out;
  }

  // Parts of a source that only its Wave type plays: the oscillator's wave
  // controls and the sample playback.
  const WAVE_ONLY_TAILS = new Set(['Wave', 'Pos', 'Sub', 'Fold', 'Symmetry'].concat(L.SOURCE_TAILS.sample));
  const TYPE_GROUP_KEYS = { 'src.resonator': 'resonator', 'src.fm': 'fm', 'src.pd': 'pd', 'src.air': 'air' };

  function sectionTitle(group) {
    const filter = /\.f([12])\./.exec(group.key);
    let title = group.title || 'Other';
    if (filter) {
      const name = 'Filter ' + (filter[1] === '1' ? 'A' : 'B');
      title = title === name ? name : name + ' \u00b7 ' + title;
    }
    if (group.source) return 'Source ' + group.source + (title === 'Source ' + group.source ? '' : ' \u00b7 ' + title);
    return filter ? 'Sum ' + title.charAt(0).toLowerCase() + title.slice(1) : title;
  }

  // Every parameter a destination picker offers, section by section in the
  // panel's order: `allow(info)` says which kinds qualify and `typeOf(k)` is
  // source k's Type, so that a source lists only what its type plays.
  function targetItems(store, plan, allow, typeOf) {
    const items = [];
    for (const group of plan.groups.values()) {
      const typeGroup = TYPE_GROUP_KEYS[group.key.replace(/\.\d+$/, '')];
      const type = group.source ? L.TYPE_GROUPS[typeOf(group.source)] || 'wave' : '';
      if (typeGroup && typeGroup !== type) continue;
      const section = sectionTitle(group);
      for (const it of group.items) {
        const info = store.info(it.index);
        if (!allow(info)) continue;
        if (group.source && type !== 'wave' && WAVE_ONLY_TAILS.has(info.id.replace(/^osc\d/, ''))) continue;
        items.push({ label: it.label, value: info.id, group: section, sub: info.id });
      }
    }
    return items;
  }

  function install(app) {
    const bridge = app.bridge;

    app.slotName = (slot) => SLOT_NAMES[slot] || 'Slot ' + (slot + 1);

    app.setModTarget = (slot, id) => {
      app.live.mods = app.live.mods.slice();
      app.live.mods[slot] = id || '';
      bridge.call('setModTargets', [app.live.mods.slice()]);
      app.emit('mods');
      app.markEdited();
    };

    app.macrosCopy = () => JSON.parse(JSON.stringify(app.live.macros));

    // The macros as a preset brings them; the player's own changes go
    // through setMacros and mark the preset as edited.
    app.applyMacros = (m) => {
      app.live.macros = PL.normaliseMacros(m);
      bridge.call('setMacros', [app.live.macros]);
      app.emit('macros');
    };
    app.setMacros = (m) => {
      app.applyMacros(m);
      app.markEdited();
    };

    // Every modulated control carries its marks, whether anything moves or not.
    const depthOf = (slot) => {
      const i = app.store.indexOf(SLOT_DEPTH_IDS[slot]);
      if (i < 0) return 1;
      const info = app.store.info(i);
      const span = Math.max(Math.abs(info.min), Math.abs(info.max)) || 1;
      return Math.abs(app.store.plain(i)) / span;
    };
    const syncMarks = () => {
      if (!app.kit) return;
      const who = modAssignments(app.live.mods, app.live.macros, depthOf);
      for (const c of app.kit.markable()) c.el.setModMarks(who.get(c.el.getAttribute('data-param')) || []);
    };
    app.syncModMarks = () => app.schedule('modMarks', syncMarks);
    ['mods', 'macros', 'source'].forEach((e) => app.on(e, app.syncModMarks));
    app.watchModDepths = () => {
      for (const id of SLOT_DEPTH_IDS) app.store.onValue(app.store.indexOf(id), app.syncModMarks);
      app.syncModMarks();
    };

    const sourceType = (k) => {
      const t = app.store.plainById('osc' + k + 'Type');
      return Number.isNaN(t) ? 0 : Math.trunc(t);
    };

    app.pickTarget = (opts) => {
      const items = [];
      if (!opts.noNone) items.push({ label: 'None', value: '', selected: !opts.current });
      const listed = targetItems(app.store, app.plan, opts.allow, sourceType);
      // A destination its source's type no longer plays stays in sight.
      const current = opts.current ? app.store.indexOf(opts.current) : -1;
      if (current >= 0 && !listed.some((it) => it.value === opts.current)) {
        items.push({ label: app.store.info(current).name, value: opts.current, group: 'Current', sub: opts.current });
      }
      for (const it of listed) items.push(Object.assign(it, { selected: it.value === opts.current }));
      app.popups.list({
        title: opts.title,
        items,
        wide: true,
        placeholder: 'Search parameters',
        clientX: opts.clientX,
        clientY: opts.clientY,
        onPick: (it) => opts.onPick(it.value),
      });
    };

    app.contextMenu = (i, ev, typeIn) => {
      const info = app.store.info(i);
      const items = [
        { heading: info.name },
        { label: 'Reset to default (' + F.format(info, P.legal(info, info.def)) + ')', fn: () => {
          app.gesture(i, true);
          app.store.edit(i, P.defaultNormalised(info));
          app.gesture(i, false);
        } },
      ];
      if (typeIn) items.push({ label: 'Type a value\u2026', fn: typeIn });
      if (info.kind === 0) {
        items.push({ heading: 'Modulate with' });
        items.push({ grid: SLOT_CHIPS.map((label, slot) => ({
          label,
          on: app.live.mods[slot] === info.id,
          title: app.live.mods[slot] ? SLOT_NAMES[slot] + ' now moves ' + app.parts.targetName(app.live.mods[slot]) : SLOT_NAMES[slot] + ' is free',
          fn: () => {
            const was = app.live.mods[slot];
            app.setModTarget(slot, was === info.id ? '' : info.id);
            app.popups.toast(was === info.id ? SLOT_NAMES[slot] + ' no longer moves ' + info.name
              : SLOT_NAMES[slot] + ' moves ' + info.name + (was ? ' (instead of ' + app.parts.targetName(was) + ')' : ''));
          },
        })) });
      }
      if (!/^macro\d$/.test(info.id)) {
        items.push({ heading: 'Link to macro' });
        items.push({ grid: [1, 2, 3, 4, 5, 6, 7, 8].map((m) => {
          const linked = app.live.macros.links.some((l) => l.macro === m && l.id === info.id);
          return {
            label: app.live.macros.names[m - 1] || 'Macro ' + m,
            on: linked,
            fn: () => {
              const next = app.macrosCopy();
              if (linked) next.links = next.links.filter((l) => !(l.macro === m && l.id === info.id));
              else next.links.push({ amount: 0.5, id: info.id, macro: m });
              app.setMacros(next);
            },
          };
        }) });
      }
      items.push({ label: 'Id: ' + info.id, disabled: true });
      app.popups.menu(items, ev.clientX, ev.clientY);
    };

  }

  return { install, targetItems, modAssignments, SLOT_NAMES };
});
