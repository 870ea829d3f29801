#include "MessagePieces.h"

#include <algorithm>

namespace brindlet {

// The pieces of one message are kept until its last one, then parsed as one text. A piece that
// does not follow the one before (a load in between dropped the start) drops the message.
// A message that came in pieces reaches the page on a task of its own after the one that parsed
// it, and any message after it waits its turn behind it.
const char* const kPieceAssemblyScript = R"JS((() => {
  'use strict';
  const later = window.setTimeout.bind(window);
  let current = -1;
  let parts = [];
  const waiting = [];
  function handOnWaiting() {
    const message = waiting.shift();
    if (waiting.length > 0) {
      later(handOnWaiting);
    }
    window.brindletReceive(message);
  }
  function handOn(message, ownTask) {
    if (waiting.length === 0 && !ownTask) {
      window.brindletReceive(message);
      return;
    }
    waiting.push(message);
    if (waiting.length === 1) {
      later(handOnWaiting);
    }
  }
  Object.defineProperty(window, 'brindletReceiveWhole', {
    value: function (text) {
      handOn(JSON.parse(text), false);
    },
  });
  Object.defineProperty(window, 'brindletReceivePiece', {
    value: function (message, index, count, piece) {
      if (index === 0) {
        current = message;
        parts = [];
      } else if (message !== current || index !== parts.length) {
        current = -1;
        parts = [];
        return;
      }
      parts.push(piece);
      if (parts.length < count) {
        return;
      }
      const text = parts.join('');
      current = -1;
      parts = [];
      handOn(JSON.parse(text), true);
    },
  });
})();)JS";

namespace {

bool continuesCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::vector<std::string_view> messagePieces(std::string_view text, std::size_t most) {
  most = std::max<std::size_t>(most, 4);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + most);
    // Back to the first byte of the character the cut would split (at most three bytes back).
    while (end < text.size() && end > start + 1 && continuesCharacter(text[end])) {
      --end;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

}  // namespace brindlet
