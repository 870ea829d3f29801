#pragma once

// The web engine's editing commands, sent to the web view that has the keyboard focus.

namespace brindlet {

enum class EditingCommand { undo, cut, copy, paste, selectAll };

// Performs the command in the focused web view of our focused window; false (nothing done) when
// none of our windows has the focus or its focus is not in a web view.
bool performEditingCommand(EditingCommand command);

}  // namespace brindlet
