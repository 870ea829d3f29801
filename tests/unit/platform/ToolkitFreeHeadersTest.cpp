// The platform headers the shell includes must name no toolkit type. This file is compiled with
// no toolkit on the include path (an include of GTK, WebKit, Xlib or cairo fails), and it takes
// the toolkit's type names for itself (a typedef of one of them in a header clashes).

#include "AppPaths.h"
#include "Application.h"
#include "Bitmap.h"
#include "BridgeScripts.h"
#include "DragPasteboard.h"
#include "DragSource.h"
#include "EditingCommands.h"
#include "EventMonitor.h"
#include "FullPreview.h"
#include "FullScreen.h"
#include "Image.h"
#include "MainMenu.h"
#include "MainQueue.h"
#include "MaterialView.h"
#include "NotePanel.h"
#include "PanelCornerClip.h"
#include "PanelMouse.h"
#include "PanelWindowing.h"
#include "Pasteboard.h"
#include "PreferredLanguages.h"
#include "ReducedMotion.h"
#include "SampleImage.h"
#include "Screens.h"
#include "SleepObserver.h"
#include "StatusIconRendering.h"
#include "StatusItem.h"
#include "StatusNotifierItem.h"
#include "StatusSymbol.h"
#include "Task.h"
#include "TextImage.h"
#include "Thumbnail.h"
#include "TrayAppearance.h"
#include "UserDefaults.h"
#include "WebView.h"
#include "WindowDragSurface.h"
#include "WindowFocus.h"
#include "WindowSnapshot.h"
#include "WindowStacking.h"
#include "X11Desktop.h"

struct GtkWidget;
struct GtkWindow;
struct GdkWindow;
struct GdkEvent;
struct WebKitWebView;
struct cairo_t;
struct cairo_surface_t;
struct Display;
union XEvent;
