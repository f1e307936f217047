// The manual that Help opens: its pictures and links resolve, and the names it
// tells the player to look for are the ones the panel and the window show.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');
const manualDir = path.join(root, 'resources', 'manual');
const html = fs.readFileSync(path.join(manualDir, 'index.html'), 'utf8');

test('every picture of the manual is shipped beside it and every link inside it has its target', () => {
  const pictures = [...html.matchAll(/<img[^>]*\ssrc="([^"]+)"/g)].map((m) => m[1]);
  assert.ok(pictures.length >= 4, 'the four pages are pictured');
  for (const src of pictures) {
    assert.ok(!/^[a-z]+:|^\//i.test(src), src + ' lies beside the manual');
    const file = path.join(manualDir, src);
    assert.ok(fs.statSync(file).size > 10000, src + ' is a real picture');
  }
  const ids = new Set([...html.matchAll(/\sid="([^"]+)"/g)].map((m) => m[1]));
  for (const [, anchor] of html.matchAll(/href="#([^"]+)"/g)) assert.ok(ids.has(anchor), '#' + anchor);
  assert.equal([...html.matchAll(/href="(?!#)/g)].length, 0, 'the manual works offline');
});

test('the names the manual puts in bold are the panel\'s and the window\'s own words', () => {
  const sources = [
    ...fs.readdirSync(path.join(root, 'resources', 'web')).filter((f) => /\.(js|html)$/.test(f))
      .map((f) => path.join(root, 'resources', 'web', f)),
    path.join(root, 'engine', 'core', 'param_table.h'),
    path.join(root, 'engine', 'sources', 'fm_algorithms.cpp'),
    path.join(root, 'app', 'dialog_resources.cpp'),
    path.join(root, 'app', 'main_menu.cpp'),
  ];
  const decode = (t) => t.replace(/\\u([0-9a-f]{4})/gi, (_, h) => String.fromCharCode(parseInt(h, 16)));
  const known = decode(sources.map((f) => fs.readFileSync(f, 'utf8')).join('\n')).toLowerCase();
  const entities = { '&amp;': '&', '&lt;': '<', '&gt;': '>' };
  const names = [...html.matchAll(/<span class="ui">([^<]+)<\/span>/g)]
    .map((m) => m[1].replace(/&[a-z]+;/g, (e) => entities[e] || e));
  assert.ok(names.length > 100);
  const missing = [];
  for (const name of names)
    for (const part of name.split(/ → |: /))
      if (!known.includes(part.toLowerCase().replace(/…$/, ''))) missing.push(part);
  assert.deepEqual([...new Set(missing)], []);
});
