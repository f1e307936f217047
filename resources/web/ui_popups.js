// Floating things: short notices, modal dialogs, context menus and the
// searchable list used to pick parameters, wavetables and samples. All of
// them live inside the scaled panel, so positions are converted from window
// coordinates to panel coordinates.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./widgets.js'));
  else root.CorvPopups = factory(root.CorvWidgets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W) {
  'use strict';
  const h = W.h;

  function create(app) {
    const layer = h('div', { class: 'popup-layer' });
    app.root.appendChild(layer);
    let open = null;
    let toastTimer = null;
    const toastEl = h('div', { class: 'toast' });
    app.root.appendChild(toastEl);

    function close() {
      if (!open) return;
      const o = open;
      open = null;
      if (o.el.parentNode) o.el.parentNode.removeChild(o.el);
      layer.classList.remove('active', 'modal');
      if (o.onClose) o.onClose();
    }

    layer.addEventListener('pointerdown', (e) => {
      if (e.target === layer && !(open && open.modal)) close();
    });

    // Escape closes whatever floats, even from a field that keeps its other
    // keys to itself; only the popup closes, not what lies under it.
    function closeOnEscape(e) {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      close();
    }

    function show(el, opts) {
      close();
      el.addEventListener('keydown', closeOnEscape, true);
      open = { el, onClose: opts && opts.onClose, modal: !!(opts && opts.modal) };
      layer.appendChild(el);
      layer.classList.add('active');
      layer.classList.toggle('modal', open.modal);
    }

    // Keeps a floating box inside the panel.
    function place(el, x, y, w, hgt) {
      const maxX = app.width - w - 6;
      const maxY = app.height - hgt - 6;
      el.style.left = Math.max(6, Math.min(maxX, x)) + 'px';
      el.style.top = Math.max(6, Math.min(maxY, y)) + 'px';
    }

    function toast(message, kind) {
      toastEl.textContent = message;
      toastEl.className = 'toast show' + (kind ? ' ' + kind : '');
      if (toastTimer) clearTimeout(toastTimer);
      toastTimer = setTimeout(() => { toastEl.className = 'toast'; }, kind === 'error' ? 5000 : 2600);
    }

    // A dialog in the middle of the panel; buttons: [{label, primary, fn}],
    // a button's fn returning false keeps the dialog open.
    function modal(title, body, buttons, opts) {
      const foot = h('div', { class: 'dlg-foot' });
      for (const b of buttons || [{ label: 'Close' }]) {
        const btn = h('button', { class: 'btn' + (b.primary ? ' primary' : '') + (b.danger ? ' danger' : ''), type: 'button', text: b.label });
        btn.addEventListener('click', () => {
          const keep = b.fn ? b.fn() : undefined;
          if (keep !== false) close();
        });
        foot.appendChild(btn);
      }
      const box = h('div', { class: 'dialog' + (opts && opts.wide ? ' wide' : '') }, [
        h('div', { class: 'dlg-head' }, [h('span', { text: title }),
          h('button', { class: 'x', type: 'button', text: '\u00d7', onclick: () => close() })]),
        h('div', { class: 'dlg-body' }, [body]),
        foot,
      ]);
      show(box, { modal: true, onClose: opts && opts.onClose });
      return box;
    }

    // A context menu of items: {label, fn, disabled, checked} or
    // {heading} or {grid: [{label, fn, on, title}]}.
    function menu(items, clientX, clientY) {
      const box = h('div', { class: 'menu-box' });
      for (const it of items) {
        if (it.heading) box.appendChild(h('div', { class: 'menu-head', text: it.heading }));
        else if (it.grid) {
          const grid = h('div', { class: 'menu-grid' });
          for (const g of it.grid) {
            const b = h('button', { class: 'menu-chip' + (g.on ? ' on' : ''), type: 'button', text: g.label, title: g.title || '' });
            b.addEventListener('click', () => { close(); g.fn(); });
            grid.appendChild(b);
          }
          box.appendChild(grid);
        } else {
          const b = h('button', { class: 'menu-item' + (it.checked ? ' on' : ''), type: 'button', text: it.label });
          if (it.disabled) b.setAttribute('disabled', '');
          b.addEventListener('click', () => { close(); if (it.fn) it.fn(); });
          box.appendChild(b);
        }
      }
      const [x, y] = app.toLocal(clientX, clientY);
      show(box);
      place(box, x, y, 260, Math.min(app.height - 12, 26 * items.length + 20));
      return box;
    }

    // A searchable list. items: [{label, sub, group, selected, preview(canvas), value}]
    // actions: [{label, fn}] shown at the foot. onPick(item).
    function list(opts) {
      const search = h('input', { class: 'pick-search', type: 'text', placeholder: opts.placeholder || 'Search' });
      const body = h('div', { class: 'pick-list' });
      const foot = h('div', { class: 'pick-foot' });
      for (const a of opts.actions || []) {
        const b = h('button', { class: 'btn small', type: 'button', text: a.label });
        b.addEventListener('click', () => { close(); a.fn(); });
        foot.appendChild(b);
      }
      const box = h('div', { class: 'pick-box' + (opts.wide ? ' wide' : '') }, [
        h('div', { class: 'pick-head', text: opts.title || '' }), search, body,
        (opts.actions && opts.actions.length) ? foot : null]);
      const render = () => {
        const words = search.value.toLowerCase().split(/\s+/).filter(Boolean);
        body.textContent = '';
        let lastGroup = null;
        let shown = 0;
        for (const it of opts.items) {
          const hay = (it.label + ' ' + (it.group || '') + ' ' + (it.sub || '')).toLowerCase();
          if (!words.every((w) => hay.includes(w))) continue;
          if (it.group && it.group !== lastGroup) {
            body.appendChild(h('div', { class: 'pick-group', text: it.group }));
            lastGroup = it.group;
          }
          const row = h('button', { class: 'pick-row' + (it.selected ? ' on' : ''), type: 'button' }, [
            it.preview ? it.preview() : null,
            h('span', { class: 'pick-label', text: it.label }),
            it.sub ? h('span', { class: 'pick-sub', text: it.sub }) : null]);
          row.addEventListener('click', () => { close(); opts.onPick(it); });
          body.appendChild(row);
          shown++;
        }
        if (!shown) body.appendChild(h('div', { class: 'pick-empty', text: opts.emptyText || 'Nothing found' }));
      };
      search.addEventListener('input', render);
      // Enter takes the first match.
      search.addEventListener('keydown', (e) => {
        e.stopPropagation();
        if (e.key !== 'Enter') return;
        e.preventDefault();
        const first = body.querySelector('.pick-row');
        if (first) first.click();
      });
      render();
      show(box);
      const [x, y] = opts.clientX !== undefined ? app.toLocal(opts.clientX, opts.clientY) : [app.width / 2 - 170, 120];
      place(box, x, y, opts.wide ? 460 : 340, 470);
      if (search.focus) search.focus();
      return box;
    }

    return { toast, modal, menu, list, close, isOpen: () => !!open };
  }

  return { create };
});
