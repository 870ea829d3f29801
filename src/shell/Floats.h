#pragma once

// Floating note windows, one per torn-off note.

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace brindlet {

class Bridge;
class FloatSession;
class WebView;

class Floats {
 public:
  explicit Floats(Bridge& bridge);
  Floats(const Floats&) = delete;
  Floats& operator=(const Floats&) = delete;
  ~Floats();

  void openFloat(const std::string& id);
  void closeFloat(const std::string& id);
  void moveFloat(const std::string& id);
  void resizeFloat(const std::string& id, double delta);
  void setFloatOpacity(const std::string& id, double opacity);
  void closeAllFloats();
  void syncFloats();
  void sendFloatNote(const std::string& id);
  // The note whose floating window shows this view.
  std::optional<std::string> floatID(const WebView& view) const;

 private:
  Bridge& bridge_;
  std::map<std::string, std::unique_ptr<FloatSession>> floats_;
};

}  // namespace brindlet
