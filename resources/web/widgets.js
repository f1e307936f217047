// The panel's controls: knobs, sliders, switches, menus and segmented
// buttons bound to one parameter each. Every control edits through the
// store (which tells the instance), brackets drags with gestures, resets on
// double-click, and follows the store when the engine reports a change.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./param_model.js'), require('./value_format.js'));
  } else root.CorvWidgets = factory(root.CorvParam, root.CorvFormat);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (P, F) {
  'use strict';

  const SVG_NS = 'http://www.w3.org/2000/svg';
  const KNOB_START = -135;
  const KNOB_END = 135;

  function h(tag, props, children) {
    const e = document.createElement(tag);
    if (props) {
      for (const k of Object.keys(props)) {
        const v = props[k];
        if (v === undefined || v === null) continue;
        if (k === 'class') e.className = v;
        else if (k === 'text') e.textContent = v;
        else if (k === 'title') e.title = v;
        else if (k.startsWith('on') && typeof v === 'function') e.addEventListener(k.slice(2), v);
        else e.setAttribute(k, v);
      }
    }
    if (children) for (const c of children) if (c) e.appendChild(typeof c === 'string' ? document.createTextNode(c) : c);
    return e;
  }

  // A menu of the panel hands the keyboard back once it closes: after a
  // choice here, and (in the page's key handler) at the first playing key
  // when it was closed without one, so the computer keyboard never goes dead.
  function panelMenu(select) {
    select.addEventListener('change', () => { if (select.blur) select.blur(); });
    return select;
  }

  function svg(tag, attrs) {
    const e = document.createElementNS(SVG_NS, tag);
    for (const k of Object.keys(attrs || {})) e.setAttribute(k, attrs[k]);
    return e;
  }

  function polar(cx, cy, r, deg) {
    const a = (deg * Math.PI) / 180;
    return [cx + r * Math.sin(a), cy - r * Math.cos(a)];
  }

  // SVG path of an arc between two knob angles (degrees, 0 at the top).
  function arcPath(cx, cy, r, from, to) {
    if (Math.abs(to - from) < 0.01) return '';
    const a = Math.min(from, to);
    const b = Math.max(from, to);
    const [x0, y0] = polar(cx, cy, r, a);
    const [x1, y1] = polar(cx, cy, r, b);
    const large = b - a > 180 ? 1 : 0;
    return `M${x0.toFixed(2)} ${y0.toFixed(2)}A${r} ${r} 0 ${large} 1 ${x1.toFixed(2)} ${y1.toFixed(2)}`;
  }

  function knobAngle(x) {
    return KNOB_START + (KNOB_END - KNOB_START) * P.clamp(x, 0, 1);
  }

  // Pixels of mouse travel for the whole range: stepped parameters get a
  // fixed distance per step so each step is easy to hit.
  function dragSpan(info) {
    const n = P.stepCount(info);
    return n > 0 ? P.clamp((n - 1) * 14, 60, 320) : 220;
  }

  // ctx: { store, gesture(index, begin), contextMenu(index, event),
  //        describe(index) -> tooltip text }
  function createKit(ctx) {
    const store = ctx.store;
    const controls = [];

    function tooltip(i) {
      return ctx.describe ? ctx.describe(i) : store.info(i).name;
    }

    function valueText(i) {
      return F.formatNormalised(store.info(i), store.value(i));
    }

    // Click on a value readout to type a value; Enter applies, Escape leaves.
    function attachTyping(readout, i) {
      readout.addEventListener('click', (ev) => {
        ev.stopPropagation();
        startTyping(readout, i);
      });
    }

    function startTyping(readout, i) {
      if (readout.querySelector && readout.querySelector('input')) return;
      const input = h('input', { type: 'text', class: 'typein', value: valueText(i) });
      input.value = valueText(i);
      const before = readout.textContent;
      readout.textContent = '';
      readout.appendChild(input);
      readout.typing = true;
      let done = false;
      const finish = (apply) => {
        if (done) return;
        done = true;
        readout.typing = false;
        if (apply) {
          const plain = F.parse(store.info(i), input.value);
          if (!Number.isNaN(plain)) store.editPlain(i, plain);
        }
        readout.textContent = apply ? valueText(i) : before;
      };
      input.addEventListener('keydown', (e) => {
        e.stopPropagation();
        if (e.key === 'Enter') finish(true);
        else if (e.key === 'Escape') finish(false);
      });
      input.addEventListener('blur', () => finish(true));
      if (input.focus) input.focus();
      if (input.select) input.select();
    }

    // Vertical (and horizontal) drag on an element, shift for fine moves.
    function attachDrag(target, i, opts) {
      let drag = null;
      const axis = (opts && opts.axis) || 'both';
      target.addEventListener('pointerdown', (e) => {
        if (e.button !== undefined && e.button !== 0) return;
        e.preventDefault();
        if (target.setPointerCapture && e.pointerId !== undefined) {
          try { target.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
        }
        drag = { x: e.clientX, y: e.clientY, start: store.value(i), fine: !!e.shiftKey };
        ctx.gesture(i, true);
        target.classList.add('dragging');
      });
      target.addEventListener('pointermove', (e) => {
        if (!drag) return;
        const info = store.info(i);
        const span = dragSpan(info) * (e.shiftKey ? 10 : 1) * ((opts && opts.spanScale) || 1);
        let delta = 0;
        if (axis !== 'x') delta += drag.y - e.clientY;
        if (axis !== 'y') delta += (e.clientX - drag.x) * (axis === 'x' ? 1 : 0.5);
        if (!!e.shiftKey !== drag.fine) {
          // Switching to fine mid-drag continues from where the control is.
          drag = { x: e.clientX, y: e.clientY, start: store.value(i), fine: !!e.shiftKey };
          return;
        }
        store.edit(i, P.clamp(drag.start + delta / span, 0, 1));
      });
      const end = () => {
        if (!drag) return;
        drag = null;
        target.classList.remove('dragging');
        ctx.gesture(i, false);
      };
      target.addEventListener('pointerup', end);
      target.addEventListener('pointercancel', end);
      target.addEventListener('lostpointercapture', end);
      target.addEventListener('dblclick', (e) => {
        e.preventDefault();
        ctx.gesture(i, true);
        store.edit(i, P.defaultNormalised(store.info(i)));
        ctx.gesture(i, false);
      });
      target.addEventListener('wheel', (e) => {
        e.preventDefault();
        const dir = e.deltaY < 0 ? 1 : -1;
        store.edit(i, P.nudge(store.info(i), store.value(i), dir, e.shiftKey));
      }, { passive: false });
    }

    // Right-click: the page's menu for this parameter; `readout` lets the
    // menu offer typing a value.
    function attachMenu(elem, i, readout) {
      elem.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        if (ctx.contextMenu) ctx.contextMenu(i, e, readout ? () => startTyping(readout, i) : null);
      });
    }

    function register(i, c) {
      controls.push(c);
      store.onValue(i, () => c.update());
      c.update();
      return c.el;
    }

    // A rotary knob; bipolar ranges light up from the centre.
    function knob(i, opts) {
      const o = opts || {};
      const info = store.info(i);
      const size = o.size || 'md';
      const bipolar = P.isBipolar(info);
      const zero = bipolar ? knobAngle(P.toNormalised(info, 0)) : KNOB_START;
      const track = svg('path', { class: 'k-track', d: arcPath(20, 20, 15, KNOB_START, KNOB_END) });
      const val = svg('path', { class: 'k-val', d: '' });
      const cap = svg('circle', { class: 'k-cap', cx: 20, cy: 20, r: 10.5 });
      const ptr = svg('line', { class: 'k-ptr', x1: 20, y1: 13, x2: 20, y2: 7.5 });
      const mod = svg('circle', { class: 'k-mod', cx: 20, cy: 3.2, r: 2.1 });
      const modArc = svg('path', { class: 'k-modarc', d: '' });
      const ptrGroup = svg('g', {});
      ptrGroup.appendChild(ptr);
      const modGroup = svg('g', { class: 'k-modg' });
      modGroup.appendChild(mod);
      const face = svg('svg', { class: 'k-face', viewBox: '0 0 40 40' });
      [track, modArc, val, cap, ptrGroup, modGroup].forEach((c) => face.appendChild(c));
      const readout = h('div', { class: 'k-value' });
      const label = h('div', { class: 'k-label', text: o.label !== undefined ? o.label : info.name });
      if (o.label === '') label.style.display = 'none';
      const el = h('div', { class: 'ctl knob knob-' + size, title: tooltip(i), 'data-param': info.id }, [face, label, readout]);
      el.setLabel = (text) => {
        label.textContent = text;
        label.style.display = text ? '' : 'none';
      };
      attachDrag(face, i);
      attachTyping(readout, i);
      attachMenu(el, i, readout);
      modGroup.style.display = 'none';
      store.onMove(i, (m) => {
        if (m < 0) {
          modGroup.style.display = 'none';
          modArc.setAttribute('d', '');
          el.classList.remove('moving');
          return;
        }
        const a = knobAngle(m);
        modGroup.style.display = '';
        modGroup.setAttribute('transform', `rotate(${a.toFixed(1)} 20 20)`);
        modArc.setAttribute('d', arcPath(20, 20, 18.2, knobAngle(store.value(i)), a));
        el.classList.add('moving');
      });
      return register(i, {
        el,
        update() {
          const x = store.value(i);
          const a = knobAngle(x);
          val.setAttribute('d', arcPath(20, 20, 15, zero, a));
          ptrGroup.setAttribute('transform', `rotate(${a.toFixed(1)} 20 20)`);
          if (!readout.typing) readout.textContent = valueText(i);
        },
      });
    }

    // A horizontal bar, for rows of amounts (matrix, macro links).
    function hslider(i, opts) {
      const o = opts || {};
      const info = store.info(i);
      const fill = h('div', { class: 's-fill' });
      const moveMark = h('div', { class: 's-move' });
      const bar = h('div', { class: 's-bar' }, [fill, moveMark]);
      const readout = h('div', { class: 's-value' });
      const el = h('div', { class: 'ctl hslider', title: tooltip(i), 'data-param': info.id },
        [o.label ? h('div', { class: 's-label', text: o.label }) : null, bar, readout]);
      attachDrag(bar, i, { axis: 'x', spanScale: 0.7 });
      attachTyping(readout, i);
      attachMenu(el, i, readout);
      const zero = P.isBipolar(info) ? P.toNormalised(info, 0) : 0;
      moveMark.style.display = 'none';
      store.onMove(i, (m) => {
        moveMark.style.display = m < 0 ? 'none' : '';
        if (m >= 0) moveMark.style.left = (m * 100).toFixed(2) + '%';
      });
      return register(i, {
        el,
        update() {
          const x = store.value(i);
          const a = Math.min(x, zero);
          const b = Math.max(x, zero);
          fill.style.left = (a * 100).toFixed(2) + '%';
          fill.style.width = ((b - a) * 100).toFixed(2) + '%';
          if (!readout.typing) readout.textContent = valueText(i);
        },
      });
    }

    // One bar of a step editor: drag up and down, or click to place.
    function vstep(i, opts) {
      const o = opts || {};
      const info = store.info(i);
      const fill = h('div', { class: 'v-fill' });
      const el = h('div', { class: 'ctl vstep', title: tooltip(i), 'data-param': info.id }, [fill,
        h('div', { class: 'v-label', text: o.label || '' })]);
      let painting = false;
      const place = (e) => {
        const r = el.getBoundingClientRect ? el.getBoundingClientRect() : null;
        if (!r || !r.height) return;
        store.edit(i, P.clamp((r.bottom - e.clientY) / r.height, 0, 1));
      };
      el.addEventListener('pointerdown', (e) => {
        if (e.button !== undefined && e.button !== 0) return;
        e.preventDefault();
        painting = true;
        ctx.gesture(i, true);
        if (el.setPointerCapture && e.pointerId !== undefined) {
          try { el.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
        }
        place(e);
      });
      el.addEventListener('pointermove', (e) => { if (painting) place(e); });
      const end = () => {
        if (!painting) return;
        painting = false;
        ctx.gesture(i, false);
      };
      el.addEventListener('pointerup', end);
      el.addEventListener('lostpointercapture', end);
      el.addEventListener('dblclick', () => store.edit(i, P.defaultNormalised(info)));
      attachMenu(el, i);
      return register(i, {
        el,
        update() {
          fill.style.height = (store.value(i) * 100).toFixed(1) + '%';
          el.title = info.name + ': ' + valueText(i);
        },
      });
    }

    // An on/off switch.
    function toggle(i, opts) {
      const o = opts || {};
      const info = store.info(i);
      const pill = h('span', { class: 't-pill' }, [h('span', { class: 't-dot' })]);
      const el = h('button', { class: 'ctl toggle' + (o.compact ? ' compact' : ''), type: 'button', title: tooltip(i), 'data-param': info.id },
        [pill, o.label === '' ? null : h('span', { class: 't-label', text: o.label || info.name })]);
      el.addEventListener('click', () => {
        ctx.gesture(i, true);
        store.edit(i, store.plain(i) >= 0.5 ? 0 : 1);
        ctx.gesture(i, false);
      });
      attachMenu(el, i);
      return register(i, {
        el,
        update() { el.classList.toggle('on', store.plain(i) >= 0.5); },
      });
    }

    function choose(i, choiceIndex) {
      const info = store.info(i);
      ctx.gesture(i, true);
      store.edit(i, P.toNormalised(info, info.min + choiceIndex));
      ctx.gesture(i, false);
    }

    // A drop-down menu of the choices.
    function menu(i, opts) {
      const o = opts || {};
      const info = store.info(i);
      const select = h('select', { class: 'm-select' });
      info.choices.forEach((c, k) => {
        const opt = h('option', { value: String(k), text: (o.names && o.names[k]) || c });
        select.appendChild(opt);
      });
      select.addEventListener('change', () => choose(i, Number(select.value)));
      panelMenu(select);
      const el = h('label', { class: 'ctl menu' + (o.wide ? ' wide' : ''), title: tooltip(i), 'data-param': info.id },
        [o.label === '' ? null : h('span', { class: 'm-label', text: o.label || info.name }), select]);
      attachMenu(el, i);
      return register(i, {
        el,
        update() { select.value = String(Math.trunc(store.plain(i) - info.min)); },
      });
    }

    // A row of buttons, one per choice.
    function segments(i, opts) {
      const o = opts || {};
      const info = store.info(i);
      const buttons = info.choices.map((c, k) => {
        const b = h('button', { class: 'seg', type: 'button', text: (o.names && o.names[k]) || c });
        b.addEventListener('click', () => choose(i, k));
        return b;
      });
      const el = h('div', { class: 'ctl segments', title: tooltip(i), 'data-param': info.id },
        [o.label ? h('span', { class: 'g-label', text: o.label }) : null, h('div', { class: 'seg-row' }, buttons)]);
      attachMenu(el, i);
      return register(i, {
        el,
        update() {
          const k = Math.trunc(store.plain(i) - info.min);
          buttons.forEach((b, j) => b.classList.toggle('on', j === k));
        },
      });
    }

    // The usual control for a parameter of any kind.
    function control(i, opts) {
      const info = store.info(i);
      if (info.kind === 1) return toggle(i, opts);
      if (info.kind === 2) {
        const short = info.choices.length <= 4 && info.choices.every((c) => c.length <= 9);
        return short && !(opts && opts.menu) ? segments(i, opts) : menu(i, opts);
      }
      return knob(i, opts);
    }

    return { knob, hslider, vstep, toggle, menu, segments, control, startTyping, controlCount: () => controls.length };
  }

  return { h, svg, panelMenu, arcPath, knobAngle, dragSpan, createKit };
});
