// The computer keyboard on the panel, with the web view's own key script:
// Tab walks from control to control, a clicked knob takes the focus and the
// arrows move it, and every key still reaches the plug-in.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage, postedCount } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const focusedParam = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return a && a.getAttribute ? a.getAttribute('data-param') : null;
});

test('a clicked knob takes the focus, the arrows move it, Tab and Shift+Tab walk the controls', async () => {
  const { page, errors } = await openPage(browser);
  await page.click('.knob[data-param="osc1Level"] .k-face');
  assert.equal(await focusedParam(page), 'osc1Level', 'the click focuses the knob');
  const before = await page.evaluate(() => window.corvApp.store.plainById('osc1Level'));
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  const after = await page.evaluate(() => window.corvApp.store.plainById('osc1Level'));
  assert.ok(after < before, 'the arrows turn the focused knob down: ' + before + ' -> ' + after);

  const mark = await postedCount(page);
  await page.keyboard.press('Tab');
  const next = await focusedParam(page);
  assert.ok(next && next !== 'osc1Level', 'Tab moves to the next control, not ' + next);
  await page.keyboard.press('Tab');
  const third = await focusedParam(page);
  assert.ok(third && third !== next && third !== 'osc1Level', 'and on to the one after: ' + third);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focusedParam(page), next);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focusedParam(page), 'osc1Level', 'Shift+Tab walks back');
  const keys = await page.evaluate((m) => window.__posted.slice(m).filter((c) => c.msg === 'SKPFUI' && !c.isUp && c.utf8 !== 'Shift').map((c) => c.utf8), mark);
  assert.deepEqual(keys, ['Tab', 'Tab', 'Tab', 'Tab'], 'every key is still offered to the plug-in');
  assert.deepEqual(errors, []);
});

test('letters still play and reach the plug-in; the description field takes its keys', async () => {
  const { page, errors } = await openPage(browser);
  const mark = await postedCount(page);
  await page.keyboard.down('a');
  await page.keyboard.up('a');
  const sent = await page.evaluate((m) => window.__posted.slice(m).map((c) => c.msg === 'CORV' ? c.name : c.msg + ':' + c.utf8 + (c.isUp ? '^' : '')), mark);
  assert.deepEqual(sent, ['SKPFUI:a', 'noteOn', 'SKPFUI:a^', 'noteOff']);
  await page.evaluate(() => window.corvApp.openSaveDialog());
  await page.click('.dialog textarea');
  await page.keyboard.type('Warm pad');
  assert.match(await page.inputValue('.dialog textarea'), /Warm pad$/);
  assert.deepEqual(errors, []);
});
