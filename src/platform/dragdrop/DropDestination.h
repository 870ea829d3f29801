#pragma once

// A transparent drag destination laid over a panel's web view (and, when asked, along the top
// edge of the screen). It takes file URI lists, image data of any format the image decoder
// reads, and plain text. A drop hands over what it offers without fetching any of it: the data
// is read later, off the main loop, over an X connection of its own, kind by kind and only as
// much as asked for, and the drag source is told the drop is finished (and whether anything was
// taken) when the reading is done.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Geometry.h"

namespace brindlet {

class NotePanel;
class PrivateXConnection;

enum class DropDataKind { FileURIs, ImageData, PlainText };

struct DropData {
  DropDataKind kind = DropDataKind::PlainText;
  std::vector<std::string> uris;    // FileURIs
  std::vector<std::uint8_t> image;  // ImageData: the encoded image
  std::string text;                 // PlainText: UTF-8 text
};

// How long all the reads of one drop may take together: a source that never sends its data
// must not hold the drop, and the strip at the top edge, for longer.
constexpr std::chrono::seconds kDropReadTime{3};

// What one drop offers. Copied freely; fetched on any thread.
class DropOffer {
 public:
  DropOffer(std::string displayName, std::uint32_t time,
            std::vector<std::pair<DropDataKind, std::string>> targets,
            std::chrono::steady_clock::time_point deadline)
      : displayName_(std::move(displayName)),
        time_(time),
        targets_(std::move(targets)),
        deadline_(deadline) {}

  // The offered kinds, in the order file URIs, image data, plain text.
  std::vector<DropDataKind> kinds() const;
  // Blocks until the source has sent one kind's data (call it off the main loop). Image data
  // and text longer than maxBytes are refused as soon as the transfer passes it; a URI list is
  // cut there instead, keeping the URIs that arrived whole. Nothing when the kind is not
  // offered, the source refuses, the drop's deadline passes, or `cancelled` turns true.
  std::optional<DropData> fetch(DropDataKind kind, std::size_t maxBytes,
                                const std::function<bool()>& cancelled = {}) const;

 private:
  std::string displayName_;
  std::uint32_t time_;
  std::vector<std::pair<DropDataKind, std::string>> targets_;
  // Shared by every fetch of the drop.
  std::chrono::steady_clock::time_point deadline_;
};

// Ends a drop: on the main thread, once. `taken` tells the source whether anything was taken.
using DropFinish = std::function<void(bool taken)>;

class DropDestination {
 public:
  // Covers the whole panel, above its web view; hidden. The panel may go first. With our private
  // connection, a drag offering a very long list of types is read only as far as we need.
  explicit DropDestination(NotePanel& panel,
                           std::shared_ptr<PrivateXConnection> connection = nullptr);
  DropDestination(const DropDestination&) = delete;
  DropDestination& operator=(const DropDestination&) = delete;
  // Drops not finished yet are finished as not taken.
  ~DropDestination();

  // Hidden, the panel's own content gets every drag. Hiding while a drag hovers or a drop is
  // being read waits until that drag is over, so a drop already under way is not lost.
  void setShown(bool shown);
  // While shown, it also takes drags in `band` (global points), a strip along the top edge of
  // the screen in a window over every other one, panels and docks included: the edge stays a
  // drop target whatever lies there. Nothing: over the panel only.
  void setEdgeBand(std::optional<Rect> band);
  bool isShown() const;
  // A drag hovers over it or a drop is being read.
  bool isBusy() const;

  // True when a drag offering something we take enters; false when it leaves or ends without
  // a drop (a drop is reported by onDrop instead).
  std::function<void(bool hovering)> onHoverChanged;
  // A drop: what it offers, and how to finish it once read. Without a handler a drop is
  // finished at once as not taken.
  std::function<void(DropOffer offer, DropFinish finish)> onDrop;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace brindlet
