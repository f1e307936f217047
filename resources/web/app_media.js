// User wavetables and samples: the listings, the pickers of a source,
// loading into a source and importing new files.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./displays.js'));
  else root.CorvAppMedia = factory(root.CorvDisplays);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (D) {
  'use strict';

  function install(app) {
    const bridge = app.bridge;

    app.wavetableFrames = (name) => {
      const e = app.live.wavetableList.find((t) => t.name === name);
      return e ? e.frames : null;
    };
    app.sampleInfo = (name) => (name ? app.live.sampleList.find((s) => s.name === name) || null : null);

    app.refreshWavetables = () => bridge.call('listWavetables', []).then((list) => {
      if (Array.isArray(list)) {
        app.live.wavetableList = list;
        app.emit('wavetableList');
      }
      return app.live.wavetableList;
    });
    app.refreshSamples = () => bridge.call('listSamples', []).then((list) => {
      if (Array.isArray(list)) {
        app.live.sampleList = list;
        app.emit('sampleList');
      }
      return app.live.sampleList;
    });

    function loadMedia(call, list, k, name) {
      return bridge.call(call, [k - 1, name]).then((r) => {
        if (r === true) {
          app.live[list] = app.live[list].slice();
          app.live[list][k - 1] = name;
          app.emit(list);
          return true;
        }
        app.popups.toast(typeof r === 'string' ? r : 'The file could not be loaded.', 'error');
        return false;
      });
    }
    app.loadTable = (k, name) => loadMedia('setOscTable', 'tables', k, name);
    app.loadSample = (k, name) => loadMedia('setOscSample', 'samples', k, name);
    // A file the player chose (a preset's own files load without the mark).
    const chosen = (load) => (k, name) => load(k, name).then((ok) => {
      if (ok) app.markEdited();
      return ok;
    });
    const chooseTable = chosen(app.loadTable);
    const chooseSample = chosen(app.loadSample);

    function importMedia(call, k, load, refresh) {
      bridge.call(call, []).then((r) => {
        if (r === null || r === undefined) return;
        if (r.error) {
          app.popups.toast(r.error, 'error');
          return;
        }
        refresh().then(() => load(k, r.name));
      });
    }

    app.openTablePicker = (k, ev) => {
      app.refreshWavetables().then((list) => {
        const cur = app.live.tables[k - 1];
        app.popups.list({
          title: 'Wavetable for source ' + k,
          placeholder: 'Search wavetables',
          clientX: ev.clientX,
          clientY: ev.clientY,
          emptyText: 'No wavetables yet: import a WAV file.',
          items: [{ label: 'None', value: '', selected: !cur }].concat(list.map((t) => ({
            label: t.name,
            value: t.name,
            sub: (t.frames ? t.frames.length : 0) + ' frames',
            selected: t.name === cur,
            preview: () => {
              const c = D.makeCanvas(44, 18, 'pick-prev');
              D.drawWave(c, t.frames ? [t.frames[0]] : null, 0, { empty: ' ' });
              return c;
            },
          }))),
          actions: [
            { label: 'Import WAV\u2026', fn: () => importMedia('importWavetable', k, chooseTable, app.refreshWavetables) },
            { label: 'Open folder', fn: () => bridge.send('revealWavetables', []) },
          ],
          onPick: (it) => chooseTable(k, it.value),
        });
      });
    };

    app.openSamplePicker = (k, ev) => {
      app.refreshSamples().then((list) => {
        const cur = app.live.samples[k - 1];
        app.popups.list({
          title: 'Sample for source ' + k,
          placeholder: 'Search samples',
          clientX: ev.clientX,
          clientY: ev.clientY,
          wide: true,
          emptyText: 'No samples found.',
          items: [{ label: 'None', value: '', selected: !cur }].concat(list.map((s) => ({
            label: s.name.replace(/^Factory\//, ''),
            value: s.name,
            group: s.name.startsWith('Factory/') ? 'Factory samples' : 'Your samples',
            sub: typeof s.seconds === 'number' ? s.seconds.toFixed(1) + ' s' : '',
            selected: s.name === cur,
            preview: () => {
              const c = D.makeCanvas(44, 18, 'pick-prev');
              D.drawSample(c, s.overview, null, { empty: ' ' });
              return c;
            },
          }))),
          actions: [
            { label: 'Import audio\u2026', fn: () => importMedia('importSample', k, chooseSample, app.refreshSamples) },
            { label: 'Open folder', fn: () => bridge.send('revealSamples', []) },
          ],
          onPick: (it) => chooseSample(k, it.value),
        });
      });
    };

  }

  return { install };
});
