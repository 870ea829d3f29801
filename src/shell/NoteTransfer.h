#pragma once

// Notes leaving the fan: the full preview, copying to the clipboard and dragging out as files.

#include <string>

namespace brindlet {

class Bridge;
class WebView;
struct InboxItem;

class NoteTransfer {
 public:
  explicit NoteTransfer(Bridge& bridge);

  void copy(const InboxItem& item);
  void copyText(const std::string& text);
  void loadFullPreview(const InboxItem& item, WebView* view);
  void beginDrag(const InboxItem& item);
  void beginTextDrag(const std::string& text);

 private:
  Bridge& bridge_;
};

}  // namespace brindlet
