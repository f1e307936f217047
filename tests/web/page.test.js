// The real page, loaded script by script as index.html lists them, in a fake
// DOM: it asks for the snapshot, builds a control for every parameter, and
// turns user actions into the instance's calls.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { FakeEvent } = require('./fake_dom.js');
const fixture = require('./snapshot_fixture.json');
const { openPage, callsNamed, since, control, settle } = require('./page_harness.js');

test('the page asks for the snapshot first and builds a control for every parameter', async () => {
  const win = await openPage();
  assert.equal(win.posted[0].name, 'requestState');
  assert.ok(win.corvApp.ready);
  for (const p of fixture.params) control(win, p.id);
  assert.equal(control(win, 'osc1Filter1Cutoff', '.knob').querySelector('.k-value').textContent, '20.0 kHz');
  assert.equal(control(win, 'osc1Wave', '.menu').querySelector('select').value, '3', 'snapshot value 0.6 of 0..5 is Sine');
  assert.ok(control(win, 'reverbOn').classList.contains('toggle'));
  assert.ok(!control(win, 'reverbOn').classList.contains('on'));
  // The page's own settings are asked for and applied to the instance.
  assert.deepEqual(callsNamed(win, 'setMidiChannel'), [[0]]);
  assert.deepEqual(callsNamed(win, 'setScope'), [['scope', false]]);
  assert.deepEqual(callsNamed(win, 'setMeter'), [[true]]);
  for (const name of ['loadSettings', 'listPresets', 'listWavetables', 'listSamples']) assert.equal(callsNamed(win, name).length, 1, name);
});

test('engine events move the controls; events before the snapshot are ignored', async () => {
  const win = await openPage({ requestState: () => undefined });
  win.__corvEvent('params', { osc1Filter1Cutoff: 0.5 });
  assert.equal(win.corvApp.ready, false);
  win.__corvReply(win.posted[0].id, JSON.parse(JSON.stringify(fixture)));
  await settle();
  const cutoff = control(win, 'osc1Filter1Cutoff', '.knob');
  assert.equal(cutoff.querySelector('.k-value').textContent, '20.0 kHz');
  win.__corvEvent('params', { osc1Filter1Cutoff: 0.5, reverbOn: 1, notAParam: 1 });
  assert.equal(cutoff.querySelector('.k-value').textContent, '1.27 kHz');
  assert.ok(control(win, 'reverbOn').classList.contains('on'));
  win.__corvEvent('moves', { osc1Pos: 0.7 });
  assert.ok(control(win, 'osc1Pos', '.knob').classList.contains('moving'));
  win.__corvEvent('moves', {});
  assert.ok(!control(win, 'osc1Pos', '.knob').classList.contains('moving'));
  win.__corvEvent('notes', [60, 64]);
  assert.ok(win.document.querySelector('[data-note="60"]').classList.contains('sounding'));
  assert.ok(!win.document.querySelector('[data-note="62"]').classList.contains('sounding'));
  win.__corvEvent('preset', 'Dark Pluck');
  assert.equal(win.document.querySelector('.preset-name').textContent, 'Dark Pluck');
  win.__corvEvent('noSuchEvent', 1);
});

test('dragging a knob sends its positions inside a gesture; double-click resets', async () => {
  const win = await openPage();
  const face = control(win, 'osc1Filter1Cutoff', '.knob').querySelector('svg');
  win.__corvEvent('params', { osc1Filter1Cutoff: 0.5 });
  const mark = win.posted.length;
  face.dispatchEvent(new FakeEvent('pointerdown', { button: 0, clientX: 0, clientY: 100, pointerId: 1 }));
  face.dispatchEvent(new FakeEvent('pointermove', { clientX: 0, clientY: 89, pointerId: 1 }));
  face.dispatchEvent(new FakeEvent('pointermove', { clientX: 0, clientY: 78, pointerId: 1 }));
  face.dispatchEvent(new FakeEvent('pointerup', { pointerId: 1 }));
  const sent = since(win, mark);
  assert.deepEqual(sent.map(([n]) => n), ['gestureBegin', 'setParam', 'gestureEnd'], 'moves within a frame go out once');
  assert.equal(sent[1][1][0], 'osc1Filter1Cutoff');
  assert.ok(Math.abs(sent[1][1][1] - 0.6) < 1e-9, '22 px up of 220 px is a tenth of the range');
  const mark2 = win.posted.length;
  face.dispatchEvent(new FakeEvent('dblclick', {}));
  assert.deepEqual(since(win, mark2), [['gestureBegin', ['osc1Filter1Cutoff']], ['setParam', ['osc1Filter1Cutoff', 1]], ['gestureEnd', ['osc1Filter1Cutoff']]]);
});

test('menus, switches, typed values and the step editor send legal positions', async () => {
  const win = await openPage();
  const mark = win.posted.length;
  const select = control(win, 'osc1Filter1Type', '.menu').querySelector('select');
  select.value = '2';
  select.dispatchEvent(new FakeEvent('change', {}));
  control(win, 'reverbOn').click();
  const readout = control(win, 'osc1Pitch', '.knob').querySelector('.k-value');
  readout.click();
  const input = readout.querySelector('input');
  input.value = '-7';
  input.dispatchEvent(new FakeEvent('keydown', { key: 'Enter' }));
  assert.equal(readout.textContent, '-7 st');
  const pattern = win.document.querySelectorAll('select').find((s) => s.options.some((o) => o.textContent === 'Rolling'));
  pattern.value = '1';
  pattern.dispatchEvent(new FakeEvent('change', {}));
  await settle();
  const params = since(win, mark).filter(([n]) => n === 'setParam').map(([, a]) => a);
  assert.deepEqual(params, [['osc1Filter1Type', 2 / 3], ['reverbOn', 1], ['osc1Pitch', 17 / 48], ['slicerStep1', 0], ['slicerStep2', 1]]);
});

test('the computer keyboard and the on-screen keys play notes', async () => {
  const win = await openPage();
  const mark = win.posted.length;
  const body = win.document.body;
  win.document.dispatchEvent(new FakeEvent('keydown', { code: 'KeyA', key: 'a', target: body }));
  win.document.dispatchEvent(new FakeEvent('keydown', { code: 'KeyA', key: 'a', target: body, repeat: true }));
  win.document.dispatchEvent(new FakeEvent('keydown', { code: 'KeyX', key: 'x', target: body }));
  win.document.dispatchEvent(new FakeEvent('keydown', { code: 'KeyA', key: 'a', target: body, ctrlKey: true }));
  win.document.dispatchEvent(new FakeEvent('keyup', { code: 'KeyA', key: 'a', target: body }));
  const typing = win.document.createElement('input');
  win.document.dispatchEvent(new FakeEvent('keydown', { code: 'KeyS', key: 's', target: typing }));
  assert.deepEqual(since(win, mark), [['noteOn', [48]], ['noteOff', [48]]]);
  assert.ok(win.document.querySelector('[data-note="48"]'), 'the keyboard shows C3');
});

test('choosing a factory preset brings the engine to it', async () => {
  const win = await openPage();
  const row = win.document.querySelectorAll('.br-row').find((r) => r.querySelector('.br-name').textContent === 'Dark Pluck');
  const mark = win.posted.length;
  row.click();
  await settle();
  const sent = since(win, mark);
  const params = Object.fromEntries(sent.filter(([n]) => n === 'setParam').map(([, a]) => a));
  const listed = { osc1Filter1Cutoff: 0.5, osc1Pitch: 0.25, reverbOn: 1 };
  const P = win.CorvParam;
  const store = win.corvApp.store;
  for (const info of store.infos) {
    const want = listed[info.id] !== undefined ? listed[info.id] : P.defaultNormalised(info);
    const snap = fixture.values[info.id];
    if (Math.abs(snap - want) > 1e-6) assert.ok(Math.abs(params[info.id] - want) < 1e-12, 'sent ' + info.id);
    else assert.equal(params[info.id], undefined, 'nothing sent for ' + info.id + ', already there');
  }
  assert.ok(params.lfo1Rate !== undefined, 'parameters the preset does not list return to their defaults');
  assert.deepEqual(sent.find(([n]) => n === 'setOscSample')[1], [0, 'Factory/Harp D4.wav']);
  assert.deepEqual(sent.find(([n]) => n === 'setModTargets')[1], [Array(14).fill('')]);
  assert.deepEqual(sent.find(([n]) => n === 'setMacros')[1], [{ links: [], names: Array(8).fill('') }]);
  assert.deepEqual(sent.find(([n]) => n === 'setPresetName')[1], ['Dark Pluck']);
  assert.equal(win.document.querySelector('.preset-name').textContent, 'Dark Pluck');
  assert.deepEqual(win.corvApp.live.samples[0], 'Factory/Harp D4.wav', 'the answer true records the sample');
});

test('a failed sample load keeps the old sample and tells the user', async () => {
  const win = await openPage({ setOscSample: () => 'The sample x.wav is not in the Samples folder.' });
  await win.corvApp.loadSample(2, 'x.wav');
  assert.equal(win.corvApp.live.samples[1], '');
  assert.equal(win.document.querySelector('.toast').textContent, 'The sample x.wav is not in the Samples folder.');
});

test('saving a preset sends every parameter in plain units and lists again', async () => {
  let saved = null;
  const win = await openPage({ savePreset: (c) => { saved = c.args[0]; return true; } });
  const mark = win.posted.length;
  assert.equal(await win.corvApp.savePreset({ name: ' Warm: Pad ', pack: 'Mine', category: 'Pad', author: 'Me', description: '' }), true);
  assert.equal(Object.keys(saved.values).length, fixture.params.length);
  assert.equal(saved.values.osc1Wave, 3);
  assert.equal(saved.values.osc1Filter1Cutoff, 20000);
  assert.deepEqual(saved.mods.lfo1, 'osc1Pos');
  assert.deepEqual(saved.macros.links, [{ amount: 0.5, id: 'osc1Filter1Cutoff', macro: 1 }]);
  const after = since(win, mark).map(([n, a]) => n + (n === 'setPresetName' ? ':' + a[0] : ''));
  assert.deepEqual(after.filter((n) => n !== 'savePreset'), ['setPresetName:Warm Pad', 'listPresets']);
});

test('the framework entry points are there and harmless', async () => {
  const win = await openPage();
  const list = { id: 'params', params: [{ id: 0, name: 'Sources' }] };
  const b64 = Buffer.from(JSON.stringify(list)).toString('base64');
  win.SAMFD(-1, b64.length + 1, b64);
  assert.deepEqual(JSON.parse(JSON.stringify(win.corvApp.frameworkParams)), list);
  let bend = null;
  win.corvApp.on('midiBend', (v) => { bend = v; });
  win.SMMFD(0xe0, 0, 0);
  assert.equal(bend, -1);
  win.SMMFD(0x90, 60, 100);
  win.__corvEvent('about', true);
  assert.ok(win.document.querySelector('.dialog'), 'the about box opens');
});

// The whole catalogue, when a meta JSON from the engine is at hand
// (CORV_META=path): every parameter is placed on a panel and none is left
// to the "Other" group.
test('the full meta JSON builds a complete panel', { skip: !process.env.CORV_META && 'set CORV_META to a meta JSON file' }, async () => {
  const meta = JSON.parse(fs.readFileSync(process.env.CORV_META, 'utf8'));
  const P = require('../../resources/web/param_model.js');
  const values = {};
  meta.params.forEach((r, i) => { const info = P.makeInfo(r, i); values[info.id] = P.defaultNormalised(info); });
  const snap = Object.assign({}, meta, { values, presetName: '', tables: Array(8).fill(''), samples: Array(8).fill(''),
    mods: Array(14).fill(''), macros: {}, hostTempo: false });
  const win = await openPage({ requestState: () => snap });
  assert.equal(win.corvApp.store.count, 1197);
  assert.equal(win.corvApp.plan.group('other').items.length, 0);
  for (let k = 8; k >= 1; k--) win.corvApp.selectSource(k);
  const placed = new Set(win.document.querySelectorAll('.ctl').map((e) => e.getAttribute('data-param')));
  for (const p of meta.params) assert.ok(placed.has(p.id), 'no control for ' + p.id);
});
