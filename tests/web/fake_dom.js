// Just enough of a browser to run the control page's scripts under Node:
// elements with classes, styles, attributes, children and bubbling events,
// and a window whose web view poster the test controls.
'use strict';

class FakeEvent {
  constructor(type, init) {
    Object.assign(this, init || {});
    this.type = type;
    this.defaultPrevented = false;
    this.propagationStopped = false;
  }
  preventDefault() { this.defaultPrevented = true; }
  stopPropagation() { this.propagationStopped = true; }
}

class ClassList {
  constructor(el) { this.el = el; }
  get set() { return new Set(this.el.className.split(/\s+/).filter(Boolean)); }
  write(s) { this.el.className = [...s].join(' '); }
  add(...names) { const s = this.set; names.forEach((n) => s.add(n)); this.write(s); }
  remove(...names) { const s = this.set; names.forEach((n) => s.delete(n)); this.write(s); }
  contains(n) { return this.set.has(n); }
  toggle(n, force) {
    const on = force === undefined ? !this.contains(n) : !!force;
    if (on) this.add(n);
    else this.remove(n);
    return on;
  }
}

class Node {
  constructor(doc) {
    this.ownerDocument = doc;
    this.childNodes = [];
    this.parentNode = null;
    this.listeners = new Map();
  }
  get firstChild() { return this.childNodes[0] || null; }
  get children() { return this.childNodes.filter((c) => c instanceof Element); }
  appendChild(c) {
    if (c.parentNode) c.parentNode.removeChild(c);
    c.parentNode = this;
    this.childNodes.push(c);
    return c;
  }
  insertBefore(c, ref) {
    if (!ref) return this.appendChild(c);
    if (c.parentNode) c.parentNode.removeChild(c);
    const i = this.childNodes.indexOf(ref);
    c.parentNode = this;
    this.childNodes.splice(i < 0 ? this.childNodes.length : i, 0, c);
    return c;
  }
  removeChild(c) {
    const i = this.childNodes.indexOf(c);
    if (i >= 0) this.childNodes.splice(i, 1);
    c.parentNode = null;
    return c;
  }
  get textContent() { return this.childNodes.map((c) => c.textContent).join(''); }
  set textContent(t) {
    for (const c of this.childNodes) c.parentNode = null;
    this.childNodes = [];
    if (t !== '' && t !== null && t !== undefined) this.appendChild(new Text(this.ownerDocument, String(t)));
  }
  addEventListener(type, fn) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(fn);
  }
  removeEventListener(type, fn) {
    const l = this.listeners.get(type);
    if (l && l.includes(fn)) l.splice(l.indexOf(fn), 1);
  }
  // Bubbles from the target up to the document.
  dispatchEvent(ev) {
    if (!ev.target) ev.target = this;
    let node = this;
    while (node && !ev.propagationStopped) {
      for (const fn of (node.listeners.get(ev.type) || []).slice()) fn.call(node, ev);
      node = node.parentNode || (node === this.ownerDocument.documentElement ? this.ownerDocument : null);
    }
    return !ev.defaultPrevented;
  }
}

class Text extends Node {
  constructor(doc, text) {
    super(doc);
    this.data = text;
  }
  get textContent() { return this.data; }
  set textContent(t) { this.data = String(t); }
}

class Element extends Node {
  constructor(doc, tag) {
    super(doc);
    this.tagName = tag.toUpperCase();
    this.className = '';
    this.attributes = new Map();
    this.style = { setProperty(k, v) { this[k] = v; } };
    this.classList = new ClassList(this);
    this.value = '';
    this.title = '';
  }
  setAttribute(k, v) {
    this.attributes.set(k, String(v));
    if (k === 'value') this.value = String(v);
    if (k === 'id') this.id = String(v);
  }
  getAttribute(k) { return this.attributes.has(k) ? this.attributes.get(k) : null; }
  removeAttribute(k) { this.attributes.delete(k); }
  get options() { return this.children.filter((c) => c.tagName === 'OPTION'); }
  get selectedIndex() { return this.options.findIndex((o) => o.value === this.value); }
  matches(sel) {
    const m = /^([a-z0-9]*)((?:\.[\w-]+)*)(?:\[([\w-]+)="([^"]*)"\])?$/i.exec(sel.trim());
    if (!m) return false;
    if (m[1] && this.tagName !== m[1].toUpperCase()) return false;
    for (const c of m[2].split('.').filter(Boolean)) if (!this.classList.contains(c)) return false;
    if (m[3] && this.getAttribute(m[3]) !== m[4]) return false;
    return true;
  }
  querySelectorAll(sel) {
    const out = [];
    const walk = (n) => {
      for (const c of n.children) {
        if (c.matches(sel)) out.push(c);
        walk(c);
      }
    };
    walk(this);
    return out;
  }
  querySelector(sel) { return this.querySelectorAll(sel)[0] || null; }
  focus() { this.ownerDocument.activeElement = this; }
  blur() {
    if (this.ownerDocument.activeElement === this) this.ownerDocument.activeElement = null;
    this.dispatchEvent(new FakeEvent('blur'));
  }
  select() {}
  click() { this.dispatchEvent(new FakeEvent('click', { button: 0 })); }
  setPointerCapture() {}
  getBoundingClientRect() { return { left: 0, top: 0, right: 100, bottom: 100, width: 100, height: 100 }; }
  getContext() { return null; }
}

class Document extends Node {
  constructor() {
    super(null);
    this.ownerDocument = this;
    this.readyState = 'complete';
    this.activeElement = null;
    this.documentElement = new Element(this, 'html');
    this.body = new Element(this, 'body');
    this.documentElement.appendChild(this.body);
  }
  createElement(tag) { return new Element(this, tag); }
  createElementNS(ns, tag) { return new Element(this, tag); }
  createTextNode(t) { return new Text(this, t); }
  getElementById(id) {
    const walk = (n) => {
      for (const c of n.children) {
        if (c.id === id || c.getAttribute('id') === id) return c;
        const f = walk(c);
        if (f) return f;
      }
      return null;
    };
    return walk(this.documentElement);
  }
  querySelectorAll(sel) { return this.documentElement.querySelectorAll(sel); }
  querySelector(sel) { return this.documentElement.querySelector(sel); }
}

// A window whose web view handler records every posted call; `answer`
// decides the reply the test's instance gives (undefined: no reply).
function createWindow(answer) {
  const document = new Document();
  const app = document.createElement('div');
  app.setAttribute('id', 'app');
  document.body.appendChild(app);
  const posted = [];
  const win = {
    document,
    posted,
    innerWidth: 1540,
    innerHeight: 968,
    listeners: new Map(),
    addEventListener(type, fn) {
      if (!this.listeners.has(type)) this.listeners.set(type, []);
      this.listeners.get(type).push(fn);
    },
    dispatch(type, ev) { for (const fn of this.listeners.get(type) || []) fn(ev || new FakeEvent(type)); },
    // The page's own timers (retries, notices, saving settings) must not keep
    // the test process alive.
    setTimeout: (fn, ms) => {
      const t = setTimeout(fn, ms);
      if (t.unref) t.unref();
      return t;
    },
    clearTimeout,
    console,
    TextDecoder,
    atob: (s) => Buffer.from(s, 'base64').toString('binary'),
  };
  win.webkit = { messageHandlers: { callback: { postMessage(obj) {
    const copy = JSON.parse(JSON.stringify(obj));
    posted.push(copy);
    const value = answer ? answer(copy) : undefined;
    if (value !== undefined) setTimeout(() => win.__corvReply(copy.id, value), 0);
  } } } };
  return win;
}

module.exports = { FakeEvent, Element, Document, createWindow };
