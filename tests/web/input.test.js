// What the player's hands do to a control: the wheel, typed values and the
// keyboard.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeEvent } = require('./fake_dom.js');
const { openPage, control } = require('./page_harness.js');
const W = require('../../resources/web/widgets.js');

test('wheel notches come from the vertical part of the event, scaled by its size', () => {
  const cases = [
    [{ deltaY: -100, deltaX: 0, deltaMode: 0 }, 1],
    [{ deltaY: 300, deltaMode: 0 }, -3],
    [{ deltaY: -10, deltaMode: 0 }, 0.1],
    [{ deltaY: 0, deltaX: 120, deltaMode: 0 }, 0],
    [{ deltaY: 0, deltaX: -120, deltaMode: 0 }, 0],
    [{ deltaY: 3, deltaMode: 1 }, -1],
    [{ deltaY: -1, deltaMode: 2 }, 3],
    [{ wheelDeltaY: 240, deltaY: -999 }, 2],
    [{ wheelDeltaY: 0, wheelDeltaX: -120, deltaY: 0, deltaX: 120 }, 0],
    [{ deltaY: NaN }, 0],
  ];
  for (const [e, want] of cases) assert.ok(Math.abs(W.wheelNotches(e) - want) < 1e-12, JSON.stringify(e) + ' -> ' + W.wheelNotches(e));
});

test('scrolling a knob: sideways does nothing, steps follow the delta, stepped values gather notches', async () => {
  const win = await openPage();
  const store = win.corvApp.store;
  const wheel = (id, init) => control(win, id, '.knob').dispatchEvent(new FakeEvent('wheel', Object.assign({ deltaMode: 0, deltaX: 0, deltaY: 0 }, init)));
  const level = store.indexOf('osc1Level');
  store.set(level, 0.5, 'engine');
  wheel('osc1Level', { deltaX: 100 });
  wheel('osc1Level', { deltaX: -100 });
  assert.equal(store.value(level), 0.5);
  wheel('osc1Level', { deltaY: -300 });
  assert.ok(Math.abs(store.value(level) - 0.53) < 1e-9);
  wheel('osc1Level', { deltaY: 50 });
  assert.ok(Math.abs(store.value(level) - 0.525) < 1e-9);
  const pitch = store.indexOf('osc1Pitch');
  store.set(pitch, 0.5, 'engine');
  for (let n = 0; n < 4; n++) wheel('osc1Pitch', { deltaY: -25 });
  assert.equal(store.plain(pitch), 1, 'four quarter notches are one semitone');
});

test('a focused control is a named slider that the arrow keys move', async () => {
  const win = await openPage();
  const store = win.corvApp.store;
  const knob = control(win, 'osc1Pitch', '.knob');
  assert.equal(knob.getAttribute('role'), 'slider');
  assert.equal(knob.getAttribute('tabindex'), '0');
  assert.equal(knob.getAttribute('aria-label'), '1 Pitch');
  const key = (k, more) => knob.dispatchEvent(new FakeEvent('keydown', Object.assign({ key: k, target: knob }, more)));
  key('ArrowUp');
  key('ArrowUp');
  key('ArrowLeft');
  assert.equal(knob.getAttribute('aria-valuenow'), '1');
  assert.equal(knob.getAttribute('aria-valuetext'), '+1 st');
  key('End');
  assert.equal(store.plainById('osc1Pitch'), 24);
  key('PageDown');
  assert.equal(store.plainById('osc1Pitch'), 14);
  // Keys the control does not use still play.
  const mark = win.posted.length;
  key('a', { code: 'KeyA' });
  assert.deepEqual(win.posted.slice(mark).map((c) => c.name), ['noteOn']);
});

test('a modulated control carries a mark for each modulation assigned to it', async () => {
  const win = await openPage();
  const app = win.corvApp;
  const settle = () => new Promise((r) => setTimeout(r, 30));
  app.setModTarget(0, 'osc1Level');
  app.setModTarget(7, 'osc1Level');
  app.setMacros({ names: ['Bright'], links: [{ macro: 1, id: 'osc1Level', amount: -0.5 }] });
  await settle();
  const knob = control(win, 'osc1Level', '.knob');
  assert.ok(knob.classList.contains('modulated'));
  const marks = () => knob.querySelectorAll('line').filter((l) => /k-modmark/.test(l.getAttribute('class'))).length;
  assert.equal(marks(), 3);
  assert.equal(knob.getAttribute('aria-description'), 'Modulated by LFO 1, Matrix 2, Bright');
  app.setModTarget(0, '');
  app.setModTarget(7, '');
  app.setMacros({ names: [], links: [] });
  await settle();
  assert.ok(!knob.classList.contains('modulated'));
  assert.equal(marks(), 0);
});

test('the whole knob is its handle; a drag that ends over the value types nothing', async () => {
  const win = await openPage();
  const knob = control(win, 'osc1Level', '.knob');
  const label = knob.querySelector('.k-label');
  const readout = knob.querySelector('.k-value');
  win.corvApp.store.set(win.corvApp.store.indexOf('osc1Level'), 0.5, 'engine');
  label.dispatchEvent(new FakeEvent('pointerdown', { button: 0, clientX: 0, clientY: 100, pointerId: 1 }));
  label.dispatchEvent(new FakeEvent('pointermove', { clientX: 0, clientY: 78, pointerId: 1 }));
  readout.dispatchEvent(new FakeEvent('pointerup', { pointerId: 1 }));
  readout.click();
  assert.ok(Math.abs(win.corvApp.store.value(win.corvApp.store.indexOf('osc1Level')) - 0.6) < 1e-9);
  assert.equal(readout.querySelector('input'), null);
  assert.equal(knob.querySelector('.k-bubble').textContent, '60%');
  readout.dispatchEvent(new FakeEvent('pointerdown', { button: 0, clientX: 0, clientY: 0, pointerId: 2 }));
  readout.dispatchEvent(new FakeEvent('pointerup', { pointerId: 2 }));
  readout.click();
  assert.ok(readout.querySelector('input'), 'a plain click on the value types one');
  // Clicks in the field are the typist's: no drag, no reset.
  const input = readout.querySelector('input');
  input.dispatchEvent(new FakeEvent('dblclick', {}));
  input.dispatchEvent(new FakeEvent('pointerdown', { button: 0, clientX: 0, clientY: 0, pointerId: 3 }));
  assert.ok(Math.abs(win.corvApp.store.value(win.corvApp.store.indexOf('osc1Level')) - 0.6) < 1e-9);
  assert.ok(!knob.classList.contains('dragging'));
});

test('a number typed over a value in milliseconds is milliseconds', async () => {
  const win = await openPage();
  const store = win.corvApp.store;
  const i = store.indexOf('osc1AmpAttack');
  store.set(i, win.CorvParam.toNormalised(store.info(i), 0.3), 'engine');
  const readout = control(win, 'osc1AmpAttack', '.knob').querySelector('.k-value');
  assert.equal(readout.textContent, '300 ms');
  readout.click();
  const input = readout.querySelector('input');
  input.value = '500';
  input.dispatchEvent(new FakeEvent('keydown', { key: 'Enter' }));
  assert.equal(readout.textContent, '500 ms');
  assert.ok(Math.abs(win.corvApp.store.plainById('osc1AmpAttack') - 0.5) < 1e-9);
});
