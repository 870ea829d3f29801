#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BridgeMessages.h"
#include "InboxItem.h"
#include "JsonString.h"

namespace brindlet {

struct ListedNotes {
  std::vector<NoteSummary> items;
  // The view's sent set after this push: the listed ids, but for image notes whose thumbnail
  // is still being made, so that a later push carries it.
  std::set<std::string> ids;
};

// The fan's note list for one push: a note's text or thumbnail travels only when its id is not
// in `sent`; `thumbnail` is asked only for those image notes, and answers nothing while the
// thumbnail is being made.
ListedNotes listNotes(
    const std::vector<InboxItem>& items, const std::set<std::string>& sent,
    const std::function<std::optional<JsonString>(const std::filesystem::path&)>& thumbnail);

}  // namespace brindlet
