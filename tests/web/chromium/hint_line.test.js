// The line under the keyboard says what the control under the pointer does,
// each control its own words, and every such line fits the space it has.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const hint = (page) => page.textContent('.kb-hint');

test('hovering a control shows its own help; leaving it shows how to play', async () => {
  const { page, errors } = await openPage(browser);
  const idle = await hint(page);
  const seen = {};
  const ids = ['osc1Level', 'osc1Pitch', 'osc1Filter1Cutoff', 'volume'];
  for (const id of ids) {
    await page.hover('.knob[data-param="' + id + '"] .k-face >> visible=true');
    seen[id] = await hint(page);
    assert.ok(await page.evaluate(() => { const el = document.querySelector('.kb-hint'); return el.scrollHeight <= el.clientHeight + 1; }),
      id + ': the line is whole');
  }
  assert.equal(new Set(Object.values(seen)).size, 4, 'four controls, four lines: ' + JSON.stringify(seen));
  for (const id of ids) assert.equal(seen[id], await page.evaluate((x) => window.CorvHelp.helpFor(x), id), id);
  await page.mouse.move(5, 5);
  assert.equal(await hint(page), idle);
  assert.deepEqual(errors, []);
});

test('every help line fits the hint line whole', async () => {
  const { page, errors } = await openPage(browser);
  const cut = await page.evaluate(() => {
    const el = document.querySelector('.kb-hint');
    const out = [];
    for (const line of window.CorvHelp.allLines()) {
      el.textContent = line;
      if (el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1) out.push(line);
    }
    return out;
  });
  assert.deepEqual(cut, [], 'lines cut off');
  assert.deepEqual(errors, []);
});
