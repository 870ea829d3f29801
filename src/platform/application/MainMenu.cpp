/*
 * Turns a tree of menu entries into a GMenu model and back, and binds its keys to actions of the
 * running GtkApplication. install builds and stores the model, then replaces the bindings recorded
 * in boundActions; the destructor withdraws them. entries rebuilds the tree from the stored model,
 * so what buildSubmenu writes must stay readable by readItem and readItems. Action names are bare
 * in the entries and carry the app. prefix in GTK.
 */
#include "MainMenu.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "GObjectPtr.h"
#include "RunningApplication.h"

namespace brindlet {
namespace {

constexpr const char* kActionPrefix = "app.";

std::string accelerator(const std::string& keyEquivalent) {
  return "<Control>" + keyEquivalent;
}

// Separators become section boundaries, as menu models express them.
GObjectPtr<GMenu> buildSubmenu(const std::vector<MainMenuEntry>& entries) {
  auto menu = GObjectPtr<GMenu>::adopt(g_menu_new());
  auto section = GObjectPtr<GMenu>::adopt(g_menu_new());
  // Appends the section gathered so far and starts a fresh one. New, separator, Quit gives the
  // sections [New] and [Quit]; the call after the loop appends the last one, which may be empty.
  const auto closeSection = [&] {
    g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
    section = GObjectPtr<GMenu>::adopt(g_menu_new());
  };
  for (const auto& entry : entries) {
    if (entry.isSeparator()) {
      closeSection();
      continue;
    }
    const std::string action = entry.action.empty() ? std::string() : kActionPrefix + entry.action;
    auto item = GObjectPtr<GMenuItem>::adopt(
        g_menu_item_new(entry.title.c_str(), action.empty() ? nullptr : action.c_str()));
    if (!entry.keyEquivalent.empty()) {
      // Kept on the item so that readItem can recover the key; install makes the bindings that act
      // on it.
      g_menu_item_set_attribute(item.get(), "accel", "s", accelerator(entry.keyEquivalent).c_str());
    }
    if (!entry.submenu.empty()) {
      g_menu_item_set_submenu(item.get(), G_MENU_MODEL(buildSubmenu(entry.submenu).get()));
    }
    g_menu_append_item(section.get(), item.get());
  }
  closeSection();
  return menu;
}

// An attribute that is missing or not a string reads as empty. The lookup allocates the string it
// returns, so GCharPtr takes it over to free it.
std::string stringAttribute(GMenuModel* model, int index, const char* name) {
  char* raw = nullptr;
  if (!g_menu_model_get_item_attribute(model, index, name, "s", &raw)) {
    return {};
  }
  const GCharPtr value(raw);
  return value.get();
}

std::vector<MainMenuEntry> readItems(GMenuModel* model);

MainMenuEntry readItem(GMenuModel* model, int index) {
  MainMenuEntry entry;
  entry.title = stringAttribute(model, index, G_MENU_ATTRIBUTE_LABEL);
  entry.action = stringAttribute(model, index, G_MENU_ATTRIBUTE_ACTION);
  if (entry.action.starts_with(kActionPrefix)) {
    entry.action.erase(0, std::string(kActionPrefix).size());
  }
  const std::string accel = stringAttribute(model, index, "accel");
  guint key = 0;
  GdkModifierType modifiers{};
  if (!accel.empty()) {
    gtk_accelerator_parse(accel.c_str(), &key, &modifiers);
  }
  // Only a key with Control alone fits keyEquivalent: Control with q gives q, Control with Shift
  // and q leaves it empty. A failed parse leaves key at 0.
  if (key != 0 && modifiers == GDK_CONTROL_MASK) {
    entry.keyEquivalent = gdk_keyval_name(key);
  }
  auto submenu =
      GObjectPtr<GMenuModel>::adopt(g_menu_model_get_item_link(model, index, G_MENU_LINK_SUBMENU));
  if (submenu) {
    entry.submenu = readItems(submenu.get());
  }
  return entry;
}

// A submenu of sections, flattened with separators between them.
std::vector<MainMenuEntry> readItems(GMenuModel* model) {
  std::vector<MainMenuEntry> entries;
  for (int index = 0; index < g_menu_model_get_n_items(model); ++index) {
    auto section = GObjectPtr<GMenuModel>::adopt(
        g_menu_model_get_item_link(model, index, G_MENU_LINK_SECTION));
    if (!section) {
      entries.push_back(readItem(model, index));
      continue;
    }
    // A section that is not first gets a separator before it, so [New] and [Quit] read back as
    // New, separator, Quit.
    if (index > 0) {
      entries.push_back(MainMenuEntry{});
    }
    for (int item = 0; item < g_menu_model_get_n_items(section.get()); ++item) {
      entries.push_back(readItem(section.get(), item));
    }
  }
  return entries;
}

void unbind(GtkApplication* application, const std::vector<std::string>& actions) {
  // An empty, null-terminated accelerator list removes whatever keys the action had.
  const char* none[] = {nullptr};
  for (const auto& action : actions) {
    gtk_application_set_accels_for_action(application, action.c_str(), none);
  }
}

// Walks the tree depth first, adding a pair such as app.quit and Control with q for an entry that
// has both an action and a key.
void collectBindings(const std::vector<MainMenuEntry>& entries,
                     std::vector<std::pair<std::string, std::string>>& bindings) {
  for (const auto& entry : entries) {
    if (!entry.action.empty() && !entry.keyEquivalent.empty()) {
      bindings.emplace_back(kActionPrefix + entry.action, accelerator(entry.keyEquivalent));
    }
    collectBindings(entry.submenu, bindings);
  }
}

}  // namespace

struct MainMenu::Impl {
  GObjectPtr<GMenu> model = GObjectPtr<GMenu>::adopt(g_menu_new());
  // Detailed action names this menu bound, to unbind what a rebuild drops.
  std::vector<std::string> boundActions;
};

MainMenu::MainMenu() : impl_(std::make_unique<Impl>()) {}

MainMenu::~MainMenu() {
  GtkApplication* application = runningApplication();
  if (application == nullptr) {
    return;
  }
  unbind(application, impl_->boundActions);
  // Another MainMenu may have published its own model since, and that one must stay.
  if (gtk_application_get_menubar(application) == G_MENU_MODEL(impl_->model.get())) {
    gtk_application_set_menubar(application, nullptr);
  }
}

void MainMenu::install(const std::vector<MainMenuEntry>& menus) {
  // The top level holds titled submenus directly, without sections.
  auto model = GObjectPtr<GMenu>::adopt(g_menu_new());
  for (const auto& menu : menus) {
    auto item = GObjectPtr<GMenuItem>::adopt(g_menu_item_new(menu.title.c_str(), nullptr));
    g_menu_item_set_submenu(item.get(), G_MENU_MODEL(buildSubmenu(menu.submenu).get()));
    g_menu_append_item(model.get(), item.get());
  }
  // Stored before the application check, so entries also works when no application runs.
  impl_->model = model;

  GtkApplication* application = runningApplication();
  if (application == nullptr) {
    return;
  }
  std::vector<std::pair<std::string, std::string>> bindings;
  collectBindings(menus, bindings);
  // The old bindings go first, so an action missing from the new menus loses its key; those still
  // present are bound again below.
  unbind(application, impl_->boundActions);
  impl_->boundActions.clear();
  for (const auto& [action, accel] : bindings) {
    const char* accels[] = {accel.c_str(), nullptr};
    // Replaces the action's whole accelerator list, so of two entries with the same action the
    // later key wins.
    gtk_application_set_accels_for_action(application, action.c_str(), accels);
    impl_->boundActions.push_back(action);
  }
  // Published for desktop shells that read an application's menus; our plain windows show none.
  gtk_application_set_menubar(application, G_MENU_MODEL(model.get()));
}

std::vector<MainMenuEntry> MainMenu::entries() const {
  std::vector<MainMenuEntry> entries;
  GMenuModel* model = G_MENU_MODEL(impl_->model.get());
  for (int index = 0; index < g_menu_model_get_n_items(model); ++index) {
    entries.push_back(readItem(model, index));
  }
  return entries;
}

std::vector<std::string> MainMenu::acceleratorsFor(const std::string& action) {
  GtkApplication* application = runningApplication();
  if (application == nullptr) {
    return {};
  }
  GStrvPtr accels(
      gtk_application_get_accels_for_action(application, (kActionPrefix + action).c_str()));
  std::vector<std::string> found;
  for (char** accel = accels.get(); accel != nullptr && *accel != nullptr; ++accel) {
    found.emplace_back(*accel);
  }
  return found;
}

}  // namespace brindlet
