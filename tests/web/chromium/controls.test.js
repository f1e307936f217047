// What the player's hands do to a control in a real engine: the wheel, the
// keys on a focused knob, typed values, drags over the whole knob, and the
// marks of its modulations.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage, postedCount, callsSince, control, nextFrames } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const plain = (page, id) => page.evaluate((x) => window.corvApp.store.plainById(x), id);
const value = (page, id) => page.evaluate((x) => window.corvApp.store.value(window.corvApp.store.indexOf(x)), id);
const setValue = (page, id, v) => page.evaluate(([x, y]) => window.corvApp.store.set(window.corvApp.store.indexOf(x), y, 'engine'), [id, v]);

test('scrolling a knob: sideways does nothing, a notch is a step, stepped values gather notches', async () => {
  const { page, errors } = await openPage(browser);
  const wheel = async (id, dx, dy) => {
    await page.hover(control(id, '.knob') + ' >> .k-face');
    await page.mouse.wheel(dx, dy);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 20)));
  };
  await setValue(page, 'osc1Level', 0.5);
  await wheel('osc1Level', 100, 0);
  await wheel('osc1Level', -100, 0);
  assert.equal(await value(page, 'osc1Level'), 0.5);
  await wheel('osc1Level', 0, -100);
  assert.ok(Math.abs(await value(page, 'osc1Level') - 0.51) < 1e-9, 'one notch up');
  await wheel('osc1Level', 0, 100);
  assert.ok(Math.abs(await value(page, 'osc1Level') - 0.5) < 1e-9, 'one notch down');
  await setValue(page, 'osc1Pitch', 0.5);
  await wheel('osc1Pitch', 0, -100);
  assert.equal(await plain(page, 'osc1Pitch'), 1, 'a notch is a semitone');
  // A touchpad's small moves, as the web view reports them (30 of the 120 of a notch).
  for (let n = 0; n < 4; n++) {
    await page.evaluate(() => {
      const e = new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: -10 });
      Object.defineProperty(e, 'wheelDeltaY', { value: 30 });
      document.querySelector('.knob[data-param="osc1Pitch"]').dispatchEvent(e);
    });
  }
  assert.equal(await plain(page, 'osc1Pitch'), 2, 'four quarter notches are one semitone');
  assert.deepEqual(errors, []);
});

test('a focused control is a named slider that the arrow keys move; other keys still play', async () => {
  const { page, errors } = await openPage(browser);
  const knob = control('osc1Pitch', '.knob');
  assert.deepEqual(await page.evaluate(() => {
    const k = document.querySelector('.knob[data-param="osc1Pitch"]');
    return ['role', 'tabindex', 'aria-label'].map((a) => k.getAttribute(a));
  }), ['slider', '0', '1 Pitch']);
  await page.focus(knob);
  for (const k of ['ArrowUp', 'ArrowUp', 'ArrowLeft']) await page.keyboard.press(k);
  assert.equal(await page.getAttribute(knob, 'aria-valuenow'), '1');
  assert.equal(await page.getAttribute(knob, 'aria-valuetext'), '+1 st');
  await page.keyboard.press('End');
  assert.equal(await plain(page, 'osc1Pitch'), 24);
  await page.keyboard.press('PageDown');
  assert.equal(await plain(page, 'osc1Pitch'), 14);
  await page.keyboard.press('Home');
  assert.equal(await plain(page, 'osc1Pitch'), -24);
  const mark = await postedCount(page);
  await page.keyboard.press('a');
  assert.deepEqual((await callsSince(page, mark)).map(([n]) => n), ['noteOn', 'noteOff']);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'typein', 'Enter types a value');
  assert.deepEqual(errors, []);
});

test('a modulated control carries a mark for each modulation assigned to it', async () => {
  const { page, errors } = await openPage(browser);
  const marks = async () => {
    await nextFrames(page);
    return page.evaluate(() => {
      const k = document.querySelector('.knob[data-param="osc1Level"]');
      return { modulated: k.classList.contains('modulated'), marks: k.querySelectorAll('line.k-modmark').length,
        said: k.getAttribute('aria-description') };
    });
  };
  await page.evaluate(() => {
    const app = window.corvApp;
    app.setModTarget(0, 'osc1Level');
    app.setModTarget(7, 'osc1Level');
    app.setMacros({ names: ['Bright'], links: [{ macro: 1, id: 'osc1Level', amount: -0.5 }] });
  });
  assert.deepEqual(await marks(), { modulated: true, marks: 3, said: 'Modulated by LFO 1, Matrix 2, Bright' });
  await page.evaluate(() => {
    const app = window.corvApp;
    app.setModTarget(0, '');
    app.setModTarget(7, '');
    app.setMacros({ names: [], links: [] });
  });
  assert.deepEqual(await marks(), { modulated: false, marks: 0, said: '' });
  assert.deepEqual(errors, []);
});

test('the whole knob is its handle; a drag that ends over the value types nothing, a click on it types', async () => {
  const { page, errors } = await openPage(browser);
  const knob = control('osc1Level', '.knob');
  await setValue(page, 'osc1Level', 0.5);
  const label = await page.locator(knob + ' >> .k-label').boundingBox();
  const readout = await page.locator(knob + ' >> .k-value').boundingBox();
  const x = label.x + label.width / 2;
  await page.mouse.move(x, label.y + label.height / 2);
  await page.mouse.down();
  await page.mouse.move(x, label.y + label.height / 2 - 22);
  await page.mouse.move(x, readout.y + readout.height / 2 - 22 + (label.y - readout.y) + (readout.y - label.y));
  await page.mouse.up();
  const afterDrag = await value(page, 'osc1Level');
  assert.ok(afterDrag > 0.5, 'the label drags: ' + afterDrag);
  assert.equal(await page.locator(knob + ' >> input').count(), 0, 'a drag types nothing');
  await page.mouse.move(x, readout.y + readout.height / 2);
  await page.mouse.down();
  await page.mouse.move(x, readout.y + readout.height / 2 - 30);
  await page.mouse.up();
  assert.equal(await page.locator(knob + ' >> input').count(), 0, 'a drag from the value types nothing');
  await page.click(knob + ' >> .k-value');
  assert.equal(await page.locator(knob + ' >> input').count(), 1, 'a plain click on the value types one');
  await page.keyboard.press('Escape');
  await page.click(knob + ' >> .k-value', { button: 'right' });
  assert.equal(await page.locator(knob + ' >> input').count(), 0, 'a right-click on the value opens the menu only');
  assert.ok(await page.isVisible('.menu-box'));
  await page.keyboard.press('Escape');
  await page.click(knob + ' >> .k-value');
  // Clicks in the field are the typist's: no drag, no reset.
  const before = await value(page, 'osc1Level');
  await page.dblclick(knob + ' >> input');
  assert.equal(await value(page, 'osc1Level'), before);
  assert.doesNotMatch(await page.getAttribute(knob, 'class'), /dragging/);
  assert.deepEqual(errors, []);
});

test('a number typed over a value in milliseconds is milliseconds', async () => {
  const { page, errors } = await openPage(browser);
  await page.evaluate(() => {
    const store = window.corvApp.store;
    const i = store.indexOf('osc1AmpAttack');
    store.set(i, window.CorvParam.toNormalised(store.info(i), 0.3), 'engine');
  });
  const readout = control('osc1AmpAttack', '.knob') + ' >> .k-value';
  assert.equal(await page.textContent(readout), '300 ms');
  await page.click(readout);
  await page.fill(readout + ' >> input', '500');
  await page.press(readout + ' >> input', 'Enter');
  assert.equal(await page.textContent(readout), '500 ms');
  assert.ok(Math.abs(await plain(page, 'osc1AmpAttack') - 0.5) < 1e-9);
  assert.deepEqual(errors, []);
});
