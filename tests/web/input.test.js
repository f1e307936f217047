// A wheel event's notches (the controls themselves are tried in a real
// engine: chromium/controls.test.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const W = require('../../resources/web/widgets.js');

test('wheel notches come from the vertical part of the event, scaled by its size', () => {
  const cases = [
    [{ deltaY: -100, deltaX: 0, deltaMode: 0 }, 1],
    [{ deltaY: 300, deltaMode: 0 }, -3],
    [{ deltaY: -10, deltaMode: 0 }, 0.1],
    [{ deltaY: 0, deltaX: 120, deltaMode: 0 }, 0],
    [{ deltaY: 0, deltaX: -120, deltaMode: 0 }, 0],
    [{ deltaY: 3, deltaMode: 1 }, -1],
    [{ deltaY: -1, deltaMode: 2 }, 3],
    [{ wheelDeltaY: 240, deltaY: -999 }, 2],
    [{ wheelDeltaY: 0, wheelDeltaX: -120, deltaY: 0, deltaX: 120 }, 0],
    [{ deltaY: NaN }, 0],
  ];
  for (const [e, want] of cases) assert.ok(Math.abs(W.wheelNotches(e) - want) < 1e-12, JSON.stringify(e) + ' -> ' + W.wheelNotches(e));
});
