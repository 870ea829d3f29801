// The link to the native side: messages out through the "brindlet" handler, messages in through
// window.brindletReceive.
(function () {
  'use strict';

  const params = new URLSearchParams(window.location.search);
  const mode = params.get('mode') || 'rail';

  function post(message) {
    const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.brindlet;
    if (handler) {
      handler.postMessage(message);
    }
  }

  const listeners = [];
  window.brindletReceive = function (message) {
    if (!message || typeof message.type !== 'string') {
      return;
    }
    for (const listener of listeners) {
      listener(message);
    }
  };

  window.Brindlet = {
    mode: mode,
    post: post,
    onMessage: function (listener) { listeners.push(listener); },
  };
})();
