// The real page in a real engine: it asks for the snapshot, builds a control
// for every parameter, follows the instance's events and turns what the
// player does into the instance's calls.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { startBrowser, openPage, callsSince, callsNamed, postedCount, control, nextFrames, FIXTURE } = require('./harness.js');

const fixture = JSON.parse(FIXTURE);
let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

test('the page asks for the snapshot first and builds a control for every parameter', async () => {
  const { page, errors } = await openPage(browser);
  const built = await page.evaluate((ids) => ({
    first: window.__posted[0].name,
    missing: ids.filter((id) => !document.querySelector('[data-param="' + id + '"]')),
    cutoff: document.querySelector('.knob[data-param="osc1Filter1Cutoff"] .k-value').textContent,
    wave: document.querySelector('.menu[data-param="osc1Wave"] select').value,
    reverb: [...document.querySelector('[data-param="reverbOn"]').classList].filter((c) => c === 'toggle' || c === 'on'),
  }), fixture.params.map((p) => p.id));
  assert.deepEqual(built, { first: 'requestState', missing: [], cutoff: '20.0 kHz', wave: '3', reverb: ['toggle'] },
    'snapshot value 0.6 of 0..5 is Sine');
  // The page's own settings are asked for and applied to the instance.
  assert.deepEqual(await callsNamed(page, 'setMidiChannel'), [[0]]);
  assert.deepEqual(await callsNamed(page, 'setScope'), [['scope', false]]);
  assert.deepEqual(await callsNamed(page, 'setMeter'), [[true]]);
  for (const name of ['loadSettings', 'listPresets', 'listWavetables', 'listSamples']) assert.equal((await callsNamed(page, name)).length, 1, name);
  assert.deepEqual(errors, []);
});

test('engine events move the controls; events before the snapshot are ignored', async () => {
  const { page, errors } = await openPage(browser, { requestState: () => undefined }, { unbuilt: true });
  await page.waitForFunction(() => window.__posted.some((c) => c.name === 'requestState'));
  await page.evaluate(() => {
    window.__corvEvent('params', { osc1Filter1Cutoff: 0.5 });
    window.__corvReply(window.__posted[0].id, window.__snapshot);
  });
  await page.waitForFunction(() => window.corvApp.ready);
  const cutoff = control('osc1Filter1Cutoff', '.knob') + ' >> .k-value';
  assert.equal(await page.textContent(cutoff), '20.0 kHz', 'the early event changed nothing');
  await page.evaluate(() => window.__corvEvent('params', { osc1Filter1Cutoff: 0.5, reverbOn: 1, notAParam: 1 }));
  assert.equal(await page.textContent(cutoff), '1.27 kHz');
  const classes = (sel) => page.getAttribute(sel, 'class');
  assert.match(await classes('[data-param="reverbOn"]'), /\bon\b/);
  await page.evaluate(() => window.__corvEvent('moves', { osc1Pos: 0.7 }));
  assert.match(await classes('.knob[data-param="osc1Pos"]'), /\bmoving\b/);
  await page.evaluate(() => window.__corvEvent('moves', {}));
  assert.doesNotMatch(await classes('.knob[data-param="osc1Pos"]'), /\bmoving\b/);
  await page.evaluate(() => window.__corvEvent('notes', [60, 64]));
  assert.match(await classes('[data-note="60"]'), /\bsounding\b/);
  assert.doesNotMatch(await classes('[data-note="62"]'), /\bsounding\b/);
  await page.evaluate(() => { window.__corvEvent('preset', 'Dark Pluck'); window.__corvEvent('noSuchEvent', 1); });
  assert.equal(await page.textContent('.preset-name'), 'Dark Pluck');
  assert.deepEqual(errors, []);
});

test('dragging a knob sends its positions inside a gesture; double-click resets', async () => {
  const { page, errors } = await openPage(browser);
  await page.evaluate(() => window.__corvEvent('params', { osc1Filter1Cutoff: 0.5 }));
  const box = await page.locator(control('osc1Filter1Cutoff', '.knob') + ' >> .k-face').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const mark = await postedCount(page);
  // Two moves inside one frame: their edit goes out once.
  await page.evaluate(([x0, y0]) => {
    const face = document.querySelector('.knob[data-param="osc1Filter1Cutoff"] .k-face');
    const ev = (type, dy) => face.dispatchEvent(new PointerEvent(type, { bubbles: true, button: 0, pointerId: 1, clientX: x0, clientY: y0 - dy }));
    ev('pointerdown', 0);
    ev('pointermove', 11);
    ev('pointermove', 22);
    ev('pointerup', 22);
  }, [x, y]);
  const sent = await callsSince(page, mark);
  assert.deepEqual(sent.map(([n]) => n), ['gestureBegin', 'setParam', 'gestureEnd'], 'moves within a frame go out once');
  assert.equal(sent[1][1][0], 'osc1Filter1Cutoff');
  assert.ok(Math.abs(sent[1][1][1] - 0.6) < 1e-9, '22 px up of 220 px is a tenth of the range');
  const mark2 = await postedCount(page);
  await page.mouse.dblclick(x, y);
  assert.deepEqual((await callsSince(page, mark2)).slice(-3), [['gestureBegin', ['osc1Filter1Cutoff']], ['setParam', ['osc1Filter1Cutoff', 1]], ['gestureEnd', ['osc1Filter1Cutoff']]]);
  assert.deepEqual(errors, []);
});

test('menus, switches, typed values and the step editor send legal positions', async () => {
  const { page, errors } = await openPage(browser);
  const mark = await postedCount(page);
  await page.selectOption(control('osc1Filter1Type', '.menu') + ' >> select', '2');
  const readout = control('osc1Pitch', '.knob') + ' >> .k-value';
  await page.click(readout);
  await page.fill(readout + ' >> input', '-7');
  await page.press(readout + ' >> input', 'Enter');
  assert.equal(await page.textContent(readout), '-7 st');
  await page.click('.page-tab:text-is("Effects")');
  await page.click(control('reverbOn'));
  const pattern = page.locator('select', { has: page.locator('option', { hasText: 'Rolling' }) });
  await pattern.selectOption('1');
  await nextFrames(page);
  const params = (await callsSince(page, mark)).filter(([n]) => n === 'setParam').map(([, a]) => a);
  assert.deepEqual(params, [['osc1Filter1Type', 2 / 3], ['osc1Pitch', 17 / 48], ['reverbOn', 1], ['slicerStep1', 0], ['slicerStep2', 1]]);
  assert.deepEqual(errors, []);
});

test('the computer keyboard and the on-screen keys play notes', async () => {
  const { page, errors } = await openPage(browser);
  const mark = await postedCount(page);
  await page.keyboard.down('a');
  await page.keyboard.down('a');
  await page.keyboard.press('x');
  await page.keyboard.press('Control+a');
  await page.keyboard.up('a');
  await page.keyboard.press('z');
  // Letters typed into a field play nothing.
  await page.click(control('osc1Pitch', '.knob') + ' >> .k-value');
  await page.keyboard.press('s');
  await page.keyboard.press('Escape');
  const notes = (await callsSince(page, mark)).filter(([n]) => n === 'noteOn' || n === 'noteOff');
  assert.deepEqual(notes, [['noteOn', [48]], ['noteOff', [48]]]);
  assert.equal(await page.locator('[data-note="48"]').count(), 1, 'the keyboard shows C3');
  const key = await page.locator('[data-note="62"]').boundingBox();
  const mark2 = await postedCount(page);
  await page.mouse.click(key.x + key.width / 2, key.y + key.height - 8);
  assert.deepEqual((await callsSince(page, mark2)).filter(([n]) => n === 'noteOn' || n === 'noteOff'), [['noteOn', [62]], ['noteOff', [62]]]);
  assert.deepEqual(errors, []);
});

test('choosing a factory preset brings the engine to it', async () => {
  const { page, errors } = await openPage(browser);
  await page.click('button:text-is("Browse")');
  const mark = await postedCount(page);
  await page.click('.br-row:has-text("Dark Pluck")');
  await page.waitForTimeout(30);
  const sent = await callsSince(page, mark);
  const params = Object.fromEntries(sent.filter(([n]) => n === 'setParam').map(([, a]) => a));
  const wanted = await page.evaluate(() => {
    const listed = { osc1Filter1Cutoff: 0.5, osc1Pitch: 0.25, reverbOn: 1 };
    return window.corvApp.store.infos.map((info) => [info.id, listed[info.id] !== undefined ? listed[info.id] : window.CorvParam.defaultNormalised(info)]);
  });
  for (const [id, want] of wanted) {
    if (Math.abs(fixture.values[id] - want) > 1e-6) assert.ok(Math.abs(params[id] - want) < 1e-12, 'sent ' + id);
    else assert.equal(params[id], undefined, 'nothing sent for ' + id + ', already there');
  }
  assert.ok(params.lfo1Rate !== undefined, 'parameters the preset does not list return to their defaults');
  assert.deepEqual(sent.find(([n]) => n === 'setOscSample')[1], [0, 'Factory/Harp D4.wav']);
  assert.deepEqual(sent.find(([n]) => n === 'setModTargets')[1], [Array(14).fill('')]);
  assert.deepEqual(sent.find(([n]) => n === 'setMacros')[1], [{ links: [], names: Array(8).fill('') }]);
  assert.deepEqual(sent.find(([n]) => n === 'setPresetName')[1], ['Dark Pluck']);
  assert.equal(await page.textContent('.preset-name'), 'Dark Pluck');
  assert.equal(await page.evaluate(() => window.corvApp.live.samples[0]), 'Factory/Harp D4.wav', 'the answer true records the sample');
  assert.deepEqual(errors, []);
});

test('a failed sample load keeps the old sample and tells the user', async () => {
  const { page, errors } = await openPage(browser, { setOscSample: 'The sample x.wav is not in the Samples folder.' });
  await page.evaluate(() => window.corvApp.loadSample(2, 'x.wav'));
  assert.equal(await page.evaluate(() => window.corvApp.live.samples[1]), '');
  assert.equal(await page.textContent('.toast'), 'The sample x.wav is not in the Samples folder.');
  assert.ok(await page.isVisible('.toast'));
  assert.deepEqual(errors, []);
});

test('saving a preset sends every parameter in plain units and lists again', async () => {
  const { page, errors } = await openPage(browser);
  const mark = await postedCount(page);
  assert.equal(await page.evaluate(() => window.corvApp.savePreset({ name: ' Warm: Pad ', pack: 'Mine', category: 'Pad', author: 'Me', description: '' })), true);
  const sent = await callsSince(page, mark);
  const saved = sent.find(([n]) => n === 'savePreset')[1][0];
  assert.equal(Object.keys(saved.values).length, fixture.params.length);
  assert.equal(saved.values.osc1Wave, 3);
  assert.equal(saved.values.osc1Filter1Cutoff, 20000);
  assert.deepEqual(saved.mods.lfo1, 'osc1Pos');
  assert.deepEqual(saved.macros.links, [{ amount: 0.5, id: 'osc1Filter1Cutoff', macro: 1 }]);
  const after = sent.map(([n, a]) => n + (n === 'setPresetName' ? ':' + a[0] : ''));
  assert.deepEqual(after.filter((n) => n !== 'savePreset'), ['setPresetName:Warm Pad', 'listPresets']);
  assert.deepEqual(errors, []);
});

test('the framework entry points are there and harmless', async () => {
  const { page, errors } = await openPage(browser);
  const list = { id: 'params', params: [{ id: 0, name: 'Sources' }] };
  const b64 = Buffer.from(JSON.stringify(list)).toString('base64');
  const got = await page.evaluate((text) => {
    window.SAMFD(-1, text.length + 1, text);
    let bend = null;
    window.corvApp.on('midiBend', (v) => { bend = v; });
    window.SMMFD(0xe0, 0, 0);
    window.SMMFD(0x90, 60, 100);
    window.__corvEvent('about', true);
    return { params: window.corvApp.frameworkParams, bend, about: !!document.querySelector('.dialog') };
  }, b64);
  assert.deepEqual(got, { params: list, bend: -1, about: true });
  assert.deepEqual(errors, []);
});

// The whole catalogue, when a meta JSON from the engine is at hand
// (CORV_META=path): every parameter is placed on a panel and none is left
// to the "Other" group.
test('the full meta JSON builds a complete panel', { skip: !process.env.CORV_META && 'set CORV_META to a meta JSON file' }, async () => {
  const meta = JSON.parse(fs.readFileSync(process.env.CORV_META, 'utf8'));
  const P = require('../../../resources/web/param_model.js');
  const values = {};
  meta.params.forEach((r, i) => { const info = P.makeInfo(r, i); values[info.id] = P.defaultNormalised(info); });
  const snapshot = Object.assign({}, meta, { values, presetName: '', tables: Array(8).fill(''), samples: Array(8).fill(''),
    mods: Array(14).fill(''), macros: {}, hostTempo: false });
  const { page, errors } = await openPage(browser, {}, { snapshot });
  const placed = await page.evaluate(() => {
    const app = window.corvApp;
    for (let k = 8; k >= 1; k--) app.selectSource(k);
    return { count: app.store.count, other: app.plan.group('other').items.length,
      ids: [...document.querySelectorAll('.ctl')].map((e) => e.getAttribute('data-param')) };
  });
  assert.equal(placed.count, 1197);
  assert.equal(placed.other, 0);
  const ids = new Set(placed.ids);
  for (const p of meta.params) assert.ok(ids.has(p.id), 'no control for ' + p.id);
  assert.deepEqual(errors, []);
});
