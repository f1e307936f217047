// The Modulation page: four LFOs and two envelopes with their destinations,
// the eight-row matrix, and the eight macros with their names and links.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./widgets.js'), require('./displays.js'), require('./param_model.js'));
  } else root.CorvModPage = factory(root.CorvWidgets, root.CorvDisplays, root.CorvParam);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, D, P) {
  'use strict';
  const h = W.h;
  const MAX_LINKS = 16;

  function lfoPanel(app, k) {
    const { parts } = app;
    const id = (t) => 'lfo' + k + t;
    const c = D.makeCanvas(118, 44, 'lfo-view');
    app.drawLfoOn(c, id('Shape'), id('Polarity'));
    return parts.panel('LFO ' + k, [
      parts.row([c, parts.col([parts.ctl(id('Shape'), { as: 'menu', label: '' }), parts.ctl(id('Polarity'), { label: '' })], 'lfo-side')], 'tight'),
      parts.row([parts.ctl(id('Rate')), parts.ctl(id('Depth')),
        parts.col([parts.ctl(id('Reset')), parts.ctl(id('Single'))], 'toggles')], 'knobs'),
      parts.slotPicker(k - 1, { wide: true }),
    ], { cls: 'lfo-panel' }).el;
  }

  function envPanel(app, k) {
    const { parts } = app;
    const id = (t) => 'env' + k + t;
    const c = D.makeCanvas(384, 84, 'env-view');
    app.drawEnvelopeOn(c, {
      attack: id('Attack'), decay: id('Decay'), sustain: id('Sustain'), release: id('Release'),
      attackCurve: id('AttackCurve'), decayCurve: id('DecayCurve'), releaseCurve: id('ReleaseCurve'),
    });
    return parts.panel('Envelope ' + k, [c,
      parts.row([parts.ctl(id('Attack')), parts.ctl(id('Decay')), parts.ctl(id('Sustain')), parts.ctl(id('Release')),
        parts.ctl(id('Amount')),
        parts.col([parts.ctl(id('AttackCurve'), { as: 'menu', label: 'A' }), parts.ctl(id('DecayCurve'), { as: 'menu', label: 'D' }),
          parts.ctl(id('ReleaseCurve'), { as: 'menu', label: 'R' })], 'curves')], 'knobs'),
      parts.slotPicker(3 + k, { wide: true }),
    ], { cls: 'env-panel' }).el;
  }

  function matrixPanel(app) {
    const { parts } = app;
    const rows = [];
    for (let r = 1; r <= 8; r++) {
      rows.push(parts.row([
        h('span', { class: 'mx-num', text: String(r) }),
        parts.ctl('matrix' + r + 'Source', { as: 'menu', label: '' }),
        parts.ctl('matrix' + r + 'Amount', { as: 'hslider', label: '' }),
        parts.slotPicker(5 + r),
      ], 'mx-row'));
    }
    return parts.panel('Matrix', [parts.row([h('span', { class: 'mx-h src', text: 'Source' }), h('span', { class: 'mx-h amt', text: 'Amount' }),
      h('span', { class: 'mx-h', text: 'Destination' })], 'mx-row head')].concat(rows), { cls: 'matrix-panel' }).el;
  }

  // A link amount is no parameter: it lives in the macros object, so it has
  // its own small slider that sends the object when the drag ends.
  function amountSlider(value, onChange, onCommit) {
    const fill = h('div', { class: 's-fill' });
    const bar = h('div', { class: 's-bar' }, [fill]);
    const readout = h('div', { class: 's-value' });
    let v = value;
    const draw = () => {
      const x = (v + 1) / 2;
      fill.style.left = (Math.min(x, 0.5) * 100).toFixed(1) + '%';
      fill.style.width = (Math.abs(x - 0.5) * 100).toFixed(1) + '%';
      readout.textContent = (v > 0 ? '+' : '') + Math.round(v * 100) + '%';
    };
    let drag = null;
    bar.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      drag = { x: e.clientX, v };
      if (bar.setPointerCapture && e.pointerId !== undefined) {
        try { bar.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
      }
    });
    bar.addEventListener('pointermove', (e) => {
      if (!drag) return;
      v = P.clamp(drag.v + ((e.clientX - drag.x) / 120) * (e.shiftKey ? 0.1 : 1), -1, 1);
      v = Math.round(v * 1000) / 1000;
      draw();
      onChange(v);
    });
    const end = () => {
      if (!drag) return;
      drag = null;
      onCommit(v);
    };
    bar.addEventListener('pointerup', end);
    bar.addEventListener('lostpointercapture', end);
    bar.addEventListener('dblclick', () => { v = 0; draw(); onChange(v); onCommit(v); });
    draw();
    return h('div', { class: 'hslider link-amount' }, [bar, readout]);
  }

  function macrosPanel(app) {
    const { parts, store } = app;
    const cols = [];
    const linkLists = [];
    const nameInputs = [];
    for (let m = 1; m <= 8; m++) {
      const input = h('input', { class: 'macro-name', type: 'text', maxlength: '40', placeholder: 'Macro ' + m });
      input.addEventListener('keydown', (e) => { e.stopPropagation(); if (e.key === 'Enter' && input.blur) input.blur(); });
      input.addEventListener('change', () => {
        const macros = app.macrosCopy();
        macros.names[m - 1] = input.value;
        app.setMacros(macros);
      });
      nameInputs.push(input);
      const list = h('div', { class: 'macro-links' });
      linkLists.push(list);
      const add = h('button', { class: 'btn small add-link', type: 'button', text: '+ Link' });
      add.addEventListener('click', (e) => {
        const macros = app.macrosCopy();
        if (macros.links.filter((l) => l.macro === m).length >= MAX_LINKS) {
          app.popups.toast('A macro drives at most ' + MAX_LINKS + ' parameters.', 'error');
          return;
        }
        app.pickTarget({
          title: 'Macro ' + m + ' moves\u2026',
          current: '',
          allow: (info) => !/^macro\d$/.test(info.id),
          noNone: true,
          clientX: e.clientX,
          clientY: e.clientY,
          onPick: (id) => {
            if (!id) return;
            const next = app.macrosCopy();
            next.links.push({ amount: 0.5, id, macro: m });
            app.setMacros(next);
          },
        });
      });
      cols.push(h('div', { class: 'macro-col' }, [input, parts.ctl('macro' + m, { label: '' }), list, add]));
    }
    const render = () => {
      const macros = app.live.macros;
      nameInputs.forEach((input, k) => {
        if (app.doc.activeElement !== input) input.value = macros.names[k] || '';
      });
      linkLists.forEach((list, k) => {
        list.textContent = '';
        macros.links.forEach((link, n) => {
          if (link.macro !== k + 1) return;
          const target = h('button', { class: 'link-target', type: 'button', text: parts.targetName(link.id), title: link.id });
          target.addEventListener('click', (e) => {
            app.pickTarget({
              title: 'Macro ' + (k + 1) + ' moves\u2026',
              current: link.id,
              allow: (info) => !/^macro\d$/.test(info.id),
              noNone: true,
              clientX: e.clientX,
              clientY: e.clientY,
              onPick: (id) => {
                const next = app.macrosCopy();
                if (next.links[n]) next.links[n].id = id;
                app.setMacros(next);
              },
            });
          });
          const remove = h('button', { class: 'x', type: 'button', text: '\u00d7', title: 'Remove this link' });
          remove.addEventListener('click', () => {
            const next = app.macrosCopy();
            next.links.splice(n, 1);
            app.setMacros(next);
          });
          const slider = amountSlider(link.amount, (v) => { app.live.macros.links[n].amount = v; },
            (v) => {
              const next = app.macrosCopy();
              if (next.links[n]) next.links[n].amount = v;
              app.setMacros(next);
            });
          list.appendChild(h('div', { class: 'macro-link' }, [h('div', { class: 'link-top' }, [target, remove]), slider]));
        });
        if (!list.firstChild) list.appendChild(h('div', { class: 'link-none', text: 'No links' }));
      });
    };
    app.on('macros', render);
    render();
    return parts.panel('Macros', [h('div', { class: 'macro-grid' }, cols)], { cls: 'macros-panel' }).el;
  }

  function build(app, container) {
    const { parts } = app;
    container.appendChild(h('div', { class: 'mod-page' }, [
      parts.row([lfoPanel(app, 1), lfoPanel(app, 2), lfoPanel(app, 3), lfoPanel(app, 4)], 'panels lfo-row'),
      parts.row([envPanel(app, 1), envPanel(app, 2), matrixPanel(app)], 'panels'),
      macrosPanel(app),
    ]));
  }

  return { build, amountSlider };
});
