#pragma once

#include <string>

#include "AppError.h"

typedef struct _GError GError;

namespace brindlet {

// An error of a platform facility or of one of our own "Brindlet.*" domains.
class SystemError : public AppError {
 public:
  SystemError(std::string domain, int code, const std::string& description)
      : AppError(description), domain_(std::move(domain)), code_(code) {}

  // Takes the domain, code and message of a GLib error (which the caller still frees).
  static SystemError fromGError(const GError* error);

  const std::string& domain() const { return domain_; }
  int code() const { return code_; }
  std::string debugDescription() const override;

 private:
  std::string domain_;
  int code_;
};

}  // namespace brindlet
