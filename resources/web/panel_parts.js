// Building blocks shared by the pages: titled panels, rows of controls
// looked up by id with the plan's short labels, sub-tabs, and the picker
// buttons for modulation destinations.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./widgets.js'));
  else root.CorvParts = factory(root.CorvWidgets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W) {
  'use strict';
  const h = W.h;

  function create(app) {
    const { store, plan, kit } = app;

    // A control for a parameter id, or null when the catalogue lacks it.
    function ctl(id, opts) {
      const i = store.indexOf(id);
      if (i < 0) return null;
      const o = Object.assign({ label: plan.label(i) }, opts || {});
      const kind = o.as || 'auto';
      if (kind === 'knob') return kit.knob(i, o);
      if (kind === 'menu') return kit.menu(i, o);
      if (kind === 'segments') return kit.segments(i, o);
      if (kind === 'hslider') return kit.hslider(i, o);
      if (kind === 'toggle') return kit.toggle(i, o);
      return kit.control(i, o);
    }

    function ctls(ids, opts) {
      return ids.map((id) => ctl(id, opts)).filter(Boolean);
    }

    function row(children, cls) {
      return h('div', { class: 'row' + (cls ? ' ' + cls : '') }, children.filter(Boolean));
    }

    function col(children, cls) {
      return h('div', { class: 'col' + (cls ? ' ' + cls : '') }, children.filter(Boolean));
    }

    // A titled box; `head` holds extra header controls (an on switch, a menu).
    function panel(title, body, opts) {
      const o = opts || {};
      const titleEl = h('span', { class: 'p-title', text: title });
      const head = h('div', { class: 'p-head' }, [titleEl].concat(o.head || []));
      const bodyEl = h('div', { class: 'p-body' }, Array.isArray(body) ? body.filter(Boolean) : [body]);
      const el = h('section', { class: 'panel' + (o.cls ? ' ' + o.cls : '') }, [head, bodyEl]);
      if (o.width) el.style.width = o.width + 'px';
      if (o.height) el.style.height = o.height + 'px';
      // Panels with an on switch look dimmed while off.
      if (o.onId) {
        const i = store.indexOf(o.onId);
        if (i >= 0) {
          const sync = () => el.classList.toggle('off', store.plain(i) < 0.5);
          store.onValue(i, sync);
          sync();
        }
      }
      return { el, head, body: bodyEl, title: titleEl };
    }

    // A strip of sub-tabs over stacked bodies; remembers nothing but shows one.
    function tabs(entries, cls) {
      const buttons = [];
      const bodies = [];
      const strip = h('div', { class: 'tabs' + (cls ? ' ' + cls : '') });
      const stack = h('div', { class: 'tab-stack' });
      const select = (k) => {
        buttons.forEach((b, j) => b.classList.toggle('on', j === k));
        bodies.forEach((b, j) => { b.style.display = j === k ? '' : 'none'; });
      };
      entries.forEach((e, k) => {
        const b = h('button', { class: 'tab', type: 'button', text: e.label });
        b.addEventListener('click', () => select(k));
        buttons.push(b);
        strip.appendChild(b);
        const body = h('div', { class: 'tab-body' }, e.body.filter ? e.body.filter(Boolean) : [e.body]);
        bodies.push(body);
        stack.appendChild(body);
      });
      select(0);
      return { el: h('div', { class: 'tabbed' }, [strip, stack]), strip, select, buttons };
    }

    // The text a modulation target reads as: its display name, or "None".
    function targetName(id) {
      if (!id) return 'None';
      const i = store.indexOf(id);
      return i < 0 ? id + ' (unknown)' : store.info(i).name;
    }

    // A button showing a modulation slot's destination; opens the picker.
    function slotPicker(slot, opts) {
      const btn = h('button', { class: 'dest' + (opts && opts.wide ? ' wide' : ''), type: 'button' });
      const sync = () => {
        const id = app.live.mods[slot] || '';
        btn.textContent = (opts && opts.prefix ? opts.prefix : '\u2192 ') + targetName(id);
        btn.classList.toggle('set', !!id);
        btn.title = 'Destination: ' + targetName(id) + ' (click to change)';
      };
      btn.addEventListener('click', (e) => {
        app.pickTarget({
          title: 'Destination of ' + app.slotName(slot),
          current: app.live.mods[slot] || '',
          allow: (info) => info.kind === 0,
          clientX: e.clientX,
          clientY: e.clientY,
          onPick: (id) => app.setModTarget(slot, id),
        });
      });
      app.on('mods', sync);
      sync();
      return btn;
    }

    function note(text, cls) {
      return h('div', { class: 'note' + (cls ? ' ' + cls : ''), text });
    }

    return { ctl, ctls, row, col, panel, tabs, slotPicker, targetName, note, h };
  }

  return { create };
});
