// The panel as a player uses it: pictures that come back with their page,
// menus that hand the keyboard back, and destination pickers that reach
// every parameter.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeEvent } = require('./fake_dom.js');
const { openPage, since, settle, control } = require('./page_harness.js');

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
