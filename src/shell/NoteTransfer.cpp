#include "NoteTransfer.h"

#include "Bridge.h"

namespace brindlet {

NoteTransfer::NoteTransfer(Bridge& bridge) : bridge_(bridge) {}

// The pasteboards and drag sessions arrive with the copy and drag-out work.
void NoteTransfer::copy(const InboxItem&) {}
void NoteTransfer::copyText(const std::string&) {}
void NoteTransfer::loadFullPreview(const InboxItem&, WebView*) {}
void NoteTransfer::beginDrag(const InboxItem&) {}
void NoteTransfer::beginTextDrag(const std::string&) {}

}  // namespace brindlet
