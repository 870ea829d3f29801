#include "Floats.h"

#include "Bridge.h"

namespace brindlet {

// A floating note's window and page; filled in with the floating windows.
class FloatSession {};

Floats::Floats(Bridge& bridge) : bridge_(bridge) {}
Floats::~Floats() = default;

void Floats::openFloat(const std::string&) {}
void Floats::closeFloat(const std::string&) {}
void Floats::moveFloat(const std::string&) {}
void Floats::resizeFloat(const std::string&, double) {}
void Floats::setFloatOpacity(const std::string&, double) {}
void Floats::closeAllFloats() {}
void Floats::syncFloats() {}
void Floats::sendFloatNote(const std::string&) {}

std::optional<std::string> Floats::floatID(const WebView&) const {
  return std::nullopt;
}

}  // namespace brindlet
