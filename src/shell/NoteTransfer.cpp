#include "NoteTransfer.h"

#include "Bridge.h"
#include "BridgeMessages.h"
#include "ClipboardControl.h"
#include "DragSource.h"
#include "FanControl.h"
#include "FanViews.h"
#include "FileURI.h"
#include "FullPreview.h"
#include "FullPreviewRule.h"
#include "ImageLimits.h"
#include "PngReencoding.h"
#include "PointerControl.h"
#include "PreviewCache.h"
#include "RegularFile.h"
#include "SerialQueue.h"
#include "ShellState.h"
#include "StoreError.h"
#include "SystemError.h"

namespace brindlet {

namespace {

constexpr Size kNoteDragSize{100, 70};
constexpr Size kTextDragSize{80, 40};

// A note file is read as a file we did not write: only a regular file of at most the largest
// picture, opened without waiting, so a FIFO put in its place cannot hold the main loop.
std::vector<std::uint8_t> readNoteFile(const std::filesystem::path& file) {
  FileFailure why;
  const auto found = regularFileAt(file, &why);
  auto opened = found ? OpenedFile::open(*found, kMaxImageBytes, &why) : std::nullopt;
  std::vector<std::uint8_t> bytes(opened ? std::size_t(found->size) : 0);
  std::size_t filled = 0;
  while (opened) {
    if (filled == bytes.size()) {
      bytes.resize(bytes.size() + 64 * 1024);  // it grew since it was measured
    }
    const std::ptrdiff_t got = opened->read(bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      why = opened->failure();
      opened.reset();
    } else if (got == 0) {
      bytes.resize(filled);
      return bytes;
    } else {
      filled += std::size_t(got);
    }
  }
  throw SystemError(
      "Brindlet.NoteFile", int(why.kind),
      "The file \"" + file.filename().string() + "\" could not be read: " + why.reason);
}

}  // namespace

NoteTransfer::NoteTransfer(Bridge& bridge, FanControl& fan, const FanViews& fanViews,
                           ShellState::DragWriter state, const PointerControl& pointer,
                           ClipboardControl& clipboard, const PreviewCache& previews)
    : bridge_(bridge),
      fan_(fan),
      fanViews_(fanViews),
      state_(state.state()),
      write_(state),
      pointer_(pointer),
      clipboard_(clipboard),
      previews_(previews),
      previewQueue_(std::make_unique<SerialQueue>("app.brindlet.full-preview")) {}

NoteTransfer::~NoteTransfer() = default;

void NoteTransfer::copy(const InboxItem& item) {
  if (item.text) {
    clipboard_.writeText(*item.text);
    return;
  }
  // Read first: a vanished file must not cost the user what the clipboard held.
  clipboard_.writePNG(readNoteFile(item.fileURL));
}

void NoteTransfer::loadFullPreview(const InboxItem& item, WebView* view) {
  if (item.text || view == nullptr) {
    return;
  }
  const Waiter waiter{view, bridge_.readiness(view->identity())};
  if (const std::string* source = fullPreviews_.find(item)) {
    deliver(item.id, *source, waiter);
    return;
  }
  auto making = making_.find(item.id);
  if (making != making_.end() && making->second.note.contentHash == item.contentHash &&
      making->second.note.fileURL == item.fileURL) {
    making->second.waiting.push_back(waiter);
    return;
  }
  making_[item.id] = Making{item, {waiter}};
  const std::filesystem::path file = item.fileURL;
  std::function<std::string()> work = [file] {
    return fullPreviewDataURI(file, fullPreviewSendsFile, kFullPreviewMaxEdge);
  };
  std::function<void(std::string)> done = [this, item](std::string source) {
    fullPreviewDone(item, std::move(source));
  };
  previewQueue_->async(std::move(work), std::move(done));
}

void NoteTransfer::fullPreviewDone(const InboxItem& note, std::string source) {
  auto making = making_.find(note.id);
  if (making == making_.end() || making->second.note.contentHash != note.contentHash ||
      making->second.note.fileURL != note.fileURL) {
    return;  // the note changed or left meanwhile
  }
  const auto waiting = std::move(making->second.waiting);
  making_.erase(making);
  // Nothing is kept of a preview that could not be made: the next ask tries again.
  if (source.empty()) {
    return;
  }
  for (const auto& waiter : waiting) {
    deliver(note.id, source, waiter);
  }
  fullPreviews_.put(note, std::move(source));
}

void NoteTransfer::deliver(const std::string& id, const std::string& source, const Waiter& waiter) {
  // The readiness it had when asked: a view that went away or reloaded since gets nothing.
  if (source.empty() || waiter.readiness == 0 ||
      bridge_.readiness(waiter.view) != waiter.readiness) {
    return;
  }
  bridge_.send(previewImageMessage(id, source), waiter.view);
}

void NoteTransfer::keepFullPreviews(const std::vector<InboxItem>& current) {
  fullPreviews_.keepOnly(current);
  std::erase_if(making_, [&](const auto& entry) {
    return std::none_of(current.begin(), current.end(), [&](const InboxItem& item) {
      return item.id == entry.first && item.contentHash == entry.second.note.contentHash;
    });
  });
}

// The page asks once the pressed pointer has moved, which a busy web process may tell us only
// after the button went up: a drag begun then would stay stuck to the pointer.
std::optional<LocalEvent> NoteTransfer::heldPress() const {
  if (!pointer_.leftButtonHeld()) {
    return std::nullopt;
  }
  return pointer_.lastMouse();
}

void NoteTransfer::beginDrag(const InboxItem& item, NoteFileHold fileHold) {
  const auto press = heldPress();
  WebView* view = fanViews_.view();
  if (!press || view == nullptr || drag_) {
    return;
  }
  DragOffer offer{fileURIOf(std::filesystem::absolute(item.fileURL).string()), item.text};
  const auto thumbnail = !item.text ? previews_.cached(item.fileURL) : std::nullopt;
  const DragPicture picture{thumbnail, kNoteDragSize};
  write_.setDragging(true);
  fan_.cancelDismiss();
  drag_ = DragSession::begin(*view, *press, std::move(offer), picture, [this] { dragEnded(); });
  if (!drag_) {
    write_.setDragging(false);
    fan_.scheduleDismiss();
    return;
  }
  draggedFile_ = std::move(fileHold);
}

void NoteTransfer::beginTextDrag(const std::string& text) {
  const auto press = heldPress();
  WebView* view = fanViews_.view();
  if (!press || view == nullptr || drag_) {
    return;
  }
  write_.setDragging(true);
  fan_.cancelDismiss();
  drag_ = DragSession::begin(*view, *press, DragOffer{std::nullopt, text},
                             DragPicture{std::nullopt, kTextDragSize}, [this] { dragEnded(); });
  if (!drag_) {
    write_.setDragging(false);
    fan_.scheduleDismiss();
  }
}

void NoteTransfer::dragEnded() {
  // The receiver has taken the file by now (the drop's finish comes before the end).
  draggedFile_.release();
  write_.setDragging(false);
  fan_.scheduleDismiss();
  // The session ends itself from its own callback: release it on a later turn.
  endedDrag_ = MainQueue::async([this] { drag_.reset(); });
}

std::string imagePNG(std::span<const std::uint8_t> image) {
  auto reencoded = reencodeAsPNG(image);
  if (!reencoded) {
    throw StoreError::invalidImage();
  }
  return std::move(reencoded->png);
}

}  // namespace brindlet
