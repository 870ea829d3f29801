#pragma once

// The modifier keys the user is holding right now, read from the live key map (not from the
// last event, which a global shortcut never delivers to us).

namespace brindlet {

// True while any key bound to Shift, Control, Alt (Mod1) or Super (Mod4) is down. Caps Lock and
// Num Lock are not looked at. False without an X display.
bool commandModifiersDown();

}  // namespace brindlet
