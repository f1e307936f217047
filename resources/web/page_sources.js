// The Sources page: the strip of eight sources, and for the selected one
// its oscillator (wave with preview and browser, or the Resonator, FM,
// Phase distortion or Air controls, as its Type says), its two filters,
// amplitude envelope, key and velocity range, and a mixer of all sources.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./widgets.js'), require('./displays.js'), require('./layout_plan.js'));
  } else root.CorvSourcesPage = factory(root.CorvWidgets, root.CorvDisplays, root.CorvLayout);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, D, L) {
  'use strict';
  const h = W.h;

  // Filter panel shared with the sum filters of the Voice page.
  function filterPanel(app, prefix, title, opts) {
    const { parts, store } = app;
    const id = (t) => prefix + t;
    const envCanvas = D.makeCanvas(390, 64, 'env-view');
    app.drawEnvelopeOn(envCanvas, {
      attack: id('Attack'), decay: id('Decay'), sustain: id('Sustain'), release: id('Release'),
      attackCurve: id('AttackCurve'), decayCurve: id('DecayCurve'), releaseCurve: id('ReleaseCurve'),
    });
    const lfoTab = (L2) => {
      const c = D.makeCanvas(70, 40, 'lfo-view');
      app.drawLfoOn(c, id('Lfo' + L2 + 'Shape'), id('Lfo' + L2 + 'Polarity'));
      return [
        parts.row([c, parts.ctl(id('Lfo' + L2 + 'Shape'), { as: 'menu' }), parts.ctl(id('Lfo' + L2 + 'Polarity'))], 'tight'),
        parts.row([
          parts.ctl(id('Lfo' + L2 + 'Rate')), parts.ctl(id('Lfo' + L2 + 'Depth')),
          parts.col([parts.ctl(id('Lfo' + L2 + 'Reset')), parts.ctl(id('Lfo' + L2 + 'Single'))], 'toggles'),
          parts.ctl(id('Lfo' + L2 + 'Dest'), { as: 'menu' }),
        ], 'knobs'),
      ];
    };
    const tabs = parts.tabs([
      { label: 'Envelope', body: [envCanvas,
        parts.row([parts.ctl(id('Attack')), parts.ctl(id('Decay')), parts.ctl(id('Sustain')), parts.ctl(id('Release')),
          parts.col([parts.ctl(id('AttackCurve'), { as: 'menu', label: 'A' }), parts.ctl(id('DecayCurve'), { as: 'menu', label: 'D' }),
            parts.ctl(id('ReleaseCurve'), { as: 'menu', label: 'R' })], 'curves')], 'knobs')] },
      { label: 'LFO 1', body: lfoTab('A') },
      { label: 'LFO 2', body: lfoTab('B') },
    ]);
    let graph = null;
    if (opts && opts.graph) {
      graph = D.makeCanvas(390, 84, 'filter-view');
      const canvas = graph;
      app.picture(canvas, () => D.drawFilter(canvas, Math.trunc(store.plainById(id('Type'))) || 0, store.plainById(id('Cutoff')),
        store.plainById(id('Res')) || 0, store.plainById(id('On')) >= 0.5), ['Type', 'Cutoff', 'Res', 'On'].map(id));
    }
    const p = parts.panel(title, [
      graph,
      parts.row([parts.ctl(id('Cutoff'), { size: 'lg' }), parts.ctl(id('Res')), parts.ctl(id('Key')), parts.ctl(id('Env'))], 'knobs main-knobs'),
      tabs.el,
    ], {
      cls: 'filter-panel' + (opts && opts.cls ? ' ' + opts.cls : ''),
      onId: id('On'),
      head: [parts.ctl(id('Type'), { as: 'menu', label: '' }), parts.ctl(id('On'), { label: '', compact: true })],
    });
    return p.el;
  }

  function ampPanel(app, k) {
    const { parts } = app;
    const id = (t) => 'osc' + k + t;
    const c = D.makeCanvas(390, 84, 'env-view');
    app.drawEnvelopeOn(c, {
      attack: id('AmpAttack'), decay: id('AmpDecay'), sustain: id('AmpSustain'), release: id('AmpRelease'),
      attackCurve: id('AmpAttackCurve'), decayCurve: id('AmpDecayCurve'), releaseCurve: id('AmpReleaseCurve'),
    });
    return parts.panel('Amp envelope', [c,
      parts.row([parts.ctl(id('AmpAttack')), parts.ctl(id('AmpDecay')), parts.ctl(id('AmpSustain')), parts.ctl(id('AmpRelease')),
        parts.col([parts.ctl(id('AmpAttackCurve'), { as: 'menu', label: 'A' }), parts.ctl(id('AmpDecayCurve'), { as: 'menu', label: 'D' }),
          parts.ctl(id('AmpReleaseCurve'), { as: 'menu', label: 'R' })], 'curves')], 'knobs'),
    ], { cls: 'amp-panel' }).el;
  }

  function rangePanel(app, k) {
    const { parts, store } = app;
    const id = (t) => 'osc' + k + t;
    const keyBar = h('div', { class: 'range-fill' });
    const velBar = h('div', { class: 'range-fill vel' });
    const view = h('div', { class: 'range-view' }, [
      h('div', { class: 'range-line' }, [h('span', { class: 'range-name', text: 'Keys' }), h('div', { class: 'range-track' }, [keyBar])]),
      h('div', { class: 'range-line' }, [h('span', { class: 'range-name', text: 'Velocity' }), h('div', { class: 'range-track' }, [velBar])]),
    ]);
    const sync = () => {
      const kl = store.plainById(id('KeyLow'));
      const kh = store.plainById(id('KeyHigh'));
      const vl = store.plainById(id('VelLow'));
      const vh = store.plainById(id('VelHigh'));
      const bar = (el, lo, hi, min, max) => {
        if (Number.isNaN(lo) || Number.isNaN(hi)) return;
        el.style.left = (((lo - min) / (max - min)) * 100).toFixed(1) + '%';
        el.style.width = (Math.max(0, (hi - lo) / (max - min)) * 100).toFixed(1) + '%';
        el.classList.toggle('empty', hi < lo);
      };
      bar(keyBar, kl, kh + 1, 0, 128);
      bar(velBar, vl, vh + 1, 1, 128);
    };
    ['KeyLow', 'KeyHigh', 'VelLow', 'VelHigh'].forEach((t) => store.onValue(store.indexOf(id(t)), sync));
    sync();
    return parts.panel('Key and velocity range', [
      view,
      parts.row([parts.ctl(id('KeyLow')), parts.ctl(id('KeyHigh')), parts.ctl(id('VelLow'), { label: 'Vel low' }),
        parts.ctl(id('VelHigh'), { label: 'Vel high' })], 'knobs'),
    ], { cls: 'range-panel' }).el;
  }

  function resonatorPanel(app, k) {
    const { parts } = app;
    const id = (t) => 'osc' + k + t;
    return parts.panel('Resonator', [
      parts.row([parts.ctl(id('Exciter'), { as: 'menu' }), parts.ctl(id('Input'), { as: 'menu' }), parts.ctl(id('Model'))], 'tight'),
      parts.note('Exciter'),
      parts.row([parts.ctl(id('ExAttack'), { label: 'Attack' }), parts.ctl(id('ExDecay'), { label: 'Decay' }),
        parts.ctl(id('ExSustain'), { label: 'Sustain' }), parts.ctl(id('Colour')), parts.ctl(id('Strike'))], 'knobs'),
      parts.note('Body'),
      parts.row([parts.ctl(id('Structure')), parts.ctl(id('Bright')), parts.ctl(id('Damping')),
        parts.col([parts.ctl(id('Gate')), parts.ctl(id('Bbd')), parts.ctl(id('Invert'))], 'toggles')], 'knobs'),
    ], { cls: 'type-panel' }).el;
  }

  function fmPanel(app, k) {
    const { parts, store } = app;
    const id = (t) => 'osc' + k + t;
    const algIndex = store.indexOf(id('FmAlgorithm'));
    const canvas = D.makeCanvas(168, 96, 'fm-view');
    const desc = parts.note('', 'fm-desc');
    const sync = () => {
      const a = algIndex >= 0 ? Math.trunc(store.plain(algIndex)) : 0;
      const alg = (app.meta.fmAlgorithms || [])[a];
      D.drawFm(canvas, alg);
      desc.textContent = alg ? alg.description : '';
    };
    app.picture(canvas, sync, [id('FmAlgorithm')]);
    return parts.panel('FM', [
      parts.row([canvas, parts.col([parts.ctl(id('FmAlgorithm'), { as: 'menu', wide: true }), desc], 'fm-side')], 'tight'),
      parts.row([parts.ctl(id('FmRatioMode')), parts.ctl(id('FmVelocity'))], 'tight'),
      parts.row([parts.ctl(id('FmCarrier'), { label: 'Carrier' }), parts.ctl(id('FmModulator'), { label: 'Modulator' }), parts.ctl(id('FmIndex')),
        parts.ctl(id('FmHarmonics')), parts.ctl(id('FmFeedback')), parts.ctl(id('FmDetune'))], 'knobs'),
      parts.row([parts.ctl(id('FmMix')), parts.ctl(id('FmModEnv'), { label: 'Mod env' }), parts.ctl(id('FmCarrierEnv'), { label: 'Carrier env' })], 'knobs'),
    ], { cls: 'type-panel' }).el;
  }

  function pdPanel(app, k) {
    const { parts } = app;
    const id = (t) => 'osc' + k + t;
    const c = D.makeCanvas(372, 44, 'env-view');
    app.drawEnvelopeOn(c, { attack: id('PdAttack'), decay: id('PdDecay'), sustain: id('PdSustain'), release: null });
    return parts.panel('Phase distortion', [
      parts.row([parts.ctl(id('PdShape'), { as: 'menu' }), parts.ctl(id('PdShape2'), { as: 'menu' }), parts.ctl(id('PdVelocity'), { as: 'menu' })], 'tight'),
      parts.row([parts.ctl(id('PdAmount')), parts.ctl(id('PdResonance')), parts.ctl(id('PdSkew')), parts.ctl(id('PdEnv')),
        parts.ctl(id('PdResEnv'), { label: 'Res env' })], 'knobs'),
      parts.note('Envelope'),
      c,
      parts.row([parts.ctl(id('PdAttack')), parts.ctl(id('PdDecay')), parts.ctl(id('PdSustain'))], 'knobs'),
    ], { cls: 'type-panel' }).el;
  }

  function airPanel(app, k) {
    const { parts } = app;
    const id = (t) => 'osc' + k + t;
    return parts.panel('Air', [
      parts.row([parts.ctl(id('AirType'))], 'tight'),
      parts.row([parts.ctl(id('AirColour')), parts.ctl(id('AirTrack'))], 'knobs'),
      parts.note('Filtered noise: White, Pink, Breath or Grain. Track lets the colour follow the key played.'),
    ], { cls: 'type-panel' }).el;
  }

  // One picture per wave; clicking one picks it for the selected source.
  function waveBrowser(app) {
    const { store } = app;
    const waves = app.meta.waves || [];
    const names = (() => {
      const i = store.indexOf('osc1Wave');
      return i >= 0 ? store.info(i).choices : [];
    })();
    const grid = h('div', { class: 'wave-grid' });
    const cells = [];
    names.forEach((name, w) => {
      const c = D.makeCanvas(58, 28, 'wave-thumb');
      app.picture(c, () => D.drawWave(c, waves[w] ? [waves[w][Math.floor((waves[w].length - 1) / 2)]] : null, 0, { empty: ' ' }));
      const cell = h('button', { class: 'wave-cell', type: 'button', title: name }, [c, h('span', { text: name })]);
      cell.addEventListener('click', (e) => {
        const k = app.selectedSource;
        const i = store.indexOf('osc' + k + 'Wave');
        if (i < 0) return;
        app.gesture(i, true);
        store.edit(i, app.P.toNormalised(store.info(i), w));
        app.gesture(i, false);
        // User and Sample play nothing until a file is chosen: offer one.
        if (w === L.WAVE_USER && !app.live.tables[k - 1]) app.openTablePicker(k, e);
        if (w === L.WAVE_SAMPLE && !app.live.samples[k - 1]) app.openSamplePicker(k, e);
      });
      cells.push(cell);
      grid.appendChild(cell);
    });
    const sync = () => {
      const w = Math.trunc(store.plainById('osc' + app.selectedSource + 'Wave'));
      cells.forEach((c, j) => c.classList.toggle('on', j === w));
    };
    for (let k = 1; k <= L.SOURCE_COUNT; k++) store.onValue(store.indexOf('osc' + k + 'Wave'), sync);
    app.on('source', sync);
    sync();
    return app.parts.panel('Waves', [grid], { cls: 'wave-browser' }).el;
  }

  // The eight sources side by side: on, level and pan at a glance.
  function mixer(app) {
    const { parts, store } = app;
    const rows = [];
    for (let k = 1; k <= L.SOURCE_COUNT; k++) {
      const id = (t) => 'osc' + k + t;
      const name = h('button', { class: 'mix-name', type: 'button', text: String(k) });
      name.addEventListener('click', () => app.selectSource(k));
      const summary = h('span', { class: 'mix-sum' });
      const sync = () => { summary.textContent = app.sourceSummary(k); };
      store.onValue(store.indexOf(id('Type')), sync);
      store.onValue(store.indexOf(id('Wave')), sync);
      sync();
      const r = parts.row([parts.ctl(id('On'), { label: '', compact: true }), name, summary,
        parts.ctl(id('Level'), { as: 'hslider', label: '' }), parts.ctl(id('Pan'), { as: 'hslider', label: '' })], 'mix-row');
      const active = () => r.classList.toggle('inactive', k > app.activeSourceCount());
      store.onValue(store.indexOf('oscCount'), active);
      active();
      rows.push(r);
    }
    const head = parts.row([h('span', { class: 'mix-h', text: 'Source' }), h('span', { class: 'mix-h lv', text: 'Level' }), h('span', { class: 'mix-h pn', text: 'Pan' })], 'mix-row head');
    return parts.panel('Mixer', [head].concat(rows), { cls: 'mixer-panel' }).el;
  }

  function sourceEditor(app, k) {
    const { parts, store } = app;
    const id = (t) => 'osc' + k + t;
    const typeIndex = store.indexOf(id('Type'));
    const waveIndex = store.indexOf(id('Wave'));
    const posIndex = store.indexOf(id('Pos'));
    const canvas = D.makeCanvas(404, 128, 'wave-view');
    const mediaBtn = h('button', { class: 'btn media', type: 'button' });
    mediaBtn.addEventListener('click', (e) => {
      const wave = Math.trunc(store.plain(waveIndex));
      if (wave === L.WAVE_SAMPLE) app.openSamplePicker(k, e);
      else app.openTablePicker(k, e);
    });
    const drawWave = () => {
      const wave = waveIndex >= 0 ? Math.trunc(store.plain(waveIndex)) : 11;
      const type = typeIndex >= 0 ? Math.trunc(store.plain(typeIndex)) : 0;
      const m = posIndex >= 0 ? store.move(posIndex) : -1;
      const pos = m >= 0 ? m : posIndex >= 0 ? store.value(posIndex) : 0;
      if (type === 0 && wave === L.WAVE_SAMPLE) {
        const info = app.sampleInfo(app.live.samples[k - 1]);
        const len = store.plainById(id('Length'));
        D.drawSample(canvas, info ? info.overview : null, app.live.playheads[k - 1],
          { length: Number.isNaN(len) ? 1 : len, empty: app.live.samples[k - 1] || 'Sample: none loaded' });
        return;
      }
      let frames = (app.meta.waves || [])[wave];
      let empty = 'No preview';
      if (wave === L.WAVE_USER) {
        frames = app.wavetableFrames(app.live.tables[k - 1]);
        empty = app.live.tables[k - 1] ? app.live.tables[k - 1] : 'User wavetable: none loaded';
      }
      D.drawWave(canvas, frames, pos, { empty });
    };
    const redraw = app.picture(canvas, drawWave);
    const knobs = {
      pos: parts.ctl(id('Pos')),
      sub: parts.ctl(id('Sub')),
      fold: parts.ctl(id('Fold')),
      sym: parts.ctl(id('Symmetry')),
      wave: parts.ctl(id('Wave'), { as: 'menu', label: '', wide: true }),
    };
    // The Sample wave's playback settings take the place of the wavetable
    // knobs it does not use.
    const sampleKnobs = [id('Length'), id('Grain'), id('Density'), id('Spray')].map((x) => parts.ctl(x)).filter(Boolean);
    const grainKnobs = sampleKnobs.slice(1);
    const modeRow = parts.row([parts.ctl(id('Mode'), { label: 'Playback' })], 'tight sample-row');
    const modeIndex = store.indexOf(id('Mode'));
    const syncMode = () => grainKnobs.forEach((g) => g.classList.toggle('na', modeIndex >= 0 && Math.trunc(store.plain(modeIndex)) !== 2));
    if (modeIndex >= 0) store.onValue(modeIndex, syncMode);
    syncMode();
    const lengthIndex = store.indexOf(id('Length'));
    if (lengthIndex >= 0) store.onValue(lengthIndex, redraw);
    const wavePicture = h('div', { class: 'wave-wrap' }, [canvas]);
    const waveRow = parts.row([knobs.wave, mediaBtn], 'tight wave-row');
    const oscPanel = parts.panel('Source ' + k, [
      wavePicture,
      waveRow,
      modeRow,
      parts.row([knobs.pos, parts.ctl(id('Level')), parts.ctl(id('Pitch')), parts.ctl(id('Pan')), knobs.sub, knobs.fold, knobs.sym]
        .concat(sampleKnobs), 'knobs'),
    ], {
      cls: 'osc-panel',
      onId: id('On'),
      head: [parts.ctl(id('Type'), { as: 'segments', names: ['Wave', 'Resonator', 'FM', 'PD', 'Air'] }), parts.ctl(id('On'), { label: '', compact: true })],
    });
    const typeSlots = {
      wave: h('div', { class: 'type-slot wave-slot' }),
      resonator: resonatorPanel(app, k),
      fm: fmPanel(app, k),
      pd: pdPanel(app, k),
      air: airPanel(app, k),
    };
    const col1 = parts.col([oscPanel.el, typeSlots.wave, typeSlots.resonator, typeSlots.fm, typeSlots.pd, typeSlots.air], 'src-col c1');
    const col2 = parts.col([
      filterPanel(app, id('Filter1'), 'Filter A'),
      parts.row([h('span', { class: 'route-label', text: 'Filters' }), parts.ctl(id('Routing'), { label: '' })], 'routing-row'),
      filterPanel(app, id('Filter2'), 'Filter B'),
    ], 'src-col c2');
    const col3 = parts.col([ampPanel(app, k), rangePanel(app, k)], 'src-col c3');
    // A source that does not sound says so over its editor, with the one
    // click that makes it sound.
    const silentText = h('span', { class: 'silent-text' });
    const fixes = h('span', { class: 'silent-fixes' });
    const banner = h('div', { class: 'silent-note', role: 'status' }, [silentText, fixes]);
    const el = h('div', { class: 'src-editor' }, [banner, col1, col2, col3]);
    const onIndex = store.indexOf(id('On'));
    const countIndex = store.indexOf('oscCount');
    const syncSilence = () => {
      const on = onIndex < 0 || store.plain(onIndex) >= 0.5;
      const count = app.activeSourceCount();
      const why = L.sourceSilence(k, count, on);
      el.classList.toggle('silent', !!why);
      banner.style.display = why ? '' : 'none';
      silentText.textContent = why;
      fixes.textContent = '';
      const fix = (label, i, plain) => {
        const b = h('button', { class: 'btn small', type: 'button', text: label });
        b.addEventListener('click', () => {
          app.gesture(i, true);
          store.edit(i, app.P.toNormalised(store.info(i), plain));
          app.gesture(i, false);
        });
        fixes.appendChild(b);
      };
      if (k > count && countIndex >= 0) fix('Use ' + k + ' sources', countIndex, store.info(countIndex).min + k - 1);
      if (!on) fix('Switch on', onIndex, 1);
    };
    if (onIndex >= 0) store.onValue(onIndex, syncSilence);
    if (countIndex >= 0) store.onValue(countIndex, syncSilence);
    syncSilence();

    const syncView = () => {
      const type = typeIndex >= 0 ? store.plain(typeIndex) : 0;
      const wave = waveIndex >= 0 ? store.plain(waveIndex) : 11;
      const v = L.sourceView(type, wave);
      for (const key of Object.keys(typeSlots)) {
        const want = key === 'wave' ? v.showWave : v.typeGroup === key;
        typeSlots[key].style.display = want ? '' : 'none';
      }
      // The other types show their own controls and pictures below: the
      // wave's picture, menu and knobs leave the panel rather than stand dimmed.
      wavePicture.style.display = v.showWave ? '' : 'none';
      waveRow.style.display = v.showWave ? '' : 'none';
      modeRow.style.display = v.showSample ? '' : 'none';
      sampleKnobs.forEach((s) => { s.style.display = v.showSample ? '' : 'none'; });
      [knobs.pos, knobs.fold, knobs.sym].forEach((kn) => { if (kn) kn.style.display = v.showSample || !v.showWave ? 'none' : ''; });
      if (knobs.sub) knobs.sub.style.display = v.showWave ? '' : 'none';
      if (knobs.pos) knobs.pos.classList.toggle('na', !v.usesPosition);
      if (knobs.fold) knobs.fold.classList.toggle('na', !v.usesFold);
      if (knobs.sym) knobs.sym.classList.toggle('na', !v.usesFold);
      const wantsMedia = v.showSample || v.showTablePicker;
      mediaBtn.style.display = wantsMedia ? '' : 'none';
      if (v.showSample) mediaBtn.textContent = 'Sample: ' + ((app.live.samples[k - 1] || '').replace(/^Factory\//, '') || 'none') + ' \u25be';
      else mediaBtn.textContent = 'Wavetable: ' + (app.live.tables[k - 1] || 'none') + ' \u25be';
      redraw();
    };
    if (typeIndex >= 0) store.onValue(typeIndex, syncView);
    if (waveIndex >= 0) store.onValue(waveIndex, syncView);
    if (posIndex >= 0) {
      store.onValue(posIndex, redraw);
      store.onMove(posIndex, redraw);
    }
    app.on('tables', syncView);
    app.on('samples', syncView);
    app.on('wavetableList', redraw);
    app.on('sampleList', redraw);
    app.on('playheads', () => { if (app.selectedSource === k) redraw(); });
    syncView();
    return { el, col1, col3, waveSlot: typeSlots.wave };
  }

  function build(app, container) {
    const { parts, store } = app;
    const tabs = [];
    const tabRow = h('div', { class: 'src-tabs' });
    for (let k = 1; k <= L.SOURCE_COUNT; k++) {
      const onIndex = store.indexOf('osc' + k + 'On');
      const led = h('span', { class: 'led', title: 'Source ' + k + ' on/off' });
      led.addEventListener('click', (e) => {
        e.stopPropagation();
        if (onIndex < 0) return;
        app.gesture(onIndex, true);
        store.edit(onIndex, store.plain(onIndex) >= 0.5 ? 0 : 1);
        app.gesture(onIndex, false);
      });
      const sum = h('span', { class: 'src-sum' });
      const tab = h('button', { class: 'src-tab', type: 'button' }, [led, h('span', { class: 'src-num', text: String(k) }), sum]);
      tab.addEventListener('click', () => app.selectSource(k));
      const sync = () => {
        sum.textContent = app.sourceSummary(k);
        led.classList.toggle('on', onIndex >= 0 && store.plain(onIndex) >= 0.5);
        tab.classList.toggle('inactive', k > app.activeSourceCount());
        tab.classList.toggle('loaded', !!(app.live.tables[k - 1] || app.live.samples[k - 1]));
      };
      ['On', 'Type', 'Wave'].forEach((t) => store.onValue(store.indexOf('osc' + k + t), sync));
      store.onValue(store.indexOf('oscCount'), sync);
      app.on('tables', sync);
      app.on('samples', sync);
      sync();
      tabs.push(tab);
      tabRow.appendChild(tab);
    }
    const strip = h('div', { class: 'src-strip' }, [
      parts.ctl('oscCount', { as: 'segments', label: 'Sources' }),
      tabRow,
      h('div', { class: 'all-src' }, parts.ctls(['tune', 'spread'], { size: 'sm' })),
    ]);
    // A source's editor is built the first time it is shown, so the panel
    // opens quickly; once built it stays and follows its parameters.
    const editors = new Array(L.SOURCE_COUNT).fill(null);
    const browser = waveBrowser(app);
    const mix = mixer(app);
    const body = h('div', { class: 'src-body' });
    container.appendChild(strip);
    container.appendChild(body);
    const show = () => {
      const k = app.selectedSource;
      if (!editors[k - 1]) {
        editors[k - 1] = sourceEditor(app, k);
        body.appendChild(editors[k - 1].el);
      }
      editors.forEach((e, j) => { if (e) e.el.style.display = j === k - 1 ? '' : 'none'; });
      tabs.forEach((t, j) => t.classList.toggle('on', j === k - 1));
      const ed = editors[k - 1];
      ed.waveSlot.insertBefore(browser, ed.waveSlot.firstChild);
      ed.col3.appendChild(mix);
    };
    app.on('source', show);
    show();
  }

  return { build, filterPanel };
});
