// Opens the real page, loaded script by script as index.html lists them, in
// the fake DOM with an instance that answers from a table, and reads back
// what the page sent.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { createWindow } = require('./fake_dom.js');
const fixture = require('./snapshot_fixture.json');

const WEB = path.join(__dirname, '..', '..', 'resources', 'web');

function pageScripts() {
  const html = fs.readFileSync(path.join(WEB, 'index.html'), 'utf8');
  return [...html.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => m[1]);
}

const settle = (ms) => new Promise((r) => setTimeout(r, ms || 40));

// Opens the page with an instance that answers from `answers` (by call
// name) or with true.
async function openPage(answers) {
  const table = Object.assign({
    requestState: () => JSON.parse(JSON.stringify(fixture)),
    loadSettings: () => null,
    listPresets: () => [],
    listWavetables: () => [],
    listSamples: () => [],
  }, answers || {});
  const win = createWindow((call) => (table[call.name] ? table[call.name](call) : true));
  win.window = win;
  const ctx = vm.createContext(win);
  for (const src of pageScripts()) vm.runInContext(fs.readFileSync(path.join(WEB, src), 'utf8'), ctx, { filename: src });
  // Built and settled: the settings answer has been applied (or no snapshot comes).
  for (let waited = 0; waited < 3000; waited += 10) {
    if (win.posted.some((c) => c.name === 'setMeter') || (waited >= 50 && !table.requestState())) break;
    await settle(10);
  }
  await settle(20);
  return win;
}

function callsNamed(win, name) {
  return win.posted.filter((c) => c.name === name).map((c) => c.args);
}

function since(win, mark) {
  return win.posted.slice(mark).map((c) => [c.name, c.args]);
}

function control(win, id, cls) {
  const el = win.document.querySelector((cls || '') + '[data-param="' + id + '"]');
  assert.ok(el, 'a control for ' + id);
  return el;
}

module.exports = { openPage, callsNamed, since, control, settle, WEB };
