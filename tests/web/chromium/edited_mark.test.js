// The preset's name carries the edited mark after every change a saved
// preset would keep, made with the mouse and keys as a player makes it, and
// loses it when a preset loads.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const edited = (page) => page.evaluate(() => document.querySelector('.preset-name').classList.contains('edited'));

async function loadInit(page) {
  await page.evaluate(() => window.corvApp.loadPreset(window.corvApp.allPresets()[0]));
  await page.waitForTimeout(30);
}

const CHANGES = [
  ['a knob turned with the keys', async (page) => {
    await page.click('.knob[data-param="osc1Level"] .k-face', { button: 'right' });
    await page.keyboard.press('Escape');
    await page.focus('.knob[data-param="osc1Level"]');
    await page.keyboard.press('ArrowDown');
  }],
  ['a modulation assigned', async (page) => {
    await page.click('.knob[data-param="osc1Level"] .k-face', { button: 'right' });
    await page.click('.menu-box .menu-chip:text-is("LFO 2")');
  }],
  ['a macro link', async (page) => {
    await page.click('.knob[data-param="osc1Level"] .k-face', { button: 'right' });
    await page.click('.menu-box .menu-grid >> nth=1 >> .menu-chip >> nth=2');
  }],
  ['a macro renamed', async (page) => {
    await page.evaluate(() => window.corvApp.showPage('mod'));
    await page.fill('.macro-name >> nth=2', 'Brightness');
    await page.press('.macro-name >> nth=2', 'Enter');
  }],
  ['a wavetable chosen', async (page) => {
    await page.evaluate(() => window.corvApp.openTablePicker(1, { clientX: 200, clientY: 200 }));
    await page.click('.pick-row:has-text("Mine")');
  }],
];

test('every change that saving keeps marks the preset as edited; loading a preset clears it', async () => {
  const { page, errors } = await openPage(browser, { listWavetables: [{ name: 'Mine', frames: [[0, 1000, 0, -1000]] }] });
  const unmarked = [];
  for (const [what, change] of CHANGES) {
    await loadInit(page);
    assert.equal(await edited(page), false, 'no mark after loading, before ' + what);
    await change(page);
    await page.waitForTimeout(30);
    if (!(await edited(page))) unmarked.push(what);
  }
  assert.deepEqual(unmarked, [], 'changes that left no mark');
  // A preset's own sample loads after the preset has settled: no mark.
  await page.evaluate(() => window.corvApp.loadPreset(window.corvApp.allPresets()[1]));
  await page.waitForTimeout(50);
  assert.equal(await page.evaluate(() => window.corvApp.live.samples[0]), 'Factory/Harp D4.wav');
  assert.equal(await edited(page), false, 'a loaded preset with a sample is not edited');
  assert.deepEqual(errors, []);
});
