/*
 * Replaces the pasteboard's contents with our own, then calls noteOwnWrite(), which must come last
 * to see the finished write.
 */
#include "ClipboardControl.h"

#include "Pasteboard.h"

namespace brindlet {

void ClipboardControl::writeText(const std::string& text) {
  Pasteboard& board = pasteboard();
  board.clearContents();
  board.writeText(text);
  noteOwnWrite();
}

void ClipboardControl::writePNG(std::vector<std::uint8_t> png) {
  Pasteboard& board = pasteboard();
  board.clearContents();
  board.writePNG(std::move(png));
  noteOwnWrite();
}

}  // namespace brindlet
