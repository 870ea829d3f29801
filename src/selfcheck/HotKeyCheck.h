#pragma once

// The focused check of global-shortcut transactions: three HotKeys instances of its own
// against the display's real registry (a subject under test, a blocker that occupies
// combinations, a probe that tests whether a combination is free). Whether released and restored
// combinations are really free or held is judged from a second X connection, as another
// application would meet them. It never touches the shell's own shortcuts, and every combination
// it uses is held only while it runs.

#include <memory>
#include <string>
#include <vector>

namespace brindlet {

class HotKeyRegistry;

// The three "PASS: " lines, only when every step passed. A failed expectation throws
// StoreError invalidConfiguration with its text; an error of a call that must succeed (a
// combination another application holds) is thrown unchanged. All three instances are
// released, and so every hot key of the check unregistered, on every exit.
std::vector<std::string> checkHotKeyTransaction(std::shared_ptr<HotKeyRegistry> registry);
// On the registry of the default display, shared with the rest of the application.
std::vector<std::string> checkHotKeyTransaction();

}  // namespace brindlet
