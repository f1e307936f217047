// A desktop for the end-to-end tests: a virtual X screen of a given size,
// the openbox window manager, optionally a panel that reserves a strip at the
// bottom, and the application on it with its page probe. Key and mouse
// events go through XTest (xdotool), as a player's would; the page's state
// comes back through the probe.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// How long a step may take on a busy machine before the case fails.
const START_LIMIT_MS = 60000;
const POLL_MS = 50;
const SETTLE_MS = 120;

async function until(what, fn, limitMs = START_LIMIT_MS) {
  const end = Date.now() + limitMs;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error('timed out waiting for ' + what + (last instanceof Error ? ': ' + last.message : ''));
    await sleep(POLL_MS);
  }
}

// One connection to the application's page probe: each question is a script
// expression on one line, each answer "ok JSON" or "error TEXT".
class Probe {
  constructor(socket) {
    this.socket = socket;
    this.buffer = '';
    this.waiting = [];
    socket.setEncoding('utf8');
    socket.on('data', (d) => {
      this.buffer += d;
      let nl;
      while ((nl = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, nl);
        this.buffer = this.buffer.slice(nl + 1);
        const w = this.waiting.shift();
        if (w) w(line);
      }
    });
    socket.on('close', () => { for (const w of this.waiting.splice(0)) w('error probe closed'); });
  }

  static connect(file) {
    return new Promise((resolve, reject) => {
      const s = net.createConnection(file, () => resolve(new Probe(s)));
      s.once('error', reject);
    });
  }

  // The value of a script expression in the page (an exception rejects).
  eval(expression) {
    const line = expression.replace(/\n/g, ' ');
    return new Promise((resolve, reject) => {
      this.waiting.push((answer) => {
        if (answer.startsWith('ok ')) resolve(JSON.parse(answer.slice(3)));
        else reject(new Error('page: ' + answer.replace(/^error /, '') + ' in: ' + line.slice(0, 200)));
      });
      this.socket.write(line + '\n');
    });
  }

  close() { this.socket.destroy(); }
}

class Desktop {
  constructor(opts) {
    this.width = opts.width;
    this.height = opts.height;
    this.panel = opts.panel || 0;
    this.tool = opts.tool;
    this.children = [];
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'corvalune-e2e-'));
    // A run cut short (a timeout, an interrupt) leaves no X server or
    // application behind.
    this.leftovers = () => {
      for (const p of this.children) if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
    };
    process.once('exit', this.leftovers);
  }

  env(extra) { return { ...process.env, DISPLAY: this.display, ...(extra || {}) }; }

  run(cmd, args) { return execFileSync(cmd, args, { env: this.env(), encoding: 'utf8' }).trim(); }

  xdotool(...args) { return this.run('xdotool', args.map(String)); }

  child(cmd, args, extraEnv, name) {
    const log = fs.openSync(path.join(this.dir, name + '.log'), 'w');
    const p = spawn(cmd, args, { env: this.env(extraEnv), stdio: ['ignore', log, log] });
    this.children.push(p);
    return p;
  }

  async start() {
    // The server picks a free display and names it on the descriptor given.
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${this.width}x${this.height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    this.children.push(xvfb);
    let number = '';
    await until('the X server', () => new Promise((resolve) => {
      const d = xvfb.stdio[3].read();
      if (d) number += d.toString();
      resolve(number.includes('\n'));
    }));
    this.display = ':' + number.trim();
    this.child('openbox', ['--sm-disable'], {}, 'openbox');
    await until('the window manager', () => /window id/.test(this.run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])));
    if (this.panel) {
      this.child(this.tool, ['panel', String(this.panel)], {}, 'panel');
      await until('the panel\'s strut', () => this.workArea().height === this.height - this.panel);
    }
    return this;
  }

  // The screen less the panels, as the window manager publishes it.
  workArea() {
    const text = this.run('xprop', ['-root', '_NET_WORKAREA']);
    const m = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(text);
    if (!m) throw new Error('no work area: ' + text);
    const [x, y, width, height] = m.slice(1).map(Number);
    return { x, y, width, height };
  }

  screenshot(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    execFileSync(this.tool, ['shot', file], { env: this.env() });
    return file;
  }

  // What the screen shows in a rectangle: rgb(x, y) of its pixels.
  region(x, y, width, height) {
    const ppm = execFileSync(this.tool, ['region', x, y, width, height].map(String), { env: this.env() });
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.toString('latin1', 0, 40));
    if (!header) throw new Error('no picture of the screen');
    const start = header[0].length;
    return { width, height, rgb: (px, py) => {
      const k = start + (py * width + px) * 3;
      return (ppm[k] << 16) | (ppm[k + 1] << 8) | ppm[k + 2];
    } };
  }

  async stop() {
    for (const p of this.children.reverse()) {
      if (p.exitCode === null && p.signalCode === null) {
        p.kill('SIGTERM');
        await Promise.race([new Promise((r) => p.once('exit', r)), sleep(5000)]);
        if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
      }
    }
    fs.rmSync(this.dir, { recursive: true, force: true });
    process.removeListener('exit', this.leftovers);
  }
}

// The application on a desktop, with its own home folder.
class App {
  // opts.jackServer: play through that JACK server (its name) instead of
  // running without audio and MIDI; opts.settings: the settings file's text.
  constructor(desktop, binary, opts) {
    this.desktop = desktop;
    this.binary = binary;
    this.opts = opts || {};
  }

  async start() {
    const d = this.desktop;
    const home = path.join(d.dir, 'home');
    const config = path.join(home, '.config');
    fs.mkdirSync(path.join(config, 'Corvalune'), { recursive: true });
    if (this.opts.settings) fs.writeFileSync(path.join(config, 'Corvalune', 'settings.ini'), this.opts.settings);
    this.probeFile = path.join(d.dir, 'probe.sock');
    const env = {
      HOME: home, XDG_CONFIG_HOME: config, XDG_DATA_HOME: path.join(home, '.local/share'),
      CORVALUNE_PAGE_PROBE: this.probeFile,
    };
    if (this.opts.jackServer) env.JACK_DEFAULT_SERVER = this.opts.jackServer;
    this.process = d.child(this.binary, this.opts.jackServer ? [] : ['--no-io'], env, 'app');
    this.probe = await until('the page probe', () => (fs.existsSync(this.probeFile) ? Probe.connect(this.probeFile) : null));
    await until('the drawn page', () => this.eval('!!(window.corvApp && window.corvApp.drawn === true)'));
    this.window = await until('the main window', () => {
      const ids = d.run('xdotool', ['search', '--onlyvisible', '--name', '^Corvalune$']).split('\n').filter(Boolean);
      return ids[0];
    });
    // Settle: the window manager's placement and the first frames.
    await until('a settled frame', () => this.frame().width > 0);
    return this;
  }

  eval(expression) { return this.probe.eval(expression); }

  // The end of what the application wrote to its standard output and error
  // (WebKit's and its own notes), for a failing case's message.
  logTail(lines = 20) {
    try {
      const text = fs.readFileSync(path.join(this.desktop.dir, 'app.log'), 'utf8').trimEnd();
      return text ? text.split('\n').slice(-lines).join('\n') : '(empty)';
    } catch (e) {
      return '(unreadable: ' + e.message + ')';
    }
  }

  // The window's client area (absolute) and its frame, as the window
  // manager draws it around the client.
  frame() {
    const d = this.desktop;
    const info = d.run('xwininfo', ['-id', this.window]);
    const num = (label) => Number(new RegExp(label + ':\\s*(-?\\d+)').exec(info)[1]);
    const client = { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'), width: num('Width'), height: num('Height') };
    const ext = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(d.run('xprop', ['-id', this.window, '_NET_FRAME_EXTENTS']));
    const [left, right, top, bottom] = ext ? ext.slice(1).map(Number) : [0, 0, 0, 0];
    return { client, extents: { left, right, top, bottom },
      x: client.x - left, y: client.y - top, width: client.width + left + right, height: client.height + top + bottom };
  }

  // Screen coordinates of a point in the page's viewport (CSS pixels; the
  // view fills the client area below the menu bar).
  async screenPoint(x, y) {
    const f = this.frame();
    const inner = await this.eval('[innerWidth, innerHeight]');
    return [Math.round(f.client.x + x), Math.round(f.client.y + (f.client.height - inner[1]) + y)];
  }

  // Clicks the middle of the first element the selector finds (optionally
  // the one whose text is the given text).
  async click(selector, text, button = 1) {
    const r = await this.eval(`(() => { const all = [...document.querySelectorAll(${JSON.stringify(selector)})];
      const el = all.find((e) => ${text === undefined ? 'true' : `e.textContent.trim() === ${JSON.stringify(text)}`} && e.getClientRects().length);
      if (!el) return null; const b = el.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()`);
    if (!r) throw new Error('nothing to click: ' + selector + (text !== undefined ? ' "' + text + '"' : ''));
    const [x, y] = await this.screenPoint(r[0], r[1]);
    this.desktop.xdotool('mousemove', '--sync', x, y);
    this.desktop.xdotool('click', button);
    await this.settle();
  }

  // What the screen shows of the first element the selector finds.
  async picture(selector) {
    const b = await this.eval(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return [r.left, r.top, r.width, r.height]; })()`);
    const [x, y] = await this.screenPoint(b[0], b[1]);
    return this.desktop.region(x, y, Math.max(1, Math.floor(b[2])), Math.max(1, Math.floor(b[3])));
  }

  async key(...names) {
    for (const n of names) {
      this.desktop.xdotool('key', '--clearmodifiers', n);
      await this.settle();
    }
  }

  async type(text) {
    this.desktop.xdotool('type', '--delay', '20', text);
    await this.settle();
  }

  // Time for an event to pass the window system and the web view's
  // process; what it sets off is then asked for with until().
  async settle() {
    await sleep(SETTLE_MS);
    await this.eval('true');
  }
}

// A JACK server of the test's own on a dummy card, under a name of its own,
// to be stopped and started again as a player's patchbay does.
class JackServer {
  constructor(name) {
    this.name = name;
  }

  async start() {
    const log = fs.openSync(path.join(os.tmpdir(), `${this.name}.log`), 'w');
    if (!this.leftover) {
      this.leftover = () => { if (this.process && this.process.exitCode === null) this.process.kill('SIGKILL'); };
      process.once('exit', this.leftover);
    }
    this.process = spawn('jackd', ['-n', this.name, '--no-realtime', '-d', 'dummy', '-r', '48000', '-p', '64'],
      { env: { ...process.env, JACK_NO_AUDIO_RESERVATION: '1' }, stdio: ['ignore', log, log] });
    await until(`the JACK server ${this.name}`, () => {
      try {
        return execFileSync('jack_lsp', [], { env: { ...process.env, JACK_DEFAULT_SERVER: this.name }, encoding: 'utf8',
          stdio: ['ignore', 'pipe', 'ignore'] }).includes('system:playback_1');
      } catch (_) {
        return false;
      }
    });
    return this;
  }

  // The ports the server holds, client:port.
  ports() {
    return execFileSync('jack_lsp', [], { env: { ...process.env, JACK_DEFAULT_SERVER: this.name }, encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'] }).split('\n').filter(Boolean);
  }

  async stop() {
    const p = this.process;
    if (!p || p.exitCode !== null || p.signalCode !== null) return;
    p.kill('SIGTERM');
    await Promise.race([new Promise((r) => p.once('exit', r)), sleep(5000)]);
    if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
  }
}

module.exports = { Desktop, App, JackServer, until, sleep };
