// Starts the page's mode: the fan for "rail", the settings for "preferences", the popup for
// "tray"; the float mode still shows a plain log of what the native side sends.
(function () {
  'use strict';

  const root = document.getElementById('root');
  root.dataset.mode = Brindlet.mode;
  document.body.dataset.mode = Brindlet.mode;

  if (Brindlet.mode === 'rail') {
    BrindletFan.start(root);
  } else if (Brindlet.mode === 'preferences') {
    BrindletSettings.start(root);
  } else if (Brindlet.mode === 'tray') {
    BrindletTray.start(root);
  } else if (Brindlet.mode === 'float') {
    BrindletFloat.start(root);
  } else {
    const log = document.createElement('ul');
    log.className = 'native-log';
    root.append(log);
    const kLogLimit = 20;

    Brindlet.onMessage(function (message) {
      if (message.type === 'state') {
        document.body.dataset.appearance = message.appearance;
        document.documentElement.lang = message.locale;
      }
      const entry = document.createElement('li');
      entry.textContent = message.type + (message.type === 'error' ? ': ' + message.message : '');
      log.prepend(entry);
      while (log.children.length > kLogLimit) {
        log.lastChild.remove();
      }
    });
  }

  // Every load announces itself; nothing arrives before this.
  Brindlet.post({ type: 'ready' });
})();
