// Note contents travel only the first time a view sees a note; later "state" messages list the
// note without them, so the page keeps what arrived first.
(function () {
  'use strict';

  const contents = new Map();

  function merge(items) {
    const live = new Set();
    const merged = (items || []).map(function (item) {
      live.add(item.id);
      const known = contents.get(item.id) || {};
      if (typeof item.text === 'string') {
        known.text = item.text;
      }
      if (typeof item.preview === 'string') {
        known.preview = item.preview;
      }
      contents.set(item.id, known);
      return Object.assign({}, item, known);
    });
    for (const id of Array.from(contents.keys())) {
      if (!live.has(id)) {
        contents.delete(id);
      }
    }
    return merged;
  }

  window.BrindletNotes = { merge: merge };
})();
