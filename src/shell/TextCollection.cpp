/*
 * Turns the selected text into a stored note. The first request builds the capture, whose
 * callbacks read the fan page's own selection, pass found text to pinSelection() or report an
 * error. A kept note is also written to the clipboard and announced as an arrival; a refused one
 * ends in selectionError(), which announces an arrival too and then sends the message to the
 * pages.
 */
#include "TextCollection.h"

#include "Arrival.h"
#include "Bridge.h"
#include "ClipboardControl.h"
#include "FanControl.h"
#include "FanViews.h"
#include "NotePanel.h"
#include "Presentation.h"
#include "SelectedTextCapture.h"
#include "SessionStore.h"
#include "StoreError.h"
#include "SystemError.h"
#include "TextRules.h"
#include "Version.h"
#include "WebView.h"

namespace brindlet {
namespace {

// Counted in bytes, not characters: 21845 Chinese characters of three UTF-8 bytes each make 65535
// and pass, one more is refused.
constexpr std::size_t kMaxTextBytes = 65536;

}  // namespace

TextCollection::TextCollection(SessionStore& notes, FanControl& fan, const FanViews& fanViews,
                               Arrival& arrival, Bridge& bridge, const Presentation& presentation,
                               ClipboardControl& clipboard)
    : notes_(notes),
      fan_(fan),
      fanViews_(fanViews),
      arrival_(arrival),
      bridge_(bridge),
      presentation_(presentation),
      clipboard_(clipboard) {}

TextCollection::~TextCollection() = default;

void TextCollection::collectSelectedText() {
  if (!capture_) {
    capture_ = std::make_unique<SelectedTextCapture>(SelectedTextCapture::Callbacks{
        .readPageSelection =
            [this](SelectedTextCapture::PageSelectionHandler done) {
              WebView* view = fanViews_.view();
              if (view == nullptr) {
                // Each path through this callback answers done: null stands for no page, a failed
                // script or a result that is not a string.
                done(std::nullopt);
                return;
              }
              view->evaluateScript("window.getSelection().toString()",
                                   [done](std::optional<nlohmann::json> value, const std::string&) {
                                     if (value && value->is_string()) {
                                       done(value->get<std::string>());
                                     } else {
                                       done(std::nullopt);
                                     }
                                   });
            },
        .pinSelection = [this](const std::string& text) { pinSelection(text); },
        .selectionError =
            [this](const SelectionError& error) {
              selectionError(presentation_.label(*error.errorKey(), error.chineseText()));
            }});
  }
  capture_->collectSelectedText();
}

void TextCollection::pinSelection(const std::string& text) {
  try {
    if (text.size() > kMaxTextBytes || trimWhitespaceAndNewlines(text).empty()) {
      throw StoreError::invalidText();
    }
    // Comes before addText(), which is given the id of the active screen, so a hidden fan has its
    // screen chosen first.
    fan_.chooseScreenIfHidden();
    notes_.addText(text, displayID(fan_.activeScreen()));
  } catch (const std::exception& failure) {
    selectionError(failure.what());
    return;
  }
  // Reached only once the note is stored, so refused text leaves the clipboard alone.
  clipboard_.writeText(text);
  arrival_.arrived();
}

void TextCollection::selectionError(const std::string& message) {
  arrival_.arrived();
  bridge_.error(SystemError("Brindlet.Selection", 1, message));
}

}  // namespace brindlet
