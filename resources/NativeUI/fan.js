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

    // A click is a mouse-down and mouse-up on the same card; it copies at once. Pressing on a
    // card outside its text and moving drags the note out as a file; pressing on selected
    // text and moving drags that text out. Pressing on unselected text selects it as usual.
    let pressed = null;
    document.addEventListener('mousedown', function (event) {
      const card = event.button === 0 ? event.target.closest('[data-note]') : null;
      pressed = card ? {
        id: card.dataset.note, x: event.clientX, y: event.clientY,
        drag: dragOf(event, card), dragging: false,
      } : null;
      if (pressed && pressed.drag && pressed.drag.type === 'dragText') {
        event.preventDefault();  // keeps the selection; the native side drags it
      }
    });
    function dragOf(event, card) {
      const selection = getSelection();
      const text = selection.toString();
      if (text !== '' && selection.rangeCount > 0 && card.contains(selection.anchorNode)) {
        for (const rect of selection.getRangeAt(0).getClientRects()) {
          if (event.clientX >= rect.left && event.clientX <= rect.right &&
              event.clientY >= rect.top && event.clientY <= rect.bottom) {
            return { type: 'dragText', text: text };
          }
        }
      }
      return event.target.closest('[data-note-text]') ? null : { type: 'drag', id: card.dataset.note };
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
