// The status item where a StatusNotifierWatcher is on the session bus (our small SNI tray): it
// registers there instead of docking in the XEmbed tray, publishes its symbol and state (its
// pixmaps in the desktop's colour scheme, followed live), and opens the popup where the host
// activates it; XEmbed takes over whenever the watcher goes.

// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DispatchTestDelegate.h"
#include "FakeSettingsPortal.h"
#include "PreferencesStore.h"
#include "Screens.h"
#include "SessionBusClient.h"
#include "StatusIconRendering.h"
#include "StatusItemInternals.h"
#include "StatusNotifierItem.h"
#include "StatusSymbol.h"
#include "TrayAppearance.h"
#include "TrayGeometry.h"

#if defined(BRINDLET_SNI_TRAY) && defined(BRINDLET_TRAY_HOST)

namespace brindlet {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::DelegateHarness;
using testing::FakeSettingsPortal;
using testing::runUntil;
using testing::SessionBusClient;
using testing::spin;

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// One row of the item's menu, as a DBusMenu host reads it.
struct MenuRow {
  int id = 0;
  std::string label;
  bool separator = false;
  std::optional<bool> checked;  // set for rows with a check mark
};

// ARGB32 bytes in network order, as an item publishes them.
// The symbol as hosts receive it: ARGB, not premultiplied.
std::string argbOf(const Bitmap& bitmap) {
  std::string argb;
  for (std::size_t i = 0; i + 3 < bitmap.rgba.size(); i += 4) {
    argb += {char(bitmap.rgba[i + 3]), char(bitmap.rgba[i]), char(bitmap.rgba[i + 1]),
             char(bitmap.rgba[i + 2])};
  }
  return argb;
}

// The published pixmaps by size: width → ARGB bytes (every pixmap is square).
std::map<int, std::string> pixmapsBySize(GVariant* pixmaps) {
  std::map<int, std::string> found;
  GVariantIter iter;
  g_variant_iter_init(&iter, pixmaps);
  gint width = 0;
  gint height = 0;
  GVariant* data = nullptr;
  while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &data)) {
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(data, &length, 1));
    EXPECT_EQ(width, height);
    found[width] = std::string(bytes, length);
    g_variant_unref(data);
  }
  return found;
}

int maxAlpha(const std::string& argb) {
  int alpha = 0;
  for (std::size_t i = 0; i < argb.size(); i += 4) {
    alpha = std::max(alpha, int(static_cast<unsigned char>(argb[i])));
  }
  return alpha;
}

std::string stringOf(const GVariantPtr& value) {
  return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)
             ? g_variant_get_string(value.get(), nullptr)
             : "(missing)";
}

class StatusNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gdk_display_get_default(), nullptr) << "the test main opens the display";
  }

  void startSniTray() {
    sniTray = std::make_unique<ChildProcess>(std::vector{BRINDLET_SNI_TRAY});
    ASSERT_TRUE(runUntil([&] { return bus.nameHasOwner(kWatcher); }, 10));
  }
  void stopSniTray() {
    sniTray.reset();
    ASSERT_TRUE(runUntil([&] { return !bus.nameHasOwner(kWatcher); }, 10));
  }
  void startTrayHost() {
    trayHost = std::make_unique<ChildProcess>(std::vector{BRINDLET_TRAY_HOST});
  }
  void startDelegate() {
    harness = std::make_unique<DelegateHarness>();
    ASSERT_TRUE(harness->startFan());
  }
  Tray& tray() { return harness->delegate().tray(); }
  const StatusItem& item() { return *tray().statusItem(); }
  // The XEmbed icon exists only while it is meant to show.
  GtkStatusIcon* xembedIcon() { return statusItemIcon(item()); }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  bool xembedVisible() { return xembedIcon() && gtk_status_icon_get_visible(xembedIcon()); }
  bool xembedShown() { return xembedVisible() && gtk_status_icon_is_embedded(xembedIcon()); }
  G_GNUC_END_IGNORE_DEPRECATIONS

  // Waits until the watcher lists exactly one item, and remembers its bus name.
  ::testing::AssertionResult registered() {
    if (!runUntil([&] { return registeredStatusNotifierItems(bus).size() == 1; }, 10)) {
      return ::testing::AssertionFailure()
             << registeredStatusNotifierItems(bus).size() << " items registered";
    }
    const std::string key = registeredStatusNotifierItems(bus).front();
    service = key.substr(0, key.find('/'));
    if (key.substr(service.size()) != kItemPath) {
      return ::testing::AssertionFailure() << "registered as " << key;
    }
    return ::testing::AssertionSuccess();
  }
  std::map<std::string, GVariantPtr> itemProperties() {
    return bus.properties(service, kItemPath, kItemInterface);
  }
  void call(const char* method, GVariant* parameters) {
    ASSERT_TRUE(bus.call(service, kItemPath, kItemInterface, method, parameters));
    spin(0.2);  // a fixed wait: what a call must not change (the wheel) has had its chance
  }
  // The menu's rows as a host lays it out: GetLayout of the root, every level.
  std::vector<MenuRow> menuRows() {
    std::vector<MenuRow> rows;
    auto reply = bus.call(service, kMenuPath, kMenuInterface, "GetLayout",
                          g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (!reply) {
      return rows;
    }
    GVariantPtr layout = GVariantPtr::adopt(g_variant_get_child_value(reply.get(), 1));
    GVariantPtr children = GVariantPtr::adopt(g_variant_get_child_value(layout.get(), 2));
    for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
      GVariantPtr boxed = GVariantPtr::adopt(g_variant_get_child_value(children.get(), i));
      GVariantPtr child = GVariantPtr::adopt(g_variant_get_variant(boxed.get()));
      MenuRow row;
      GVariantPtr properties = GVariantPtr::adopt(g_variant_get_child_value(child.get(), 1));
      g_variant_get_child(child.get(), 0, "i", &row.id);
      const gchar* text = nullptr;
      if (g_variant_lookup(properties.get(), "label", "&s", &text)) {
        row.label = text;
      }
      if (g_variant_lookup(properties.get(), "type", "&s", &text)) {
        row.separator = std::string(text) == "separator";
      }
      gint state = 0;
      if (g_variant_lookup(properties.get(), "toggle-type", "&s", &text) &&
          std::string(text) == "checkmark" &&
          g_variant_lookup(properties.get(), "toggle-state", "i", &state)) {
        row.checked = state == 1;
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::optional<MenuRow> menuRow(const std::string& label) {
    for (const MenuRow& row : menuRows()) {
      if (row.label == label) {
        return row;
      }
    }
    return std::nullopt;
  }
  // A host's click on a row.
  void choose(const MenuRow& row) {
    ASSERT_TRUE(bus.call(service, kMenuPath, kMenuInterface, "Event",
                         g_variant_new("(isvu)", row.id, "clicked", g_variant_new_int32(0), 0u)));
  }

  // The square the popup is placed against for a host's point.
  static Rect anchorFor(int x, int y) {
    return Screens::rootCoordinates().fromRoot(Rect{x - 12.0, y - 12.0, 24, 24});
  }
  Rect visibleFrame() { return Screens::main()->visibleFrame; }
  // The published pixmap of one size; empty when there is none.
  std::string pixmapOf(int size) {
    auto properties = itemProperties();
    if (!properties["IconPixmap"]) {
      return {};
    }
    const auto pixmaps = pixmapsBySize(properties["IconPixmap"].get());
    return pixmaps.count(size) ? pixmaps.at(size) : std::string();
  }
  // Waits until every published pixmap is the symbol in these inks.
  ::testing::AssertionResult pixmapsIn(const SymbolInks& inks, bool pinned = false) {
    const auto drawn = [&] {
      for (const int size : {16, 22, 24, 32, 48}) {
        if (pixmapOf(size) != argbOf(drawStatusSymbol(size, pinned, 1.0, inks))) {
          return false;
        }
      }
      return true;
    };
    if (runUntil(drawn, 10)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pixmaps are not in the expected inks";
  }

  const SymbolInks outlined = panelSymbolInks(ColorScheme::unknown);
  const SymbolInks lightInk = panelSymbolInks(ColorScheme::dark);
  const SymbolInks darkInk = panelSymbolInks(ColorScheme::light);

  SessionBusClient bus;
  std::string service;
  std::unique_ptr<ChildProcess> trayHost;
  std::unique_ptr<ChildProcess> sniTray;
  std::unique_ptr<DelegateHarness> harness;
};

TEST_F(StatusNotifierTest, RegistersWithTheWatcherInsteadOfDockingAndPublishesTheItem) {
  startTrayHost();
  startSniTray();
  startDelegate();
  ASSERT_TRUE(registered());
  EXPECT_TRUE(item().isEmbedded());
  EXPECT_TRUE(item().isVisible());
  spin(1);  // a fixed wait: no XEmbed icon must show beside the item
  EXPECT_FALSE(xembedShown());
  EXPECT_EQ(registeredStatusNotifierItems(bus).size(), 1u);

  auto properties = itemProperties();
  EXPECT_EQ(stringOf(properties["Id"]), "brindlet");
  EXPECT_EQ(stringOf(properties["Title"]), "Orvenna · Kestrap");
  EXPECT_EQ(stringOf(properties["Category"]), "ApplicationStatus");
  EXPECT_EQ(stringOf(properties["Status"]), "Active");
  EXPECT_EQ(stringOf(properties["IconName"]), "brindlet-status-symbolic");
  EXPECT_EQ(fs::path(stringOf(properties["IconThemePath"])).filename(), "icons");
  ASSERT_TRUE(properties["ItemIsMenu"]);
  // A left click opens our popup; a host's right-click menu is the one Menu names.
  EXPECT_FALSE(g_variant_get_boolean(properties["ItemIsMenu"].get()));
  ASSERT_TRUE(properties["Menu"]);
  EXPECT_STREQ(g_variant_get_string(properties["Menu"].get(), nullptr), kMenuPath);
  ASSERT_TRUE(properties["ToolTip"]);
  const gchar* tipTitle = nullptr;
  g_variant_get_child(properties["ToolTip"].get(), 2, "&s", &tipTitle);
  EXPECT_STREQ(tipTitle, "Orvenna · Kestrap");

  ASSERT_TRUE(properties["IconPixmap"]);
  const auto pixmaps = pixmapsBySize(properties["IconPixmap"].get());
  for (const int size : {16, 22, 24, 32, 48}) {
    ASSERT_EQ(pixmaps.count(size), 1u) << size;
    // No colour scheme is published here: the outlined symbol.
    EXPECT_EQ(pixmaps.at(size), argbOf(drawStatusSymbol(size, false, 1.0, outlined))) << size;
  }
}

TEST_F(StatusNotifierTest, PublishesThePinnedAndDimmedIconsOnEveryChangeOfTheStatePush) {
  startSniTray();
  startDelegate();
  ASSERT_TRUE(registered());
  const int& newIcons = bus.follow(kItemInterface, "NewIcon");
  // The start-up's own announcements are over once no more come.
  ASSERT_TRUE(testing::runUntilSteady([&] { return newIcons; }, 0.3));

  harness->delegate().fan().pinNotes();
  harness->delegate().statePush().state(false);
  ASSERT_TRUE(runUntil([&] { return newIcons == 1; }, 10));
  auto properties = itemProperties();
  EXPECT_EQ(stringOf(properties["IconName"]), "brindlet-status-pinned-symbolic");
  EXPECT_EQ(pixmapsBySize(properties["IconPixmap"].get()).at(24),
            argbOf(drawStatusSymbol(24, true, 1.0, outlined)));

  AppPreferences value = harness->delegate().stores().preferences().value();
  value.collectImages = false;
  harness->delegate().preferencesEditing().savePreferences(value, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return newIcons == 2; }, 10));
  properties = itemProperties();
  EXPECT_EQ(stringOf(properties["IconName"]), "brindlet-status-pinned-dimmed-symbolic");
  const auto dimmed = pixmapsBySize(properties["IconPixmap"].get());
  EXPECT_NEAR(maxAlpha(dimmed.at(22)), 0.45 * 255, 2);

  // A push that changes nothing announces nothing.
  harness->delegate().statePush().state(false);
  spin(0.5);  // a fixed wait: a push that changes nothing must not announce a new icon
  EXPECT_EQ(newIcons, 2);
}

// The host paints its panel in its own process: the pixmaps take the desktop's published colour
// scheme, light ink on dark and dark ink on light, follow it as it changes, and are outlined
// while the desktop publishes none. The portal's setting comes before the GTK theme's.
TEST_F(StatusNotifierTest, ThePixmapsFollowTheDesktopsColourSchemeLive) {
  FakeSettingsPortal portal(1);
  startSniTray();
  startDelegate();
  ASSERT_TRUE(registered());
  EXPECT_TRUE(pixmapsIn(lightInk)) << "published dark";
  const int& newIcons = bus.follow(kItemInterface, "NewIcon");

  portal.set(2);
  EXPECT_TRUE(pixmapsIn(darkInk)) << "published light";
  EXPECT_TRUE(runUntil([&] { return newIcons == 1; }, 10)) << "hosts were not told";
  portal.set(0);
  EXPECT_TRUE(pixmapsIn(outlined)) << "no preference";

  // The GTK theme's dark preference counts where the portal has none.
  const bool savedDark = prefersDarkAppearance();
  setPrefersDarkAppearance(true);
  EXPECT_TRUE(pixmapsIn(lightInk)) << "a dark GTK theme";
  portal.set(2);
  EXPECT_TRUE(pixmapsIn(darkInk)) << "the portal's light over a dark GTK theme";
  setPrefersDarkAppearance(savedDark);

  // The state's own changes keep the scheme's ink.
  harness->delegate().fan().pinNotes();
  harness->delegate().statePush().state(false);
  EXPECT_TRUE(pixmapsIn(darkInk, true)) << "pinned";
}

// A portal of the interface's first version has only Read, which wraps the value once more.
TEST_F(StatusNotifierTest, AnOlderPortalIsReadToo) {
  FakeSettingsPortal portal(1, false);
  startSniTray();
  startDelegate();
  ASSERT_TRUE(registered());
  EXPECT_TRUE(pixmapsIn(lightInk));
  EXPECT_GE(portal.reads(), 2) << "asked with ReadOne, then Read";
}

TEST_F(StatusNotifierTest, TheXEmbedIconStandsInWhileNoWatcherIsThere) {
  startTrayHost();
  startDelegate();
  ASSERT_TRUE(runUntil([&] { return xembedShown(); }, 10)) << "no XEmbed icon without a watcher";
  ASSERT_TRUE(item().frame());

  startSniTray();
  ASSERT_TRUE(registered());
  EXPECT_TRUE(runUntil([&] { return !xembedVisible(); }, 10));
  EXPECT_TRUE(item().isEmbedded());

  stopSniTray();
  EXPECT_TRUE(runUntil([&] { return xembedShown() && item().frame(); }, 10))
      << "the XEmbed icon did not come back";

  // A watcher that restarts gets the item again.
  startSniTray();
  ASSERT_TRUE(registered());
  EXPECT_TRUE(runUntil([&] { return !xembedVisible(); }, 10));
}

TEST_F(StatusNotifierTest, ActivateOpensThePopupBesideItsPointAndASecondActivateClosesIt) {
  startSniTray();
  startDelegate();
  ASSERT_TRUE(registered());
  // Nothing to place the popup against before a host has activated the item.
  EXPECT_FALSE(item().frame());
  const Rect vf = visibleFrame();

  call("Activate", g_variant_new("(ii)", 640, 20));
  ASSERT_TRUE(runUntil([&] { return harness->delegate().state().trayOpen(); }, 10));
  const Rect expected = tray::popupFrame(anchorFor(640, 20), vf);
  runUntil([&] { return tray().popupFrame() == expected; }, 10);
  const Rect popup = *tray().popupFrame();
  EXPECT_EQ(popup, expected);
  // The point itself stays uncovered, so the next click there reaches the host.
  EXPECT_FALSE(popup.contains(Screens::rootCoordinates().fromRoot(Point{640, 20})));
  ASSERT_TRUE(runUntil([&] { return harness->isReady(*tray().view()); }, 20));
  ASSERT_TRUE(runUntil([&] { return !tray().isOpening(); }, 10));

  // The wheel leaves the popup alone.
  call("Scroll", g_variant_new("(is)", 120, "vertical"));
  EXPECT_TRUE(harness->delegate().state().trayOpen());

  call("Activate", g_variant_new("(ii)", 640, 20));
  EXPECT_TRUE(runUntil([&] { return !harness->delegate().state().trayOpen(); }, 10));
  // A middle click toggles it as the other buttons do. A call while an opening is still
  // drawing belongs to that opening, so the next one waits until it shows.
  call("SecondaryActivate", g_variant_new("(ii)", 640, 20));
  EXPECT_TRUE(runUntil([&] { return harness->delegate().state().trayOpen(); }, 10));
  ASSERT_TRUE(runUntil([&] { return !tray().isOpening(); }, 10));
  call("SecondaryActivate", g_variant_new("(ii)", 640, 20));
  EXPECT_TRUE(runUntil([&] { return !harness->delegate().state().trayOpen(); }, 10));

  // A right click opens it too, here with the clamp at the right edge of the screen.
  const int right = int(Screens::rootCoordinates().toRoot(Point{vf.maxX(), 0}).x) - 4;
  call("ContextMenu", g_variant_new("(ii)", right, 20));
  ASSERT_TRUE(runUntil([&] { return harness->delegate().state().trayOpen(); }, 10));
  runUntil([&] { return tray().popupFrame() == tray::popupFrame(anchorFor(right, 20), vf); }, 10);
  EXPECT_EQ(*tray().popupFrame(), tray::popupFrame(anchorFor(right, 20), vf));
  EXPECT_NEAR(tray().popupFrame()->maxX(), vf.maxX() - 6, 1);
  ASSERT_TRUE(runUntil([&] { return !tray().isOpening(); }, 10));
  call("ContextMenu", g_variant_new("(ii)", right, 20));
  EXPECT_TRUE(runUntil([&] { return !harness->delegate().state().trayOpen(); }, 10));
}

// Hosts that show menus read the item's menu through DBusMenu: every control, in the locale in
// force, with check marks that follow the state, and a chosen row does what the control does.
TEST_F(StatusNotifierTest, PublishesTheControlsMenuKeepsItCurrentAndPerformsTheChosenRow) {
  startSniTray();
  startDelegate();
  ASSERT_TRUE(registered());
  AppDelegate& delegate = harness->delegate();
  const auto shown = [&] {
    std::vector<std::string> texts;
    for (const MenuRow& row : menuRows()) {
      texts.push_back(row.separator ? "-" : row.label);
    }
    return texts;
  };
  ASSERT_TRUE(runUntil([&] { return !menuRows().empty(); }, 10)) << "no menu at the Menu path";
  EXPECT_EQ(shown(), (std::vector<std::string>{"Show notes", "Settings…", "-",
                                               "Automatically collect clipboard images",
                                               "Pin notes", "-", "Quit Brindlet"}));
  const bool collecting = delegate.stores().preferences().value().collectImages;
  EXPECT_EQ(menuRow("Automatically collect clipboard images")->checked, collecting);
  EXPECT_EQ(menuRow("Pin notes")->checked, false);
  EXPECT_FALSE(menuRow("Settings…")->checked.has_value()) << "a plain row has no check mark";

  // Pinning from the fan and turning collection over show in the check marks.
  delegate.fan().pinNotes();
  delegate.statePush().state(false);
  EXPECT_TRUE(runUntil([&] { return menuRow("Pin notes")->checked == true; }, 10));
  AppPreferences value = delegate.stores().preferences().value();
  value.collectImages = !collecting;
  delegate.preferencesEditing().savePreferences(value, std::nullopt);
  EXPECT_TRUE(runUntil(
      [&] { return menuRow("Automatically collect clipboard images")->checked == !collecting; },
      10));

  // The rows follow the language.
  delegate.presentation().setLocale("es");
  delegate.statePush().state(false);
  EXPECT_TRUE(runUntil([&] { return menuRow("Fijar notas").has_value(); }, 10));
  EXPECT_EQ(shown(),
            (std::vector<std::string>{"Mostrar notas", "Ajustes…", "-",
                                      "Recoger automáticamente las imágenes del portapapeles",
                                      "Fijar notas", "-", "Salir de Brindlet"}));

  // Choosing a row performs it: unpin, then collection back, then the settings window.
  choose(*menuRow("Fijar notas"));
  EXPECT_TRUE(runUntil([&] { return !delegate.state().pinned(); }, 10)) << "still pinned";
  EXPECT_TRUE(runUntil([&] { return menuRow("Fijar notas")->checked == false; }, 10));
  choose(*menuRow("Recoger automáticamente las imágenes del portapapeles"));
  EXPECT_TRUE(runUntil(
      [&] { return delegate.stores().preferences().value().collectImages == collecting; }, 10));
  choose(*menuRow("Ajustes…"));
  EXPECT_TRUE(runUntil([&] { return delegate.settings().view() != nullptr; }, 10))
      << "no settings window";
}

// The symbolic icons the item names, as a host that tints them loads them from the theme path.
TEST(StatusNotifierIconsTest, EveryStateHasASymbolicIconThatTakesThePanelsColour) {
  ASSERT_NE(gdk_display_get_default(), nullptr) << "the test main opens the display";
  auto theme = GObjectPtr<GtkIconTheme>::adopt(gtk_icon_theme_new());
  gtk_icon_theme_set_search_path(theme.get(), nullptr, 0);
  const std::string themePath = std::string(BRINDLET_RESOURCES_DIR) + "/icons";
  gtk_icon_theme_append_search_path(theme.get(), themePath.c_str());
  gtk_icon_theme_append_search_path(theme.get(), "/usr/share/icons");
  const GdkRGBA light{0.9, 0.8, 0.7, 1};

  struct Ink {
    int opaque = 0;
    int maxAlpha = 0;
    bool onlyPanelColour = true;
    std::set<std::pair<int, int>> pixels;
  };
  const auto load = [&](bool pinned, bool dimmed) {
    Ink ink;
    const std::string name = statusNotifierIconName(pinned, dimmed);
    auto info = GObjectPtr<GtkIconInfo>::adopt(
        gtk_icon_theme_lookup_icon(theme.get(), name.c_str(), 24, GTK_ICON_LOOKUP_FORCE_SIZE));
    EXPECT_TRUE(info) << name;
    if (!info) {
      return ink;
    }
    EXPECT_EQ(fs::path(gtk_icon_info_get_filename(info.get())).parent_path().parent_path(),
              fs::path(themePath) / "hicolor" / "scalable");
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gtk_icon_info_load_symbolic(
        info.get(), &light, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(pixbuf) << name;
    if (!pixbuf) {
      return ink;
    }
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf.get()); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(pixbuf.get()); ++x) {
        const guchar* pixel = pixels + y * stride + x * 4;
        ink.maxAlpha = std::max<int>(ink.maxAlpha, pixel[3]);
        if (pixel[3] > 0) {
          ink.pixels.insert({x, y});
        }
        // Faint edge pixels carry rounding from straight alpha; the body must be exact.
        if (pixel[3] >= 100) {
          ink.onlyPanelColour = ink.onlyPanelColour && std::abs(pixel[0] - 230) <= 3 &&
                                std::abs(pixel[1] - 204) <= 3 && std::abs(pixel[2] - 178) <= 3;
        }
        ink.opaque += pixel[3] > 200 ? 1 : 0;
      }
    }
    return ink;
  };

  const Ink plain = load(false, false);
  const Ink pinned = load(true, false);
  EXPECT_TRUE(plain.onlyPanelColour && pinned.onlyPanelColour);
  EXPECT_EQ(plain.maxAlpha, 255);
  EXPECT_GT(plain.opaque, 60);
  // The pin adds ink only in the lower-right corner.
  int added = 0;
  for (const auto& [x, y] : pinned.pixels) {
    if (!plain.pixels.count({x, y})) {
      ++added;
      EXPECT_TRUE(x >= 24 - 6 && y >= 24 - 5) << x << "," << y;
    }
  }
  EXPECT_GT(added, 4);
  for (const bool pin : {false, true}) {
    const Ink dimmed = load(pin, true);
    EXPECT_TRUE(dimmed.onlyPanelColour);
    EXPECT_NEAR(dimmed.maxAlpha, 0.45 * 255, 3) << pin;
  }
}

}  // namespace
}  // namespace brindlet

#endif
