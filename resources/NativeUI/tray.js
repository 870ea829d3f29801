// The status popup (mode "tray"): Settings, image collection, Pin and Quit, with the row under
// the native pointer highlighted, and the native side's last error over the lower rows until it
// is clicked away or the next change is asked for.
(function () {
  'use strict';

  function start(root) {
    let prefs = null;
    let pinned = false;
    let errorText = '';

    const menu = document.createElement('div');
    menu.className = 'native-menu';
    menu.setAttribute('role', 'menu');

    // label: the name of the row's word in the page's texts.
    function row(role, label, onClick) {
      const button = document.createElement('button');
      button.setAttribute('role', role);
      const mark = document.createElement('span');
      mark.className = 'native-menu-mark';
      const text = document.createElement('span');
      text.className = 'native-menu-label';
      text.dataset.text = label;
      button.append(mark, text);
      button.addEventListener('click', onClick);
      menu.append(button);
      return button;
    }

    const settings = row('menuitem', 'settings', () => Brindlet.post({ type: 'openPreferences' }));
    const collect = row('menuitemcheckbox', 'collectImages', () => {
      if (prefs) {
        showError('');
        Brindlet.post({ type: 'savePreferences',
          value: Object.assign({}, prefs, { collectImages: !prefs.collectImages }) });
      }
    });
    const pin = row('menuitemcheckbox', 'pinNotes', () => Brindlet.post({ type: pinned ? 'unpin' : 'pin' }));
    row('menuitem', 'quit', () => Brindlet.post({ type: 'quit' }));
    // Not a row: the popup keeps its four. The popup has no room to grow, so the line lies over
    // the lower rows; a click on it puts them back.
    const notice = document.createElement('p');
    notice.className = 'native-tray-error';
    notice.setAttribute('role', 'alert');
    notice.hidden = true;
    notice.addEventListener('click', () => showError(''));
    root.append(menu, notice);
    void settings;

    function showError(text) {
      errorText = text;
      notice.textContent = errorText;
      notice.title = errorText;
      notice.hidden = !errorText;
    }

    // Escape closes the popup, as it closes a menu; Up and Down move between the rows and wrap
    // around at either end, as a menu's do.
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        Brindlet.post({ type: 'close' });
      } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        moveFocus(event.key === 'ArrowDown' ? 1 : -1);
      }
    });

    function moveFocus(step) {
      const rows = Array.from(menu.children);
      const current = rows.indexOf(document.activeElement);
      const next = current < 0 ? (step > 0 ? 0 : rows.length - 1)
        : (current + step + rows.length) % rows.length;
      rows[next].focus();
    }

    function check(button, on) {
      button.setAttribute('aria-checked', String(on));
      button.firstChild.replaceChildren(...(on ? [BrindletIcons.icon('check')] : []));
    }

    // The controls' words are the menus' own, some long for a popup this narrow: a label that
    // would be cut short takes two smaller lines instead.
    function fitLabels() {
      for (const label of menu.querySelectorAll('.native-menu-label')) {
        label.classList.remove('native-menu-label-long');
        if (label.scrollWidth > label.clientWidth && label.clientWidth > 0) {
          label.classList.add('native-menu-label-long');
        }
      }
    }

    function render() {
      BrindletTexts.apply(menu);
      check(collect, !!(prefs && prefs.collectImages));
      check(pin, pinned);
      fitLabels();
    }

    function hover(point) {
      const under = point ? document.elementFromPoint(point.x, point.y) : null;
      const target = under ? under.closest('.native-menu > button') : null;
      for (const button of menu.children) {
        button.classList.toggle('host-hover', button === target);
      }
    }

    Brindlet.onMessage((message) => {
      if (message.type === 'preferences') {
        prefs = message.value;
      } else if (message.type === 'state') {
        pinned = !!message.pinned;
        document.body.dataset.appearance = message.appearance;
        BrindletTexts.setLocale(message.locale);
      } else if (message.type === 'error') {
        showError(String(message.message || ''));
        return;
      } else if (message.type === 'popupClosed') {
        // The page stays loaded while the popup is closed: the next opening starts as a menu
        // does, with no row chosen.
        if (menu.contains(document.activeElement)) {
          document.activeElement.blur();
        }
        hover(null);
        return;
      } else if (message.type === 'pointer') {
        hover(typeof message.x === 'number' && typeof message.y === 'number' ? message : null);
        return;
      } else {
        return;
      }
      render();
    });
    render();
  }

  window.BrindletTray = { start: start };
})();
