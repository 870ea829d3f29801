#pragma once

#include <vector>

#include "AppError.h"
#include "PreferencesReading.h"

namespace brindlet {

// The settings file could not be read in full: which settings are at their defaults instead,
// and why, in words the settings page can show.
class PreferencesFileError : public AppError {
 public:
  explicit PreferencesFileError(std::vector<PreferencesFallback> fallbacks);

  const std::vector<PreferencesFallback>& fallbacks() const { return fallbacks_; }

 private:
  std::vector<PreferencesFallback> fallbacks_;
};

}  // namespace brindlet
