#pragma once

// A string value kept as its JSON text (quoted and escaped, ASCII only), made once and shared
// by every message that carries it: a thumbnail of a megabyte is spliced into each push as it
// is, never escaped or copied into a JSON tree again.

#include <memory>
#include <string>
#include <string_view>

namespace brindlet {

class JsonString {
 public:
  JsonString() : JsonString(std::string_view()) {}
  // Implicit, like the string it stands for.
  JsonString(std::string_view value);
  JsonString(const std::string& value) : JsonString(std::string_view(value)) {}
  JsonString(const char* value) : JsonString(std::string_view(value)) {}

  // "\"...\"", ready to be spliced into a message.
  const std::string& json() const { return *json_; }
  // The string again (parsed back: for tests and rare readers).
  std::string value() const;
  bool empty() const { return json_->size() == 2; }

  friend bool operator==(const JsonString& a, const JsonString& b) { return a.json() == b.json(); }

 private:
  std::shared_ptr<const std::string> json_;
};

}  // namespace brindlet
