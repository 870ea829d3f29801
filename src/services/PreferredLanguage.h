#pragma once

namespace brindlet {

// Whether the first of the user's preferred languages is Chinese (starts with "zh"). The
// texts of our own errors follow it, not the application's chosen locale.
bool prefersChineseTexts();

}  // namespace brindlet
