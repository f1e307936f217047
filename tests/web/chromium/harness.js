// Opens the real page in Debian's Chromium (headless, driven over its
// DevTools pipe by playwright-core) with the web view's own injected script
// and an instance that answers from a table, so that what the page does with
// real focus, real key events and a real DOM is what the tests see.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const ROOT = path.join(__dirname, '..', '..', '..');
const PAGE_URL = pathToFileURL(path.join(ROOT, 'resources', 'web', 'index.html')).href;
const FIXTURE = fs.readFileSync(path.join(__dirname, '..', 'snapshot_fixture.json'), 'utf8');
const CHROMIUM = process.env.CORV_CHROMIUM || '/usr/bin/chromium';

// The script the application's web view injects into every page, read from
// its source so that the tests run the page with the very same key handling.
function webViewHelpers() {
  const src = fs.readFileSync(path.join(ROOT, 'app', 'iplug', 'web_view.cpp'), 'utf8');
  const m = /kPageHelpers\[\] = R"js\(([\s\S]*?)\)js"/.exec(src);
  if (!m) throw new Error('kPageHelpers not found in app/iplug/web_view.cpp');
  return m[1];
}

// Stands in for WebKit's script message handler: every posted object is
// recorded in window.__posted, and an instance call is answered a moment
// later from window.__answers (a value, or a function of the call; undefined
// leaves the call unanswered).
function fakeWebKit() {
  window.__posted = [];
  window.webkit = { messageHandlers: { callback: { postMessage(obj) {
    const copy = JSON.parse(JSON.stringify(obj));
    window.__posted.push(copy);
    if (copy.msg !== 'CORV') return;
    const table = window.__answers || {};
    const a = table[copy.name];
    const value = typeof a === 'function' ? a(copy) : a === undefined ? true : a;
    if (value !== undefined) setTimeout(() => window.__corvReply(copy.id, JSON.parse(JSON.stringify(value))), 0);
  } } } };
}

const FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--hide-scrollbars', '--force-device-scale-factor=1'];

// One browser for the whole run (run_all.js loads every file into one
// process; a file run alone gets its own): each file starts and closes it,
// the first start launches it and the last close ends it. Each test opens
// its own page in it.
let shared = null;
let users = 0;

async function launch() {
  if (!fs.existsSync(CHROMIUM)) throw new Error(CHROMIUM + ' is missing: scripts/setup.sh installs chromium');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corv-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS,
    viewport: { width: 1540, height: 968 },
  });
  await context.addInitScript(fakeWebKit);
  await context.addInitScript(webViewHelpers());
  return { context, profile };
}

async function startBrowser() {
  users++;
  if (!shared) shared = launch();
  const { context } = await shared;
  return {
    context,
    async close() {
      if (--users > 0) return;
      const { profile } = await shared;
      shared = null;
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page with answers by call name: a value, or a function of the
// call (it runs in the page, so it may use only its argument and the page's
// globals, window.__snapshot among them). The snapshot is the fixture unless
// `snapshot` says otherwise; `unbuilt` returns before the panel is built.
let lastPage = null;

async function openPage(browser, answers, opts) {
  // Tests run one after another: the last test's page is done with.
  if (lastPage && !lastPage.isClosed()) await lastPage.close();
  const page = await browser.context.newPage();
  lastPage = page;
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.stack ? e.stack : e)));
  const entries = Object.entries(Object.assign({ loadSettings: null, listPresets: [], listWavetables: [], listSamples: [] }, answers || {}));
  const table = '{' + entries.map(([k, v]) => JSON.stringify(k) + ':' + (typeof v === 'function' ? '(' + v.toString() + ')' : JSON.stringify(v))).join(',') + '}';
  const snapshot = opts && opts.snapshot ? JSON.stringify(opts.snapshot) : FIXTURE;
  await page.addInitScript({ content: 'window.__snapshot = ' + snapshot + ';\nwindow.__answers = ' + table
    + ';\nwindow.__answers.requestState = window.__answers.requestState || window.__snapshot;' });
  await page.goto(PAGE_URL);
  if (opts && opts.unbuilt) return { page, errors };
  await page.waitForFunction(() => window.corvApp && window.corvApp.ready && window.corvApp.drawn
    && window.__posted.some((c) => c.name === 'setMeter'));
  return { page, errors };
}

// The instance calls the page made since `mark`, as [name, args].
async function callsSince(page, mark) {
  return page.evaluate((m) => window.__posted.slice(m).filter((c) => c.msg === 'CORV').map((c) => [c.name, c.args]), mark);
}

const postedCount = (page) => page.evaluate(() => window.__posted.length);

// The arguments of every instance call of one name so far.
async function callsNamed(page, name) {
  return page.evaluate((n) => window.__posted.filter((c) => c.msg === 'CORV' && c.name === n).map((c) => c.args), name);
}

// The selector of the control of a parameter (the first shown, when a
// parameter has a control on more than one page).
const control = (id, cls) => (cls || '') + '[data-param="' + id + '"] >> visible=true';

const nextFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

module.exports = { startBrowser, openPage, callsSince, callsNamed, postedCount, control, nextFrames, webViewHelpers, FIXTURE };
