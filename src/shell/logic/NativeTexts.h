#pragma once

#include <array>
#include <string_view>

namespace brindlet {

// A text the shell shows itself: the English text (or error key) is the table's lookup name,
// the Chinese text is the built-in fallback.
struct TextPair {
  std::string_view english;
  std::string_view chinese;
};

namespace texts {

inline constexpr TextPair image{"Image", "图片"};
inline constexpr TextPair edit{"Edit", "编辑"};
inline constexpr TextPair undo{"Undo", "撤销"};
inline constexpr TextPair cut{"Cut", "剪切"};
inline constexpr TextPair copy{"Copy", "复制"};
inline constexpr TextPair paste{"Paste", "粘贴"};
inline constexpr TextPair selectAll{"Select All", "全选"};
inline constexpr TextPair settings{"Settings", "设置"};
inline constexpr TextPair showNotes{"Show notes", "展开便签"};
inline constexpr TextPair collectImages{"Automatically collect clipboard images",
                                        "自动收取剪贴板图片"};
inline constexpr TextPair pinNotes{"Pin notes", "固定便签"};
inline constexpr TextPair quit{"Quit Brindlet", "退出Orvenna"};
inline constexpr TextPair accessibility{
    "err.accessibility", "请在系统设置 → 隐私与安全性 → 辅助功能中允许 Kestrap，然后再按快捷键。"};
inline constexpr TextPair selectOrdinary{"err.selectOrdinary",
                                         "请先选中普通文字（不支持密码框）。"};
inline constexpr TextPair selectText{"err.selectText", "请先选中需要收取的文字。"};
inline constexpr TextPair noTextCopied{"err.noTextCopied",
                                       "没有收到选中文字，请先选中需要的文字再试一次。"};
inline constexpr TextPair ocrFailed{"err.ocrFailed", "文字识别失败，请稍后重试。"};
inline constexpr TextPair ocrEmpty{"err.ocrEmpty", "图片中未识别到文字。"};
inline constexpr TextPair updateFailed{"err.updateFailed", "检查更新失败，请稍后重试。"};

// Error keys the translation table holds for every locale, besides the store's and the
// preferences' own keys.
inline constexpr std::array<std::string_view, 8> callerErrorKeys{
    "err.accessibility", "err.selectOrdinary", "err.selectText",   "err.noTextCopied",
    "err.ocrFailed",     "err.ocrEmpty",       "err.updateFailed", "err.launchAtLogin"};

}  // namespace texts
}  // namespace brindlet
