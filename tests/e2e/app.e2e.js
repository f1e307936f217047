// The application as a player meets it: started on a virtual screen under a
// window manager, driven by real key and mouse events, its page's state read
// back through the page probe. A failing case leaves a picture of the screen.
//
// Set by the test runner (CMake):
//   CORVALUNE_E2E_APP     the application
//   CORVALUNE_E2E_TOOL    desktop_tool (panel, screenshots)
//   CORVALUNE_E2E_SCREEN  WIDTHxHEIGHT of the screen
//   CORVALUNE_E2E_PANEL   height of a panel along the bottom (0: none)
//   CORVALUNE_E2E_SHOTS   folder for the screenshots
//   CORVALUNE_E2E_FIT_ONLY  1: only the window's place on the screen
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Desktop, App, until, sleep } = require('./desktop.js');

const [width, height] = (process.env.CORVALUNE_E2E_SCREEN || '1366x768').split('x').map(Number);
const panel = Number(process.env.CORVALUNE_E2E_PANEL || 0);
const setup = `${width}x${height}` + (panel ? `-panel${panel}` : '');
const shots = process.env.CORVALUNE_E2E_SHOTS || path.join(process.cwd(), 'e2e-shots');
const fitOnly = process.env.CORVALUNE_E2E_FIT_ONLY === '1';
// How long the page may take to answer an event on a busy machine.
const ANSWER_MS = 8000;
// A menu opened with the mouse takes the keys once it has grabbed them.
const MENU_OPEN_MS = 700;

let desktop;
let app;
// An interrupted run still takes its X server and application down (the
// desktop's exit hook).
for (const signal of ['SIGTERM', 'SIGINT']) process.once(signal, () => process.exit(1));

test.before(async () => {
  desktop = await new Desktop({ width, height, panel, tool: process.env.CORVALUNE_E2E_TOOL }).start();
  app = await new App(desktop, process.env.CORVALUNE_E2E_APP).start();
});

test.after(async () => {
  if (app && app.probe) app.probe.close();
  if (desktop) await desktop.stop();
});

const slug = (name) => name.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '').toLowerCase();

// A case; on failure the screen is saved (named for the setup and the case).
function scenario(name, fn, opts) {
  test(name, opts || {}, async () => {
    try {
      await fn();
    } catch (e) {
      try {
        const file = desktop.screenshot(path.join(shots, `${setup}-${slug(name)}.png`));
        e.message += `\n  screenshot: ${file}`;
      } catch (_) { /* the failure itself matters more */ }
      if (app) e.message += `\n  the application's log:\n${app.logTail()}`;
      throw e;
    }
  });
}

// Polls until the page's answer to expression passes check.
async function eventually(what, expression, check) {
  let last;
  try {
    // Wrapped, so that a falsy answer (0, '') can pass too.
    const passed = await until(what, async () => {
      last = await app.eval(expression);
      return check(last) ? { value: last } : null;
    }, ANSWER_MS);
    return passed.value;
  } catch (e) {
    throw new Error(`${e.message}; last answer: ${JSON.stringify(last)}`);
  }
}

// A clean slate between cases: no dialog, menu or browser open, no focus.
async function reset() {
  await app.eval(`(() => { const a = window.corvApp; if (a.popups) a.popups.close(); a.showBrowser(false);
    if (document.activeElement && document.activeElement.blur) document.activeElement.blur(); return true; })()`);
  await app.settle();
}

scenario(`the window's frame lies inside the work area (${setup})`, async () => {
  const area = desktop.workArea();
  const f = app.frame();
  desktop.screenshot(path.join(shots, `${setup}-window.png`));
  process.stdout.write(`# ${setup}: work area ${area.width}x${area.height}+${area.x}+${area.y}, frame ${f.width}x${f.height}+${f.x}+${f.y}, ` +
    `client ${f.client.width}x${f.client.height}, extents ${JSON.stringify(f.extents)}\n`);
  frameInside(f, area);
});

function frameInside(f, area) {
  assert.ok(f.x >= area.x && f.y >= area.y, `frame at ${f.x},${f.y} starts outside the work area`);
  assert.ok(f.x + f.width <= area.x + area.width, `frame's right edge ${f.x + f.width} past ${area.x + area.width}`);
  assert.ok(f.y + f.height <= area.y + area.height, `frame's bottom edge ${f.y + f.height} past ${area.y + area.height}`);
}

// Size 200 % from the page's own menu (it opens on the size in use; End is
// its last entry, 200 %), once the window has settled.
let sizedTo200 = null;
async function sizeTo200() {
  if (sizedTo200) return sizedTo200;
  await reset();
  const before = app.frame();
  await app.click('select[title="Window size"]');
  await sleep(MENU_OPEN_MS);
  await app.key('End', 'Return');
  sizedTo200 = await until('the window to settle', async () => {
    const a = app.frame();
    await app.settle();
    const b = app.frame();
    return a.width === b.width && a.height === b.height && a.x === b.x && a.y === b.y ? b : null;
  }, ANSWER_MS);
  process.stdout.write(`# ${setup} at 200 %: frame ${sizedTo200.width}x${sizedTo200.height}+${sizedTo200.x}+${sizedTo200.y} ` +
    `(before ${before.width}x${before.height})\n`);
  return sizedTo200;
}

// The manual: "the window never opens larger than your screen".
scenario(`Size 200 % keeps the window's frame inside the work area (${setup})`, async () => {
  frameInside(await sizeTo200(), desktop.workArea());
});

// The manual: "the menu shows the size in use".
scenario(`after Size 200 % the Size menu shows the size in use (${setup})`, async () => {
  await sizeTo200();
  await eventually('the Size menu to show the size in use', `(() => { const s = document.querySelector('select[title="Window size"]');
    return [s.options[s.selectedIndex].textContent, Math.round(window.corvApp.scale * 100) + ' %']; })()`,
  ([shown, inUse]) => shown === inUse);
});

if (!fitOnly) {
  scenario('the preset list: arrows move a visible highlight and Enter loads the highlighted preset', async () => {
    await reset();
    await app.click('.preset-box .btn', 'Browse');
    await eventually('the browser to open', 'window.corvApp.browserOpen', (v) => v === true);
    // A click on a row loads it and puts the keys on the list.
    await app.click('.br-list .br-row .br-name', await app.eval(`document.querySelectorAll('.br-list .br-row .br-name')[5].textContent`));
    const start = await eventually('the clicked preset', 'window.corvApp.live.presetName', (v) => !!v);
    await app.key('Up', 'Up', 'Up');
    const highlighted = await eventually('a highlighted row in view', `(() => { const list = document.querySelector('.br-list');
      const row = list.querySelector('.br-row.cursor'); if (!row) return null;
      const l = list.getBoundingClientRect(); const r = row.getBoundingClientRect();
      return { name: row.querySelector('.br-name').textContent, inView: r.top >= l.top - 1 && r.bottom <= l.bottom + 1 }; })()`,
    (v) => v && v.inView);
    const names = await app.eval(`[...document.querySelectorAll('.br-list .br-row .br-name')].map((e) => e.textContent)`);
    assert.equal(highlighted.name, names[names.indexOf(start) - 3], 'three Up presses land three rows up');
    await app.key('Return');
    await eventually('the highlighted preset to load', 'window.corvApp.live.presetName', (v) => v === highlighted.name);
    // Page Down and Page Up move ten rows; End and Home reach the ends of
    // the list, and the row shows.
    const cursorAt = `(() => { const rows = [...document.querySelectorAll('.br-list .br-row')];
      return rows.findIndex((r) => r.classList.contains('cursor')); })()`;
    const from = await app.eval(cursorAt);
    await app.key('Next');
    await eventually('Page Down to move ten rows', cursorAt, (k) => k === Math.min(from + 10, names.length - 1));
    await app.key('Prior');
    await eventually('Page Up to move back', cursorAt, (k) => k === from);

    await app.key('End');
    await eventually('the last row highlighted', `(() => { const rows = document.querySelectorAll('.br-list .br-row');
      return rows[rows.length - 1].classList.contains('cursor'); })()`, (v) => v === true);
    await app.key('Home');
    await eventually('the first row highlighted', `document.querySelector('.br-list .br-row').classList.contains('cursor')`, (v) => v === true);
  });

  scenario('the preset search: Enter loads the first match', async () => {
    await reset();
    await app.click('.preset-box .btn', 'Browse');
    await app.click('.br-search');
    await app.type('choir');
    // The list follows the field as it is typed into.
    const first = await eventually('the matches of the whole word', `(() => { const n = document.querySelector('.br-list .br-row .br-name');
      return document.querySelector('.br-search').value === 'choir' && n && n.textContent; })()`, (v) => !!v);
    await app.key('Return');
    await eventually('the first match to load', 'window.corvApp.live.presetName', (v) => v === first);
  });
}

if (!fitOnly) {
  // What has the keys: the focused element's tag, classes and parameter.
  const FOCUS = `(() => { const e = document.activeElement; return e ? { tag: e.tagName.toLowerCase(),
    cls: String(e.className && e.className.baseVal !== undefined ? e.className.baseVal : e.className),
    param: e.getAttribute && e.getAttribute('data-param') } : null; })()`;

  // A knob clicked, then Tab twice: the focus and where it went.
  async function tabTwiceFromAKnob() {
    await reset();
    await app.click('.page-tab', 'Sources');
    const knob = await app.eval(`(() => { const k = [...document.querySelectorAll('.ctl.knob[data-param]')].find((e) => e.getClientRects().length);
      return k.getAttribute('data-param'); })()`);
    await app.click(`.ctl.knob[data-param="${knob}"] .k-label`);
    await eventually('the clicked knob to take the focus', FOCUS, (f) => f && f.param === knob);
    await app.key('Tab');
    const next = await eventually('the focus to move on', FOCUS, (f) => f && f.param !== knob && f.tag !== 'body');
    await app.key('Tab');
    await eventually('the focus to move again', FOCUS, (f) => f && f.param !== next.param && f.tag !== 'body');
    return knob;
  }

  // The manual: "Tab moves from control to control".
  scenario('a click focuses a knob and Tab moves from control to control', tabTwiceFromAKnob);

  scenario('Shift+Tab moves the focus back', async () => {
    const knob = await tabTwiceFromAKnob();
    await app.key('shift+Tab', 'shift+Tab');
    await eventually('Shift+Tab to come back to the knob', FOCUS, (f) => f && f.param === knob);
  });

  // The manual: "the arrow keys change the focused one (Shift for fine steps,
  // Page Up/Page Down for large ones, Home/End for the ends) and Enter lets
  // you type a value".
  scenario('arrows (Shift finely), Page Up/Down and Home/End change a focused knob, Enter types a value', async () => {
    await reset();
    await app.click('.page-tab', 'Sources');
    // A continuous control (no steps), so that fine and large steps differ.
    const id = await app.eval(`(() => { const k = [...document.querySelectorAll('.ctl.knob[data-param]')].find((e) => e.getClientRects().length
      && !e.classList.contains('disabled') && e.getAttribute('data-param').endsWith('Level'));
      k.focus(); return k.getAttribute('data-param'); })()`);
    const knob = `document.querySelector('.ctl.knob[data-param="${id}"]')`;
    const value = `Number(${knob}.getAttribute('aria-valuenow'))`;
    const [min, max] = await app.eval(`[Number(${knob}.getAttribute('aria-valuemin')), Number(${knob}.getAttribute('aria-valuemax'))]`);
    await app.key('Home');
    const low = await eventually('Home to reach the bottom', value, (v) => v === min);
    await app.key('Up');
    const up = await eventually('Up to raise the knob', value, (v) => v > low);
    await app.key('shift+Up');
    const fine = await eventually('Shift+Up to raise it a little', value, (v) => v > up);
    assert.ok(fine - up < up - low, `a fine step (${fine - up}) is smaller than a step (${up - low})`);
    await app.key('Page_Up');
    const large = await eventually('Page Up to raise it further', value, (v) => v > fine);
    assert.ok(large - fine > up - low, `a large step (${large - fine}) is larger than a step (${up - low})`);
    await app.key('Page_Down');
    await eventually('Page Down to lower it', value, (v) => v < large);
    await app.key('End');
    const high = await eventually('End to reach the top', value, (v) => v === max);
    await app.key('Down');
    await eventually('Down to lower it', value, (v) => v < high);
    await app.key('Return');
    await eventually('Enter to open a field for the value', FOCUS, (f) => f && f.tag === 'input');
    await app.key('Escape');
    await eventually('Escape to leave the field', FOCUS, (f) => !f || f.tag !== 'input');
  });

  const POPUP_OPEN = 'window.corvApp.popups.isOpen()';

  scenario('the Save dialog: Escape in its name field closes it, Enter saves', async () => {
    await reset();
    await app.click('.preset-box .btn', 'Save');
    await eventually('the dialog to open with the name field focused', FOCUS, (f) => f && f.tag === 'input');
    await app.key('Escape');
    await eventually('Escape to close the dialog', POPUP_OPEN, (v) => v === false);
    await app.click('.preset-box .btn', 'Save');
    await eventually('the dialog to open again', FOCUS, (f) => f && f.tag === 'input');
    await app.key('ctrl+a');
    await app.type('Probe Keys');
    await app.key('Return');
    await eventually('Enter to close the dialog', POPUP_OPEN, (v) => v === false);
    await eventually('the preset to be saved', `window.corvApp.allPresets().some((p) => p.origin === 'user' && p.name === 'Probe Keys')`,
      (v) => v === true);
  });

  scenario('the parameter picker: Enter chooses the first match, Escape closes it', async () => {
    await reset();
    await app.click('.page-tab', 'Modulation');
    assert.ok(await app.eval(`[...document.querySelectorAll('button.dest')].some((b) => b.getClientRects().length)`),
      'a destination button on the Modulation page');
    await app.click('button.dest');
    await eventually('the picker to open with its search focused', FOCUS, (f) => f && f.cls.includes('pick-search'));
    await app.key('Escape');
    await eventually('Escape to close the picker', POPUP_OPEN, (v) => v === false);
    await app.click('button.dest');
    await eventually('the picker to open again', FOCUS, (f) => f && f.cls.includes('pick-search'));
    await app.type('cutoff');
    // The rows name the parameter's id under its label.
    const first = await eventually('the matches of the whole word', `(() => { const r = document.querySelector('.pick-list .pick-row .pick-sub');
      return document.querySelector('.pick-search').value === 'cutoff' && r && r.textContent; })()`, (v) => !!v);
    assert.ok(!(await app.eval(`window.corvApp.live.mods.includes(${JSON.stringify(first)})`)), `${first} is not a destination yet`);
    await app.key('Return');
    await eventually('Enter to close the picker', POPUP_OPEN, (v) => v === false);
    await eventually('the first match to become the destination', `window.corvApp.live.mods.includes(${JSON.stringify(first)})`,
      (v) => v === true);
  });

  // The computer keyboard's A plays a note (a C, two octaves over the lowest
  // played row) unless something else keeps the key.
  async function noteFromKeyboard(what) {
    desktop.xdotool('keydown', 'a');
    try {
      await eventually(`a note from the computer keyboard ${what}`, 'window.corvApp.heldNotes.size', (n) => n > 0);
    } finally {
      desktop.xdotool('keyup', 'a');
    }
    await eventually('the note to end with the key', 'window.corvApp.heldNotes.size', (n) => n === 0);
  }

  scenario('a note from the computer keyboard after a menu closes', async () => {
    await reset();
    // The page's own menu (the MIDI channel), closed with Escape, then with
    // a choice.
    const channel = 'select.m-select[title="MIDI input channel"]';
    await app.click(channel);
    await sleep(MENU_OPEN_MS);
    await app.key('Escape');
    await noteFromKeyboard('after the channel menu closed with Escape');
    await app.click(channel);
    await sleep(MENU_OPEN_MS);
    await app.key('Down', 'Return');
    await eventually('channel 1 chosen', `document.querySelector('${channel}').value`, (v) => v === '1');
    await noteFromKeyboard('after a channel was chosen');
    await app.click(channel);
    await sleep(MENU_OPEN_MS);
    await app.key('Home', 'Return');
    await eventually('all channels again', `document.querySelector('${channel}').value`, (v) => v === '0');
    // The window's menu bar, opened from the keyboard and with the mouse,
    // closed with Escape.
    await app.key('F10');
    await app.key('Escape');
    await noteFromKeyboard('after the window\'s menu opened with F10');
    const f = app.frame();
    const menuBarHeight = f.client.height - (await app.eval('innerHeight'));
    desktop.xdotool('mousemove', '--sync', f.client.x + 30, f.client.y + Math.floor(menuBarHeight / 2));
    desktop.xdotool('click', 1);
    await app.settle();
    await app.key('Escape');
    await noteFromKeyboard('after the window\'s menu opened with the mouse');
  });

  // The scope as the screen shows it: a line across its middle, drawn in a
  // colour its top rows do not have.
  async function scopeShowsCentreLine() {
    const pic = await app.picture('canvas.scope-view');
    const background = new Set();
    for (let x = 2; x < pic.width - 2; x++) background.add(pic.rgb(x, 2));
    const mid = Math.floor(pic.height / 2);
    let lit = 0;
    for (let x = 2; x < pic.width - 2; x++) {
      let on = false;
      for (let y = mid - 2; y <= mid + 2; y++) on = on || !background.has(pic.rgb(x, y));
      if (on) lit++;
    }
    return lit > (pic.width - 4) * 0.8;
  }

  for (const mode of ['Scope', 'Both']) {
    scenario(`the scope shows its centre line after Display Off and back to ${mode}`, async () => {
      await reset();
      await app.click('.display-panel .seg', 'Scope');
      await until('the centre line at first', scopeShowsCentreLine, ANSWER_MS);
      await app.click('.display-panel .seg', 'Off');
      await app.click('.display-panel .seg', mode);
      // Silence (no audio runs): the picture is its centre line.
      await until(`the centre line after Off and ${mode}`, scopeShowsCentreLine, ANSWER_MS);
    });
  }
}
