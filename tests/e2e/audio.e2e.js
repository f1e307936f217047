// The application on a JACK server of the test's own, as a player runs it:
// the server stops under it and comes back. Same variables as app.e2e.js;
// the screen is 1366x768.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Desktop, App, JackServer, until, sleep } = require('./desktop.js');

const shots = process.env.CORVALUNE_E2E_SHOTS || path.join(process.cwd(), 'e2e-shots');
// How long the page may take to show what happened on a busy machine.
const ANSWER_MS = 15000;
// A menu opened from the keyboard takes the keys once it has grabbed them.
const MENU_OPEN_MS = 600;
const NOTICE = `(() => { const n = document.querySelector('.audio-notice');
  return n && n.getClientRects().length ? n.textContent : ''; })()`;

let desktop;
let app;
// An interrupted run still takes its X server, application and JACK server
// down (the exit hooks).
for (const signal of ['SIGTERM', 'SIGINT']) process.once(signal, () => process.exit(1));
const jack = new JackServer(`corvalune-e2e-${process.pid}`);

test.before(async () => {
  await jack.start();
  desktop = await new Desktop({ width: 1366, height: 768, tool: process.env.CORVALUNE_E2E_TOOL }).start();
  app = await new App(desktop, process.env.CORVALUNE_E2E_APP, {
    jackServer: jack.name,
    settings: '[audio]\nsr=48000\nbuffer=64\n\n[midi]\nindev=virtual input\noutdev=virtual output\n',
  }).start();
});

test.after(async () => {
  if (app && app.probe) app.probe.close();
  if (desktop) await desktop.stop();
  await jack.stop();
});

test('the patchbay shows the program\'s clients by its name', async () => {
  const ports = await until('the program\'s ports', () => {
    const p = jack.ports();
    return p.some((x) => x.startsWith('Corvalune MIDI In:')) ? p : null;
  }, ANSWER_MS);
  assert.ok(ports.some((p) => p.startsWith('Corvalune:')), ports.join(', '));
  assert.ok(ports.includes('Corvalune MIDI In:To Corvalune'), ports.join(', '));
  assert.ok(ports.includes('Corvalune MIDI Out:From Corvalune'), ports.join(', '));
  assert.ok(!ports.some((p) => p.startsWith('Rt')), ports.join(', '));
});

test('a notice when the audio server stops, gone once Preferences brings the sound back', async () => {
  try {
    assert.equal(await app.eval(NOTICE), '', 'no notice while the sound runs');
    await jack.stop();
    const notice = await until('the notice', () => app.eval(NOTICE), ANSWER_MS);
    assert.match(notice, /JACK/);
    desktop.screenshot(path.join(shots, 'audio-server-stopped.png'));
    await jack.start();
    // Preferences from the window's menu (F10 opens it; About is its first
    // item, Preferences its second), then OK with Enter.
    await app.key('F10');
    await sleep(MENU_OPEN_MS);
    await app.key('Down', 'Down', 'Return');
    await until('the Preferences dialog', () => desktop.run('xdotool', ['search', '--onlyvisible', '--name', '^Preferences$']),
      ANSWER_MS);
    await app.key('Return');
    await until('the notice to go', async () => (await app.eval(NOTICE)) === '', ANSWER_MS);
  } catch (e) {
    try {
      e.message += `\n  screenshot: ${desktop.screenshot(path.join(shots, 'audio-server-notice-failed.png'))}`;
    } catch (_) { /* the failure matters more */ }
    if (app) e.message += `\n  the application's log:\n${app.logTail()}`;
    throw e;
  }
});
