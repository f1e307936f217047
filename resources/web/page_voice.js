// The Voice page: the two filters on the voice sum and their routing, and
// what shapes how notes are played: glide, vibrato, pitch sweep, chords,
// the arpeggiator with Hold, tempo, the mod wheel's destination and the
// output volume.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./widgets.js'), require('./page_sources.js'));
  } else root.CorvVoicePage = factory(root.CorvWidgets, root.CorvSourcesPage);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, SourcesPage) {
  'use strict';
  const h = W.h;

  function build(app, container) {
    const { parts, plan } = app;
    const tempo = parts.ctl('slicerTempo', { size: 'lg' });
    const tempoNote = parts.note('');
    const syncTempo = () => {
      const host = !!app.live.hostTempo;
      if (tempo) tempo.classList.toggle('na', host);
      tempoNote.textContent = host ? 'The host sets the tempo.' : 'Clock of the arpeggiator, the slicer and the synced delay.';
    };
    app.on('hostTempo', syncTempo);
    syncTempo();

    const left = parts.col([
      parts.panel('Voice sum filters', [
        parts.row([
          SourcesPage.filterPanel(app, 'filter1', 'Sum filter A', { cls: 'inner', graph: true }),
          SourcesPage.filterPanel(app, 'filter2', 'Sum filter B', { cls: 'inner', graph: true }),
        ], 'sum-filters'),
      ], {
        cls: 'sum-panel',
        head: [parts.note('On the sum of all sources of a voice, after the sources\u2019 own filters.'),
          parts.ctl('filterRouting', { label: 'Routing' })],
      }).el,
      parts.row([
        parts.panel('Chord', [
          parts.row([parts.ctl('chordQuality'), parts.ctl('chordBass')], 'tight'),
          parts.row([parts.ctl('chordType', { as: 'segments', label: '' })], 'tight'),
          parts.note('Each key plays a whole chord built on it: pick the chord, its quality and an added bass note.'),
        ], { cls: 'chord-panel', onId: 'chordOn', head: [parts.ctl('chordOn', { label: '', compact: true })] }).el,
        parts.panel('Arpeggiator', [
          parts.row([parts.ctl('arpMode', { as: 'segments', label: '' })], 'tight'),
          parts.row([parts.ctl('arpRate', { as: 'menu' }), parts.ctl('arpOctaves'), parts.ctl('arpHold')], 'tight'),
          parts.row([parts.ctl('arpGate', { size: 'lg' }), parts.ctl('arpSwing', { size: 'lg' })], 'knobs'),
        ], { cls: 'arp-panel', onId: 'arpOn', head: [parts.ctl('arpOn', { label: '', compact: true })] }).el,
      ], 'panels grow'),
    ], 'voice-left');

    const right = parts.col([
      parts.panel('Pitch', [parts.row(parts.ctls(['glide', 'sweep', 'sweepTime'], { size: 'lg' }), 'knobs'),
        parts.note('Glide slides between notes; Sweep bends every note in from an interval away over Time.')], { cls: 'pitch-panel' }).el,
      parts.panel('Vibrato', [parts.row(parts.ctls(['vibRate', 'vibDepth'], { size: 'lg' }), 'knobs'),
        parts.note('The mod wheel adds vibrato when it is set to Vibrato.')], { cls: 'vib-panel' }).el,
      parts.panel('Tempo', [parts.row([tempo], 'knobs'), tempoNote], { cls: 'tempo-panel' }).el,
      parts.panel('Mod wheel', [parts.ctl('modDest', { as: 'menu', label: 'Moves' }),
        parts.note('What the mod wheel moves, besides any matrix row that uses it.')], { cls: 'wheel-panel' }).el,
      parts.panel('Output', [parts.row([parts.ctl('volume', { size: 'lg' })], 'knobs')], { cls: 'out-panel' }).el,
    ], 'voice-right');

    const page = h('div', { class: 'voice-page' }, [left, right]);
    container.appendChild(page);

    // Anything the catalogue holds that no panel names.
    const other = plan.group('other');
    if (other.items.length) {
      right.appendChild(parts.panel('Other', [parts.row(other.items.map((it) => app.kit.control(it.index, { label: it.label })), 'knobs wrap')],
        { cls: 'other-panel' }).el);
    }
  }

  return { build };
});
