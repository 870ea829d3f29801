/*
 * Keeps one row of texts per error kind: the constructor passes the row's key to the base class as
 * the description, and the other methods look the row up again from the stored kind.
 */
#include "SelectionError.h"

namespace brindlet {
namespace {

struct KindTexts {
  const char* key;
  const char* chinese;
  const char* debugName;
};

KindTexts textsOf(SelectionError::Kind kind) {
  switch (kind) {
    case SelectionError::Kind::accessibility:
      return {"err.accessibility",
              "请在系统设置 → 隐私与安全性 → 辅助功能中允许 Brindlet，然后再按快捷键。",
              "accessibility"};
    case SelectionError::Kind::selectOrdinary:
      return {"err.selectOrdinary", "请先选中普通文字（不支持密码框）。", "selectOrdinary"};
    case SelectionError::Kind::selectText:
      return {"err.selectText", "请先选中需要收取的文字。", "selectText"};
    case SelectionError::Kind::noTextCopied:
      return {"err.noTextCopied", "没有收到选中文字，请先选中需要的文字再试一次。", "noTextCopied"};
  }
  // Reached only by a value outside the enum; the texts are then empty, never null.
  return {"", "", ""};
}

}  // namespace

// Every kind shares code 1, so the key or kind() tells them apart, not the code.
SelectionError::SelectionError(Kind kind)
    : SystemError(domainName, 1, textsOf(kind).key), kind_(kind) {}

std::string SelectionError::chineseText() const {
  return textsOf(kind_).chinese;
}

std::string SelectionError::debugDescription() const {
  return SystemError::debugDescription() + " (" + textsOf(kind_).debugName + ")";
}

}  // namespace brindlet
