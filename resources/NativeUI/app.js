// A plain view of what the native side sends: the notes of the last "state" and a log of the
// other messages.
(function () {
  'use strict';

  const root = document.getElementById('root');
  root.dataset.mode = Brindlet.mode;
  document.body.dataset.mode = Brindlet.mode;

  const notesList = document.createElement('ol');
  notesList.className = 'native-notes';
  const log = document.createElement('ul');
  log.className = 'native-log';
  root.append(notesList, log);

  const kLogLimit = 20;
  let notes = [];

  function renderNotes() {
    notesList.replaceChildren(...notes.map(function (note) {
      const row = document.createElement('li');
      row.dataset.arm = note.id;
      const card = document.createElement('div');
      card.dataset.note = note.id;
      if (note.kind === 'image' && note.preview) {
        const image = document.createElement('img');
        image.src = note.preview;
        image.alt = note.title;
        card.append(image);
      } else {
        const text = document.createElement('span');
        text.dataset.noteText = '';
        text.textContent = note.text !== undefined ? note.text : note.title;
        card.append(text);
      }
      row.append(card);
      return row;
    }));
  }

  function logMessage(message) {
    const entry = document.createElement('li');
    entry.textContent = message.type + (message.type === 'error' ? ': ' + message.message : '');
    log.prepend(entry);
    while (log.children.length > kLogLimit) {
      log.lastChild.remove();
    }
  }

  Brindlet.onMessage(function (message) {
    if (message.type === 'state') {
      if (Brindlet.mode === 'rail') {
        notes = BrindletNotes.merge(message.items);
        renderNotes();
      }
      document.body.dataset.appearance = message.appearance;
      document.documentElement.lang = message.locale;
    }
    logMessage(message);
  });

  // Every load announces itself; nothing arrives before this.
  Brindlet.post({ type: 'ready' });
})();
