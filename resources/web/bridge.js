// The page's side of the instance protocol: calls go out as
// {"msg":"CORV","id","name","args"}, answers come back through
// __corvReply(id, json) and unprompted news through __corvEvent(name, json).
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.CorvBridge = factory();
})(typeof globalThis !== 'undefined' ? globalThis : this, function () {
  'use strict';

  // Call numbers stay positive 32-bit integers: the instance cuts anything
  // else, and a wrapped number must not collide with one still waiting.
  const MAX_ID = 0x7fffffff;
  // Answers for a page that is not live are dropped by the instance, so
  // calls that never return must not pile up for ever.
  const MAX_PENDING = 4096;

  // `firstId` only lets tests start the counter near the end of its range.
  function createBridge(post, opts) {
    let nextId = opts && Number.isInteger(opts.firstId) && opts.firstId > 0 && opts.firstId <= MAX_ID ? opts.firstId : 1;
    const pending = new Map();
    const handlers = new Map();

    function takeId() {
      let id = nextId;
      while (pending.has(id)) id = id >= MAX_ID ? 1 : id + 1;
      nextId = id >= MAX_ID ? 1 : id + 1;
      return id;
    }

    function dropOldest() {
      while (pending.size >= MAX_PENDING) {
        const oldest = pending.keys().next().value;
        const entry = pending.get(oldest);
        pending.delete(oldest);
        if (entry.onDrop) entry.onDrop();
      }
    }

    // Sends a call; the promise settles with the answer's value.
    function call(name, args) {
      return new Promise((resolve) => {
        dropOldest();
        const id = takeId();
        pending.set(id, { name, resolve, onDrop: () => resolve(undefined) });
        post({ msg: 'CORV', id, name, args: Array.isArray(args) ? args : [] });
      });
    }

    // Sends a call whose answer nobody waits for (parameter edits, notes).
    function send(name, args) {
      dropOldest();
      const id = takeId();
      pending.set(id, { name, resolve: null, onDrop: null });
      post({ msg: 'CORV', id, name, args: Array.isArray(args) ? args : [] });
      return id;
    }

    // __corvReply: the instance passes the JSON answer as a script value, so
    // it arrives already parsed; a text answer may also arrive as a string.
    function reply(id, value) {
      const key = Number(id);
      const entry = pending.get(key);
      if (!entry) return false;
      pending.delete(key);
      if (entry.resolve) entry.resolve(value);
      return true;
    }

    function on(name, fn) {
      if (!handlers.has(name)) handlers.set(name, []);
      handlers.get(name).push(fn);
      return () => {
        const list = handlers.get(name);
        const i = list.indexOf(fn);
        if (i >= 0) list.splice(i, 1);
      };
    }

    function event(name, payload) {
      const list = handlers.get(String(name));
      if (!list) return 0;
      for (const fn of list.slice()) {
        try {
          fn(payload);
        } catch (e) {
          if (typeof console !== 'undefined') console.error('event ' + name, e);
        }
      }
      return list.length;
    }

    function pendingCount() {
      return pending.size;
    }

    return { call, send, reply, on, event, pendingCount };
  }

  // The poster of the web view: WebKit's script message handler "callback",
  // or the framework's IPlugSendMsg where only that exists. Without either
  // (a plain browser) calls go nowhere.
  function defaultPoster(win) {
    return (obj) => {
      const handler = win.webkit && win.webkit.messageHandlers && win.webkit.messageHandlers.callback;
      if (handler) handler.postMessage(obj);
      else if (typeof win.IPlugSendMsg === 'function') win.IPlugSendMsg(obj);
    };
  }

  // The framework sends the parameter list as Base64 of compact JSON.
  function decodeBase64Json(text, atobFn) {
    try {
      const binary = atobFn(String(text));
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return JSON.parse(new TextDecoder().decode(bytes));
    } catch (e) {
      return null;
    }
  }

  return { createBridge, defaultPoster, decodeBase64Json, MAX_ID, MAX_PENDING };
});
