// The page's own settings (MIDI channel, size, displays, keyboard octave,
// favourites, last page): kept in the instance's settings file, checked when
// read back, and applied to the instance at start.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./shell.js'));
  else root.CorvAppSettings = factory(root.CorvShell);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (Shell) {
  'use strict';

  const DESIGN_WIDTH = 1540;
  const DESIGN_HEIGHT = 968;
  const SAVE_DELAY_MS = 600;

  const DEFAULT_SETTINGS = {
    version: 1,
    midiChannel: 0,
    scale: 1,
    display: 'scope',
    meter: true,
    showMoves: true,
    keyboardOctave: 2,
    favourites: [],
    author: '',
    page: 'sources',
    source: 1,
  };

  // Settings come back from a file the user could have edited: every field
  // is checked and anything odd falls back to its default.
  function mergeSettings(saved) {
    const s = JSON.parse(JSON.stringify(DEFAULT_SETTINGS));
    if (!saved || typeof saved !== 'object') return s;
    const int = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
    if (int(saved.midiChannel, 0, 16)) s.midiChannel = saved.midiChannel;
    if (Shell.SCALES.includes(saved.scale)) s.scale = saved.scale;
    if (Shell.DISPLAY_MODES.some(([k]) => k === saved.display)) s.display = saved.display;
    if (typeof saved.meter === 'boolean') s.meter = saved.meter;
    if (typeof saved.showMoves === 'boolean') s.showMoves = saved.showMoves;
    if (int(saved.keyboardOctave, 0, 5)) s.keyboardOctave = saved.keyboardOctave;
    if (Array.isArray(saved.favourites)) s.favourites = saved.favourites.filter((f) => typeof f === 'string');
    if (typeof saved.author === 'string') s.author = saved.author;
    if (Shell.PAGES.some(([k]) => k === saved.page)) s.page = saved.page;
    if (int(saved.source, 1, 8)) s.source = saved.source;
    return s;
  }

  // What "setScope" asks for in each display mode.
  function scopeCall(mode) {
    switch (mode) {
      case 'off': return ['off', false];
      case 'spectrum': return ['spectrum', false];
      case 'both': return ['spectrum', true];
      case 'waterfall': return ['waterfall', false];
      default: return ['scope', false];
    }
  }

  function install(app) {
    const bridge = app.bridge;
    let settingsTimer = null;
    let settingsLoaded = false;

    app.saveSettingsSoon = () => {
      if (!settingsLoaded) return;
      if (settingsTimer) clearTimeout(settingsTimer);
      settingsTimer = setTimeout(() => {
        settingsTimer = null;
        bridge.call('saveSettings', [app.settings]);
      }, SAVE_DELAY_MS);
    };

    app.setMidiChannel = (c) => {
      app.settings.midiChannel = c;
      bridge.send('setMidiChannel', [c]);
      app.saveSettingsSoon();
      app.emit('settings');
    };
    app.setShowMoves = (on) => {
      app.settings.showMoves = !!on;
      bridge.send('setShowMoves', [!!on]);
      if (!on) app.store.clearMoves();
      app.saveSettingsSoon();
      app.emit('settings');
    };
    app.setDisplay = (mode) => {
      app.settings.display = mode;
      bridge.send('setScope', scopeCall(mode));
      app.saveSettingsSoon();
      app.emit('settings');
    };
    app.setMeter = (on) => {
      app.settings.meter = !!on;
      bridge.send('setMeter', [!!on]);
      app.saveSettingsSoon();
      app.emit('settings');
    };
    app.setScale = (s) => {
      app.settings.scale = s;
      bridge.send('setScale', [s, DESIGN_WIDTH, DESIGN_HEIGHT]);
      app.saveSettingsSoon();
      app.emit('settings');
    };

    app.applySettings = (saved) => {
      app.settings = mergeSettings(saved);
      app.keyTracker.setOctave(app.settings.keyboardOctave + 1);
      bridge.send('setMidiChannel', [app.settings.midiChannel]);
      bridge.send('setShowMoves', [app.settings.showMoves]);
      bridge.send('setScope', scopeCall(app.settings.display));
      bridge.send('setMeter', [app.settings.meter]);
      if (app.settings.scale !== 1) bridge.send('setScale', [app.settings.scale, DESIGN_WIDTH, DESIGN_HEIGHT]);
      app.selectedSource = app.settings.source;
      app.emit('settings');
      app.emit('source');
      app.showPage(app.settings.page);
      if (app.keyboard) app.keyboard.layout();
      // Only changes made from here on are written back.
      settingsLoaded = true;
    };

  }

  return { install, mergeSettings, scopeCall, DEFAULT_SETTINGS, DESIGN_WIDTH, DESIGN_HEIGHT };
});
