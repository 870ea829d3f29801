/*
 * Keeps a DBusMenu tree in step with a list of rows and hands a chosen row's action back to the
 * application. The server publishes one root item whose children mirror the list by index. A new
 * list either updates the existing children in place or replaces them all, depending on whether
 * the kinds of rows stayed the same. Activation travels the other way, from child to index to
 * action, and is delivered through the main queue.
 */
#include "StatusMenuExport.h"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <algorithm>

#include "GObjectPtr.h"
#include "MainQueue.h"

namespace brindlet {
namespace {

// DBusMenu reads an underscore as a mnemonic mark; ours are plain texts.
std::string menuLabel(const std::string& title) {
  // Doubling keeps the character visible: "a_b" becomes "a__b".
  std::string label;
  for (const char c : title) {
    label += c;
    if (c == '_') {
      label += '_';
    }
  }
  return label;
}

// The rows' kinds: when they stay, the rows are updated in place.
bool sameShape(const std::vector<StatusMenuItem>& a, const std::vector<StatusMenuItem>& b) {
  // The four-iterator form also compares lengths, so an added or removed row counts as a new
  // shape. Differing titles or check states do not.
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const StatusMenuItem& x, const StatusMenuItem& y) {
        return x.isSeparator() == y.isSeparator() && x.checked.has_value() == y.checked.has_value();
      });
}

// Sets the properties of the item's kind but clears none, so a row may be reused only for an item
// of the same kind. sameShape ensures that.
void describe(DbusmenuMenuitem* row, const StatusMenuItem& item) {
  if (item.isSeparator()) {
    dbusmenu_menuitem_property_set(row, DBUSMENU_MENUITEM_PROP_TYPE,
                                   DBUSMENU_CLIENT_TYPES_SEPARATOR);
    return;
  }
  dbusmenu_menuitem_property_set(row, DBUSMENU_MENUITEM_PROP_LABEL, menuLabel(item.title).c_str());
  if (item.checked) {
    dbusmenu_menuitem_property_set(row, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                   DBUSMENU_MENUITEM_TOGGLE_CHECK);
    dbusmenu_menuitem_property_set_int(row, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       *item.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                     : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  }
}

}  // namespace

struct StatusMenuExport::Impl {
  std::function<void(const std::string&)> chosen;
  GObjectPtr<DbusmenuServer> server;
  GObjectPtr<DbusmenuMenuitem> root;
  std::vector<StatusMenuItem> items;
  std::vector<GObjectPtr<DbusmenuMenuitem>> rows;
  std::vector<SignalConnection> activations;
  ScheduledWork choice;

  // Leaves items alone; setItems stores the new list afterwards, so that rows and items match by
  // index again.
  void rebuild(const std::vector<StatusMenuItem>& next) {
    activations.clear();
    for (const auto& row : rows) {
      dbusmenu_menuitem_child_delete(root.get(), row.get());
    }
    rows.clear();
    for (const auto& item : next) {
      auto row = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
      describe(row.get(), item);
      activations.emplace_back(row.get(),
                               g_signal_connect(row.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                                G_CALLBACK(&Impl::activated), this));
      dbusmenu_menuitem_child_append(root.get(), row.get());
      rows.push_back(std::move(row));
    }
  }

  static void activated(DbusmenuMenuitem* row, guint, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const auto found = std::find_if(self->rows.begin(), self->rows.end(),
                                    [row](const auto& held) { return held.get() == row; });
    if (found == self->rows.end() || !self->chosen) {
      return;
    }
    // Copied now, because setItems may replace the list before the queued call runs.
    const std::string action = self->items[std::size_t(found - self->rows.begin())].action;
    self->choice = MainQueue::async([self, action] { self->chosen(action); });
  }
};

StatusMenuExport::StatusMenuExport(std::function<void(const std::string&)> chosen)
    : impl_(std::make_unique<Impl>()) {
  impl_->chosen = std::move(chosen);
  impl_->server = GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(kPath));
  impl_->root = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
  dbusmenu_server_set_root(impl_->server.get(), impl_->root.get());
}

StatusMenuExport::~StatusMenuExport() {
  impl_->activations.clear();
}

void StatusMenuExport::setItems(const std::vector<StatusMenuItem>& items) {
  // An empty list never takes this shortcut or the in-place path, as there are no rows; it goes
  // through rebuild.
  if (items == impl_->items && !impl_->rows.empty()) {
    return;
  }
  if (sameShape(items, impl_->items) && !impl_->rows.empty()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      describe(impl_->rows[i].get(), items[i]);
    }
  } else {
    impl_->rebuild(items);
  }
  // Stored last, since the comparisons above need the previous list.
  impl_->items = items;
}

}  // namespace brindlet
