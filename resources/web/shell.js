// The frame around the pages: the header (preset, pages, MIDI channel,
// modulation view, size, change log, help, about) and the side bar (output
// volume and meter, oscilloscope and spectrum, macros, quick switches).
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./widgets.js'), require('./displays.js'));
  } else root.CorvShell = factory(root.CorvWidgets, root.CorvDisplays);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, D) {
  'use strict';
  const h = W.h;

  const PAGES = [['sources', 'Sources'], ['voice', 'Voice'], ['mod', 'Modulation'], ['effects', 'Effects']];
  const DISPLAY_MODES = [['scope', 'Scope'], ['spectrum', 'Spectrum'], ['both', 'Both'], ['waterfall', 'Waterfall'], ['off', 'Off']];
  // The sizes offered: the whole range "setScale" accepts (0.5 to 2).
  const SCALES = [0.5, 0.6, 0.7, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2];

  // The Size menu's entries and the one it shows for the scale the panel is
  // drawn at: a window fitted to a small screen or resized by hand shows its
  // own size, listed when it is none of the offered ones.
  function sizeChoices(inUse) {
    const choices = SCALES.map((s) => [String(s), Math.round(s * 100) + ' %']);
    const near = SCALES.find((s) => Math.abs(s - inUse) < 0.005);
    if (near !== undefined) return { choices, value: String(near) };
    if (!(inUse > 0) || !isFinite(inUse)) return { choices, value: '1' };
    const value = 'now';
    const at = SCALES.findIndex((s) => s > inUse);
    choices.splice(at < 0 ? choices.length : at, 0, [value, Math.round(inUse * 100) + ' %']);
    return { choices, value };
  }

  // Meter levels arrive in tenths of a dB; the bars show -60..+6 dB.
  const METER_FLOOR_DB = -60;
  const METER_TOP_DB = 6;
  function meterHeight(tenths) {
    return Math.max(0, Math.min(1, (tenths / 10 - METER_FLOOR_DB) / (METER_TOP_DB - METER_FLOOR_DB)));
  }

  // The readout of a held peak: below the bars' floor there is nothing to
  // read (a fading tail reports its last few levels near -120 dB, then
  // silence reports nothing more).
  function meterReadout(tenths) {
    return tenths / 10 < METER_FLOOR_DB ? '\u2212\u221e dB' : (tenths / 10).toFixed(1) + ' dB';
  }

  function buildHeader(app, el) {
    const name = h('button', { class: 'preset-name', type: 'button', title: 'Open the preset browser' });
    app.on('dirty', () => name.classList.toggle('edited', !!app.dirty));
    const sync = () => {
      name.classList.toggle('edited', !!app.dirty);
      name.textContent = app.live.presetName || 'Untitled';
      const p = app.currentPreset();
      name.title = p ? (p.category ? p.category + ' \u00b7 ' : '') + (p.description || '') : 'Open the preset browser';
    };
    name.addEventListener('click', () => app.showBrowser(!app.browserOpen));
    app.on('preset', sync);
    sync();
    const presetBox = h('div', { class: 'preset-box' }, [
      h('button', { class: 'btn icon', type: 'button', text: '\u25c0', title: 'Previous preset', onclick: () => app.stepPreset(-1) }),
      name,
      h('button', { class: 'btn icon', type: 'button', text: '\u25b6', title: 'Next preset', onclick: () => app.stepPreset(1) }),
      h('button', { class: 'btn', type: 'button', text: 'Save', title: 'Save the current sound as a preset', onclick: () => app.openSaveDialog() }),
      h('button', { class: 'btn', type: 'button', text: 'Browse', onclick: () => app.showBrowser(!app.browserOpen) }),
    ]);
    const tabs = PAGES.map(([key, label]) => {
      const b = h('button', { class: 'page-tab', type: 'button', text: label });
      b.addEventListener('click', () => app.showPage(key));
      return [key, b];
    });
    const syncTabs = () => tabs.forEach(([key, b]) => b.classList.toggle('on', !app.browserOpen && app.page === key));
    app.on('page', syncTabs);
    app.on('browser', syncTabs);
    syncTabs();

    const channel = h('select', { class: 'm-select', title: 'MIDI input channel' },
      [h('option', { value: '0', text: 'All' })].concat(Array.from({ length: 16 }, (_, k) => h('option', { value: String(k + 1), text: String(k + 1) }))));
    channel.addEventListener('change', () => app.setMidiChannel(Number(channel.value)));
    W.panelMenu(channel);
    const midiLed = h('span', { class: 'led midi', title: 'MIDI input' });
    let ledTimer = null;
    app.on('midiActivity', () => {
      midiLed.classList.add('on');
      if (ledTimer) clearTimeout(ledTimer);
      ledTimer = setTimeout(() => midiLed.classList.remove('on'), 120);
    });
    app.on('settings', () => { channel.value = String(app.settings.midiChannel); });
    channel.value = String(app.settings.midiChannel);

    const moves = h('button', { class: 'btn toggle-btn', type: 'button', text: 'Mod view', title: 'Show where modulation moves each control (orange marks)' });
    moves.addEventListener('click', () => app.setShowMoves(!app.settings.showMoves));
    const syncMoves = () => moves.classList.toggle('on', !!app.settings.showMoves);
    app.on('settings', syncMoves);
    syncMoves();

    const size = h('select', { class: 'm-select', title: 'Window size' });
    const syncSize = () => {
      const { choices, value } = sizeChoices(app.scale);
      size.textContent = '';
      for (const [v, text] of choices) size.appendChild(h('option', { value: v, text }));
      size.value = value;
    };
    size.addEventListener('change', () => { if (size.value !== 'now') app.setScale(Number(size.value)); });
    W.panelMenu(size);
    // A size the screen has no room for leaves the window as it was, with no
    // 'fit' to follow: the settings' change shows the size in use then.
    app.on('fit', syncSize);
    app.on('settings', syncSize);
    syncSize();

    const logo = h('div', { class: 'logo' }, [h('span', { class: 'logo-name', text: 'CORVALUNE' }),
      h('span', { class: 'logo-ver', text: app.meta.version ? 'v' + app.meta.version : '' })]);
    logo.addEventListener('click', () => app.showAbout());
    el.appendChild(logo);
    el.appendChild(presetBox);
    el.appendChild(h('nav', { class: 'page-tabs' }, tabs.map(([, b]) => b)));
    el.appendChild(h('div', { class: 'head-right' }, [
      h('label', { class: 'head-field' }, [midiLed, h('span', { text: 'MIDI ch' }), channel]),
      moves,
      h('label', { class: 'head-field' }, [h('span', { text: 'Size' }), size]),
      h('button', { class: 'btn', type: 'button', text: 'Changes', title: 'What changed in each version', onclick: () => app.showChangelog() }),
      h('button', { class: 'btn', type: 'button', text: 'Help', title: 'Open the manual', onclick: () => app.bridge.send('openManual', []) }),
      h('button', { class: 'btn', type: 'button', text: 'About', onclick: () => app.showAbout() }),
    ]));
  }

  function meter(app) {
    const bars = [0, 1].map((c) => {
      const rms = h('div', { class: 'mt-rms' });
      const peak = h('div', { class: 'mt-peak' });
      return { rms, peak, el: h('div', { class: 'mt-bar' }, [rms, peak, h('span', { class: 'mt-ch', text: c ? 'R' : 'L' })]) };
    });
    const readout = h('div', { class: 'mt-read', text: meterReadout(-Infinity) });
    const scale = h('div', { class: 'mt-scale' }, [0, -12, -24, -36, -48].map((db) => {
      const s = h('span', { text: String(db) });
      s.style.bottom = (meterHeight(db * 10) * 100).toFixed(1) + '%';
      return s;
    }));
    let hold = -1200;
    let holdTime = 0;
    app.on('meter', (m) => {
      if (!m || !m.peak || !m.rms) return;
      for (let c = 0; c < 2; c++) {
        bars[c].rms.style.height = (meterHeight(m.rms[c]) * 100).toFixed(1) + '%';
        bars[c].peak.style.bottom = (meterHeight(m.peak[c]) * 100).toFixed(1) + '%';
        bars[c].el.classList.toggle('clip', m.peak[c] >= 0);
      }
      const p = Math.max(m.peak[0], m.peak[1]);
      const now = Date.now();
      if (p >= hold || now - holdTime > 1500) {
        hold = p;
        holdTime = now;
      }
      readout.textContent = meterReadout(hold);
      readout.classList.toggle('clip', hold >= 0);
    });
    const el = h('div', { class: 'meter' }, [scale, bars[0].el, bars[1].el]);
    const toggle = h('button', { class: 'btn small toggle-btn', type: 'button', text: 'Meter' });
    toggle.addEventListener('click', () => app.setMeter(!app.settings.meter));
    const sync = () => {
      toggle.classList.toggle('on', !!app.settings.meter);
      el.classList.toggle('na', !app.settings.meter);
    };
    app.on('settings', sync);
    sync();
    return h('div', { class: 'meter-box' }, [el, h('div', { class: 'mt-side' }, [readout, toggle])]);
  }

  function display(app) {
    const scope = D.makeCanvas(254, 150, 'scope-view');
    const spectrum = D.makeCanvas(254, 150, 'spectrum-view');
    // Feeds can come faster than frames: draw the newest once per frame
    // (the waterfall needs every row, so it draws as they come).
    let lastScope = null;
    let lastSpectrum = null;
    const redrawScope = app.picture(scope, () => D.drawScope(scope, lastScope));
    const redrawSpectrum = app.picture(spectrum, () => {
      if (app.settings.display !== 'waterfall') D.drawSpectrum(spectrum, lastSpectrum);
    });
    const modes = DISPLAY_MODES.map(([key, label]) => {
      const b = h('button', { class: 'seg', type: 'button', text: label });
      b.addEventListener('click', () => app.setDisplay(key));
      return [key, b];
    });
    let shownMode = null;
    const sync = () => {
      const m = app.settings.display;
      modes.forEach(([key, b]) => b.classList.toggle('on', key === m));
      scope.style.display = m === 'scope' || m === 'both' ? '' : 'none';
      spectrum.style.display = m === 'spectrum' || m === 'both' || m === 'waterfall' ? '' : 'none';
      const half = m === 'both';
      scope.style.height = half ? '75px' : '150px';
      spectrum.style.height = half ? '75px' : '150px';
      if (m === shownMode) return;
      // A screen shown again starts from its empty grid and shows only what
      // comes from now on: nothing comes while the synthesizer is silent, and
      // the web view may have dropped the picture of a hidden canvas.
      shownMode = m;
      lastScope = null;
      lastSpectrum = null;
      if (m === 'waterfall') D.drawSpectrum(spectrum, null);
      redrawScope();
      redrawSpectrum();
    };
    app.on('settings', sync);
    sync();
    app.on('scope', (s) => {
      lastScope = s;
      if (app.settings.display === 'scope' || app.settings.display === 'both') redrawScope();
    });
    app.on('spectrum', (s) => {
      if (!s || !s.db) return;
      lastSpectrum = s.db;
      if (app.settings.display === 'waterfall') D.drawWaterfall(spectrum, s.db);
      else if (app.settings.display !== 'off') redrawSpectrum();
    });
    return app.parts.panel('Display', [h('div', { class: 'seg-row small' }, modes.map(([, b]) => b)),
      h('div', { class: 'display-screens' }, [scope, spectrum])], { cls: 'display-panel' }).el;
  }

  function macroKnobs(app) {
    const knobs = [];
    for (let m = 1; m <= 8; m++) {
      const k = app.parts.ctl('macro' + m, { label: 'Macro ' + m, size: 'sm' });
      if (k) knobs.push(k);
    }
    const sync = () => knobs.forEach((k, j) => { if (k.setLabel) k.setLabel(app.live.macros.names[j] || 'Macro ' + (j + 1)); });
    app.on('macros', sync);
    sync();
    return app.parts.panel('Macros', [h('div', { class: 'macro-knobs' }, knobs)], {
      cls: 'side-macros',
      head: [h('button', { class: 'btn small', type: 'button', text: 'Edit', onclick: () => app.showPage('mod') })],
    }).el;
  }

  function buildSidebar(app, el) {
    const { parts } = app;
    el.appendChild(parts.panel('Output', [h('div', { class: 'out-row' }, [parts.ctl('volume', { size: 'lg' }), meter(app)])], { cls: 'side-out' }).el);
    el.appendChild(display(app));
    el.appendChild(macroKnobs(app));
    el.appendChild(parts.panel('Play', [
      h('div', { class: 'quick' }, [parts.ctl('arpOn', { label: 'Arpeggiator' }), parts.ctl('chordOn', { label: 'Chords' }),
        parts.ctl('arpHold', { label: 'Hold' }), parts.ctl('slicerOn', { label: 'Slicer' })]),
      h('div', { class: 'quick-knobs' }, parts.ctls(['glide', 'vibDepth', 'slicerTempo'], { size: 'sm' })),
    ], { cls: 'side-quick' }).el);
  }

  return { buildHeader, buildSidebar, meterHeight, meterReadout, sizeChoices, PAGES, DISPLAY_MODES, SCALES };
});
