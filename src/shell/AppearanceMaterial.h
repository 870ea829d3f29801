#pragma once

// The material under a page in the appearance in force: dark in Graphite, light otherwise.

#include <string>

#include "MaterialView.h"

namespace brindlet {

inline MaterialAppearance materialAppearance(const std::string& appearance) {
  return appearance == "graphite" ? MaterialAppearance::darkAqua : MaterialAppearance::aqua;
}

}  // namespace brindlet
