// Starts the page's mode: the fan for "rail" (no query), the settings for "preferences", the
// popup for "tray", one floating note for "float".
(function () {
  'use strict';

  const root = document.getElementById('root');
  root.dataset.mode = Brindlet.mode;
  document.body.dataset.mode = Brindlet.mode;

  const modes = {
    rail: BrindletFan,
    preferences: BrindletSettings,
    tray: BrindletTray,
    float: BrindletFloat,
  };
  if (Object.prototype.hasOwnProperty.call(modes, Brindlet.mode)) {
    modes[Brindlet.mode].start(root);
  }

  // Every load announces itself; nothing arrives before this.
  Brindlet.post({ type: 'ready' });
})();
