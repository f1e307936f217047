// Every parameter of the catalogue has its own line of help, found through
// its block: read from the catalogue's source, row by row.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const H = require('../../resources/web/control_help.js');

const table = fs.readFileSync(path.join(__dirname, '..', '..', 'engine', 'core', 'param_table.h'), 'utf8');

// The ids of one block's rows, as the first member of the block spells them.
function rowsOf(block) {
  const start = table.indexOf('constexpr Row ' + block + '[] = {');
  assert.ok(start >= 0, block);
  const body = table.slice(start, table.indexOf('\n};', start));
  return [...body.matchAll(/(?:toggle|choice|cont)\("(\w+)"/g)].map((m) => m[1]);
}

function catalogueIds() {
  const ids = ['oscCount', 'macro1', 'slicerStep1'];
  const blocks = { kSourceRows: ['osc1', 'osc8'], kRangeRows: ['osc3'], kFilterRows: ['osc1Filter1', 'osc2Filter2', 'filter1', 'filter2'],
    kFilterLfoRows: ['osc1Filter1LfoA', 'filter2LfoB'], kLfoRows: ['lfo1', 'lfo4'], kEnvRows: ['env2'], kMatrixRows: ['matrix8'],
    kTuneRows: [''], kEffectRows: [''], kArpRows: [''] };
  for (const [block, prefixes] of Object.entries(blocks)) for (const p of prefixes) for (const r of rowsOf(block)) ids.push(p + r);
  return ids;
}

test('every parameter has a line of help, and controls of different kinds say different things', () => {
  const ids = catalogueIds();
  assert.ok(ids.length > 250);
  assert.deepEqual(ids.filter((id) => !H.helpFor(id)), [], 'ids without help');
  // [a, b, whether they share a line]
  const cases = [['osc3Filter2Cutoff', 'filter1Cutoff', true], ['macro8', 'macro1', true], ['slicerStep16', 'slicerStep1', true],
    ['lfo2Rate', 'filter1LfoBRate', false], ['osc1Level', 'osc1Pitch', false], ['osc1AmpAttack', 'osc1Filter1Attack', false],
    ['osc1Filter1LfoADepth', 'lfo1Depth', false]];
  for (const [a, b, same] of cases) {
    if (same) assert.equal(H.helpFor(a), H.helpFor(b), a + ' and ' + b + ' share a line');
    else assert.notEqual(H.helpFor(a), H.helpFor(b), a + ' and ' + b);
  }
  assert.equal(H.helpFor('osc1LfoARate'), '', 'a filter LFO row outside a filter is no parameter');
  assert.equal(H.helpFor('noSuchThing'), '');
  assert.equal(H.helpFor('toString'), '', 'no help from the object prototype');
});
