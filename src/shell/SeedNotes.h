#pragma once

// The two notes every testing run starts with: an image (the drawn sample, or the picture the
// command line names) and, newer, a three-line text.

#include <functional>
#include <optional>
#include <string>

namespace brindlet {

class SessionStore;

// Never throws: a picture that does not load falls back to the sample, and a note that cannot
// be made is left out. `display` is asked afresh for each note.
void seedNotes(SessionStore& store, const std::optional<std::string>& imagePath,
               const std::function<std::string()>& display);

}  // namespace brindlet
