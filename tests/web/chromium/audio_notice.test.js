// The application's "audioStatus" event, as it calls it:
// __corvEvent('audioStatus',{"running":false,"message":"..."}). A stopped
// stream puts a notice over the window, before the panel is built as well
// as after, and a running one takes it away.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage } = require('./harness.js');

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

const notice = (page) => page.evaluate(() => {
  const el = document.querySelector('.audio-notice');
  return el && el.getClientRects().length ? { role: el.getAttribute('role'), text: el.querySelector('.an-title').textContent } : null;
});
const status = (page, payload) => page.evaluate((p) => window.__corvEvent('audioStatus', p), payload);

test('a stopped stream shows a notice until it runs again; payloads without a state change nothing', async () => {
  const { page, errors } = await openPage(browser);
  assert.equal(await notice(page), null);
  await status(page, { running: false, message: 'The JACK server has gone away.' });
  assert.deepEqual(await notice(page), { role: 'alert', text: 'The JACK server has gone away.' });
  for (const p of [{ running: 'yes' }, null, 'running', { message: 'x' }]) await status(page, p);
  assert.deepEqual(await notice(page), { role: 'alert', text: 'The JACK server has gone away.' }, 'malformed payloads are ignored');
  await status(page, { running: false });
  assert.deepEqual(await notice(page), { role: 'alert', text: 'The audio stream stopped.' }, 'without a message the page says it');
  await status(page, { running: true, message: '' });
  assert.equal(await notice(page), null);
  assert.equal(await page.textContent('.toast'), 'Audio is running again.');
  assert.deepEqual(errors, []);
});

test('a notice that comes before the panel is built stays over the built panel', async () => {
  const { page, errors } = await openPage(browser, { requestState: () => (window.__answerState ? window.__snapshot : undefined) }, { unbuilt: true });
  await page.waitForFunction(() => window.__posted.some((c) => c.name === 'requestState'));
  await status(page, { running: false, message: 'No audio server.' });
  assert.deepEqual(await notice(page), { role: 'alert', text: 'No audio server.' });
  await page.evaluate(() => { window.__answerState = true; });
  await page.waitForFunction(() => window.corvApp.ready);
  assert.deepEqual(await notice(page), { role: 'alert', text: 'No audio server.' });
  assert.deepEqual(errors, []);
});
