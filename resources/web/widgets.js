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

  // Wheel notches of a wheel event, up positive: only its vertical part
  // counts (a sideways scroll must not turn a knob down), scaled by its size
  // so that a touchpad's small deltas make small moves. WebKit gives 120 per
  // notch in wheelDeltaY; otherwise a notch is three lines or 100 pixels.
  function wheelNotches(e) {
    if (typeof e.wheelDeltaY === 'number' && e.wheelDeltaY !== 0) return e.wheelDeltaY / 120;
    const dy = typeof e.deltaY === 'number' && isFinite(e.deltaY) ? e.deltaY : 0;
    const perNotch = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 / 3 : 100;
    return -dy / perNotch;
  }

  // A control taken with the mouse answers the keys next: the pointer's
  // default action (which would focus it) is cancelled to keep text unselected.
  function takeFocus(el) {
    if (el.focus) el.focus({ preventScroll: true });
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

  const MARK_SPACING = 14;

  // One mark per modulation assigned to a knob, in the gap below its travel,
  // and an outer ring in the colour of the first, so that a modulated
  // control shows it while nothing moves. list: [{label, depth 0..1}]; a
  // mark's length follows its depth.
  function drawModMarks(group, el, list) {
    while (group.firstChild) group.removeChild(group.firstChild);
    el.classList.toggle('modulated', list.length > 0);
    el.setAttribute('aria-description', list.length ? 'Modulated by ' + list.map((m) => m.label).join(', ') : '');
    if (!list.length) return;
    group.appendChild(svg('path', { class: 'k-modring', d: arcPath(20, 20, 18.6, KNOB_START, KNOB_END) }));
    const shown = list.slice(0, 5);
    const first = 180 - ((shown.length - 1) * MARK_SPACING) / 2;
    shown.forEach((m, k) => {
      const a = first + k * MARK_SPACING;
      const reach = 3 + 4 * P.clamp(Math.abs(m.depth), 0, 1);
      const [x0, y0] = polar(20, 20, 15.5, a);
      const [x1, y1] = polar(20, 20, 15.5 + reach, a);
      group.appendChild(svg('line', { class: 'k-modmark m' + (m.kind || ''), x1: x0.toFixed(2), y1: y0.toFixed(2), x2: x1.toFixed(2), y2: y1.toFixed(2) }));
    });
  }

  // ctx: { store, gesture(index, begin), contextMenu(index, event),
  //        describe(index) -> help text, hint(text or null) }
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
    // The handle around it captures the pointer while it is pressed, and the
    // engine then gives the click to the handle, not the value: a press and
    // release on the value without a drag types as well.
    function attachTyping(readout, i, handle) {
      readout.addEventListener('click', (ev) => {
        ev.stopPropagation();
        // The click that ends a drag over the value is no request to type.
        if (readout.closestDragged && readout.closestDragged()) return;
        startTyping(readout, i);
      });
      let pressedOnValue = false;
      handle.addEventListener('pointerdown', (e) => { pressedOnValue = e.button === 0 && readout.contains(e.target); }, true);
      handle.addEventListener('pointerup', () => {
        if (pressedOnValue && !handle.moved) startTyping(readout, i);
        pressedOnValue = false;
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
          const plain = F.parse(store.info(i), input.value, before);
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
      // The field a value is typed into, inside the handle, keeps its clicks.
      const typing = (e) => (e.target && e.target.tagName === 'INPUT') || !!(target.querySelector && target.querySelector('input'));
      target.addEventListener('pointerdown', (e) => {
        if ((e.button !== undefined && e.button !== 0) || typing(e)) return;
        // No text selection while dragging; the keyboard comes along instead.
        e.preventDefault();
        takeFocus(target);
        if (target.setPointerCapture && e.pointerId !== undefined) {
          try { target.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
        }
        drag = { x: e.clientX, y: e.clientY, start: store.value(i), fine: !!e.shiftKey };
        target.moved = false;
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
        if (Math.abs(delta) >= 2) target.moved = true;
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
        if (typing(e)) return;
        e.preventDefault();
        ctx.gesture(i, true);
        store.edit(i, P.defaultNormalised(store.info(i)));
        ctx.gesture(i, false);
      });
      // Stepped values move a whole step once the notches add up to one.
      let wheelRest = 0;
      target.addEventListener('wheel', (e) => {
        e.preventDefault();
        const info = store.info(i);
        let notches = wheelNotches(e);
        if (P.stepCount(info) > 0) {
          wheelRest += notches;
          notches = Math.trunc(wheelRest);
          wheelRest -= notches;
        }
        if (notches !== 0) store.edit(i, P.nudge(info, store.value(i), notches, e.shiftKey));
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

    // Arrow keys adjust the focused control (Shift finely), Page keys by ten
    // notches, Home and End go to the ends, Enter types a value.
    function attachKeys(el, i, readout) {
      el.addEventListener('keydown', (e) => {
        const info = store.info(i);
        const notches = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1, PageUp: 10, PageDown: -10 }[e.key];
        let x = null;
        if (notches !== undefined) x = P.nudge(info, store.value(i), notches, e.shiftKey);
        else if (e.key === 'Home') x = 0;
        else if (e.key === 'End') x = 1;
        else if (e.key === 'Enter' && readout) {
          e.preventDefault();
          e.stopPropagation();
          startTyping(readout, i);
          return;
        } else return;
        e.preventDefault();
        e.stopPropagation();
        ctx.gesture(i, true);
        store.edit(i, x);
        ctx.gesture(i, false);
      });
    }

    // What a screen reader says of a control, and the help line the panel
    // shows while the pointer is over it (a line of its own rather than a
    // tooltip over the neighbouring controls).
    function describeTo(el, i, role) {
      const info = store.info(i);
      el.setAttribute('tabindex', '0');
      el.setAttribute('role', role);
      el.setAttribute('aria-label', info.name);
      if (role === 'slider') {
        el.setAttribute('aria-valuemin', String(info.min));
        el.setAttribute('aria-valuemax', String(info.max));
      }
      el.addEventListener('pointerenter', () => { if (ctx.hint) ctx.hint(tooltip(i)); });
      el.addEventListener('pointerleave', () => { if (ctx.hint) ctx.hint(null); });
    }

    function announce(el, i) {
      el.setAttribute('aria-valuenow', String(store.plain(i)));
      el.setAttribute('aria-valuetext', valueText(i));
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
      const bubble = h('div', { class: 'k-bubble', 'aria-hidden': 'true' });
      const el = h('div', { class: 'ctl knob knob-' + size, 'data-param': info.id }, [bubble, face, label, readout]);
      el.setLabel = (text) => {
        label.textContent = text;
        label.style.display = text ? '' : 'none';
      };
      // The whole control is the handle: face, label and value.
      attachDrag(el, i);
      readout.closestDragged = () => el.moved;
      attachTyping(readout, i, el);
      attachMenu(el, i, readout);
      attachKeys(el, i, readout);
      describeTo(el, i, 'slider');
      const marks = svg('g', { class: 'k-marks' });
      face.appendChild(marks);
      el.setModMarks = (list) => drawModMarks(marks, el, list);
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
          bubble.textContent = valueText(i);
          announce(el, i);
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
      const el = h('div', { class: 'ctl hslider', 'data-param': info.id },
        [o.label ? h('div', { class: 's-label', text: o.label }) : null, bar, readout]);
      attachDrag(el, i, { axis: 'x', spanScale: 0.7 });
      readout.closestDragged = () => el.moved;
      attachTyping(readout, i, el);
      attachMenu(el, i, readout);
      attachKeys(el, i, readout);
      describeTo(el, i, 'slider');
      el.setModMarks = (list) => {
        el.classList.toggle('modulated', list.length > 0);
        el.setAttribute('aria-description', list.length ? 'Modulated by ' + list.map((m) => m.label).join(', ') : '');
      };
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
          announce(el, i);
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
        takeFocus(el);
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
      attachKeys(el, i, null);
      describeTo(el, i, 'slider');
      return register(i, {
        el,
        update() {
          fill.style.height = (store.value(i) * 100).toFixed(1) + '%';
          el.title = info.name + ': ' + valueText(i);
          announce(el, i);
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

    // Every control that can show modulation marks, by parameter id.
    function markable() {
      return controls.filter((c) => c.el.setModMarks);
    }

    return { knob, hslider, vstep, toggle, menu, segments, control, startTyping, markable, controlCount: () => controls.length };
  }

  return { h, svg, panelMenu, wheelNotches, drawModMarks, arcPath, knobAngle, dragSpan, createKit };
});
