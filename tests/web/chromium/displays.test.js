// The side bar's displays drawn in a real canvas: the scope shows its centre
// line when it comes back while nothing sounds, and the meter's readout
// leaves its number below the meter's floor.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const nextFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// The scope's pixels on its centre line (the trace's colour, dimmed) and near
// its top edge, as hex colours.
const scopePixels = (page) => page.evaluate(() => {
  const c = document.querySelector('canvas.scope-view');
  const ctx = c.getContext('2d');
  const hex = (x, y) => {
    const d = ctx.getImageData(x, y, 1, 1).data;
    return d[3] ? '#' + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('') : 'none';
  };
  return { centre: hex(40, c.height / 2 - 1), top: hex(40, 6) };
});

test('the scope shows its centre line after Off, whether it comes back alone or with the spectrum', async () => {
  const { page, errors } = await openPage(browser);
  for (const mode of ['Scope', 'Both']) {
    // A loud wave at the top edge, then the display goes off and the web view
    // drops the hidden canvas's picture, as WebKit does.
    await page.click('.display-panel .seg:text-is("Scope")');
    await page.evaluate(() => window.__corvEvent('scope', { l: Array(512).fill(32767), r: Array(512).fill(32767) }));
    await nextFrames(page);
    assert.equal((await scopePixels(page)).top, '#5fd4c4', 'the wave is drawn');
    await page.click('.display-panel .seg:text-is("Off")');
    await page.evaluate(() => { const c = document.querySelector('canvas.scope-view'); c.width = c.width; });
    await page.click('.display-panel .seg:text-is("' + mode + '")');
    await nextFrames(page);
    assert.deepEqual(await scopePixels(page), { centre: '#233e3f', top: '#12141a' },
      'Off \u2192 ' + mode + ' with nothing sounding: the centre line, no old wave');
  }
  assert.deepEqual(errors, []);
});

test('the meter reads minus infinity below its floor', async () => {
  const { page, errors } = await openPage(browser);
  const read = async (peak) => {
    await page.evaluate((p) => window.__corvEvent('meter', { peak: [p, p], rms: [p, p] }), peak);
    return page.textContent('.mt-read');
  };
  // Each level in turn, held levels let go after 1.5 s: the clock is moved on.
  await page.evaluate(() => { const now = Date.now; let shift = 0; Date.now = () => now() + (shift += 2000); });
  const cases = [[-35, '-3.5 dB'], [-600, '-60.0 dB'], [-601, '\u2212\u221e dB'], [-1196, '\u2212\u221e dB'], [-1200, '\u2212\u221e dB'], [12, '1.2 dB']];
  for (const [tenths, want] of cases) assert.equal(await read(tenths), want, String(tenths));
  assert.deepEqual(errors, []);
});
