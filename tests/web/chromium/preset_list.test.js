// The preset browser in a real engine: the list's keys move a highlighted
// row that stays in sight, Enter loads the row they are on or the search's
// first match, the header's arrows step through what the browser shows, and
// the Save dialog offers the categories and saves on Enter.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openPage, callsNamed } = require('./harness.js');

// Enough presets that the list scrolls.
const PRESETS = Array.from({ length: 40 }, (_, k) => ({ name: 'Patch ' + String(k + 1).padStart(2, '0'),
  category: k % 2 ? 'Bass' : 'Lead', values: {} }));

let browser;
test.before(async () => { browser = await startBrowser(); });
test.after(async () => { await browser.close(); });

// Where the list stands: the highlighted rows, the focused row, and whether
// the highlighted row lies inside the list's visible box.
function listState(page) {
  return page.evaluate(() => {
    const list = document.querySelector('.br-list');
    const rows = [...list.querySelectorAll('.br-row')];
    const marked = rows.filter((r) => r.classList.contains('cursor'));
    const box = list.getBoundingClientRect();
    const r = marked[0] ? marked[0].getBoundingClientRect() : null;
    return {
      marked: marked.map((m) => m.querySelector('.br-name').textContent),
      focused: document.activeElement && document.activeElement.classList.contains('br-row')
        ? document.activeElement.querySelector('.br-name').textContent : null,
      inView: !!r && r.top >= box.top - 1 && r.bottom <= box.bottom + 1,
      scrolled: list.scrollTop,
      loaded: window.corvApp.live.presetName,
    };
  });
}

test('arrows, Page and Home/End move a visible cursor that Enter loads', async () => {
  const { page, errors } = await openPage(browser, { listPresets: PRESETS });
  await page.click('button:text-is("Browse")');
  await page.click('.br-cat:has-text("User")');
  await page.focus('.br-list');
  const steps = [
    ['ArrowDown', 'Patch 01'],
    ['ArrowDown', 'Patch 02'],
    ['PageDown', 'Patch 12'],
    ['PageDown', 'Patch 22'],
    ['End', 'Patch 40'],
    ['ArrowUp', 'Patch 39'],
    ['PageUp', 'Patch 29'],
    ['Home', 'Patch 01'],
    ['PageDown', 'Patch 11'],
    ['PageDown', 'Patch 21'],
    ['PageDown', 'Patch 31'],
  ];
  for (const [key, want] of steps) {
    await page.keyboard.press(key);
    const s = await listState(page);
    assert.deepEqual(s.marked, [want], key);
    assert.equal(s.focused, want, key + ' focuses the row');
    assert.ok(s.inView, key + ': ' + want + ' is scrolled into view');
  }
  assert.ok((await listState(page)).scrolled > 0, 'the list scrolled');
  assert.notEqual((await listState(page)).loaded, 'Patch 31', 'moving loads nothing');
  await page.keyboard.press('Enter');
  const s = await listState(page);
  assert.equal(s.loaded, 'Patch 31');
  assert.deepEqual(s.marked, ['Patch 31'], 'the cursor stays on the loaded row');
  assert.deepEqual(errors, []);
});

test('Enter in the search loads the first match; Down goes to the list', async () => {
  const { page, errors } = await openPage(browser, { listPresets: PRESETS });
  await page.click('button:text-is("Browse")');
  await page.click('.br-search');
  await page.keyboard.type('bass');
  await page.keyboard.press('Enter');
  assert.equal((await listState(page)).loaded, 'Patch 02', 'the first Bass');
  await page.click('.br-search');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  const s = await listState(page);
  assert.deepEqual(s.marked, ['Patch 04']);
  assert.equal(s.focused, 'Patch 04');
  assert.deepEqual(errors, []);
});

const USERS = [
  { name: 'Bass One', category: 'Bass', values: {} },
  { name: 'Bass Two', category: 'Bass', values: {} },
  { name: 'Drone', category: 'Drones', values: {} },
];

test('the header arrows step through the search while it shows, then through every preset', async () => {
  const { page, errors } = await openPage(browser, { listPresets: USERS });
  await page.click('button:text-is("Browse")');
  await page.fill('.br-search', 'bass');
  const names = [];
  const step = async (title, times) => {
    for (let k = 0; k < times; k++) {
      await page.click('button[title="' + title + '"]');
      names.push(await page.evaluate(() => window.corvApp.live.presetName));
    }
  };
  await step('Next preset', 3);
  assert.deepEqual(names, ['Bass One', 'Bass Two', 'Bass One']);
  await page.click('.br-head button:text-is("Close")');
  await step('Next preset', 2);
  await step('Previous preset', 1);
  assert.deepEqual(names.slice(3), ['Bass Two', 'Drone', 'Bass Two'], 'the closed search no longer holds the steps');
  assert.deepEqual(errors, []);
});

test('the Save dialog offers every factory category and the user\'s, and Enter saves', async () => {
  const { page, errors } = await openPage(browser, { listPresets: USERS });
  await page.click('.preset-box button:text-is("Save")');
  const cats = await page.evaluate(() => [...document.querySelectorAll('.dialog select option')].map((o) => o.value));
  for (const c of ['Atmosphere', 'Bass', 'Lead', 'Lo-fi', 'Strings', 'Drones']) assert.ok(cats.includes(c), c);
  assert.equal(cats.length, 19);
  await page.selectOption('.dialog select', 'Lead');
  await page.fill('.dialog input >> nth=0', 'New Lead');
  await page.press('.dialog input >> nth=0', 'Enter');
  await page.waitForFunction(() => !document.querySelector('.dialog'));
  const saved = await callsNamed(page, 'savePreset');
  assert.equal(saved.length, 1);
  assert.equal(saved[0][0].name, 'New Lead');
  assert.equal(saved[0][0].category, 'Lead');
  assert.deepEqual(errors, []);
});
