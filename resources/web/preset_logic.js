// What a preset means to the page: the object it saves (plain values by id,
// tables, samples, modulation targets, macros), the calls that bring a listed
// preset into the engine, pack files, and the browser's search.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./param_model.js'));
  else root.CorvPresets = factory(root.CorvParam);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (P) {
  'use strict';

  // The 14 modulation slots in the instance's order, as preset files key them.
  const MOD_KEYS = ['lfo1', 'lfo2', 'lfo3', 'lfo4', 'env1', 'env2', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7', 'm8'];
  const SOURCE_KEYS = ['osc1', 'osc2', 'osc3', 'osc4', 'osc5', 'osc6', 'osc7', 'osc8'];
  const PRESET_FORMAT = 'corvalune-preset';
  const PACK_FORMAT = 'corvalune-pack';
  const MACRO_COUNT = 8;

  function tidy(v) {
    return Number(Number(v).toPrecision(7));
  }

  function strings(arr, n) {
    const out = [];
    for (let i = 0; i < n; i++) out.push(Array.isArray(arr) && typeof arr[i] === 'string' ? arr[i] : '');
    return out;
  }

  // Slot texts from either the object form of preset files or a plain array.
  function keyedToArray(obj, keys) {
    if (Array.isArray(obj)) return strings(obj, keys.length);
    return keys.map((k) => (obj && typeof obj === 'object' && typeof obj[k] === 'string' ? obj[k] : ''));
  }

  function arrayToKeyed(arr, keys, keepEmpty) {
    const out = {};
    keys.forEach((k, i) => {
      const v = Array.isArray(arr) && typeof arr[i] === 'string' ? arr[i] : '';
      if (v !== '' || keepEmpty) out[k] = v;
    });
    return out;
  }

  // The page's macro object: eight names and the accepted links, in the
  // shape the instance keeps ({"links":[{"amount","id","macro"}],"names"}).
  function normaliseMacros(m) {
    const names = strings(m && m.names, MACRO_COUNT);
    const links = [];
    if (m && Array.isArray(m.links)) {
      for (const l of m.links) {
        if (!l || typeof l !== 'object') continue;
        const macro = l.macro;
        if (!Number.isInteger(macro) || macro < 1 || macro > MACRO_COUNT) continue;
        if (typeof l.id !== 'string' || typeof l.amount !== 'number' || !isFinite(l.amount)) continue;
        links.push({ amount: P.clamp(l.amount, -1, 1), id: l.id, macro });
      }
    }
    return { links, names };
  }

  function sameMacros(a, b) {
    return JSON.stringify(normaliseMacros(a)) === JSON.stringify(normaliseMacros(b));
  }

  // Everything the page knows about the sound, as a preset file object.
  function presetFromState(store, fields, live) {
    const values = {};
    for (const info of store.infos) values[info.id] = tidy(store.plain(info.index));
    const preset = {
      name: String(fields.name || ''),
      pack: String(fields.pack || ''),
      author: String(fields.author || ''),
      category: String(fields.category || ''),
      description: String(fields.description || ''),
      values,
      tables: arrayToKeyed(live.tables, SOURCE_KEYS, false),
      samples: arrayToKeyed(live.samples, SOURCE_KEYS, false),
      mods: arrayToKeyed(live.mods, MOD_KEYS, true),
      macros: normaliseMacros(live.macros),
    };
    return preset;
  }

  // The calls that turn the engine's current sound into `preset`: every
  // parameter not listed goes back to its default, and only what differs
  // from the page's copy is sent.
  function planPresetLoad(store, preset, live) {
    const given = preset && preset.values && typeof preset.values === 'object' ? preset.values : {};
    const params = [];
    for (const info of store.infos) {
      let plain = info.def;
      const v = given[info.id];
      if (typeof v === 'number' && isFinite(v)) plain = v;
      else if (typeof v === 'boolean') plain = v ? 1 : 0;
      const x = P.toNormalised(info, P.legal(info, plain));
      // Positions closer than this are the same value written with fewer digits.
      if (Math.abs(x - store.value(info.index)) > 1e-6) params.push([info.index, x]);
    }
    const wantTables = keyedToArray(preset && preset.tables, SOURCE_KEYS);
    const wantSamples = keyedToArray(preset && preset.samples, SOURCE_KEYS);
    const tables = [];
    const samples = [];
    for (let k = 0; k < SOURCE_KEYS.length; k++) {
      if (wantTables[k] !== (live.tables[k] || '')) tables.push([k, wantTables[k]]);
      if (wantSamples[k] !== (live.samples[k] || '')) samples.push([k, wantSamples[k]]);
    }
    const wantMods = keyedToArray(preset && preset.mods, MOD_KEYS);
    const currentMods = strings(live.mods, MOD_KEYS.length);
    const mods = wantMods.some((t, i) => t !== currentMods[i]) ? wantMods : null;
    const wantMacros = normaliseMacros(preset && preset.macros);
    const macros = sameMacros(wantMacros, live.macros) ? null : wantMacros;
    return { params, tables, samples, mods, macros, name: String((preset && preset.name) || '') };
  }

  function isPresetObject(o) {
    return !!o && typeof o === 'object' && !Array.isArray(o) && o.values !== undefined &&
      (o.format === undefined || o.format === PRESET_FORMAT);
  }

  // A preset as a file holds it (what "exportPreset" writes).
  function presetFileText(preset) {
    const out = { format: PRESET_FORMAT, version: 1 };
    for (const k of Object.keys(preset)) if (k !== 'origin' && k !== 'key') out[k] = preset[k];
    return JSON.stringify(out, null, 2);
  }

  function packFileText(packName, presets) {
    return JSON.stringify({
      format: PACK_FORMAT,
      version: 1,
      name: packName,
      presets: presets.map((p) => JSON.parse(presetFileText(p))),
    }, null, 2);
  }

  // The text of an imported file: a preset, a pack, or an array of presets.
  function parseImport(text) {
    let doc;
    try {
      doc = JSON.parse(text);
    } catch (e) {
      return { error: 'The file is not a preset or a pack.' };
    }
    if (Array.isArray(doc)) {
      const presets = doc.filter(isPresetObject);
      return presets.length ? { kind: 'presets', pack: '', presets } : { error: 'The file holds no preset.' };
    }
    if (doc && doc.format === PACK_FORMAT && Array.isArray(doc.presets)) {
      const pack = typeof doc.name === 'string' ? doc.name : '';
      const presets = doc.presets.filter(isPresetObject).map((p) => Object.assign({}, p, { pack }));
      return presets.length ? { kind: 'pack', pack, presets } : { error: 'The pack holds no preset.' };
    }
    if (isPresetObject(doc) && typeof doc.name === 'string' && doc.name.trim() !== '') {
      return { kind: 'preset', pack: typeof doc.pack === 'string' ? doc.pack : '', presets: [doc] };
    }
    return { error: 'The file is not a preset or a pack.' };
  }

  function presetKey(p) {
    return (p.origin || 'user') + '\u0001' + (p.pack || '') + '\u0001' + (p.name || '');
  }

  // Every word of the query must appear in the name, category, author, pack
  // or description.
  function matches(p, words) {
    if (!words.length) return true;
    const hay = [p.name, p.category, p.author, p.pack, p.description].join(' ').toLowerCase();
    return words.every((w) => hay.includes(w));
  }

  // The browser's list: filter by origin ("factory", "user", "favourites" or
  // everything), category and text.
  function filterPresets(list, filter, favourites) {
    const words = String((filter && filter.query) || '').toLowerCase().split(/\s+/).filter(Boolean);
    const origin = (filter && filter.origin) || 'all';
    const category = (filter && filter.category) || '';
    const pack = (filter && filter.pack) || '';
    return list.filter((p) => {
      if (origin === 'favourites') { if (!favourites || !favourites.has(presetKey(p))) return false; }
      else if (origin !== 'all' && p.origin !== origin) return false;
      if (category && p.category !== category) return false;
      if (pack && p.pack !== pack) return false;
      return matches(p, words);
    });
  }

  function categoryCounts(list) {
    const counts = new Map();
    for (const p of list) {
      const c = p.category || '';
      counts.set(c, (counts.get(c) || 0) + 1);
    }
    return [...counts.entries()].filter(([c]) => c !== '').sort((a, b) => a[0].localeCompare(b[0]));
  }

  // What ◀ and ▶ step through: the browser's list while it is open (and
  // shows any), every preset once it is closed; a search the player closed
  // no longer narrows the steps.
  function stepList(all, filter, favourites, browserOpen) {
    if (!browserOpen) return all;
    const shown = filterPresets(all, filter, favourites);
    return shown.length ? shown : all;
  }

  // The categories a preset is saved under: the factory's, then the user's own.
  const FACTORY_CATEGORIES = ['Atmosphere', 'Bass', 'Bell', 'Choir', 'Clap', 'Hat', 'Keys', 'Kick', 'Lead', 'Lo-fi',
    'Other', 'Pad', 'Percussion', 'Pluck', 'Rhythm', 'Snare', 'Stabs', 'Strings'];
  function saveCategories(presets) {
    const own = new Set();
    for (const p of presets || []) {
      const c = p && typeof p.category === 'string' ? p.category.trim() : '';
      if (c && !FACTORY_CATEGORIES.includes(c)) own.add(c);
    }
    return FACTORY_CATEGORIES.concat([...own].sort((a, b) => a.localeCompare(b)));
  }

  // The preset before or after `current` in a list, wrapping around.
  function neighbour(list, current, dir) {
    if (!list.length) return null;
    const i = current ? list.findIndex((p) => presetKey(p) === presetKey(current)) : -1;
    if (i < 0) return dir > 0 ? list[0] : list[list.length - 1];
    return list[(i + dir + list.length) % list.length];
  }

  // The same characters the instance strips from names, so the page can
  // tell the user the name a preset will really be stored under.
  function cleanName(name) {
    return String(name || '').replace(/["#@,;:<>*^|?\\/]/g, '').replace(/ +$/, '').replace(/^ +/, '');
  }

  return {
    MOD_KEYS,
    SOURCE_KEYS,
    PRESET_FORMAT,
    PACK_FORMAT,
    normaliseMacros,
    sameMacros,
    keyedToArray,
    arrayToKeyed,
    presetFromState,
    planPresetLoad,
    presetFileText,
    packFileText,
    parseImport,
    presetKey,
    filterPresets,
    categoryCounts,
    neighbour,
    stepList,
    FACTORY_CATEGORIES,
    saveCategories,
    cleanName,
  };
});
