// The settings page (mode "preferences"): switches, appearance swatches, the language, the
// shortcuts with their recording and change hints, the update row, and the window controls.
(function () {
  'use strict';

  const kLocales = ['en', 'zh-Hans', 'zh-Hant', 'ja', 'ko', 'es'];
  const kModifierKeys = ['Control', 'Alt', 'Shift', 'Meta'];

  function el(tag, props, children) {
    const node = document.createElement(tag);
    Object.assign(node, props || {});
    for (const child of children || []) {
      node.append(child);
    }
    return node;
  }

  function display(shortcut) {
    if (!shortcut) {
      return '';
    }
    const key = String(shortcut.key).replace(/^Key/, '').replace(/^Digit/, '');
    return (shortcut.control ? '⌃' : '') + (shortcut.alt ? '⌥' : '') +
      (shortcut.shift ? '⇧' : '') + (shortcut.meta ? '⌘' : '') + key;
  }

  function start(root) {
    let prefs = null;
    let changes = [];
    let pinned = false;
    let locale = 'en';
    let recording = null;  // "text" or "open" while a row records
    let pendingDown = null;

    const header = el('header', { className: 'native-settings-header' }, [
      el('button', { className: 'native-close', textContent: '×', title: 'Close',
        onclick: () => Brindlet.post({ type: 'close' }) }),
      el('button', { className: 'native-minimize', textContent: '–', title: 'Minimize',
        onclick: () => Brindlet.post({ type: 'minimizePreferences' }) }),
    ]);
    header.addEventListener('mousedown', (event) => {
      if (event.target === header) {
        Brindlet.post({ type: 'moveWindow' });
      }
    });

    function switchRow(label, onToggle) {
      const button = el('button', { className: 'native-switch', onclick: onToggle });
      button.setAttribute('role', 'switch');
      button.setAttribute('aria-checked', 'false');
      return { row: el('div', { className: 'native-row' }, [el('span', { textContent: label }), button]),
        button: button };
    }

    function save(value, editing) {
      const message = { type: 'savePreferences', value: value };
      if (editing) {
        message.editingShortcut = editing;
      }
      Brindlet.post(message);
    }

    const collect = switchRow('Automatically collect clipboard images', () => {
      if (prefs) {
        save(Object.assign({}, prefs, { collectImages: !prefs.collectImages }));
      }
    });
    const pin = switchRow('Pin notes', () => Brindlet.post({ type: pinned ? 'unpin' : 'pin' }));
    const login = switchRow('Launch at login', () => {
      if (prefs) {
        save(Object.assign({}, prefs, { launchAtLogin: !prefs.launchAtLogin }));
      }
    });
    const dock = switchRow('Show in taskbar', () => {
      if (prefs) {
        save(Object.assign({}, prefs, { showInDock: !prefs.showInDock }));
      }
    });

    const swatches = el('div', { className: 'native-row' },
      ['paper', 'graphite', 'glass'].map((name) => {
        const swatch = el('button', { className: 'native-swatch', textContent: name,
          onclick: () => Brindlet.post({ type: 'setAppearance', appearance: name }) });
        swatch.dataset.swatch = name;
        return swatch;
      }));

    const language = el('select', {}, kLocales.map((code) => el('option', { value: code, textContent: code })));
    language.addEventListener('change', () => Brindlet.post({ type: 'setLocale', locale: language.value }));

    const shortcutRows = {};
    const shortcuts = el('div', { className: 'native-shortcuts' });
    for (const [target, label] of [['text', 'Collect selected text'], ['open', 'Open notes']]) {
      const button = el('button', { className: 'native-shortcut', onclick: () => {
        recording = target;
        render();
        Brindlet.post({ type: 'beginShortcutRecording' });
      } });
      button.setAttribute('aria-pressed', 'false');
      const hints = el('div', { className: 'native-shortcut-hints' });
      const row = el('div', { className: 'native-row' }, [button, el('span', { textContent: label }), hints]);
      row.dataset.shortcutRow = target;
      shortcutRows[target] = { button: button, hints: hints };
      shortcuts.append(row);
    }

    const update = el('div', { className: 'native-row' }, [
      el('button', { textContent: 'Check for updates',
        onclick: () => Brindlet.post({ type: 'checkUpdates' }) }),
    ]);
    update.dataset.updateRow = '';

    const body = el('div', { className: 'native-settings-body' },
      [collect.row, pin.row, login.row, dock.row, swatches, language, shortcuts, update]);
    root.append(header, body);

    function hintText(change) {
      const taken = display(change.requested);
      const instead = display(change.replacement);
      return locale === 'zh-Hans' ? taken + ' 被占用，已修改为 ' + instead
        : taken + ' is taken; using ' + instead;
    }

    function render() {
      if (prefs) {
        collect.button.setAttribute('aria-checked', String(!!prefs.collectImages));
        login.button.setAttribute('aria-checked', String(!!prefs.launchAtLogin));
        dock.button.setAttribute('aria-checked', String(!!prefs.showInDock));
      }
      pin.button.setAttribute('aria-checked', String(pinned));
      for (const target of ['text', 'open']) {
        const row = shortcutRows[target];
        row.button.textContent = recording === target ? '…'
          : display(prefs && prefs[target + 'Shortcut']);
        row.button.setAttribute('aria-pressed', String(recording === target));
        row.hints.replaceChildren();
        for (const change of changes.filter((c) => c.target === target)) {
          row.hints.append(
            el('span', { className: 'native-shortcut-warning', textContent: '!' }),
            el('span', { className: 'native-shortcut-hint' }, [
              document.createTextNode(hintText(change) + ' '),
              el('button', { textContent: 'Edit', onclick: () => row.button.click() }),
            ]));
        }
      }
      reportHeight();
    }

    function reportHeight() {
      const height = Math.min(860, Math.max(350, Math.ceil(header.offsetHeight + body.scrollHeight + 24)));
      Brindlet.post({ type: 'resizePreferences', height: height });
    }

    // A recording commits on the key-up of a non-modifier key.
    function onKey(key) {
      if (!recording || !prefs) {
        return;
      }
      if (key.down) {
        if (!kModifierKeys.includes(key.key)) {
          pendingDown = key;
        }
        return;
      }
      if (!pendingDown) {
        return;
      }
      const down = pendingDown;
      const target = recording;
      pendingDown = null;
      recording = null;
      const value = Object.assign({}, prefs);
      value[target + 'Shortcut'] = { key: down.code, control: !!down.control, alt: !!down.alt,
        shift: !!down.shift, meta: !!down.meta };
      save(value, target);
      render();
    }

    window.addEventListener('keydown', (event) => onKey({ down: true, code: event.code,
      key: event.key, control: event.ctrlKey, alt: event.altKey, shift: event.shiftKey,
      meta: event.metaKey }));
    window.addEventListener('keyup', (event) => onKey({ down: false, code: event.code,
      key: event.key }));

    Brindlet.onMessage((message) => {
      switch (message.type) {
        case 'preferences':
          prefs = message.value;
          changes = Array.isArray(message.shortcutChanges) ? message.shortcutChanges : [];
          break;
        case 'state':
          pinned = !!message.pinned;
          locale = message.locale || 'en';
          document.body.dataset.appearance = message.appearance;
          document.documentElement.lang = locale;
          language.value = locale;
          break;
        case 'shortcutKey':
          onKey({ down: message.down, code: message.code, key: message.code,
            control: message.control, alt: message.alt, shift: message.shift, meta: message.meta });
          return;
        case 'recordingCancelled':
          recording = null;
          pendingDown = null;
          break;
        default:
          return;
      }
      render();
    });
    render();
  }

  window.BrindletSettings = { start: start };
})();
