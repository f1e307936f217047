// The Effects page, in the order of the chain: ensemble and chorus, phaser,
// the six lo-fi stages, slicer (with its 16-step editor and patterns),
// delay and reverb.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./widgets.js'), require('./param_model.js'));
  else root.CorvEffectsPage = factory(root.CorvWidgets, root.CorvParam);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, P) {
  'use strict';
  const h = W.h;

  function dimWhen(app, el, id, test) {
    const i = app.store.indexOf(id);
    if (!el || i < 0) return;
    const sync = () => el.classList.toggle('na', test(app.store.plain(i)));
    app.store.onValue(i, sync);
    sync();
  }

  // A pattern sets the 16 step levels, each as an edit of its own.
  function applyPattern(app, levels) {
    levels.forEach((v, j) => {
      const i = app.store.indexOf('slicerStep' + (j + 1));
      if (i < 0) return;
      app.gesture(i, true);
      app.store.edit(i, P.toNormalised(app.store.info(i), v));
      app.gesture(i, false);
    });
  }

  function slicerPanel(app) {
    const { parts, store, kit } = app;
    const lengthIndex = store.indexOf('slicerLength');
    const steps = [];
    for (let j = 1; j <= 16; j++) {
      const i = store.indexOf('slicerStep' + j);
      if (i >= 0) steps.push(kit.vstep(i, { label: String(j) }));
    }
    const syncLength = () => {
      const n = lengthIndex >= 0 ? Math.trunc(store.plain(lengthIndex)) + 1 : 16;
      steps.forEach((s, j) => s.classList.toggle('na', j >= n));
    };
    if (lengthIndex >= 0) store.onValue(lengthIndex, syncLength);
    syncLength();
    const patterns = app.meta.patterns || [];
    const names = app.meta.patternNames || [];
    const pick = h('select', { class: 'm-select' });
    pick.appendChild(h('option', { value: '-1', text: 'Pattern\u2026' }));
    names.forEach((n, k) => pick.appendChild(h('option', { value: String(k), text: n })));
    pick.addEventListener('change', () => {
      const k = Number(pick.value);
      pick.value = '-1';
      if (k >= 0 && patterns[k]) applyPattern(app, patterns[k]);
    });
    W.panelMenu(pick);
    return parts.panel('Slicer', [
      parts.row([parts.ctl('slicerRate', { as: 'menu' }), parts.ctl('slicerLength', { as: 'menu' }), parts.ctl('slicerPlace'),
        h('label', { class: 'ctl menu' }, [h('span', { class: 'm-label', text: 'Patterns' }), pick])], 'tight'),
      parts.row([h('div', { class: 'steps' }, steps), parts.ctl('slicerDepth'), parts.ctl('slicerGate')], 'knobs slicer-row'),
    ], { cls: 'slicer-panel', onId: 'slicerOn', head: [parts.ctl('slicerOn', { label: '', compact: true })] }).el;
  }

  function lofiStage(app, key, onId, ids) {
    const { parts } = app;
    const g = app.plan.group(key);
    return parts.panel(g.title, [parts.row(ids.map((id) => parts.ctl(id)), 'knobs wrap')],
      { cls: 'lofi-stage', onId, head: [parts.ctl(onId, { label: '', compact: true })] }).el;
  }

  // The chain at a glance: each stage lit while on; a click switches it.
  function chainStrip(app) {
    const { store } = app;
    const stages = [
      ['Ensemble', ['fxOn']], ['Phaser', ['phaserOn']],
      ['Lo-fi', ['driftOn', 'wowOn', 'flutterOn', 'crushOn', 'tapeOn', 'vinylOn']],
      ['Slicer', ['slicerOn']], ['Delay', ['delayOn']], ['Reverb', ['reverbOn']],
    ];
    const items = [];
    stages.forEach(([label, ids], k) => {
      const indexes = ids.map((id) => store.indexOf(id)).filter((i) => i >= 0);
      const led = h('span', { class: 'led' });
      const b = h('button', { class: 'chain-stage', type: 'button', title: indexes.length === 1 ? 'Switch ' + label + ' on or off' : label + ' stages' }, [led, h('span', { text: label })]);
      const sync = () => led.classList.toggle('on', indexes.some((i) => store.plain(i) >= 0.5));
      indexes.forEach((i) => store.onValue(i, sync));
      sync();
      if (indexes.length === 1) {
        b.addEventListener('click', () => {
          const i = indexes[0];
          app.gesture(i, true);
          store.edit(i, store.plain(i) >= 0.5 ? 0 : 1);
          app.gesture(i, false);
        });
      }
      if (k) items.push(h('span', { class: 'chain-arrow', text: '\u203a' }));
      items.push(b);
    });
    return h('div', { class: 'chain' }, [h('span', { class: 'chain-title', text: 'Chain' })].concat(items));
  }

  function build(app, container) {
    const { parts } = app;
    const delayTime = parts.ctl('delayTime', { size: 'lg' });
    const delayNote = parts.ctl('delayNote', { as: 'menu' });
    dimWhen(app, delayTime, 'delaySync', (v) => v >= 0.5);
    dimWhen(app, delayNote, 'delaySync', (v) => v < 0.5);
    const shimmer = parts.ctl('reverbShimmer');
    const shift = parts.ctl('reverbShift', { as: 'menu' });
    dimWhen(app, shimmer, 'reverbType', (v) => Math.trunc(v) !== 1);
    dimWhen(app, shift, 'reverbType', (v) => Math.trunc(v) !== 1);

    const ensemble = parts.panel('Ensemble', [
      parts.row([parts.ctl('fxType'), parts.ctl('fxBbd')], 'tight'),
      parts.row(parts.ctls(['fxRate', 'fxDepth', 'fxMix'], { size: 'lg' }), 'knobs'),
    ], { cls: 'fx-panel ens', onId: 'fxOn', head: [parts.ctl('fxOn', { label: '', compact: true })] }).el;
    const phaser = parts.panel('Phaser', [
      parts.row([parts.ctl('phaserStages')], 'tight'),
      parts.row(parts.ctls(['phaserRate', 'phaserDepth', 'phaserFeedback', 'phaserWidth'], { size: 'lg' }), 'knobs'),
    ], { cls: 'fx-panel pha', onId: 'phaserOn', head: [parts.ctl('phaserOn', { label: '', compact: true })] }).el;
    const delay = parts.panel('Delay', [
      parts.row([parts.ctl('delaySync'), parts.ctl('delayMode'), parts.ctl('delayBbd'), delayNote], 'tight'),
      parts.row([parts.ctl('delayMix', { size: 'lg' }), delayTime, parts.ctl('delayFeedback', { size: 'lg' }),
        parts.ctl('delayLoCut', { size: 'lg' }), parts.ctl('delayHiCut', { size: 'lg' })], 'knobs'),
    ], { cls: 'fx-panel dly', onId: 'delayOn', head: [parts.ctl('delayOn', { label: '', compact: true })] }).el;
    const reverb = parts.panel('Reverb', [
      parts.row([parts.ctl('reverbType'), parts.ctl('reverbFreeze'), shift], 'tight'),
      parts.row([parts.ctl('reverbMix', { size: 'lg' }), parts.ctl('reverbPredelay', { size: 'lg' }), parts.ctl('reverbSize', { size: 'lg' }),
        parts.ctl('reverbDecay', { size: 'lg' })], 'knobs'),
      parts.row([parts.ctl('reverbDamp'), parts.ctl('reverbLoCut'), parts.ctl('reverbMod'), parts.ctl('reverbWidth'), shimmer], 'knobs'),
    ], { cls: 'fx-panel rev', onId: 'reverbOn', head: [parts.ctl('reverbOn', { label: '', compact: true })] }).el;
    const lofi = parts.panel('Lo-fi', [parts.row([
      lofiStage(app, 'lofi.drift', 'driftOn', ['driftDepth', 'driftRate', 'driftShape']),
      lofiStage(app, 'lofi.wow', 'wowOn', ['wowDepth', 'wowRate', 'wowShape', 'wowPlace']),
      lofiStage(app, 'lofi.flutter', 'flutterOn', ['flutterDepth', 'flutterRate', 'flutterPlace']),
      lofiStage(app, 'lofi.crush', 'crushOn', ['crushMix', 'crushBits', 'crushRate', 'crushPlace']),
      lofiStage(app, 'lofi.tape', 'tapeOn', ['tapeDrive', 'tapeHiss', 'tapeDropouts', 'tapeHissMode', 'tapeMachine', 'tapePlace']),
      lofiStage(app, 'lofi.vinyl', 'vinylOn', ['vinylCrackle', 'vinylNoise', 'vinylWear', 'vinylMode', 'vinylPlace']),
    ], 'lofi-row')], { cls: 'lofi-panel' }).el;

    container.appendChild(h('div', { class: 'fx-page' }, [
      chainStrip(app),
      parts.row([ensemble, phaser, delay], 'panels'),
      parts.row([slicerPanel(app), reverb], 'panels'),
      lofi,
    ]));
  }

  return { build };
});
