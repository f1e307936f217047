// The preset browser on the panel: the header's arrows and the Save dialog
// (the list's keys need real focus: chromium/preset_list.test.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeEvent } = require('./fake_dom.js');
const { openPage, callsNamed, settle } = require('./page_harness.js');

const users = [
  { name: 'Bass One', category: 'Bass', values: {} },
  { name: 'Bass Two', category: 'Bass', values: {} },
  { name: 'Drone', category: 'Drones', values: {} },
];

function headerButton(win, title) {
  return win.document.querySelectorAll('button').find((b) => b.title === title);
}

test('the header arrows step through the search while it shows, then through every preset', async () => {
  const win = await openPage({ listPresets: () => users });
  const app = win.corvApp;
  const search = win.document.querySelector('input.br-search');
  app.showBrowser(true);
  search.value = 'bass';
  search.dispatchEvent(new FakeEvent('input', {}));
  const next = headerButton(win, 'Next preset');
  const names = [];
  for (let k = 0; k < 3; k++) {
    next.click();
    names.push(app.live.presetName);
  }
  assert.deepEqual(names, ['Bass One', 'Bass Two', 'Bass One']);
  app.showBrowser(false);
  for (let k = 0; k < 2; k++) {
    next.click();
    names.push(app.live.presetName);
  }
  assert.deepEqual(names.slice(3), ['Bass Two', 'Drone'], 'the closed search no longer holds the steps');
});

test('the Save dialog offers every factory category and the user\'s, and Enter saves', async () => {
  let saved = null;
  const win = await openPage({ listPresets: () => users, savePreset: (c) => { saved = c.args[0]; return true; } });
  win.corvApp.openSaveDialog();
  const dialog = win.document.querySelector('.dialog');
  const select = dialog.querySelector('select');
  const cats = select.options.map((o) => o.value);
  for (const c of ['Atmosphere', 'Bass', 'Lead', 'Lo-fi', 'Strings', 'Drones']) assert.ok(cats.includes(c), c);
  assert.equal(cats.length, 19);
  select.value = 'Lead';
  const name = dialog.querySelector('input');
  name.value = 'New Lead';
  name.dispatchEvent(new FakeEvent('keydown', { key: 'Enter' }));
  await settle();
  assert.equal(saved.name, 'New Lead');
  assert.equal(saved.category, 'Lead');
  assert.equal(win.document.querySelector('.dialog'), null, 'the dialog closed');
  assert.equal(callsNamed(win, 'savePreset').length, 1);
});
