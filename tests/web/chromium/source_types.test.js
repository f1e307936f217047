// A source shows what its type plays: the Wave type its picture, wave menu
// and wave knobs; the other types none of them (no dimmed sine, no "Sine"
// menu), only their own panel below.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const WAVE_PARTS = ['.osc-panel .wave-wrap canvas', '.menu[data-param="osc1Wave"]', '.knob[data-param="osc1Pos"]', '.wave-browser'];

test('each type shows its own controls and none of the wave\'s', async () => {
  const { page, errors } = await openPage(browser);
  const type = '.segments[data-param="osc1Type"] .seg';
  const cases = [['Resonator', '.type-panel:has-text("Exciter")'], ['FM', '.type-panel canvas.fm-view'],
    ['PD', '.type-panel:has-text("Phase distortion")'], ['Air', '.type-panel:has-text("Filtered noise")'], ['Wave', null]];
  for (const [name, own] of cases) {
    await page.click(type + ':text-is("' + name + '")');
    const shown = [];
    for (const sel of WAVE_PARTS) if (await page.isVisible(sel)) shown.push(sel);
    assert.deepEqual(shown, name === 'Wave' ? WAVE_PARTS : [], name + ': the wave\'s parts shown');
    if (own) assert.ok(await page.isVisible(own), name + ' shows its own panel');
    for (const sel of ['.knob[data-param="osc1Level"]', '.knob[data-param="osc1Pitch"]']) assert.ok(await page.isVisible(sel), name + ': ' + sel);
  }
  assert.deepEqual(errors, []);
});
