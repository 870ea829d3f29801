#pragma once

// A transparent drag destination laid over a panel's web view. It takes file URI lists, image
// data of any format the image decoder reads, and plain text, and reports what a drop offers
// one kind at a time, so nothing is fetched from the drag source that is not needed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brindlet {

class NotePanel;

enum class DropDataKind { FileURIs, ImageData, PlainText };

struct DropData {
  DropDataKind kind = DropDataKind::PlainText;
  std::vector<std::string> uris;  // FileURIs
  std::string bytes;              // ImageData: the encoded image; PlainText: UTF-8 text
};

class DropDestination {
 public:
  // Covers the whole panel, above its web view; hidden. The panel may go first.
  explicit DropDestination(NotePanel& panel);
  DropDestination(const DropDestination&) = delete;
  DropDestination& operator=(const DropDestination&) = delete;
  ~DropDestination();

  // Hidden, the panel's own content gets every drag. Hiding while a drag hovers or a drop is
  // being read waits until that drag is over, so a drop already under way is not lost.
  void setShown(bool shown);
  bool isShown() const;
  // A drag hovers over it or its drop is being read.
  bool isBusy() const;

  // True when a drag offering something we take enters; false when it leaves or ends without
  // a drop (a drop reports onDropEnded instead).
  std::function<void(bool hovering)> onHoverChanged;
  // The offered kinds of a drop in the order file URIs, image data, plain text; the next kind
  // is fetched only when the handler returns false (took nothing).
  std::function<bool(const DropData& data)> onData;
  // The drop is over; `taken` when a handler took something.
  std::function<void(bool taken)> onDropEnded;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brindlet
