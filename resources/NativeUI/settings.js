// The settings page (mode "preferences"): switches, appearance swatches, the language, the
// shortcuts with their recording and change hints, the update row, and the window controls.
(function () {
  'use strict';

  const kLocales = [
    ['en', 'English'], ['zh-Hans', '简体中文'], ['zh-Hant', '繁體中文'],
    ['ja', '日本語'], ['ko', '한국어'], ['es', 'Español'],
  ];
  const kAppearances = ['paper', 'graphite', 'glass'];
  const kModifierKeys = ['Control', 'Alt', 'Shift', 'Meta'];
  // The window never gets shorter or taller than this for its page.
  const kMinHeight = 350;
  const kMaxHeight = 860;

  function el(tag, props, children) {
    const node = document.createElement(tag);
    Object.assign(node, props || {});
    for (const child of children || []) {
      node.append(child);
    }
    return node;
  }

  // An element whose words come from the page's texts (texts.js) in the locale in force.
  function worded(node, name, attribute) {
    node.dataset[attribute || 'text'] = name;
    return node;
  }

  // Letters and digits read the same everywhere; the space bar has a name in each language.
  function display(shortcut) {
    if (!shortcut) {
      return '';
    }
    const key = shortcut.key === 'Space' ? BrindletTexts.word('keySpace')
      : String(shortcut.key).replace(/^Key/, '').replace(/^Digit/, '');
    return (shortcut.control ? '⌃' : '') + (shortcut.alt ? '⌥' : '') +
      (shortcut.shift ? '⇧' : '') + (shortcut.meta ? '⌘' : '') + key;
  }

  function section(title, rows) {
    return el('section', { className: 'native-section' },
      [worded(el('h2', { className: 'native-section-title' }), title)].concat(rows));
  }

  function labelled(label, control) {
    return el('div', { className: 'native-row' },
      [worded(el('span', { className: 'native-row-label' }), label), control]);
  }

  function start(root) {
    let prefs = null;
    let changes = [];
    let pinned = false;
    let appearance = 'glass';
    let locale = 'en';
    let recording = null;  // "text" or "open" while a row records
    let pendingDown = null;
    let updateValue = null;  // the last "updateStatus", told in the locale in force
    let errorText = '';  // the native side's last error, until the page saves again

    // The two controls sit in the window's hole near the top-left corner; the rest of the
    // band drags the window.
    const header = el('header', { className: 'native-settings-header' }, [
      worded(el('button', { className: 'native-close',
        onclick: () => Brindlet.post({ type: 'close' }) }, [BrindletIcons.icon('close')]),
      'close', 'textTitle'),
      worded(el('button', { className: 'native-minimize',
        onclick: () => Brindlet.post({ type: 'minimizePreferences' }) },
      [BrindletIcons.icon('minimize')]), 'minimize', 'textTitle'),
      worded(el('span', { className: 'native-settings-title' }), 'settingsTitle'),
    ]);
    header.addEventListener('mousedown', (event) => {
      if (event.button === 0 && !event.target.closest('button')) {
        Brindlet.post({ type: 'moveWindow' });
      }
    });

    function switchRow(label, onToggle) {
      const button = el('button', { className: 'native-switch', onclick: onToggle });
      button.setAttribute('role', 'switch');
      button.setAttribute('aria-checked', 'false');
      worded(button, label, 'textLabel');
      return { row: labelled(label, button), button: button };
    }

    function save(value, editing) {
      errorText = '';
      const message = { type: 'savePreferences', value: value };
      if (editing) {
        message.editingShortcut = editing;
      }
      Brindlet.post(message);
    }

    function flip(field) {
      if (prefs) {
        save(Object.assign({}, prefs, { [field]: !prefs[field] }));
      }
    }

    const collect = switchRow('collectImages', () => flip('collectImages'));
    const pin = switchRow('pinNotesOpen', () => Brindlet.post({ type: pinned ? 'unpin' : 'pin' }));
    const login = switchRow('openAtLogin', () => flip('launchAtLogin'));
    const dock = switchRow('showInTaskbar', () => flip('showInDock'));

    const swatches = kAppearances.map((name) => {
      const swatch = el('button', { className: 'native-swatch',
        onclick: () => Brindlet.post({ type: 'setAppearance', value: name }) },
      [el('span', { className: 'native-swatch-chip' }), worded(el('span'), name)]);
      swatch.dataset.swatch = name;
      return swatch;
    });

    const language = el('select', { className: 'native-select' },
      kLocales.map(([code, name]) => el('option', { value: code, textContent: name })));
    worded(language, 'language', 'textLabel');
    language.addEventListener('change', () => Brindlet.post({ type: 'setLocale', value: language.value }));

    const shortcutRows = {};
    const shortcutList = [['text', 'collectSelectedText'], ['open', 'showNotes']].map(
      ([target, label]) => {
        const button = el('button', { className: 'native-shortcut', onclick: () => toggleRecording(target) });
        button.setAttribute('aria-pressed', 'false');
        const warnings = el('span', { className: 'native-shortcut-warnings' });
        const hints = el('div', { className: 'native-shortcut-hints' });
        const row = el('div', { className: 'native-shortcut-row' }, [
          el('div', { className: 'native-row' }, [
            worded(el('span', { className: 'native-row-label' }), label), warnings, button]),
          hints,
        ]);
        row.dataset.shortcutRow = target;
        shortcutRows[target] = { button: button, warnings: warnings, hints: hints };
        return row;
      });

    const updateStatus = el('span', { className: 'native-row-label native-update-status' });
    const update = el('div', { className: 'native-row' }, [
      updateStatus,
      worded(el('button', { className: 'native-button',
        onclick: () => Brindlet.post({ type: 'checkUpdates' }) }), 'checkForUpdates'),
    ]);
    update.dataset.updateRow = '';

    const notice = el('p', { className: 'native-settings-error' });
    notice.setAttribute('role', 'alert');

    const body = el('div', { className: 'native-settings-body' }, [
      notice,
      section('general', [collect.row, pin.row, login.row, dock.row]),
      section('appearance', [el('div', { className: 'native-swatches' }, swatches)]),
      section('language', [labelled('language', language)]),
      section('shortcuts', shortcutList),
      section('updates', [update]),
    ]);
    root.append(header, body);

    // Clicking the row that records ends the recording; the other row takes over.
    function toggleRecording(target) {
      if (recording === target) {
        stopRecording(true);
        return;
      }
      recording = target;
      pendingDown = null;
      render();
      Brindlet.post({ type: 'beginShortcutRecording' });
    }

    function stopRecording(tellNative) {
      recording = null;
      pendingDown = null;
      if (tellNative) {
        Brindlet.post({ type: 'endShortcutRecording' });
      }
      render();
    }

    function hint(change, row) {
      const text = BrindletTexts.word('shortcutTaken',
        { taken: display(change.requested), instead: display(change.replacement) });
      return el('p', { className: 'native-shortcut-hint' }, [
        el('span', { textContent: text }),
        el('button', { className: 'native-link', textContent: BrindletTexts.word('edit'),
          onclick: () => { if (recording !== row) { toggleRecording(row); } } }),
      ]);
    }

    function render() {
      BrindletTexts.apply(root);
      if (prefs) {
        collect.button.setAttribute('aria-checked', String(!!prefs.collectImages));
        login.button.setAttribute('aria-checked', String(!!prefs.launchAtLogin));
        dock.button.setAttribute('aria-checked', String(!!prefs.showInDock));
      }
      pin.button.setAttribute('aria-checked', String(pinned));
      for (const swatch of swatches) {
        swatch.setAttribute('aria-pressed', String(swatch.dataset.swatch === appearance));
      }
      for (const target of ['text', 'open']) {
        const row = shortcutRows[target];
        row.button.textContent = recording === target ? BrindletTexts.word('pressKeys')
          : display(prefs && prefs[target + 'Shortcut']);
        row.button.setAttribute('aria-pressed', String(recording === target));
        const mine = changes.filter((change) => change && change.target === target);
        row.warnings.replaceChildren(...mine.map(() =>
          el('span', { className: 'native-shortcut-warning', textContent: '!',
            title: BrindletTexts.word('inUse') })));
        row.hints.replaceChildren(...mine.map((change) => hint(change, target)));
      }
      updateStatus.textContent = describeUpdate(updateValue);
      notice.textContent = errorText;
      notice.hidden = !errorText;
      reportHeight();
    }

    // The window takes the page's full height, within what the native side accepts.
    let reported = 0;
    function reportHeight() {
      const height = Math.min(kMaxHeight, Math.max(kMinHeight,
        Math.ceil(header.offsetHeight + body.scrollHeight)));
      if (height !== reported) {
        reported = height;
        Brindlet.post({ type: 'resizePreferences', height: height });
      }
    }

    // A recording commits on the key-up of the last key pressed that is not a modifier.
    function onKey(key) {
      if (!recording || !prefs) {
        return;
      }
      if (key.down) {
        if (key.code === 'Escape') {
          stopRecording(true);
        } else if (!kModifierKeys.includes(key.key) && key.code && key.code !== 'Unknown') {
          pendingDown = key;
        }
        return;
      }
      if (!pendingDown) {
        return;
      }
      const down = pendingDown;
      const target = recording;
      recording = null;
      pendingDown = null;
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

    function describeUpdate(value) {
      if (!value) {
        return '';
      }
      if (value.status === 'available') {
        return BrindletTexts.word('updateAvailable', { version: value.latestVersion || '' });
      }
      if (value.status === 'upToDate') {
        return BrindletTexts.word('upToDate', { version: value.currentVersion || '' });
      }
      return String(value.message || value.status || '');
    }

    Brindlet.onMessage((message) => {
      switch (message.type) {
        case 'preferences':
          prefs = message.value;
          changes = Array.isArray(message.shortcutChanges) ? message.shortcutChanges : [];
          break;
        case 'state':
          pinned = !!message.pinned;
          appearance = message.appearance;
          locale = message.locale || 'en';
          BrindletTexts.setLocale(locale);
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
        case 'updateStatus':
          updateValue = message.value;
          break;
        case 'error':
          errorText = String(message.message || '');
          break;
        default:
          return;
      }
      render();
    });
    render();
    window.addEventListener('resize', reportHeight);
  }

  window.BrindletSettings = { start: start };
})();
