// Modulation targets and macros as the page sets them: the destinations of
// the 14 slots, the macros object, the parameter picker and the right-click
// menu of every control.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./param_model.js'), require('./value_format.js'), require('./preset_logic.js'));
  else root.CorvAppModulation = factory(root.CorvParam, root.CorvFormat, root.CorvPresets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (P, F, PL) {
  'use strict';

  const SLOT_NAMES = ['LFO 1', 'LFO 2', 'LFO 3', 'LFO 4', 'Envelope 1', 'Envelope 2',
    'Matrix 1', 'Matrix 2', 'Matrix 3', 'Matrix 4', 'Matrix 5', 'Matrix 6', 'Matrix 7', 'Matrix 8'];
  const SLOT_CHIPS = ['LFO 1', 'LFO 2', 'LFO 3', 'LFO 4', 'Env 1', 'Env 2', 'M1', 'M2', 'M3', 'M4', 'M5', 'M6', 'M7', 'M8'];

  function install(app) {
    const bridge = app.bridge;

    app.slotName = (slot) => SLOT_NAMES[slot] || 'Slot ' + (slot + 1);

    app.setModTarget = (slot, id) => {
      app.live.mods = app.live.mods.slice();
      app.live.mods[slot] = id || '';
      bridge.call('setModTargets', [app.live.mods.slice()]);
      app.emit('mods');
    };

    app.macrosCopy = () => JSON.parse(JSON.stringify(app.live.macros));

    app.setMacros = (m) => {
      app.live.macros = PL.normaliseMacros(m);
      bridge.call('setMacros', [app.live.macros]);
      app.emit('macros');
    };

    // The section a parameter is listed under in destination pickers.
    function pickerGroup(i) {
      const id = app.store.info(i).id;
      const src = /^osc(\d)/.exec(id);
      if (src) return 'Source ' + src[1];
      if (/^filter1/.test(id)) return 'Sum filter A';
      if (/^filter2/.test(id)) return 'Sum filter B';
      const g = app.plan.group(app.plan.groupOf(i));
      return g.title || 'Other';
    }

    app.pickTarget = (opts) => {
      const items = [];
      if (!opts.noNone) items.push({ label: 'None', value: '', selected: !opts.current });
      for (const info of app.store.infos) {
        if (!opts.allow(info)) continue;
        items.push({ label: info.name, value: info.id, group: pickerGroup(info.index), selected: info.id === opts.current, sub: info.id });
      }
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

  return { install, SLOT_NAMES };
});
