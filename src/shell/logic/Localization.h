#pragma once

#include <exception>
#include <string>

#include "MenuCopy.h"

namespace brindlet {

// A native text: the table's entry for the locale, else the built-in Chinese text in Chinese
// locales, else the English text (which may be an error key).
std::string label(const MenuCopy& copy, const std::string& locale, const std::string& english,
                  const std::string& chinese);

// An error's display text: store and preference errors by key, then any error by its
// description, else the description itself. There is no built-in Chinese fallback.
std::string localizedError(const MenuCopy& copy, const std::string& locale,
                           const std::exception& error);

}  // namespace brindlet
