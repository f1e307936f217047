// Canvas pictures: wave previews, sample overviews with playheads, the
// oscilloscope, spectrum and waterfall, envelopes, LFO shapes and FM
// algorithms. Each function draws from plain data and does nothing without
// a 2D context.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.CorvDisplays = factory();
})(typeof globalThis !== 'undefined' ? globalThis : this, function () {
  'use strict';

  const COLORS = {
    bg: '#12141a',
    grid: '#232733',
    line: '#5fd4c4',
    lineDim: 'rgba(95,212,196,0.22)',
    line2: '#f0a35e',
    text: '#7d8594',
    fill: 'rgba(95,212,196,0.14)',
  };

  // A canvas drawn at twice its CSS size stays sharp when the page scales.
  function makeCanvas(width, height, cls) {
    const c = document.createElement('canvas');
    c.width = width * 2;
    c.height = height * 2;
    c.style.width = width + 'px';
    c.style.height = height + 'px';
    if (cls) c.className = cls;
    c.cssWidth = width;
    c.cssHeight = height;
    return c;
  }

  function context(canvas) {
    const ctx = canvas && canvas.getContext ? canvas.getContext('2d') : null;
    if (!ctx) return null;
    ctx.setTransform(2, 0, 0, 2, 0, 0);
    return ctx;
  }

  function clear(ctx, w, h) {
    ctx.fillStyle = COLORS.bg;
    ctx.fillRect(0, 0, w, h);
  }

  function midline(ctx, w, h) {
    ctx.strokeStyle = COLORS.grid;
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(0, h / 2 + 0.5);
    ctx.lineTo(w, h / 2 + 0.5);
    ctx.stroke();
  }

  function polyline(ctx, values, w, h, scale) {
    const n = values.length;
    if (!n) return;
    ctx.beginPath();
    for (let j = 0; j < n; j++) {
      const x = (j / (n - 1)) * w;
      const y = h / 2 - (values[j] / scale) * (h / 2 - 3);
      if (j === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.stroke();
  }

  // The frame at a position 0..1 between the frames of a wave preview.
  function frameAt(frames, pos) {
    if (!frames || !frames.length) return [];
    if (frames.length === 1) return frames[0];
    const f = Math.max(0, Math.min(1, pos)) * (frames.length - 1);
    const a = Math.floor(f);
    const b = Math.min(frames.length - 1, a + 1);
    const t = f - a;
    return frames[a].map((v, j) => v + (frames[b][j] - v) * t);
  }

  // A cleared canvas with its centre line, ready to draw on; null when the
  // canvas cannot be drawn.
  function blankFrame(canvas) {
    const ctx = context(canvas);
    if (!ctx) return null;
    const w = canvas.cssWidth;
    const h = canvas.cssHeight;
    clear(ctx, w, h);
    midline(ctx, w, h);
    return { ctx, w, h };
  }

  // The line shown in place of a picture that has nothing to show.
  function emptyNote(ctx, h, text) {
    ctx.fillStyle = COLORS.text;
    ctx.font = '11px sans-serif';
    ctx.fillText(text, 10, h / 2 - 6);
  }

  // A wavetable: every frame faint, stacked in depth, the played one bright.
  function drawWave(canvas, frames, pos, opts) {
    const frame = blankFrame(canvas);
    if (!frame) return;
    const { ctx, w, h } = frame;
    if (!frames || !frames.length) {
      emptyNote(ctx, h, (opts && opts.empty) || 'No preview');
      return;
    }
    if (frames.length > 1) {
      ctx.strokeStyle = COLORS.lineDim;
      ctx.lineWidth = 1;
      frames.forEach((fr, k) => {
        const dx = (k / (frames.length - 1)) * 24;
        ctx.save();
        ctx.translate(dx, -dx * 0.35);
        polyline(ctx, fr, w - 24, h, 110);
        ctx.restore();
      });
    }
    ctx.strokeStyle = COLORS.line;
    ctx.lineWidth = 2;
    const f = frameAt(frames, pos);
    const inset = frames.length > 1 ? 24 : 0;
    const p = Math.max(0, Math.min(1, pos));
    ctx.save();
    ctx.translate(p * inset, -p * inset * 0.35);
    polyline(ctx, f, w - inset, h, 110);
    ctx.restore();
  }

  // A sample's min/max overview (1024 values: 512 pairs) with playheads.
  function drawSample(canvas, overview, playheads, opts) {
    const frame = blankFrame(canvas);
    if (!frame) return;
    const { ctx, w, h } = frame;
    if (!overview || overview.length < 2) {
      emptyNote(ctx, h, (opts && opts.empty) || 'No sample loaded');
      return;
    }
    const pairs = Math.floor(overview.length / 2);
    ctx.fillStyle = COLORS.line;
    for (let j = 0; j < pairs; j++) {
      const x = (j / pairs) * w;
      const lo = overview[2 * j] / 100;
      const hi = overview[2 * j + 1] / 100;
      const y0 = h / 2 - hi * (h / 2 - 2);
      const y1 = h / 2 - lo * (h / 2 - 2);
      ctx.fillRect(x, y0, Math.max(1, w / pairs), Math.max(1, y1 - y0));
    }
    if (opts && typeof opts.length === 'number' && opts.length < 1) {
      ctx.fillStyle = 'rgba(0,0,0,0.55)';
      ctx.fillRect(w * opts.length, 0, w * (1 - opts.length), h);
    }
    ctx.strokeStyle = COLORS.line2;
    ctx.lineWidth = 1.5;
    for (const p of playheads || []) {
      const x = Math.max(0, Math.min(1, p)) * w;
      ctx.beginPath();
      ctx.moveTo(x, 0);
      ctx.lineTo(x, h);
      ctx.stroke();
    }
  }

  // The scope's own centre line, in the trace's colour: what a silent output
  // looks like, and wide enough to survive the panel being scaled down.
  const SCOPE_CENTRE_WIDTH = 1.5;

  function drawScope(canvas, scope) {
    const frame = blankFrame(canvas);
    if (!frame) return;
    const { ctx, w, h } = frame;
    // Shown at half its height beside the spectrum, the canvas squashes its
    // lines: the centre line widens by as much so that it stays on screen.
    const shown = canvas.clientHeight || h;
    ctx.strokeStyle = COLORS.lineDim;
    ctx.lineWidth = SCOPE_CENTRE_WIDTH * Math.max(1, h / shown);
    ctx.beginPath();
    ctx.moveTo(0, h / 2);
    ctx.lineTo(w, h / 2);
    ctx.stroke();
    if (!scope) return;
    ctx.lineWidth = 1.3;
    ctx.strokeStyle = COLORS.line2;
    polyline(ctx, scope.r || [], w, h, 32767);
    ctx.strokeStyle = COLORS.line;
    polyline(ctx, scope.l || [], w, h, 32767);
  }

  // Height 0..1 of a spectrum band level in tenths of a dB (-1200..0).
  function bandHeight(tenths) {
    return Math.max(0, Math.min(1, (tenths / 10 + 96) / 96));
  }

  function drawSpectrum(canvas, db, opts) {
    const ctx = context(canvas);
    if (!ctx) return;
    const w = canvas.cssWidth;
    const h = canvas.cssHeight;
    const top = opts && opts.top ? opts.top : 0;
    const hh = h - top;
    if (!opts || !opts.keep) clear(ctx, w, h);
    ctx.strokeStyle = COLORS.grid;
    ctx.lineWidth = 1;
    for (const f of [100, 1000, 10000]) {
      const x = (Math.log(f / 20) / Math.log(1000)) * w;
      ctx.beginPath();
      ctx.moveTo(x + 0.5, top);
      ctx.lineTo(x + 0.5, h);
      ctx.stroke();
    }
    if (!db || !db.length) return;
    ctx.beginPath();
    ctx.moveTo(0, h);
    db.forEach((v, b) => ctx.lineTo((b / (db.length - 1)) * w, h - bandHeight(v) * hh));
    ctx.lineTo(w, h);
    ctx.closePath();
    ctx.fillStyle = COLORS.fill;
    ctx.fill();
    ctx.strokeStyle = COLORS.line;
    ctx.lineWidth = 1.4;
    ctx.beginPath();
    db.forEach((v, b) => {
      const x = (b / (db.length - 1)) * w;
      const y = h - bandHeight(v) * hh;
      if (b === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    });
    ctx.stroke();
  }

  // Waterfall: the picture scrolls down one row per report, newest on top.
  function drawWaterfall(canvas, db) {
    const ctx = context(canvas);
    if (!ctx || !db) return;
    const w = canvas.cssWidth;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(canvas, 0, 3);
    ctx.setTransform(2, 0, 0, 2, 0, 0);
    const n = db.length;
    for (let b = 0; b < n; b++) {
      const v = bandHeight(db[b]);
      const hue = 200 - v * 170;
      ctx.fillStyle = `hsl(${hue.toFixed(0)},70%,${(8 + v * 55).toFixed(0)}%)`;
      ctx.fillRect((b / n) * w, 0, w / n + 1, 1.5);
    }
  }

  // An envelope outline from attack, decay, sustain and release times.
  function drawEnvelope(canvas, env) {
    const ctx = context(canvas);
    if (!ctx) return;
    const w = canvas.cssWidth;
    const h = canvas.cssHeight;
    clear(ctx, w, h);
    // Times are shown on a square-root scale so short and long stages both read.
    const t = (s) => Math.sqrt(Math.max(0, s));
    const a = t(env.attack);
    const d = t(env.decay);
    const r = t(env.release);
    const hold = Math.max(0.4, (a + d + r) * 0.25);
    const total = a + d + hold + r || 1;
    const sx = (w - 8) / total;
    const y = (lv) => h - 4 - lv * (h - 10);
    const curve = (c, p, rising) => {
      if (c === 0) return p;
      if (rising) return c === 2 ? p * p * p : 1 - Math.pow(1 - p, 3);
      return c === 1 ? p * p * p : 1 - Math.pow(1 - p, 3);
    };
    ctx.beginPath();
    let x = 4;
    ctx.moveTo(x, y(0));
    const steps = 24;
    for (let k = 1; k <= steps; k++) ctx.lineTo(x + (a * sx * k) / steps, y(curve(env.attackCurve, k / steps, true)));
    x += a * sx;
    const s = Math.max(0, Math.min(1, env.sustain));
    for (let k = 1; k <= steps; k++) ctx.lineTo(x + (d * sx * k) / steps, y(1 - (1 - s) * curve(env.decayCurve, k / steps, false)));
    x += d * sx;
    ctx.lineTo(x + hold * sx, y(s));
    x += hold * sx;
    for (let k = 1; k <= steps; k++) ctx.lineTo(x + (r * sx * k) / steps, y(s - s * curve(env.releaseCurve, k / steps, false)));
    ctx.strokeStyle = COLORS.line;
    ctx.lineWidth = 1.6;
    ctx.stroke();
    ctx.lineTo(x + r * sx, h);
    ctx.lineTo(4, h);
    ctx.closePath();
    ctx.fillStyle = COLORS.fill;
    ctx.fill();
  }

  // One cycle of an LFO shape, for the LFO panels.
  function lfoValue(shape, p) {
    switch (shape) {
      case 1: return 1 - 4 * Math.abs(p - 0.5);
      case 2: return 2 * p - 1;
      case 3: return 1 - 2 * p;
      case 4: return p < 0.5 ? 1 : -1;
      case 5: return [0.6, -0.3, 0.9, -0.8, 0.1, -0.5, 0.4, -0.1][Math.min(7, Math.floor(p * 8))];
      case 6: {
        const pts = [0.6, -0.3, 0.9, -0.8, 0.1, -0.5, 0.4, -0.1, 0.6];
        const f = p * 8;
        const k = Math.min(7, Math.floor(f));
        const u = f - k;
        return pts[k] + (pts[k + 1] - pts[k]) * (0.5 - 0.5 * Math.cos(Math.PI * u));
      }
      default: return Math.sin(2 * Math.PI * p);
    }
  }

  function drawLfo(canvas, shape, unipolar) {
    const frame = blankFrame(canvas);
    if (!frame) return;
    const { ctx, w, h } = frame;
    ctx.strokeStyle = COLORS.line;
    ctx.lineWidth = 1.6;
    ctx.beginPath();
    const n = 96;
    for (let k = 0; k <= n; k++) {
      const p = k / n;
      let v = lfoValue(shape, p);
      if (unipolar) v = v * 0.5 + 0.5;
      const y = unipolar ? h - 4 - v * (h - 8) : h / 2 - v * (h / 2 - 4);
      if (k === 0) ctx.moveTo(0, y);
      else ctx.lineTo((k / n) * w, y);
    }
    ctx.stroke();
  }

  // Operators laid out in columns by their depth in the modulation chains:
  // carriers at the bottom, modulators above the operator they feed.
  function fmLayout(alg) {
    const mods = alg.mods || [];
    const level = new Array(6).fill(0);
    for (let pass = 0; pass < 6; pass++) {
      for (let i = 0; i < 6; i++) {
        for (let j = 0; j < 6; j++) if ((mods[i] >> j) & 1) level[j] = Math.max(level[j], level[i] + 1);
      }
    }
    return level;
  }

  function drawFm(canvas, alg) {
    const ctx = context(canvas);
    if (!ctx) return;
    const w = canvas.cssWidth;
    const h = canvas.cssHeight;
    clear(ctx, w, h);
    if (!alg) return;
    const level = fmLayout(alg);
    const maxLevel = Math.max(...level);
    const cols = new Map();
    const pos = [];
    for (let i = 0; i < 6; i++) {
      const col = cols.get(level[i]) || 0;
      cols.set(level[i], col + 1);
      pos.push({ level: level[i], col });
    }
    const bw = 24;
    const bh = 15;
    const rows = maxLevel + 1;
    const xy = pos.map((p) => {
      const inRow = cols.get(p.level);
      const x = ((p.col + 0.5) / inRow) * w;
      const y = h - 8 - bh / 2 - (p.level * (h - 16 - bh)) / Math.max(1, rows - 1);
      return [x, rows === 1 ? h / 2 : y];
    });
    ctx.strokeStyle = COLORS.text;
    ctx.lineWidth = 1.2;
    for (let i = 0; i < 6; i++) {
      for (let j = 0; j < 6; j++) {
        if (!((alg.mods[i] >> j) & 1)) continue;
        ctx.beginPath();
        ctx.moveTo(xy[j][0], xy[j][1] + bh / 2);
        ctx.lineTo(xy[i][0], xy[i][1] - bh / 2);
        ctx.stroke();
      }
    }
    ctx.font = '11px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    for (let i = 0; i < 6; i++) {
      const carrier = (alg.carriers >> i) & 1;
      const [x, y] = xy[i];
      ctx.fillStyle = carrier ? 'rgba(95,212,196,0.25)' : '#232733';
      ctx.strokeStyle = carrier ? COLORS.line : COLORS.text;
      ctx.fillRect(x - bw / 2, y - bh / 2, bw, bh);
      ctx.strokeRect(x - bw / 2 + 0.5, y - bh / 2 + 0.5, bw - 1, bh - 1);
      if (alg.feedback === i) {
        ctx.beginPath();
        ctx.arc(x + bw / 2 + 4, y, 4, -Math.PI * 0.8, Math.PI * 0.8);
        ctx.stroke();
      }
      ctx.fillStyle = '#d8dde6';
      ctx.fillText(String(i + 1), x, y + 0.5);
    }
    ctx.textAlign = 'start';
  }

  // A picture of a filter type's magnitude response (analog prototypes, for
  // orientation only) over 20 Hz - 20 kHz and -36..+18 dB.
  function filterGain(type, f, fc, res) {
    const q = 0.6 + res * 9;
    const w = f / fc;
    const lp2 = (qq) => 1 / Math.hypot(1 - w * w, w / qq);
    switch (type) {
      case 0: return lp2(q) * lp2(0.54);
      case 1: return lp2(q);
      case 2: return (w / q) / Math.hypot(1 - w * w, w / q);
      case 3: return (w * w) / Math.hypot(1 - w * w, w / q);
      case 4: return Math.abs(1 - w * w) / Math.hypot(1 - w * w, w / q);
      case 5: return 1 + (1 + res * 5) * (w / q) / Math.hypot(1 - w * w, w / q);
      case 6: return 1 + (1 + res * 3) / Math.hypot(1, w * 1.6);
      case 7: return 1 + (1 + res * 3) * (w * 1.6) / Math.hypot(1, w * 1.6);
      case 8: return 1;
      case 9: {
        const band = (c, qq) => { const x = f / c; return (x / qq) / Math.hypot(1 - x * x, x / qq); };
        return 0.15 + band(fc * 0.5, 4 + res * 8) + 0.7 * band(fc * 1.4, 5 + res * 8) + 0.4 * band(fc * 2.6, 6 + res * 8);
      }
      default: return 1;
    }
  }

  function drawFilter(canvas, type, cutoff, res, on) {
    const ctx = context(canvas);
    if (!ctx) return;
    const w = canvas.cssWidth;
    const h = canvas.cssHeight;
    clear(ctx, w, h);
    const yOf = (db) => h * (18 - db) / 54;
    ctx.strokeStyle = COLORS.grid;
    ctx.lineWidth = 1;
    for (const f of [100, 1000, 10000]) {
      const x = (Math.log(f / 20) / Math.log(1000)) * w;
      ctx.beginPath();
      ctx.moveTo(x + 0.5, 0);
      ctx.lineTo(x + 0.5, h);
      ctx.stroke();
    }
    ctx.beginPath();
    ctx.moveTo(0, yOf(0) + 0.5);
    ctx.lineTo(w, yOf(0) + 0.5);
    ctx.stroke();
    ctx.beginPath();
    for (let x = 0; x <= w; x += 2) {
      const f = 20 * Math.pow(1000, x / w);
      const g = filterGain(type, f, Math.max(20, cutoff), res);
      const db = Math.max(-40, Math.min(20, 20 * Math.log10(Math.max(1e-4, g))));
      if (x === 0) ctx.moveTo(x, yOf(db));
      else ctx.lineTo(x, yOf(db));
    }
    ctx.strokeStyle = on ? COLORS.line : COLORS.text;
    ctx.lineWidth = 1.8;
    ctx.stroke();
    ctx.lineTo(w, h);
    ctx.lineTo(0, h);
    ctx.closePath();
    ctx.fillStyle = on ? COLORS.fill : 'rgba(125,133,148,0.08)';
    ctx.fill();
  }

  return {
    COLORS,
    filterGain,
    drawFilter,
    makeCanvas,
    frameAt,
    drawWave,
    drawSample,
    drawScope,
    drawSpectrum,
    drawWaterfall,
    drawEnvelope,
    drawLfo,
    lfoValue,
    fmLayout,
    drawFm,
    bandHeight,
  };
});
