// The fan (mode "rail"): draws the notes of each "state" as cards, follows the native pointer,
// copies a card on click, and reports its surfaces after every push and layout change.
(function () {
  'use strict';

  // Further than this between mouse-down and mouse-up is a drag (selecting text), not a click.
  const kClickSlop = 5;

  function start(root) {
    document.body.classList.add('native-rail');
    const fan = document.createElement('div');
    fan.className = 'native-fan is-collapsed';
    const deck = document.createElement('div');
    deck.className = 'native-arms';
    fan.append(deck);
    root.append(fan);

    const cards = BrindletFanCards.create(deck);
    const overlays = BrindletFanOverlays.create(fan, { post: Brindlet.post, changed: relayout });

    let notes = [];
    let open = false;
    let textShortcut = null;
    let hovered = null;

    function reduceMotion(on) {
      document.body.classList.toggle('reduced-motion', on);
    }

    function reportSurfaces() {
      const surfaces = BrindletFanSurfaces.report(open, overlays.regions(), cards.placed());
      Brindlet.post({ type: 'surfaces', surfaces: surfaces });
    }

    function relayout() {
      overlays.sync(open, notes);
      fan.classList.toggle('is-previewing', overlays.previewing());
      cards.arrange(notes, window.innerWidth, open);
      BrindletTexts.apply(fan);
      reportSurfaces();
    }

    function onState(message) {
      open = message.expanded === true;
      reduceMotion(message.reducedMotion === true);
      document.body.dataset.appearance = message.appearance;
      document.documentElement.lang = message.locale;
      BrindletTexts.setLocale(message.locale);
      fan.classList.toggle('is-collapsed', !open);
      notes = BrindletNotes.merge(Array.isArray(message.items) ? message.items : []);
      cards.render(notes);
      if (!open) {
        setHover(null);
      }
      relayout();
      const front = cards.placed()[0];
      const typing = document.activeElement && document.activeElement.closest('form');
      if (open && message.focus === true && front && !typing) {
        front.card.focus({ preventScroll: true });
      }
    }

    function setHover(arm) {
      if (hovered === arm) {
        return;
      }
      if (hovered) {
        hovered.classList.remove('host-hover');
      }
      hovered = arm;
      if (arm) {
        arm.classList.add('host-hover');
      }
    }

    // The native side tracks the pointer while the panel lets clicks through.
    function onPointer(message) {
      if (typeof message.x !== 'number' || typeof message.y !== 'number' || !open) {
        setHover(null);
        return;
      }
      const under = document.elementFromPoint(message.x, message.y);
      setHover(under ? under.closest('[data-arm]') : null);
    }

    Brindlet.onMessage(function (message) {
      switch (message.type) {
        case 'state':
          onState(message);
          break;
        case 'pointer':
          onPointer(message);
          break;
        case 'preferences':
          textShortcut = (message.value && message.value.textShortcut) || null;
          break;
        case 'previewImage':
          overlays.showFullImage(message.id, message.src);
          break;
        case 'error':
          overlays.showError(String(message.message));
          break;
      }
    });

    // A click is a mouse-down and mouse-up on the same card; it copies at once. Pressing
    // anywhere on a card and moving drags the note out as a file, and never selects its text.
    // Pressing on selected text (the preview's) and moving drags that text out.
    let pressed = null;
    document.addEventListener('mousedown', function (event) {
      pressed = null;
      if (event.button !== 0) {
        return;
      }
      const card = event.target.closest('[data-note]');
      const text = selectedTextAt(event);
      const at = { x: event.clientX, y: event.clientY, dragging: false };
      if (text !== null) {
        pressed = Object.assign(at, { id: card ? card.dataset.note : null,
          drag: { type: 'dragText', text: text } });
        event.preventDefault();  // keeps the selection; the native side drags it
      } else if (card) {
        pressed = Object.assign(at, { id: card.dataset.note,
          drag: { type: 'drag', id: card.dataset.note } });
        event.preventDefault();  // starts no selection
        card.focus({ preventScroll: true });
      }
    });
    // The selected text when the press lands on it, in a card or the preview.
    function selectedTextAt(event) {
      const selection = getSelection();
      const text = selection.toString();
      if (text === '' || selection.rangeCount === 0 ||
          !event.target.closest('[data-note], .native-preview-body')) {
        return null;
      }
      for (const rect of selection.getRangeAt(0).getClientRects()) {
        if (event.clientX >= rect.left && event.clientX <= rect.right &&
            event.clientY >= rect.top && event.clientY <= rect.bottom) {
          return text;
        }
      }
      return null;
    }
    document.addEventListener('mousemove', function (event) {
      const down = pressed;
      if (!down || !down.drag || down.dragging || (event.buttons & 1) === 0) {
        return;
      }
      if (Math.hypot(event.clientX - down.x, event.clientY - down.y) > kClickSlop) {
        down.dragging = true;
        event.preventDefault();
        Brindlet.post(down.drag);
      }
    });
    document.addEventListener('mouseup', function (event) {
      if (pressed && pressed.dragging) {
        pressed = null;
        return;
      }
      const down = pressed;
      pressed = null;
      const card = event.target.closest('[data-note]');
      if (!down || !card || card.dataset.note !== down.id || event.button !== 0) {
        return;
      }
      if (Math.hypot(event.clientX - down.x, event.clientY - down.y) > kClickSlop) {
        return;
      }
      Brindlet.post({ type: 'copy', id: down.id });
    });

    deck.addEventListener('click', function (event) {
      const remove = event.target.closest('.native-card-remove');
      if (remove) {
        Brindlet.post({ type: 'remove', id: remove.closest('[data-arm]').dataset.arm });
        return;
      }
      const open = event.target.closest('.native-card-open');
      const note = open ? cards.note(open.closest('[data-arm]').dataset.arm) : null;
      if (note) {
        overlays.openPreview(note);
      }
    });

    deck.addEventListener('keydown', function (event) {
      const card = event.target.closest('[data-note]');
      if (card && (event.key === ' ' || event.code === 'Space')) {
        event.preventDefault();
        const note = cards.note(card.dataset.note);
        if (note) {
          overlays.openPreview(note);
        }
      }
    });

    function matchesShortcut(event, shortcut) {
      return !!shortcut && typeof shortcut.key === 'string' &&
        event.code === shortcut.key && event.key === shortcut.key &&
        event.ctrlKey === !!shortcut.control && event.altKey === !!shortcut.alt &&
        event.shiftKey === !!shortcut.shift && event.metaKey === !!shortcut.meta;
    }

    window.addEventListener('keydown', function (event) {
      if (event.key === 'Escape') {
        if (overlays.escape()) {
          event.preventDefault();
        }
        return;
      }
      if (matchesShortcut(event, textShortcut)) {
        event.preventDefault();
        // Like the global shortcut, an empty selection collects nothing.
        const text = getSelection().toString();
        if (text !== '') {
          Brindlet.post({ type: 'collectText', text: text });
        }
      }
    });

    window.addEventListener('resize', relayout);
  }

  window.BrindletFan = { start: start };
})();
