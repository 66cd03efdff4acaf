#include "editor/texts.h"

#include "savefile/conversions.h"

namespace osv::text {

std::string Title(std::string_view appTitle, int versionMajor, int versionMinor) {
  return std::string(appTitle) + std::string(kVersionWord) + NumberToText(versionMajor) + "." +
         NumberToText(versionMinor);
}

std::string OverwriteQuestion(std::string_view fileName) {
  return "存档文件\"" + std::string(fileName) +
         "\"在读取之后被其他程序(例如游戏)修改过。\r"
         "按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。";
}

}  // namespace osv::text
