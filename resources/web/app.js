// The control page as a whole: asks the instance for its state, builds the
// panel from the snapshot once, then keeps it in step with the instance's
// events and turns every user action into calls.
(function (root, factory) {
  const deps = ['CorvParam', 'CorvFormat', 'CorvBridge', 'CorvStore', 'CorvLayout', 'CorvPresets', 'CorvKeymap',
    'CorvWidgets', 'CorvDisplays', 'CorvPopups', 'CorvParts', 'CorvShell', 'CorvSourcesPage', 'CorvVoicePage',
    'CorvModPage', 'CorvEffectsPage', 'CorvKeyboard', 'CorvBrowser', 'CorvAppSettings', 'CorvAppDialogs',
    'CorvAppModulation', 'CorvAppMedia', 'CorvAppPresets', 'CorvAudioNotice', 'CorvHelp'];
  const files = ['param_model', 'value_format', 'bridge', 'param_store', 'layout_plan', 'preset_logic', 'keymap',
    'widgets', 'displays', 'ui_popups', 'panel_parts', 'shell', 'page_sources', 'page_voice', 'page_mod',
    'page_effects', 'keyboard', 'preset_browser', 'app_settings', 'app_dialogs', 'app_modulation', 'app_media',
    'app_presets', 'audio_notice', 'control_help'];
  if (typeof module === 'object' && module.exports) {
    const mods = {};
    deps.forEach((d, k) => { mods[d] = require('./' + files[k] + '.js'); });
    module.exports = factory(mods);
  } else {
    const mods = {};
    deps.forEach((d) => { mods[d] = root[d]; });
    root.CorvApp = factory(mods);
  }
})(typeof globalThis !== 'undefined' ? globalThis : this, function (M) {
  'use strict';
  const P = M.CorvParam;
  const F = M.CorvFormat;
  const PL = M.CorvPresets;
  const h = M.CorvWidgets.h;

  const DESIGN_WIDTH = M.CorvAppSettings.DESIGN_WIDTH;
  const DESIGN_HEIGHT = M.CorvAppSettings.DESIGN_HEIGHT;
  const STATE_RETRY_MS = 500;

  function strings(arr, n) {
    const out = [];
    for (let i = 0; i < n; i++) out.push(Array.isArray(arr) && typeof arr[i] === 'string' ? arr[i] : '');
    return out;
  }

  function createApp(win, doc, bridge) {
    const listeners = new Map();
    const app = {
      win,
      doc,
      bridge,
      P,
      F,
      Keymap: M.CorvKeymap,
      ready: false,
      dirty: false,
      meta: {},
      page: 'sources',
      selectedSource: 1,
      browserOpen: false,
      settings: M.CorvAppSettings.mergeSettings(null),
      width: DESIGN_WIDTH,
      height: DESIGN_HEIGHT,
      scale: 1,
      offset: [0, 0],
      heldNotes: new Set(),
      live: {
        presetName: '',
        tables: strings([], 8),
        samples: strings([], 8),
        mods: strings([], 14),
        macros: PL.normaliseMacros(null),
        hostTempo: false,
        notes: new Set(),
        playheads: [[], [], [], [], [], [], [], []],
        wavetableList: [],
        sampleList: [],
        userPresets: [],
      },
    };

    app.on = (name, fn) => {
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(fn);
    };
    app.emit = (name, data) => {
      for (const fn of listeners.get(name) || []) {
        try {
          fn(data);
        } catch (e) {
          if (win.console) win.console.error(name, e);
        }
      }
    };

    // Runs fn once at the next frame however often it is asked for.
    const scheduled = new Map();
    const frame = (fn) => (win.requestAnimationFrame ? win.requestAnimationFrame(fn) : setTimeout(fn, 16));
    app.schedule = (key, fn) => {
      const first = !scheduled.size;
      scheduled.set(key, fn);
      if (first) {
        frame(() => {
          const jobs = [...scheduled.values()];
          scheduled.clear();
          for (const job of jobs) job();
        });
      }
    };
    let drawCounter = 0;

    // Parameter edits are sent at most once per frame and parameter; a
    // gesture's end flushes first so the last value lands inside it.
    const pendingEdits = new Map();
    const flushEdits = () => {
      for (const [id, x] of pendingEdits) bridge.send('setParam', [id, x]);
      pendingEdits.clear();
    };
    const queueEdit = (id, x) => {
      pendingEdits.delete(id);
      pendingEdits.set(id, x);
      app.schedule('edits', flushEdits);
    };
    app.gesture = (i, begin) => {
      const info = app.store.info(i);
      if (!info) return;
      if (begin) bridge.send('gestureBegin', [info.id]);
      else {
        flushEdits();
        bridge.send('gestureEnd', [info.id]);
      }
    };

    const pendingControllers = new Map();
    app.sendController = (name, value) => {
      pendingControllers.set(name, value);
      app.schedule('controllers', () => {
        for (const [n, v] of pendingControllers) bridge.send(n, [v]);
        pendingControllers.clear();
      });
    };

    app.noteOn = (n) => {
      if (app.heldNotes.has(n)) return;
      app.heldNotes.add(n);
      bridge.send('noteOn', [n]);
      app.emit('held');
    };
    app.noteOff = (n) => {
      if (!app.heldNotes.has(n)) return;
      app.heldNotes.delete(n);
      bridge.send('noteOff', [n]);
      app.emit('held');
    };
    // The preset's name shows a mark once the player changes anything a saved
    // preset would keep: a value, a modulation, a macro link or name, a file.
    app.markEdited = () => {
      if (app.dirty) return;
      app.dirty = true;
      app.emit('dirty');
    };
    app.keyTracker = M.CorvKeymap.createKeyTracker(app.settings.keyboardOctave + 1);
    app.dropPendingEdit = (id) => pendingEdits.delete(id);

    // ---- view ----

    app.toLocal = (clientX, clientY) => [(clientX - app.offset[0]) / app.scale, (clientY - app.offset[1]) / app.scale];

    // The panel is designed at 1540 x 968 and scaled to fill the window.
    app.fit = () => {
      const w = win.innerWidth || DESIGN_WIDTH;
      const hgt = win.innerHeight || DESIGN_HEIGHT;
      const s = Math.min(w / DESIGN_WIDTH, hgt / DESIGN_HEIGHT);
      app.scale = s > 0 ? s : 1;
      app.offset = [Math.max(0, (w - DESIGN_WIDTH * app.scale) / 2), Math.max(0, (hgt - DESIGN_HEIGHT * app.scale) / 2)];
      app.root.style.transform = `translate(${app.offset[0].toFixed(1)}px, ${app.offset[1].toFixed(1)}px) scale(${app.scale.toFixed(5)})`;
      app.emit('fit');
    };

    app.showPage = (key) => {
      app.page = key;
      if (app.browserOpen) app.showBrowser(false);
      for (const [k, el] of Object.entries(app.pageEls || {})) el.style.display = k === key ? '' : 'none';
      app.settings.page = key;
      app.saveSettingsSoon();
      app.emit('page');
    };

    app.selectSource = (k) => {
      app.selectedSource = Math.max(1, Math.min(8, k));
      app.settings.source = app.selectedSource;
      app.saveSettingsSoon();
      if (app.page !== 'sources') app.showPage('sources');
      app.emit('source');
    };

    app.showBrowser = (open) => {
      app.browserOpen = !!open;
      if (app.browserEl) app.browserEl.style.display = app.browserOpen ? '' : 'none';
      app.emit('browser');
    };

    app.activeSourceCount = () => {
      const v = app.store.plainById('oscCount');
      return Number.isNaN(v) ? 8 : Math.trunc(v) + 1;
    };

    app.sourceSummary = (k) => {
      const type = app.store.plainById('osc' + k + 'Type');
      if (!Number.isNaN(type) && Math.trunc(type) !== 0) return M.CorvLayout.TYPE_NAMES[Math.trunc(type)] || '';
      const w = app.store.indexOf('osc' + k + 'Wave');
      return w < 0 ? 'Wave' : F.formatNormalised(app.store.info(w), app.store.value(w));
    };


    // Every picture of the panel with the function that draws it. A canvas
    // that was hidden can come back blank (the web view drops the backing of
    // hidden canvases), so each one shown again is drawn afresh.
    const pictures = [];
    app.picture = (canvas, draw, ids) => {
      const key = 'picture' + drawCounter++;
      const redraw = () => app.schedule(key, draw);
      pictures.push({ canvas, draw });
      for (const id of ids || []) if (id) app.store.onValue(app.store.indexOf(id), redraw);
      redraw();
      return redraw;
    };
    const shown = (el) => {
      for (let e = el; e; e = e.parentNode) if (e.style && e.style.display === 'none') return false;
      return !!el.parentNode;
    };
    // Looked at when the frame comes, after every listener of the change
    // has shown and hidden what it had to.
    app.redrawPictures = () => app.schedule('pictures', () => {
      for (const p of pictures) if (shown(p.canvas)) p.draw();
    });
    app.on('page', app.redrawPictures);
    app.on('source', app.redrawPictures);
    app.on('browser', () => { if (!app.browserOpen) app.redrawPictures(); });

    // Redraws an envelope picture whenever one of its parameters changes.
    app.drawEnvelopeOn = (canvas, ids) => {
      const plain = (id, fallback) => {
        const v = id ? app.store.plainById(id) : NaN;
        return Number.isNaN(v) ? fallback : v;
      };
      const draw = () => M.CorvDisplays.drawEnvelope(canvas, {
        attack: plain(ids.attack, 0.01), decay: plain(ids.decay, 0.3), sustain: plain(ids.sustain, 0.5),
        release: ids.release ? plain(ids.release, 0.3) : 0,
        attackCurve: Math.trunc(plain(ids.attackCurve, 0)), decayCurve: Math.trunc(plain(ids.decayCurve, 2)),
        releaseCurve: Math.trunc(plain(ids.releaseCurve, 2)),
      });
      return app.picture(canvas, draw, Object.values(ids));
    };

    app.drawLfoOn = (canvas, shapeId, polarityId) => app.picture(canvas, () => M.CorvDisplays.drawLfo(canvas,
      Math.trunc(app.store.plainById(shapeId)) || 0, app.store.plainById(polarityId) >= 0.5), [shapeId, polarityId]);

    M.CorvAppSettings.install(app);
    M.CorvAppDialogs.install(app);
    M.CorvAppModulation.install(app);
    M.CorvAppMedia.install(app);
    M.CorvAppPresets.install(app);
    M.CorvAudioNotice.install(app);

    // ---- events from the instance ----

    function onEvent(name, fn) {
      bridge.on(name, (payload) => { if (app.ready) fn(payload); });
    }
    onEvent('params', (p) => app.store.applyValues(p, 'engine'));
    onEvent('moves', (p) => { if (app.settings.showMoves) app.store.applyMoves(p); });
    onEvent('notes', (p) => {
      app.live.notes = new Set(Array.isArray(p) ? p : []);
      app.emit('notes');
    });
    onEvent('tables', (p) => { app.live.tables = strings(p, 8); app.emit('tables'); });
    onEvent('samples', (p) => {
      app.live.samples = strings(p, 8);
      if (app.live.samples.some((s) => s && !app.sampleInfo(s))) app.refreshSamples();
      app.emit('samples');
    });
    onEvent('mods', (p) => { app.live.mods = strings(p, 14); app.emit('mods'); });
    onEvent('macros', (p) => { app.live.macros = PL.normaliseMacros(p); app.emit('macros'); });
    onEvent('preset', (p) => app.adoptPresetName(typeof p === 'string' ? p : ''));
    onEvent('playheads', (p) => {
      app.live.playheads = Array.isArray(p) ? p.map((r) => (Array.isArray(r) ? r : [])) : [];
      app.emit('playheads');
    });
    onEvent('scope', (p) => app.emit('scope', p));
    onEvent('spectrum', (p) => app.emit('spectrum', p));
    onEvent('meter', (p) => app.emit('meter', p));
    onEvent('about', () => app.showAbout());

    // MIDI from the input ports, echoed by the framework.
    app.midiIn = (status, d1, d2) => {
      app.emit('midiActivity');
      const type = status & 0xf0;
      if (type === 0xb0 && d1 === 1) app.emit('midiMod', d2 / 127);
      else if (type === 0xe0) app.emit('midiBend', (((d2 << 7) | d1) - 8192) / 8192);
    };

    // ---- building ----

    function buildDom() {
      const root = app.root;
      root.textContent = '';
      const header = h('header', { class: 'hdr' });
      const main = h('main', { class: 'main' });
      const side = h('aside', { class: 'side' });
      const foot = h('footer', { class: 'foot' });
      [header, main, side, foot].forEach((e) => root.appendChild(e));
      app.popups = M.CorvPopups.create(app);
      app.kit = M.CorvWidgets.createKit({
        store: app.store,
        gesture: app.gesture,
        contextMenu: app.contextMenu,
        describe: (i) => {
          const info = app.store.info(i);
          return M.CorvHelp.helpFor(info.id) || info.name;
        },
        hint: (text) => app.emit('hint', text),
      });
      app.parts = M.CorvParts.create(app);
      app.pageEls = {};
      const builders = { sources: M.CorvSourcesPage, voice: M.CorvVoicePage, mod: M.CorvModPage, effects: M.CorvEffectsPage };
      for (const [key] of M.CorvShell.PAGES) {
        const el = h('div', { class: 'page page-' + key });
        builders[key].build(app, el);
        app.pageEls[key] = el;
        main.appendChild(el);
      }
      const browserHolder = h('div', { class: 'browser-holder' });
      main.appendChild(browserHolder);
      app.browser = M.CorvBrowser.build(app, browserHolder);
      app.browserEl = browserHolder;
      app.showBrowser(false);
      M.CorvShell.buildHeader(app, header);
      M.CorvShell.buildSidebar(app, side);
      app.keyboard = M.CorvKeyboard.build(app, foot);
      app.showPage(app.settings.page);
      app.emit('source');
      app.watchModDepths();
    }

    function buildFromSnapshot(snap) {
      if (app.ready) return;
      app.meta = snap && typeof snap === 'object' ? snap : {};
      app.store = M.CorvStore.createStore(app.meta.params);
      app.store.setSender(queueEdit);
      app.store.onAny((i, v, origin) => { if (origin === 'user') app.markEdited(); });
      app.store.applyValues(app.meta.values, 'snapshot');
      app.plan = M.CorvLayout.buildPlan(app.store);
      const live = app.live;
      live.presetName = typeof app.meta.presetName === 'string' ? app.meta.presetName : '';
      live.tables = strings(app.meta.tables, 8);
      live.samples = strings(app.meta.samples, 8);
      live.mods = strings(app.meta.mods, 14);
      live.macros = PL.normaliseMacros(app.meta.macros);
      live.hostTempo = app.meta.hostTempo === true;
      app.setFactoryPresets(app.meta.factory, live.presetName);
      buildDom();
      app.ready = true;
      app.emit('built');
      app.emit('hostTempo');
      app.emit('preset');
      if (app.loading && app.loading.parentNode) app.loading.parentNode.removeChild(app.loading);
      // The built panel is on screen once the frame after its first one begins.
      frame(() => frame(() => { app.drawn = true; }));
      bridge.call('loadSettings', []).then(app.applySettings);
      app.refreshPresets();
      app.refreshWavetables();
      app.refreshSamples();
    }

    function installInput() {
      doc.addEventListener('keydown', (e) => {
        const t = e.target;
        const tag = t && t.tagName ? t.tagName.toLowerCase() : '';
        if (e.key === 'Escape') {
          if (app.popups && app.popups.isOpen()) app.popups.close();
          else if (app.browserOpen) app.showBrowser(false);
          return;
        }
        if (tag === 'input' || tag === 'textarea') return;
        if (e.ctrlKey || e.metaKey || e.altKey || !app.ready) return;
        if (tag === 'select') {
          // A menu keeps its arrows and Enter; a playing key leaves it.
          if (!M.CorvKeymap.isPlayingKey(e.code)) return;
          if (t.blur) t.blur();
        }
        if (e.repeat && M.CorvKeymap.CODE_OFFSETS[e.code] !== undefined) {
          e.preventDefault();
          return;
        }
        const r = app.keyTracker.down(e.code);
        if (!r) return;
        e.preventDefault();
        if (r.note !== undefined) app.noteOn(r.note);
        else app.emit('octave');
      });
      doc.addEventListener('keyup', (e) => {
        const r = app.keyTracker.up(e.code);
        if (r) app.noteOff(r.note);
      });
      win.addEventListener('blur', () => {
        for (const n of app.keyTracker.releaseAll()) app.noteOff(n);
      });
      win.addEventListener('resize', () => app.fit());
      doc.addEventListener('contextmenu', (e) => e.preventDefault());
    }

    // Asks for the snapshot after the page has loaded (the web view drops
    // answers sent while it is still loading) and asks again until one comes.
    app.start = () => {
      app.root = doc.getElementById('app');
      app.loading = doc.getElementById('loading');
      app.fit();
      installInput();
      const ask = () => {
        if (app.ready) return;
        app.askState();
        setTimeout(ask, STATE_RETRY_MS);
      };
      ask();
    };

    // One request for the snapshot; the first complete answer builds the page.
    app.askState = () => {
      if (app.ready) return;
      bridge.call('requestState', []).then((snap) => {
        if (!app.ready && snap && typeof snap === 'object' && Array.isArray(snap.params)) buildFromSnapshot(snap);
      });
    };

    return app;
  }

  // Wires the page into the web view: the global entry points the instance
  // and the framework call, and the start once the document has loaded.
  function boot(win, doc) {
    const B = M.CorvBridge;
    const bridge = B.createBridge(B.defaultPoster(win));
    const app = createApp(win, doc, bridge);
    win.__corvReply = (id, value) => bridge.reply(id, value);
    win.__corvEvent = (name, payload) => bridge.event(name, payload);
    // The framework's parameter list (Base64 JSON); the snapshot carries
    // more, so it is only kept.
    win.SAMFD = (msgTag, size, data) => {
      if (msgTag === -1 && typeof win.atob === 'function') app.frameworkParams = B.decodeBase64Json(data, win.atob.bind(win));
      // The framework sends its list once the web view has finished loading:
      // from now on answers arrive, so ask at once rather than at the next retry.
      if (app.root) app.askState();
    };
    win.SMMFD = (status, d1, d2) => app.midiIn(status, d1, d2);
    win.SPVFD = (paramIdx, value) => { if (app.ready) app.store.set(paramIdx, value, 'engine'); };
    win.corvApp = app;
    if (doc.readyState === 'complete') app.start();
    else win.addEventListener('load', () => app.start());
    return app;
  }

  return { createApp, boot };
});
