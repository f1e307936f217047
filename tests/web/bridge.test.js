// Call numbers, answers and events between the page and the instance.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const B = require('../../resources/web/bridge.js');

function recorder() {
  const posted = [];
  return { posted, bridge: B.createBridge((o) => posted.push(o)) };
}

test('calls go out as CORV envelopes with fresh call numbers', () => {
  const { posted, bridge } = recorder();
  bridge.call('setParam', ['osc1On', 1]);
  bridge.send('noteOn', [60]);
  bridge.call('requestState', 'not an array');
  assert.deepEqual(posted, [
    { msg: 'CORV', id: 1, name: 'setParam', args: ['osc1On', 1] },
    { msg: 'CORV', id: 2, name: 'noteOn', args: [60] },
    { msg: 'CORV', id: 3, name: 'requestState', args: [] },
  ]);
});

test('each answer settles its own call, in any order, once', async () => {
  const { posted, bridge } = recorder();
  const a = bridge.call('listPresets');
  const b = bridge.call('loadSettings');
  bridge.send('setParam', ['x', 0]);
  assert.equal(bridge.pendingCount(), 3);
  assert.equal(bridge.reply(posted[1].id, null), true);
  assert.equal(bridge.reply(posted[0].id, [{ name: 'Pad' }]), true);
  assert.equal(bridge.reply(posted[2].id, true), true, 'a fire-and-forget answer is consumed');
  assert.deepEqual(await a, [{ name: 'Pad' }]);
  assert.equal(await b, null);
  assert.equal(bridge.reply(posted[0].id, 'again'), false, 'a second answer is ignored');
  assert.equal(bridge.reply(999, true), false, 'an unknown call number is ignored');
  assert.equal(bridge.reply(String(posted[0].id), 1), false);
  assert.equal(bridge.pendingCount(), 0);
});

test('call numbers wrap within 32 bits and never reuse a waiting number', async () => {
  const posted = [];
  const bridge = B.createBridge((o) => posted.push(o), { firstId: B.MAX_ID - 1 });
  const early = bridge.call('importPreset');
  bridge.send('noteOn', [60]);
  bridge.send('noteOff', [60]);
  assert.deepEqual(posted.map((p) => p.id), [B.MAX_ID - 1, B.MAX_ID, 1]);
  bridge.reply(B.MAX_ID - 1, 'text');
  assert.equal(await early, 'text');
  assert.ok(posted.every((p) => Number.isInteger(p.id) && p.id > 0 && p.id <= 0x7fffffff));
});

test('calls that are never answered do not pile up', async () => {
  const { bridge } = recorder();
  const first = bridge.call('importPreset');
  for (let i = 0; i < B.MAX_PENDING; i++) bridge.send('noteOn', [60]);
  assert.equal(bridge.pendingCount(), B.MAX_PENDING);
  assert.equal(await first, undefined, 'the oldest waiting call gives up');
});

test('events reach every handler, survive a failing one, and can be dropped', () => {
  const { bridge } = recorder();
  const seen = [];
  const offA = bridge.on('params', (p) => seen.push(['a', p]));
  bridge.on('params', () => { throw new Error('handler bug'); });
  bridge.on('params', (p) => seen.push(['c', p]));
  const err = console.error;
  console.error = () => {};
  try {
    assert.equal(bridge.event('params', { osc1On: 1 }), 3);
    offA();
    bridge.event('params', { osc1On: 0 });
  } finally {
    console.error = err;
  }
  assert.deepEqual(seen, [['a', { osc1On: 1 }], ['c', { osc1On: 1 }], ['c', { osc1On: 0 }]]);
  assert.equal(bridge.event('nobody', 1), 0);
});

test('the poster uses the web view handler, else the framework function', () => {
  const viaWebkit = [];
  const viaPlug = [];
  B.defaultPoster({ webkit: { messageHandlers: { callback: { postMessage: (o) => viaWebkit.push(o) } } }, IPlugSendMsg: (o) => viaPlug.push(o) })({ a: 1 });
  B.defaultPoster({ IPlugSendMsg: (o) => viaPlug.push(o) })({ b: 2 });
  B.defaultPoster({})({ c: 3 });
  assert.deepEqual(viaWebkit, [{ a: 1 }]);
  assert.deepEqual(viaPlug, [{ b: 2 }]);
});

test('the framework parameter list decodes from Base64 JSON', () => {
  const atob = (s) => Buffer.from(s, 'base64').toString('binary');
  const obj = { id: 'params', params: [{ id: 0, name: 'Sources \u00e9' }] };
  const text = Buffer.from(JSON.stringify(obj), 'utf8').toString('base64');
  assert.deepEqual(B.decodeBase64Json(text, atob), obj);
  assert.equal(B.decodeBase64Json('%%%', atob), null);
  assert.equal(B.decodeBase64Json(Buffer.from('{broken').toString('base64'), atob), null);
});
