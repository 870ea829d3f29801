/*
 * Failure is tested first, so text that comes with a failed recognition is dropped.
 */
#include "OcrReply.h"

namespace brindlet {

OcrReply ocrReply(bool failed, const std::string& text) {
  if (failed) {
    return {"", texts::ocrFailed};
  }
  if (text.empty()) {
    return {"", texts::ocrEmpty};
  }
  return {text, std::nullopt};
}

}  // namespace brindlet
