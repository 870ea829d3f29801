#pragma once

// A panel's content as the mouse reaches it: whether it hears pointer motion while another
// application has the focus, and left-button events delivered straight to it, as the self-checks
// click a card.

#include "Geometry.h"

namespace brindlet {

class NotePanel;
class WebView;

enum class PanelMouseEvent { leftMouseDown, leftMouseUp, mouseMoved };

// The view inside the panel hears pointer motion (motion and crossing events).
bool panelAcceptsMouseMoved(const NotePanel& panel, const WebView& content);
// Delivers the event to the view synchronously, as the panel's window would dispatch it, at a
// point in window coordinates (points from the bottom-left corner). False when the panel has no
// window or the view is not in it.
bool sendPanelMouseEvent(NotePanel& panel, const WebView& content, PanelMouseEvent type,
                         Point windowPoint);

}  // namespace brindlet
