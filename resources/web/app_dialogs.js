// The About box and the change log.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./widgets.js'));
  else root.CorvAppDialogs = factory(root.CorvWidgets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W) {
  'use strict';
  const h = W.h;

  // "2611261623" -> "2026-11-26 16:23".
  function buildDate(stamp) {
    const s = String(stamp || '');
    if (!/^\d{10}$/.test(s)) return s;
    return '20' + s.slice(0, 2) + '-' + s.slice(2, 4) + '-' + s.slice(4, 6) + ' ' + s.slice(6, 8) + ':' + s.slice(8, 10);
  }

  // A little Markdown for the change log: headings and bullets, all as text.
  function markdownBlocks(text) {
    const blocks = [];
    let list = null;
    for (const raw of String(text || '').split('\n')) {
      const line = raw.trimEnd();
      const m = /^(#{1,4})\s+(.*)$/.exec(line);
      if (m) { list = null; blocks.push({ tag: 'h' + Math.min(4, m[1].length + 1), text: m[2] }); continue; }
      const b = /^\s*[-*]\s+(.*)$/.exec(line);
      if (b) {
        if (!list) { list = { tag: 'ul', items: [] }; blocks.push(list); }
        list.items.push(b[1]);
        continue;
      }
      list = null;
      if (line.trim()) blocks.push({ tag: 'p', text: line.trim() });
    }
    return blocks;
  }

  function install(app) {
    const bridge = app.bridge;

    app.showAbout = () => {
      const body = h('div', { class: 'about' }, [
        h('div', { class: 'about-name', text: 'Corvalune' }),
        h('div', { class: 'about-ver', text: 'Version ' + (app.meta.version || '?') + (app.meta.build ? ' \u00b7 built ' + buildDate(app.meta.build) : '') }),
        h('p', { text: 'A polyphonic synthesizer: sixteen voices of up to eight sources each (Wave, Resonator, FM, Phase distortion, Air), two filters per source and two on the voice sum, four LFOs, two envelopes, an eight-row matrix, eight macros, chords, an arpeggiator and an effects chain.' }),
        h('p', { text: (app.store ? app.store.count : 0) + ' parameters \u00b7 ' + app.factoryCount() + ' factory presets \u00b7 ' + app.live.userPresets.length + ' of your own.' }),
        h('p', { class: 'note', text: 'Double-click a control to reset it, right-click it to modulate it or link it to a macro, click its value to type one. Shift while dragging moves finely.' }),
      ]);
      app.popups.modal('About Corvalune', body, [
        { label: 'What changed', fn: () => { setTimeout(app.showChangelog, 0); } },
        { label: 'Manual', fn: () => { bridge.send('openManual', []); } },
        { label: 'Close', primary: true },
      ]);
    };

    app.showChangelog = () => {
      bridge.call('requestChangelog', []).then((text) => {
        const body = h('div', { class: 'changelog' });
        for (const b of markdownBlocks(typeof text === 'string' ? text : 'No change log available.')) {
          if (b.tag === 'ul') body.appendChild(h('ul', {}, b.items.map((t) => h('li', { text: t }))));
          else body.appendChild(h(b.tag, { text: b.text }));
        }
        app.popups.modal('Changes', body, [{ label: 'Close', primary: true }], { wide: true });
      });
    };

  }

  return { install, buildDate, markdownBlocks };
});
