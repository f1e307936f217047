// The notice that the audio stream has stopped: the application reports the
// stream's state with the event "audioStatus" {running, message}, and while
// it is down a bar across the top of the window says so. It works before the
// panel is built too, and stays over it once it is.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./widgets.js'));
  else root.CorvAudioNotice = factory(root.CorvWidgets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W) {
  'use strict';
  const h = W.h;

  const MAX_MESSAGE = 300;
  const DEFAULT_MESSAGE = 'The audio stream stopped.';
  const AFTER = 'Sound stops until the audio server is back; your settings are kept.';

  // The event's payload as the notice uses it; null when it says nothing.
  function readStatus(payload) {
    if (!payload || typeof payload !== 'object' || typeof payload.running !== 'boolean') return null;
    const text = typeof payload.message === 'string' ? payload.message.trim().slice(0, MAX_MESSAGE) : '';
    return { running: payload.running, message: text || DEFAULT_MESSAGE };
  }

  function install(app) {
    let stopped = null;
    let bar = null;

    function render() {
      if (bar && bar.parentNode) bar.parentNode.removeChild(bar);
      bar = null;
      if (!stopped || !app.root) return;
      bar = h('div', { class: 'audio-notice', role: 'alert' }, [
        h('span', { class: 'an-title', text: stopped.message }),
        h('span', { class: 'an-more', text: AFTER }),
      ]);
      app.root.appendChild(bar);
    }

    app.bridge.on('audioStatus', (payload) => {
      const s = readStatus(payload);
      if (!s) return;
      const wasStopped = !!stopped;
      stopped = s.running ? null : s;
      render();
      if (s.running && wasStopped && app.popups) app.popups.toast('Audio is running again.');
    });
    // Building the panel empties the window: the notice comes back over it.
    app.on('built', render);
    app.audioStopped = () => !!stopped;
  }

  return { install, readStatus };
});
