// The panel as a player uses it, in a real engine: pictures that come back
// with their page, menus that hand the keyboard back, the picker's whole
// list, the Size menu after a resize, silent sources and the on-screen
// keyboard's letters and edges.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage, postedCount, callsSince, callsNamed, control, nextFrames } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

test('every picture of a page is drawn again when its page, the source or the browser comes back', async () => {
  const { page, errors } = await openPage(browser);
  // Counts the draws of four pictures (each draw asks for the 2D context).
  await page.evaluate(() => {
    const app = window.corvApp;
    window.__draws = {};
    const count = (name, canvas) => {
      const real = canvas.getContext.bind(canvas);
      window.__draws[name] = 0;
      canvas.getContext = (kind) => { window.__draws[name]++; return real(kind); };
    };
    count('amp', app.pageEls.sources.querySelector('section.amp-panel canvas'));
    count('wave', document.querySelector('canvas.wave-view'));
    count('voiceEnv', app.pageEls.voice.querySelector('canvas.env-view'));
    count('modLfo', app.pageEls.mod.querySelector('canvas.lfo-view'));
  });
  const steps = [
    ['showPage("voice")', { amp: 0, wave: 0, voiceEnv: 1, modLfo: 0 }],
    ['showPage("sources")', { amp: 1, wave: 1, voiceEnv: 1, modLfo: 0 }],
    ['showBrowser(true)', { amp: 1, wave: 1, voiceEnv: 1, modLfo: 0 }],
    ['showBrowser(false)', { amp: 2, wave: 2, voiceEnv: 1, modLfo: 0 }],
    ['showPage("mod")', { amp: 2, wave: 2, voiceEnv: 1, modLfo: 1 }],
    ['selectSource(1)', { amp: 3, wave: 3, voiceEnv: 1, modLfo: 1 }],
  ];
  for (const [step, want] of steps) {
    await page.evaluate((s) => new Function('app', 'app.' + s)(window.corvApp), step);
    await nextFrames(page);
    assert.deepEqual(await page.evaluate(() => window.__draws), want, step);
  }
  assert.deepEqual(errors, []);
});

test('the computer keyboard plays again after a menu was touched, changed or not', async () => {
  const { page, errors } = await openPage(browser);
  const menus = ['select[title="MIDI input channel"]', 'select[title="Window size"]', control('osc1Wave', '.menu') + ' >> select'];
  for (const select of menus) {
    await page.focus(select);
    const mark = await postedCount(page);
    // Arrows still belong to the menu; a playing key leaves it.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('a');
    const notes = (await callsSince(page, mark)).filter(([n]) => n === 'noteOn' || n === 'noteOff');
    assert.deepEqual(notes, [['noteOn', [48]], ['noteOff', [48]]], select);
    assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BODY', 'the menu gave the focus back');
    // After a choice the focus goes back at once.
    await page.focus(select);
    await page.locator(select).selectOption({ index: 1 });
    assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BODY', select + ': a choice gives the keys back');
  }
  assert.deepEqual(errors, []);
});

test('the picker on the panel shows all of its list', async () => {
  const { page, errors } = await openPage(browser);
  const counts = await page.evaluate(() => {
    window.corvApp.pickTarget({ title: 't', current: '', allow: (info) => info.kind === 0, clientX: 0, clientY: 0, onPick: () => {} });
    return { rows: document.querySelectorAll('.pick-row').length, continuous: window.corvApp.store.infos.filter((i) => i.kind === 0).length };
  });
  assert.ok(counts.rows >= counts.continuous - 2, 'rows ' + counts.rows + ' of ' + counts.continuous);
  assert.deepEqual(errors, []);
});

test('the Size menu follows the window when it is resized by hand', async () => {
  const { page, errors } = await openPage(browser);
  const size = 'select[title="Window size"]';
  assert.equal(await page.inputValue(size), '1');
  await page.setViewportSize({ width: 1155, height: 726 });
  await page.waitForFunction(() => window.corvApp.scale < 1);
  assert.equal(await page.inputValue(size), '0.75');
  await page.setViewportSize({ width: 1000, height: 726 });
  await page.waitForFunction(() => window.corvApp.scale < 0.7);
  assert.equal(await page.evaluate((s) => { const el = document.querySelector(s); return el.options[el.selectedIndex].textContent; }, size), '65 %');
  await page.selectOption(size, '1.5');
  assert.deepEqual(await callsNamed(page, 'setScale'), [[1.5, 1540, 968]]);
  assert.deepEqual(errors, []);
});

test('a source that does not sound says why in its editor, with the button that brings it in', async () => {
  const { page, errors } = await openPage(browser);
  const editor = '.src-editor >> visible=true';
  await page.evaluate(() => {
    const store = window.corvApp.store;
    store.set(store.indexOf('oscCount'), 0, 'engine');
    window.corvApp.selectSource(1);
  });
  assert.doesNotMatch(await page.getAttribute(editor, 'class'), /silent/);
  await page.evaluate(() => window.corvApp.store.set(window.corvApp.store.indexOf('osc1On'), 0, 'engine'));
  assert.match(await page.getAttribute(editor, 'class'), /silent/);
  assert.equal(await page.textContent(editor + ' >> .silent-text'), 'Source 1 is silent: it is switched off.');
  await page.click(editor + ' >> .silent-fixes button');
  assert.equal(await page.evaluate(() => window.corvApp.store.plainById('osc1On')), 1);
  assert.doesNotMatch(await page.getAttribute(editor, 'class'), /silent/);
  assert.deepEqual(errors, []);
});

test('the on-screen keyboard shows where the computer keys play and lights notes beyond its keys', async () => {
  const { page, errors } = await openPage(browser);
  const letter = (note) => page.textContent('[data-note="' + note + '"] span.key-letter');
  assert.equal(await page.textContent('.kb-comp'), 'Computer keys C3\u2013F4');
  assert.equal(await letter(48), 'A');
  await page.keyboard.press('z');
  assert.equal(await page.textContent('.kb-comp'), 'Computer keys C2\u2013F3');
  assert.equal(await letter(36), 'A');
  assert.equal(await letter(48), 'K');
  for (let n = 0; n < 5; n++) await page.keyboard.press('x');
  assert.equal(await page.textContent('.kb-comp'), 'Computer keys C7\u2013F8');
  assert.match(await page.getAttribute('.kb-edge.hi', 'class'), /mapped/, 'the keys play beyond the right edge');
  await page.keyboard.down('k');
  assert.match(await page.getAttribute('.kb-edge.hi', 'class'), /lit/);
  assert.equal(await page.textContent('.kb-edge.hi'), 'C8');
  await page.keyboard.up('k');
  await page.evaluate(() => window.__corvEvent('notes', [20]));
  assert.match(await page.getAttribute('.kb-edge.lo', 'class'), /lit/);
  assert.equal(await page.textContent('.kb-edge.lo'), 'G#0');
  assert.deepEqual(errors, []);
});
