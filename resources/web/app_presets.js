// Presets from the page's side: the factory list from the meta JSON and the
// user's files, loading one into the engine, saving, deleting, exporting,
// importing presets and packs, favourites.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./preset_logic.js'));
  else root.CorvAppPresets = factory(root.CorvPresets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (PL) {
  'use strict';

  function install(app) {
    const bridge = app.bridge;
    let current = null;
    let factoryPresets = [];

    // The meta JSON's factory list; the snapshot's preset name picks the current one.
    app.setFactoryPresets = (list, presetName) => {
      factoryPresets = (Array.isArray(list) ? list : [])
        .filter((p) => p && typeof p === 'object' && typeof p.name === 'string')
        .map((p) => Object.assign({}, p, { origin: 'factory' }));
      current = factoryPresets.find((p) => p.name === presetName) || null;
    };
    app.factoryCount = () => factoryPresets.length;

    // The instance reported a preset name (a restored state).
    app.adoptPresetName = (name) => {
      app.live.presetName = name;
      current = app.allPresets().find((q) => q.name === name) || null;
      app.dirty = false;
      app.emit('preset');
    };

    app.allPresets = () => factoryPresets.concat(app.live.userPresets);
    app.currentPreset = () => current;
    app.favourites = () => new Set(app.settings.favourites);
    app.toggleFavourite = (p) => {
      const key = PL.presetKey(p);
      const fav = app.favourites();
      if (fav.has(key)) fav.delete(key);
      else fav.add(key);
      app.settings.favourites = [...fav];
      app.saveSettingsSoon();
    };

    app.refreshPresets = () => bridge.call('listPresets', []).then((list) => {
      if (Array.isArray(list)) {
        app.live.userPresets = list.filter((p) => p && typeof p === 'object')
          .map((p) => Object.assign({}, p, { origin: 'user' }));
        if (current && current.origin === 'user') {
          current = app.live.userPresets.find((p) => p.name === current.name) || current;
        } else if (!current && app.live.presetName) {
          current = app.live.userPresets.find((p) => p.name === app.live.presetName) || null;
        }
        app.emit('presets');
      }
    });

    app.loadPreset = (p) => {
      const plan = PL.planPresetLoad(app.store, p, app.live);
      for (const [i, x] of plan.params) {
        app.store.set(i, x, 'preset');
        app.dropPendingEdit(app.store.info(i).id);
        bridge.send('setParam', [app.store.info(i).id, x]);
      }
      const loads = [];
      for (const [k, name] of plan.tables) loads.push(app.loadTable(k + 1, name));
      for (const [k, name] of plan.samples) loads.push(app.loadSample(k + 1, name));
      if (plan.mods) {
        app.live.mods = plan.mods;
        bridge.call('setModTargets', [plan.mods]);
        app.emit('mods');
      }
      if (plan.macros) app.applyMacros(plan.macros);
      app.live.presetName = plan.name;
      bridge.send('setPresetName', [plan.name]);
      current = p;
      app.dirty = false;
      app.emit('preset');
      return Promise.all(loads);
    };

    app.stepPreset = (dir) => { if (app.browser) app.browser.step(dir); };
    app.openSaveDialog = () => { if (app.browser) app.browser.saveDialog(); };

    app.savePreset = (fields) => {
      const preset = PL.presetFromState(app.store, fields, app.live);
      return bridge.call('savePreset', [preset]).then((ok) => {
        if (ok !== true) {
          app.popups.toast('The preset could not be saved.', 'error');
          return false;
        }
        const name = PL.cleanName(fields.name);
        app.live.presetName = name;
        bridge.send('setPresetName', [name]);
        current = Object.assign({}, preset, { name, pack: PL.cleanName(fields.pack), origin: 'user' });
        app.dirty = false;
        app.popups.toast('Saved \u201c' + name + '\u201d.');
        app.emit('preset');
        return app.refreshPresets().then(() => true);
      });
    };

    app.deletePreset = (p) => bridge.call('deletePreset', [p.name]).then((ok) => {
      app.popups.toast(ok === true ? 'Deleted \u201c' + p.name + '\u201d.' : 'The preset could not be deleted.', ok === true ? '' : 'error');
      return app.refreshPresets();
    });

    app.exportPreset = (p) => {
      const clean = Object.assign({}, p);
      delete clean.origin;
      bridge.call('exportPreset', [(PL.cleanName(p.name) || 'Preset') + '.corvalune', PL.presetFileText(clean)]).then((ok) => {
        if (ok === true) app.popups.toast('Exported \u201c' + p.name + '\u201d.');
      });
    };

    app.exportPack = (pack) => {
      const presets = app.live.userPresets.filter((p) => p.pack === pack);
      bridge.call('exportPreset', [(PL.cleanName(pack) || 'Pack') + '.corvalunepack', PL.packFileText(pack, presets)]).then((ok) => {
        if (ok === true) app.popups.toast('Exported the pack \u201c' + pack + '\u201d (' + presets.length + ' presets).');
      });
    };

    app.importPresets = () => {
      bridge.call('importPreset', []).then(async (text) => {
        if (typeof text !== 'string') return;
        const parsed = PL.parseImport(text);
        if (parsed.error) {
          app.popups.toast(parsed.error, 'error');
          return;
        }
        let saved = 0;
        for (const p of parsed.presets) {
          const copy = Object.assign({}, p, { pack: parsed.kind === 'pack' ? parsed.pack : (p.pack === 'Factory' ? '' : p.pack || '') });
          if (await bridge.call('savePreset', [copy]) === true) saved++;
        }
        app.popups.toast('Imported ' + saved + ' of ' + parsed.presets.length + ' preset' + (parsed.presets.length === 1 ? '' : 's') + '.',
          saved ? '' : 'error');
        await app.refreshPresets();
        if (parsed.presets.length === 1 && saved === 1) {
          const p = app.live.userPresets.find((u) => u.name === PL.cleanName(parsed.presets[0].name));
          if (p) app.loadPreset(p);
        }
      });
    };

  }

  return { install };
});
