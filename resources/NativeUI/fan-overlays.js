// The parts of the fan that are not cards: the empty state with its quick-note button, the
// quick-note composer, the reading surface (preview) and the error line.
(function () {
  'use strict';

  function element(tag, className, attributes) {
    const el = document.createElement(tag);
    el.className = className;
    Object.assign(el.dataset, attributes || {});
    return el;
  }

  function create(fan, hooks) {
    // Empty state.
    const emptyWrap = element('div', 'native-empty');
    const emptyText = element('p', 'native-empty-text', { text: 'empty' });
    const emptyAdd = element('button', 'native-empty-add', { text: 'quickNote' });
    emptyAdd.type = 'button';
    emptyWrap.append(emptyText, emptyAdd);

    // Composer.
    const composer = element('form', 'native-composer', { nativeRegion: '__composer' });
    const field = element('textarea', 'native-composer-field', { textPlaceholder: 'placeholder' });
    field.rows = 4;
    const submit = element('button', 'native-composer-add', { text: 'add' });
    submit.type = 'submit';
    composer.append(field, submit);
    composer.hidden = true;

    // Reading surface.
    const preview = element('section', 'native-preview', { nativeRegion: '__preview' });
    const previewClose = element('button', 'native-preview-close', { textLabel: 'close' });
    previewClose.type = 'button';
    previewClose.append(BrindletIcons.icon('close'));
    // Tears the previewed note off into a floating window.
    const previewFloat = element('button', 'native-preview-float');
    previewFloat.type = 'button';
    previewFloat.setAttribute('aria-label', 'Float');
    previewFloat.append(BrindletIcons.icon('float'));
    const previewBody = element('div', 'native-preview-body');
    preview.append(previewClose, previewFloat, previewBody);
    preview.hidden = true;
    let previewId = null;

    const toast = element('p', 'native-toast');
    toast.setAttribute('role', 'status');
    toast.hidden = true;
    let toastTimer = 0;

    fan.append(emptyWrap, composer, preview, toast);

    emptyAdd.addEventListener('click', function () {
      hooks.post({ type: 'beginCompose' });
      openComposer();
    });
    composer.addEventListener('submit', function (event) {
      event.preventDefault();
      submitComposer();
    });
    field.addEventListener('keydown', function (event) {
      if (event.key === 'Enter' && !event.shiftKey && !event.isComposing) {
        event.preventDefault();
        submitComposer();
      }
    });
    previewClose.addEventListener('click', function () { closePreview(true); });
    previewFloat.addEventListener('click', function () {
      const id = previewId;
      if (id !== null) {
        hidePreview();
        hooks.post({ type: 'float', id: id });
        hooks.changed();
      }
    });

    function openComposer() {
      composer.hidden = false;
      field.value = '';
      field.focus({ preventScroll: true });
      hooks.changed();
    }

    function closeComposer(tellNative) {
      if (composer.hidden) {
        return;
      }
      composer.hidden = true;
      if (tellNative) {
        hooks.post({ type: 'endCompose' });
      }
      hooks.changed();
    }

    // Blank text is not a note: the composer stays open until there is something to add.
    function submitComposer() {
      const text = field.value;
      if (text.trim() === '') {
        return;
      }
      composer.hidden = true;
      hooks.post({ type: 'createText', text: text });
      hooks.changed();
    }

    function showPreviewOf(note) {
      previewBody.replaceChildren();
      if (note.kind === 'image') {
        const image = document.createElement('img');
        image.alt = note.title || '';
        image.draggable = false;
        if (note.preview) {
          image.src = note.preview;
        }
        previewBody.append(image);
      } else {
        const text = element('div', 'native-preview-text');
        text.textContent = typeof note.text === 'string' ? note.text : (note.title || '');
        previewBody.append(text);
      }
    }

    function openPreview(note) {
      previewId = note.id;
      showPreviewOf(note);
      preview.hidden = false;
      hooks.post({ type: 'preview', id: note.id });
      hooks.changed();
    }

    function hidePreview() {
      preview.hidden = true;
      previewId = null;
      previewBody.replaceChildren();
    }

    function closePreview(tellNative) {
      if (preview.hidden) {
        return;
      }
      hidePreview();
      if (tellNative) {
        hooks.post({ type: 'closePreview' });
      }
      hooks.changed();
    }

    // The full-size picture replaces the thumbnail when it arrives for the open preview.
    function showFullImage(id, src) {
      const image = previewBody.querySelector('img');
      if (id === previewId && image && typeof src === 'string') {
        image.src = src;
      }
    }

    function showError(message) {
      toast.textContent = message;
      toast.hidden = false;
      clearTimeout(toastTimer);
      toastTimer = setTimeout(function () { toast.hidden = true; }, 6000);
    }

    // Escape closes the reading surface first, else the composer.
    function escape() {
      if (!preview.hidden) {
        closePreview(true);
        return true;
      }
      if (!composer.hidden) {
        closeComposer(true);
        return true;
      }
      return false;
    }

    // After each push: the empty state shows only in an open, empty fan without composer;
    // a collapsed fan drops its overlays (the native side has already cleared its flags).
    function sync(open, notes) {
      const previewGone = previewId !== null &&
        !notes.some(function (note) { return note.id === previewId; });
      if (!open || previewGone) {
        hidePreview();
      }
      if (!open) {
        composer.hidden = true;
      }
      emptyWrap.hidden = !(open && notes.length === 0 && composer.hidden);
    }

    // Special surfaces, in the order the native side should prefer them.
    function regions() {
      const list = [];
      if (!preview.hidden) {
        list.push({ id: '__preview', el: preview });
      }
      if (!composer.hidden) {
        list.push({ id: '__composer', el: composer });
      }
      if (!emptyWrap.hidden) {
        list.push({ id: '__compose-trigger', el: emptyAdd });
        list.push({ id: '__empty-wrap', el: emptyWrap });
      }
      return list;
    }

    return {
      previewing: function () { return !preview.hidden; },
      openPreview: openPreview,
      showFullImage: showFullImage,
      showError: showError,
      escape: escape,
      sync: sync,
      regions: regions,
    };
  }

  window.BrindletFanOverlays = { create: create };
})();
