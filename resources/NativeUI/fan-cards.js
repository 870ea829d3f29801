// The arms and cards of the fan, kept per note id so that later pushes update them in place:
// a card is built once (its arrival animation plays once) and its text node is only rewritten
// when the text changed (a selection inside it survives).
(function () {
  'use strict';

  // Only this many cards show; the native side uses the first 12 surfaces.
  const kVisibleCards = 12;
  // How long a new card keeps its arrival marker (--drop-distance) after its first frame; longer
  // than the animation.
  const kFreshMillis = 1200;

  function create(container) {
    const arms = new Map();   // id -> { arm, card, note }
    let placed = [];          // front first: { id, arm, card, x, y, width, height, angle }

    function buildArm(note) {
      const arm = document.createElement('div');
      // Placed without sliding in from the corner; see arrange().
      arm.className = 'native-arm is-placing';
      arm.dataset.arm = note.id;

      const card = document.createElement('div');
      card.className = 'native-card native-card--' + (note.kind === 'image' ? 'image' : 'text');
      card.dataset.note = note.id;
      card.tabIndex = -1;
      if (note.kind === 'image') {
        const image = document.createElement('img');
        image.draggable = false;
        image.alt = note.title || '';
        card.append(image);
      } else {
        const text = document.createElement('div');
        text.className = 'native-card-text';
        text.dataset.noteText = '';
        card.append(text);
      }

      // The pointer's way to the full preview; the remove button stays the arm's last.
      const open = document.createElement('button');
      open.type = 'button';
      open.className = 'native-card-open';
      open.dataset.textLabel = 'preview';
      open.append(BrindletIcons.icon('preview'));

      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'native-card-remove';
      remove.dataset.textLabel = 'remove';
      remove.append(BrindletIcons.icon('close'));

      arm.append(card, open, remove);
      card.classList.add('is-fresh');
      // Counted from the card's first frame, not from the push: a page that draws its next
      // frame late (a busy machine, a view not yet shown) still plays the arrival.
      requestAnimationFrame(function () {
        setTimeout(function () { card.classList.remove('is-fresh'); }, kFreshMillis);
      });
      return { arm: arm, card: card, note: null, preview: null };
    }

    function fill(entry, note) {
      const card = entry.card;
      if (note.kind === 'image') {
        // The notes' model owns the thumbnail's object URL.
        if (note.preview && entry.preview !== note.preview) {
          entry.preview = note.preview;
          card.firstElementChild.src = note.preview;
        }
        card.classList.toggle('is-missing', !note.preview);
        card.dataset.title = note.title || '';
        if (note.width > 0 && note.height > 0) {
          // Height follows the picture, within what the fan has room for.
          const height = Math.round(Math.min(180, Math.max(90, (160 * note.height) / note.width)));
          card.style.height = height + 'px';
        }
      } else {
        const shown = typeof note.text === 'string' ? note.text : (note.title || '');
        const text = card.firstElementChild;
        if (text.textContent !== shown) {
          text.textContent = shown;
        }
      }
      entry.note = note;
    }

    // notes: oldest first, with their contents merged in.
    function render(notes) {
      const live = new Set(notes.map(function (note) { return note.id; }));
      for (const [id, entry] of arms) {
        if (!live.has(id)) {
          entry.arm.remove();
          arms.delete(id);
        }
      }
      notes.forEach(function (note, index) {
        let entry = arms.get(note.id);
        if (!entry) {
          entry = buildArm(note);
          arms.set(note.id, entry);
        }
        fill(entry, note);
        // Move only what is out of place: moving a node restarts its animation.
        if (container.children[index] !== entry.arm) {
          container.insertBefore(entry.arm, container.children[index] || null);
        }
      });
    }

    // Places the newest cards and hides the rest.
    function arrange(notes, viewWidth, open) {
      const shown = notes.slice(-kVisibleCards).reverse();
      const sizes = shown.map(function (note) {
        const card = arms.get(note.id).card;
        return { width: card.offsetWidth, height: card.offsetHeight };
      });
      const spots = BrindletFanLayout.place(sizes, viewWidth);
      const visible = new Set();
      placed = shown.map(function (note, rank) {
        const entry = arms.get(note.id);
        const spot = spots[rank];
        const size = sizes[rank];
        const style = entry.arm.style;
        style.setProperty('--x', (spot.x - size.width / 2) + 'px');
        style.setProperty('--y', (spot.y - size.height / 2) + 'px');
        style.setProperty('--turn', spot.angle + 'deg');
        style.zIndex = String(kVisibleCards - rank);
        visible.add(note.id);
        return {
          id: note.id, arm: entry.arm, card: entry.card,
          x: spot.x, y: spot.y, width: size.width, height: size.height, angle: spot.angle,
        };
      });
      for (const [id, entry] of arms) {
        const isShown = visible.has(id);
        entry.arm.classList.toggle('is-stowed', !isShown);
        entry.arm.setAttribute('aria-hidden', String(!(isShown && open)));
        entry.card.dataset.focus = String(placed.length > 0 && placed[0].id === id);
        entry.card.tabIndex = placed.length > 0 && placed[0].id === id ? 0 : -1;
      }
      // New arms take their first place without a transition; later moves glide.
      const placing = container.querySelectorAll('.is-placing');
      if (placing.length > 0) {
        void container.offsetWidth;
        placing.forEach(function (arm) { arm.classList.remove('is-placing'); });
      }
    }

    return {
      render: render,
      arrange: arrange,
      placed: function () { return placed; },
      note: function (id) { const entry = arms.get(id); return entry ? entry.note : null; },
      arm: function (id) { const entry = arms.get(id); return entry ? entry.arm : null; },
    };
  }

  window.BrindletFanCards = { create: create };
})();
