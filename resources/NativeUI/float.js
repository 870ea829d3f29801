// A floating note (mode "float"): one note to read, with a bar to move the window (mouse-down
// posts "moveFloat"), make it smaller or larger, fade it, copy it and close it.
(function () {
  'use strict';

  // face: a letter, or the name of a symbol (icons.js).
  function button(label, face, onClick) {
    const el = document.createElement('button');
    el.type = 'button';
    el.className = 'native-float-button';
    el.setAttribute('aria-label', label);
    if (face.length === 1) {
      el.textContent = face;
    } else {
      el.append(BrindletIcons.icon(face));
    }
    el.addEventListener('click', onClick);
    return el;
  }

  function start(root) {
    document.body.classList.add('native-float-page');
    const frame = document.createElement('div');
    frame.className = 'native-float';
    const bar = document.createElement('header');
    bar.className = 'native-float-bar';
    const title = document.createElement('span');
    title.className = 'native-float-title';
    const body = document.createElement('div');
    body.className = 'native-float-body';
    frame.append(bar, body);
    root.append(frame);

    let id = null;
    let shownId = null;
    const post = function (message) {
      if (id !== null) {
        Brindlet.post(Object.assign({ id: id }, message));
      }
    };

    const opacity = document.createElement('input');
    opacity.type = 'range';
    opacity.className = 'native-float-opacity';
    opacity.min = '50';
    opacity.max = '100';
    opacity.value = '100';
    opacity.setAttribute('aria-label', 'Opacity');
    opacity.addEventListener('input', function () {
      post({ type: 'setFloatOpacity', opacity: Number(opacity.value) / 100 });
    });

    // Only a picture has text to recognize.
    const recognize = button('Recognize text', 'T', function () {
      recognized.hidden = true;
      post({ type: 'ocr' });
    });
    recognize.hidden = true;
    const recognized = document.createElement('div');
    recognized.className = 'native-float-ocr';
    recognized.hidden = true;
    frame.append(recognized);

    bar.append(
      title,
      recognize,
      button('Smaller', 'smaller', function () { post({ type: 'resizeFloat', delta: -1 }); }),
      button('Larger', 'larger', function () { post({ type: 'resizeFloat', delta: 1 }); }),
      opacity,
      button('Copy', 'copy', function () { post({ type: 'copy' }); }),
      button('Close', 'close', function () { post({ type: 'closeFloat' }); }));

    // The bar moves the window; its controls keep their clicks.
    bar.addEventListener('mousedown', function (event) {
      if (event.button === 0 && !event.target.closest('button, input')) {
        post({ type: 'moveFloat' });
      }
    });

    // The full picture decodes to its whole size however small the window: it replaces the
    // thumbnail only once the window shows more pixels than the thumbnail has.
    let fullSrc = null;
    function showFullWhenLarger() {
      const image = body.querySelector('img');
      if (!image || fullSrc === null || (!image.dataset.full && !image.complete)) {
        return;
      }
      const scale = window.devicePixelRatio || 1;
      if (image.dataset.full || !image.naturalWidth ||
          (image.clientWidth * scale > image.naturalWidth &&
           image.clientHeight * scale > image.naturalHeight)) {
        image.dataset.full = 'true';
        if (image.getAttribute('src') !== fullSrc) {
          image.src = fullSrc;
        }
      }
    }
    window.addEventListener('resize', showFullWhenLarger);

    function show(item) {
      title.textContent = item.title || '';
      recognize.hidden = item.kind !== 'image';
      recognize.setAttribute('aria-label', BrindletTexts.word('recognize'));
      recognize.title = BrindletTexts.word('recognize');
      if (shownId !== item.id) {
        recognized.hidden = true;
      }
      if (item.kind === 'image') {
        let image = body.querySelector('img');
        if (!image || shownId !== item.id) {
          body.replaceChildren();
          fullSrc = null;
          image = document.createElement('img');
          image.draggable = false;
          image.alt = item.title || '';
          image.addEventListener('load', showFullWhenLarger);
          image.addEventListener('error', showFullWhenLarger);
          body.append(image);
        }
        // The full picture, once shown, stays until the note changes.
        if (typeof item.preview === 'string' && !image.dataset.full &&
            image.getAttribute('src') !== item.preview) {
          image.src = item.preview;
        }
      } else {
        let text = body.querySelector('.native-float-text');
        if (!text) {
          body.replaceChildren();
          text = document.createElement('div');
          text.className = 'native-float-text';
          body.append(text);
        }
        if (text.textContent !== item.text) {
          text.textContent = typeof item.text === 'string' ? item.text : '';
        }
      }
      shownId = item.id;
    }

    Brindlet.onMessage(function (message) {
      if (message.type === 'floatNote' && message.item) {
        id = message.item.id;
        document.body.dataset.appearance = message.appearance;
        document.documentElement.lang = message.locale;
        BrindletTexts.setLocale(message.locale);
        document.body.classList.toggle('reduced-motion', message.reducedMotion === true);
        if (typeof message.opacity === 'number' && document.activeElement !== opacity) {
          opacity.value = String(Math.round(message.opacity * 100));
        }
        show(message.item);
      } else if (message.type === 'previewImage' && message.id === id) {
        if (typeof message.src === 'string') {
          fullSrc = message.src;
          showFullWhenLarger();
        }
      } else if (message.type === 'ocrResult' && message.id === id) {
        const failed = typeof message.error === 'string';
        recognized.classList.toggle('is-error', failed);
        recognized.textContent = failed ? message.error : String(message.text || '');
        recognized.hidden = false;
      }
    });
  }

  window.BrindletFloat = { start: start };
})();
