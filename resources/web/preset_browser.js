// The preset browser: factory and user presets by category, pack and
// search, favourites, loading with a click, and saving, deleting, importing
// and exporting presets and packs.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    module.exports = factory(require('./widgets.js'), require('./preset_logic.js'));
  } else root.CorvBrowser = factory(root.CorvWidgets, root.CorvPresets);
})(typeof globalThis !== 'undefined' ? globalThis : this, function (W, PL) {
  'use strict';
  const h = W.h;

  function build(app, container) {
    const filter = { origin: 'all', category: '', pack: '', query: '' };
    let selected = null;
    const search = h('input', { class: 'br-search', type: 'text', placeholder: 'Search presets: name, category, author, description' });
    const side = h('div', { class: 'br-side' });
    const listEl = h('div', { class: 'br-list', role: 'listbox', tabindex: '0', 'aria-label': 'Presets' });
    // The row the arrow keys are on, and the presets the rows show.
    let cursor = -1;
    let shownList = [];
    const countEl = h('span', { class: 'br-count' });
    const detail = h('div', { class: 'br-detail' });
    const close = h('button', { class: 'btn', type: 'button', text: 'Close', onclick: () => app.showBrowser(false) });
    const el = h('div', { class: 'browser' }, [
      h('div', { class: 'br-head' }, [h('span', { class: 'br-title', text: 'Presets' }), search, countEl,
        h('button', { class: 'btn', type: 'button', text: 'Save current\u2026', onclick: () => saveDialog() }),
        h('button', { class: 'btn', type: 'button', text: 'Import\u2026', onclick: () => app.importPresets() }),
        close]),
      h('div', { class: 'br-main' }, [side, listEl, detail]),
    ]);
    container.appendChild(el);
    search.addEventListener('input', () => { filter.query = search.value; renderList(); });
    search.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape') app.showBrowser(false);
      else if (e.key === 'ArrowDown') {
        e.preventDefault();
        moveCursor(0, true);
      } else if (e.key === 'Enter') {
        // The first match loads; the typing stays in the search.
        e.preventDefault();
        if (!shownList.length) return;
        cursor = 0;
        choose(shownList[0], true);
      }
    });

    // Arrows walk the list, Enter loads the preset they are on.
    function moveCursor(to, absolute) {
      if (!shownList.length) return;
      cursor = Math.max(0, Math.min(shownList.length - 1, absolute ? to : cursor + to));
      markCursor(true);
    }
    // Highlights the cursor's row and brings it into sight; `focus` also
    // gives it the keyboard.
    function markCursor(focus) {
      const rows = Array.from(listEl.querySelectorAll('.br-row'));
      rows.forEach((r, k) => {
        r.classList.toggle('cursor', k === cursor);
        r.setAttribute('aria-selected', k === cursor ? 'true' : 'false');
      });
      const row = rows[cursor];
      if (!row) return;
      if (focus && row.focus) row.focus({ preventScroll: true });
      if (row.scrollIntoView) row.scrollIntoView({ block: 'nearest' });
    }
    // Loads a preset and keeps the cursor on it; from the search field the
    // keyboard stays there.
    function choose(p, fromSearch) {
      selected = p;
      app.loadPreset(p);
      renderList();
      renderDetail();
      if (cursor >= 0) markCursor(!fromSearch);
    }
    listEl.addEventListener('keydown', (e) => {
      const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
      if (moves[e.key] !== undefined) moveCursor(cursor < 0 ? 0 : moves[e.key], cursor < 0);
      else if (e.key === 'Home') moveCursor(0, true);
      else if (e.key === 'End') moveCursor(shownList.length - 1, true);
      else if (e.key === 'Enter' && shownList[cursor]) choose(shownList[cursor]);
      else return;
      e.preventDefault();
      e.stopPropagation();
    });

    function all() { return app.allPresets(); }

    function sideButton(label, count, on, fn) {
      const b = h('button', { class: 'br-cat' + (on ? ' on' : ''), type: 'button' }, [h('span', { text: label }),
        count !== null ? h('span', { class: 'br-n', text: String(count) }) : null]);
      b.addEventListener('click', fn);
      return b;
    }

    function renderSide() {
      side.textContent = '';
      const list = all();
      const fav = app.favourites();
      const origins = [
        ['all', 'All presets', list.length],
        ['factory', 'Factory', list.filter((p) => p.origin === 'factory').length],
        ['user', 'User', list.filter((p) => p.origin === 'user').length],
        ['favourites', 'Favourites', list.filter((p) => fav.has(PL.presetKey(p))).length],
      ];
      for (const [key, label, n] of origins) {
        side.appendChild(sideButton(label, n, filter.origin === key && !filter.pack, () => {
          filter.origin = key;
          filter.pack = '';
          renderSide();
          renderList();
        }));
      }
      const scoped = PL.filterPresets(list, { origin: filter.origin, pack: filter.pack }, fav);
      side.appendChild(h('div', { class: 'br-sep', text: 'Categories' }));
      side.appendChild(sideButton('Any category', scoped.length, filter.category === '', () => {
        filter.category = '';
        renderSide();
        renderList();
      }));
      for (const [cat, n] of PL.categoryCounts(scoped)) {
        side.appendChild(sideButton(cat, n, filter.category === cat, () => {
          filter.category = cat;
          renderSide();
          renderList();
        }));
      }
      const packs = [...new Set(list.filter((p) => p.origin === 'user' && p.pack).map((p) => p.pack))].sort();
      if (packs.length) {
        side.appendChild(h('div', { class: 'br-sep', text: 'User packs' }));
        for (const pack of packs) {
          side.appendChild(sideButton(pack, list.filter((p) => p.origin === 'user' && p.pack === pack).length, filter.pack === pack, () => {
            filter.pack = pack;
            filter.origin = 'user';
            renderSide();
            renderList();
          }));
        }
      }
    }

    function visible() {
      return PL.filterPresets(all(), filter, app.favourites());
    }

    function renderList() {
      listEl.textContent = '';
      const list = visible();
      const fav = app.favourites();
      const current = app.currentPreset();
      const keep = cursor >= 0 && shownList[cursor] ? PL.presetKey(shownList[cursor]) : null;
      shownList = list;
      cursor = keep ? list.findIndex((p) => PL.presetKey(p) === keep) : -1;
      countEl.textContent = list.length + ' of ' + all().length;
      for (const p of list) {
        const key = PL.presetKey(p);
        const star = h('button', { class: 'star' + (fav.has(key) ? ' on' : ''), type: 'button', text: fav.has(key) ? '\u2605' : '\u2606', title: 'Favourite' });
        star.addEventListener('click', (e) => {
          e.stopPropagation();
          app.toggleFavourite(p);
          renderSide();
          renderList();
        });
        const row = h('div', { class: 'br-row' + (current && PL.presetKey(current) === key ? ' current' : '') + (selected && PL.presetKey(selected) === key ? ' on' : '')
          + (shownList[cursor] === p ? ' cursor' : ''), role: 'option', tabindex: '-1' }, [
          star,
          h('span', { class: 'br-name', text: p.name }),
          h('span', { class: 'br-catname', text: p.category || '' }),
          h('span', { class: 'br-by', text: p.origin === 'user' ? (p.pack ? p.pack : 'User') : (p.author || '') }),
        ]);
        row.addEventListener('click', () => {
          cursor = list.indexOf(p);
          choose(p);
        });
        listEl.appendChild(row);
      }
      if (!list.length) listEl.appendChild(h('div', { class: 'pick-empty', text: 'No preset matches.' }));
    }

    function renderDetail() {
      detail.textContent = '';
      const p = selected || app.currentPreset();
      if (!p) {
        detail.appendChild(h('div', { class: 'note', text: 'Click a preset to load it.' }));
        return;
      }
      const actions = h('div', { class: 'br-actions' });
      const add = (label, fn, cls) => actions.appendChild(h('button', { class: 'btn' + (cls ? ' ' + cls : ''), type: 'button', text: label, onclick: fn }));
      add('Load', () => app.loadPreset(p), 'primary');
      add('Export\u2026', () => app.exportPreset(p));
      if (p.origin === 'user') {
        add('Delete\u2026', () => {
          app.popups.modal('Delete preset', h('div', { text: 'Delete \u201c' + p.name + '\u201d from your presets? This cannot be undone.' }), [
            { label: 'Cancel' },
            { label: 'Delete', danger: true, fn: () => { app.deletePreset(p).then(() => { selected = null; refresh(); }); } },
          ]);
        }, 'danger');
        if (p.pack) add('Export pack\u2026', () => app.exportPack(p.pack));
      }
      const meta = (k, v) => (v ? h('div', { class: 'br-meta' }, [h('span', { class: 'k', text: k }), h('span', { text: v })]) : null);
      [h('div', { class: 'br-dname', text: p.name }),
        meta('Category', p.category), meta('Author', p.author), meta('Pack', p.pack || (p.origin === 'user' ? 'User' : '')),
        meta('Sample', p.samples ? PL.keyedToArray(p.samples, PL.SOURCE_KEYS).filter(Boolean).join(', ') : ''),
        h('p', { class: 'br-desc', text: p.description || 'No description.' }),
        actions].forEach((c) => { if (c) detail.appendChild(c); });
    }

    function refresh() {
      renderSide();
      renderList();
      renderDetail();
    }

    // Name, pack, category, author and description of the preset to save.
    function saveDialog() {
      const cur = app.currentPreset();
      const field = (label, input) => h('label', { class: 'field' }, [h('span', { text: label }), input]);
      const name = h('input', { type: 'text', value: app.live.presetName || '' });
      name.value = app.live.presetName || '';
      const packs = [...new Set(all().filter((p) => p.origin === 'user' && p.pack).map((p) => p.pack))];
      const pack = h('input', { type: 'text', list: 'corv-packs', placeholder: 'No pack' });
      pack.value = cur && cur.origin === 'user' ? cur.pack || '' : '';
      const datalist = h('datalist', { id: 'corv-packs' }, packs.map((p) => h('option', { value: p })));
      const cats = PL.saveCategories(all());
      const category = h('select', {}, cats.map((c) => h('option', { value: c, text: c })));
      category.value = cur && cats.includes(cur.category) ? cur.category : 'Other';
      const author = h('input', { type: 'text', value: app.settings.author || '' });
      author.value = app.settings.author || '';
      const desc = h('textarea', { rows: '3' });
      desc.value = (cur && cur.description) || '';
      const warn = h('div', { class: 'note warn' });
      const check = () => {
        const clean = PL.cleanName(name.value);
        const exists = all().some((p) => p.origin === 'user' && p.name === clean);
        warn.textContent = !clean ? 'Give the preset a name.' : clean !== name.value ? 'Saved as \u201c' + clean + '\u201d.' + (exists ? ' It replaces your preset of that name.' : '')
          : exists ? 'This replaces your preset of that name.' : '';
      };
      name.addEventListener('input', check);
      check();
      const body = h('div', { class: 'form' }, [field('Name', name), field('Pack', pack), datalist, field('Category', category),
        field('Author', author), field('Description', desc), warn]);
      const save = () => {
        if (!PL.cleanName(name.value)) {
          check();
          return false;
        }
        app.settings.author = author.value;
        app.saveSettingsSoon();
        app.savePreset({ name: name.value, pack: pack.value, category: category.value, author: author.value, description: desc.value })
          .then(() => refresh());
        return true;
      };
      app.popups.modal('Save preset', body, [
        { label: 'Cancel' },
        { label: 'Save', primary: true, fn: save },
      ]);
      // Enter saves from any one-line field (the description takes new lines).
      [name, pack, category, author, desc].forEach((i) => i.addEventListener('keydown', (e) => {
        e.stopPropagation();
        if (e.key === 'Enter' && i !== desc && save()) app.popups.close();
      }));
      if (name.focus) name.focus();
    }

    app.on('presets', refresh);
    app.on('preset', refresh);
    refresh();
    return { el, refresh, saveDialog, step: (dir) => {
      const next = PL.neighbour(PL.stepList(all(), filter, app.favourites(), app.browserOpen), app.currentPreset(), dir);
      if (next) {
        selected = next;
        app.loadPreset(next);
      }
    } };
  }

  return { build };
});
