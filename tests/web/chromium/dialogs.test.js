// Enter and Escape where the player types: the parameter picker's search
// takes its first match on Enter, and Escape closes the Save dialog from any
// of its fields without closing the browser behind it.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage, callsSince, postedCount } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

test('Enter in the parameter picker chooses the first match', async () => {
  const { page, errors } = await openPage(browser);
  await page.evaluate(() => window.corvApp.pickTarget({ title: 'LFO 1 moves', allow: (info) => info.kind === 0,
    onPick: (id) => window.corvApp.setModTarget(0, id) }));
  assert.equal(await page.evaluate(() => document.activeElement.className), 'pick-search');
  const mark = await postedCount(page);
  await page.keyboard.type('cutoff');
  await page.keyboard.press('Enter');
  assert.deepEqual((await callsSince(page, mark)).find(([n]) => n === 'setModTargets'),
    ['setModTargets', [['osc1Filter1Cutoff', '', '', '', '', '', '', '', '', '', '', '', '', '']]]);
  assert.equal(await page.$('.pick-box'), null, 'the picker closed');
  assert.deepEqual(errors, []);
});

test('Escape closes the Save dialog from a text field, the description and a button', async () => {
  const { page, errors } = await openPage(browser);
  await page.click('button:text-is("Browse")');
  for (const where of ['name', 'textarea', 'button']) {
    await page.click('.br-head button:has-text("Save current")');
    const dialog = await page.$('.dialog');
    assert.ok(dialog, 'the dialog opens');
    if (where === 'textarea') await page.click('.dialog textarea');
    if (where === 'button') await page.focus('.dialog .dlg-foot button');
    assert.equal(await page.evaluate(() => document.activeElement.tagName), { name: 'INPUT', textarea: 'TEXTAREA', button: 'BUTTON' }[where]);
    await page.keyboard.press('Escape');
    assert.equal(await page.$('.dialog'), null, 'Escape in the ' + where + ' closes the dialog');
    assert.equal(await page.evaluate(() => window.corvApp.browserOpen), true, 'the browser stays open');
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.corvApp.browserOpen), false, 'a second Escape closes the browser');
  assert.deepEqual(errors, []);
});

test('Enter on a focused dialog button presses it', async () => {
  const { page, errors } = await openPage(browser);
  await page.click('.preset-box button:text-is("Save")');
  await page.focus('.dialog .dlg-foot button:text-is("Cancel")');
  await page.keyboard.press('Enter');
  assert.equal(await page.$('.dialog'), null, 'Cancel closed the dialog');
  assert.deepEqual(errors, []);
});
