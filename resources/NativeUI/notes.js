// Note contents travel only the first time a view sees a note; later "state" messages list the
// note without them, so the page keeps what arrived first. A thumbnail is kept as an object URL
// made from its data URI, never as the data URI itself: thirty of those are tens of megabytes of
// script strings, and each one would keep the whole message it came in alive.
(function () {
  'use strict';

  const contents = new Map();

  // Its bytes as a Blob behind an object URL. WebKit tells the application's process of every
  // image load with its URL, and a data URI of a megabyte takes that process tens of
  // milliseconds to read, twice. Nothing for other addresses.
  function objectURLOf(dataURI) {
    const header = /^data:([^;,]*);base64,/.exec(dataURI);
    if (!header) {
      return null;
    }
    try {
      return URL.createObjectURL(new Blob([bytesOf(dataURI.slice(header[0].length))],
        { type: header[1] }));
    } catch (error) {
      return null;
    }
  }

  // Straight into bytes where the engine can; else through a binary string.
  function bytesOf(base64) {
    if (typeof Uint8Array.fromBase64 === 'function') {
      return Uint8Array.fromBase64(base64);
    }
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) {
      bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
  }

  function forget(known) {
    if (known.objectURL) {
      URL.revokeObjectURL(known.objectURL);
      known.objectURL = null;
    }
  }

  function keepPreview(known, preview) {
    forget(known);
    known.objectURL = objectURLOf(preview);
    known.preview = known.objectURL || preview;
  }

  function merge(items) {
    const live = new Set();
    const merged = (items || []).map(function (item) {
      live.add(item.id);
      const known = contents.get(item.id) || {};
      if (typeof item.text === 'string') {
        known.text = item.text;
      }
      if (typeof item.preview === 'string') {
        keepPreview(known, item.preview);
      }
      contents.set(item.id, known);
      const note = Object.assign({}, item);
      if (typeof known.text === 'string') {
        note.text = known.text;
      }
      if (typeof known.preview === 'string') {
        note.preview = known.preview;
      }
      return note;
    });
    for (const [id, known] of Array.from(contents)) {
      if (!live.has(id)) {
        forget(known);
        contents.delete(id);
      }
    }
    return merged;
  }

  window.BrindletNotes = { merge: merge };
})();
