// The panel as a player uses it: pictures that come back with their page,
// menus that hand the keyboard back, and destination pickers that reach
// every parameter.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeEvent } = require('./fake_dom.js');
const { openPage, since, settle, control } = require('./page_harness.js');
const L = require('../../resources/web/layout_plan.js');
const S = require('../../resources/web/param_store.js');
const Mod = require('../../resources/web/app_modulation.js');

// Counts the draws of a canvas (the fake DOM has no 2D context).
function countDraws(canvas) {
  const seen = { n: 0 };
  canvas.getContext = () => { seen.n++; return null; };
  return seen;
}

test('every picture of a page is drawn again when its page, the source or the browser comes back', async () => {
  const win = await openPage();
  const app = win.corvApp;
  const doc = win.document;
  const amp = countDraws(app.pageEls.sources.querySelector('section.amp-panel').querySelector('canvas'));
  const wave = countDraws(doc.querySelector('canvas.wave-view'));
  const voiceEnv = countDraws(app.pageEls.voice.querySelector('canvas.env-view'));
  const modLfo = countDraws(app.pageEls.mod.querySelector('canvas.lfo-view'));
  const steps = [
    [() => app.showPage('voice'), { amp: 0, wave: 0, voiceEnv: 1, modLfo: 0 }],
    [() => app.showPage('sources'), { amp: 1, wave: 1, voiceEnv: 1, modLfo: 0 }],
    [() => app.showBrowser(true), { amp: 1, wave: 1, voiceEnv: 1, modLfo: 0 }],
    [() => app.showBrowser(false), { amp: 2, wave: 2, voiceEnv: 1, modLfo: 0 }],
    [() => app.showPage('mod'), { amp: 2, wave: 2, voiceEnv: 1, modLfo: 1 }],
    [() => app.selectSource(1), { amp: 3, wave: 3, voiceEnv: 1, modLfo: 1 }],
  ];
  for (const [step, want] of steps) {
    step();
    await settle(30);
    assert.deepEqual({ amp: amp.n, wave: wave.n, voiceEnv: voiceEnv.n, modLfo: modLfo.n }, want, step.toString());
  }
});

test('the computer keyboard plays again after a menu was touched, changed or not', async () => {
  const win = await openPage();
  const doc = win.document;
  const headerMenu = (title) => doc.querySelectorAll('select').find((s) => s.title === title);
  const menus = [headerMenu('MIDI input channel'), headerMenu('Window size'), control(win, 'osc1Wave', '.menu').querySelector('select')];
  for (const select of menus) {
    select.focus();
    const mark = win.posted.length;
    // Arrows still belong to the open menu; a playing key leaves it.
    doc.dispatchEvent(new FakeEvent('keydown', { code: 'ArrowDown', key: 'ArrowDown', target: select }));
    doc.dispatchEvent(new FakeEvent('keydown', { code: 'KeyA', key: 'a', target: select }));
    doc.dispatchEvent(new FakeEvent('keyup', { code: 'KeyA', key: 'a', target: select }));
    assert.deepEqual(since(win, mark).filter(([n]) => n === 'noteOn' || n === 'noteOff'), [['noteOn', [48]], ['noteOff', [48]]]);
    assert.notEqual(doc.activeElement, select, 'the menu gave the focus back');
    // After a choice the focus goes back at once.
    select.focus();
    select.value = select.options[1].value;
    select.dispatchEvent(new FakeEvent('change', {}));
    assert.notEqual(doc.activeElement, select);
  }
});

// A catalogue with every id the panel places, all continuous but each
// source's Type.
function fullCatalogue() {
  const params = [];
  for (const def of L.allGroupDefs()) {
    for (const id of def.ids) {
      if (params.some((p) => p.id === id)) continue;
      params.push(/^osc\dType$/.test(id) ? { id, name: id, kind: 'choice', min: 0, max: 4, choices: L.TYPE_NAMES } : { id, name: id, kind: 'continuous' });
    }
  }
  params.push({ id: 'unplaced', name: 'Unplaced', kind: 'continuous' });
  const store = S.createStore(params);
  return { store, plan: L.buildPlan(store) };
}

test('the destination picker lists every parameter by section and each source by its type', () => {
  const { store, plan } = fullCatalogue();
  const continuous = (info) => info.kind === 0;
  const types = [0, 1, 2, 3, 4, 0, 0, 2];
  const items = Mod.targetItems(store, plan, continuous, (k) => types[k - 1]);
  assert.ok(items.length > 400, 'more than the old cut-off of 400');
  const ids = items.map((it) => it.value);
  assert.equal(new Set(ids).size, ids.length, 'each parameter once');
  // Everything is listed but what a source's type does not play.
  const typeTails = { 0: /^(Wave|Pos|Sub|Fold|Symmetry|Mode|Length|Grain|Density|Spray)$/, 1: /^(Exciter|Input|Gate|ExAttack|ExDecay|ExSustain|Colour|Model|Structure|Bright|Damping|Strike|Bbd|Invert)$/,
    2: /^Fm/, 3: /^Pd/, 4: /^Air/ };
  for (const info of store.infos) {
    if (!continuous(info)) continue;
    const m = /^osc(\d)(.*)$/.exec(info.id);
    const t = m ? types[m[1] - 1] : -1;
    const foreign = m && Object.entries(typeTails).some(([type, re]) => Number(type) !== t && re.test(m[2]));
    assert.equal(ids.includes(info.id), !foreign, info.id);
  }
  for (const id of ['osc8Filter2Cutoff', 'filter1Cutoff', 'filter2LfoBRate', 'reverbMix', 'delayFeedback', 'macro8', 'unplaced', 'osc2Structure', 'osc8FmIndex']) {
    assert.ok(ids.includes(id), id);
  }
  // Sections come in one run each, in the panel's order, and name their place.
  const runs = [];
  for (const it of items) if (runs[runs.length - 1] !== it.group) runs.push(it.group);
  assert.equal(new Set(runs).size, runs.length, 'no section is split');
  assert.equal(items.find((it) => it.value === 'osc8Filter2Cutoff').group, 'Source 8 \u00b7 Filter B');
  assert.equal(items.find((it) => it.value === 'filter1Attack').group, 'Sum filter A \u00b7 Envelope');
  assert.equal(items.find((it) => it.value === 'osc3FmIndex').group, 'Source 3 \u00b7 FM');
  assert.equal(items.find((it) => it.value === 'reverbMix').group, 'Reverb');
  assert.ok(runs.indexOf('Source 1') < runs.indexOf('Source 8 \u00b7 Filter B') && runs.indexOf('Source 8 \u00b7 Filter B') < runs.indexOf('Macros'));
});

test('the picker on the panel shows all of its list', async () => {
  const win = await openPage();
  win.corvApp.pickTarget({ title: 't', current: '', allow: (info) => info.kind === 0, clientX: 0, clientY: 0, onPick: () => {} });
  const rows = win.document.querySelectorAll('.pick-row');
  const continuous = win.corvApp.store.infos.filter((i) => i.kind === 0).length;
  assert.ok(rows.length >= continuous - 2, 'rows ' + rows.length + ' of ' + continuous);
});

test('the Size menu follows the window when it is resized by hand', async () => {
  const win = await openPage();
  const size = win.document.querySelectorAll('select').find((s) => s.title === 'Window size');
  assert.equal(size.value, '1');
  win.innerWidth = 1155;
  win.innerHeight = 726;
  win.dispatch('resize');
  assert.equal(size.value, '0.75');
  win.innerWidth = 1000;
  win.dispatch('resize');
  assert.equal(size.options.find((o) => o.value === size.value).textContent, '65 %');
  const mark = win.posted.length;
  size.value = '1.5';
  size.dispatchEvent(new FakeEvent('change', {}));
  assert.deepEqual(since(win, mark).filter(([n]) => n === 'setScale'), [['setScale', [1.5, 1540, 968]]]);
});

test('a source that does not sound says why in its editor', async () => {
  const L = require('../../resources/web/layout_plan.js');
  const cases = [
    [1, 1, true, ''], [4, 4, true, ''],
    [5, 4, true, 'Source 5 is silent: \u201cSources\u201d is 4, so only sources 1\u20134 play.'],
    [2, 1, true, 'Source 2 is silent: \u201cSources\u201d is 1, so only source 1 plays.'],
    [3, 8, false, 'Source 3 is silent: it is switched off.'],
    [8, 2, false, 'Source 8 is silent: \u201cSources\u201d is 2, so only sources 1\u20132 play, and it is switched off.'],
  ];
  for (const [k, count, on, want] of cases) assert.equal(L.sourceSilence(k, count, on), want);

  const win = await openPage();
  const app = win.corvApp;
  const store = app.store;
  const editor = () => app.pageEls.sources.querySelectorAll('.src-editor').find((e) => e.style.display !== 'none');
  store.set(store.indexOf('oscCount'), 0, 'engine');
  app.selectSource(1);
  assert.ok(!editor().classList.contains('silent'));
  store.set(store.indexOf('osc1On'), 0, 'engine');
  assert.ok(editor().classList.contains('silent'));
  assert.equal(editor().querySelector('.silent-text').textContent, 'Source 1 is silent: it is switched off.');
  editor().querySelector('.silent-fixes').querySelector('button').click();
  assert.equal(store.plainById('osc1On'), 1);
  assert.ok(!editor().classList.contains('silent'));
});

test('the on-screen keyboard shows where the computer keys play and lights notes beyond its keys', async () => {
  const K = require('../../resources/web/keyboard.js');
  assert.deepEqual(K.offBoard(new Set([20, 60, 100, 35, 97]), 36, 96), { below: [20, 35], above: [97, 100] });
  assert.deepEqual(K.offBoard([], 36, 96), { below: [], above: [] });
  assert.deepEqual(['KeyA', 'Semicolon', 'Quote'].map(K.keyLetter), ['A', ';', '\u2019']);

  const win = await openPage();
  const doc = win.document;
  const body = doc.body;
  const label = doc.querySelector('.kb-comp');
  assert.equal(label.textContent, 'Computer keys C3\u2013F4');
  assert.equal(doc.querySelector('[data-note="48"]').querySelector('span.key-letter').textContent, 'A');
  const press = (code) => doc.dispatchEvent(new FakeEvent('keydown', { code, key: code, target: body }));
  press('KeyZ');
  assert.equal(label.textContent, 'Computer keys C2\u2013F3');
  assert.equal(doc.querySelector('[data-note="36"]').querySelector('span.key-letter').textContent, 'A');
  assert.equal(doc.querySelector('[data-note="48"]').querySelector('span.key-letter').textContent, 'K');
  for (let n = 0; n < 5; n++) press('KeyX');
  assert.equal(label.textContent, 'Computer keys C7\u2013F8');
  const hi = doc.querySelector('.kb-edge.hi');
  assert.ok(hi.classList.contains('mapped'), 'the keys play beyond the right edge');
  press('KeyK');
  assert.ok(hi.classList.contains('lit'));
  assert.equal(hi.textContent, 'C8');
  win.__corvEvent('notes', [20]);
  const lo = doc.querySelector('.kb-edge.lo');
  assert.ok(lo.classList.contains('lit'));
  assert.equal(lo.textContent, 'G#0');
});
