/*
 * Builds the messages that name a file, a folder, a time or a count, by joining the caller's
 * strings with fixed Chinese wording. The functions keep no state and put names in as they come,
 * without escaping or shortening them. Lines are parted by a bare "\r", not "\n", and a view has
 * to expect that.
 */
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

std::string RestoreQuestion(std::string_view fileName, std::string_view backupTime,
                            const std::vector<std::string>& changes) {
  // A question box is no list: the first changes, and how many more.
  constexpr std::size_t kShown = 12;
  std::string text = "用 " + std::string(backupTime) + " 的备份恢复存档\"" + std::string(fileName) +
                     "\"? 恢复会改动:\r";
  // With no changes the loop adds nothing and the heading is followed straight by the closing
  // sentences.
  for (std::size_t i = 0; i < changes.size() && i < kShown; ++i) text += changes[i] + "\r";
  // The count is the total, not the rest: 15 changes show 12 lines and then 15, while exactly 12
  // show no count.
  if (changes.size() > kShown) {
    text += "…… 共 " + std::to_string(changes.size()) + " 处\r";
  }
  return text + "恢复之前会先备份存档现在的内容。按[确定]恢复, 按[取消]不恢复。";
}

std::string WriteNotAllowed(std::string_view fileName) {
  return "浏览器没有允许写入存档文件\"" + std::string(fileName) + "\", 没有保存。";
}

// The "backup/" is put in here, so journalName is the bare file name.
std::string SaveLeftToItsWriter(std::string_view fileName, std::string_view journalName) {
  return "存档\"" + std::string(fileName) +
         "\"上次的保存没有完成 (程序被中断或断电), 日志在\"backup/" + std::string(journalName) +
         "\"。请先用存档修改器的窗口或 osvtool 打开它一次, 它们会把原来的数据恢复; "
         "网页不读也不写这个存档。";
}

std::string BackupNameTaken(std::string_view backupName) {
  return "备份\"" + std::string(backupName) + "\"已经存在";
}

std::string DownloadedSaveNote(std::string_view fileName) {
  return "修改后的存档是下载的文件\"" + std::string(fileName) +
         "\" (浏览器可能在名字后加上编号); 原来的文件没有改变, 请用下载的文件替换它。";
}

std::string BackupsHeading(std::string_view fileName) {
  return "存档\"" + std::string(fileName) + "\"的备份 (最新的在前), 以及恢复它会改动什么:";
}

std::string ComparisonHeading(std::string_view fileName, std::string_view otherName) {
  return "从\"" + std::string(fileName) + "\"到\"" + std::string(otherName) + "\"的不同:";
}

namespace {
// The break goes before each folder, so none is added at the end and an empty list leaves the
// heading alone.
std::string FolderLines(std::string text, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) text += "\r" + folder;
  return text;
}
}  // namespace

std::string GoneFoldersNotice(const std::vector<std::string>& folders) {
  return FolderLines("以下最近打开过的文件夹已不存在, 已从列表中去掉:", folders);
}

std::string FoldersNotAllowedNotice(const std::vector<std::string>& folders) {
  return FolderLines("浏览器不再允许打开以下最近打开过的文件夹, 已从列表中去掉:", folders);
}

// The two breaks after the title leave a blank line under it.
std::string About(std::string_view title) {
  return std::string(title) +
         "\r\r修改存档里的主角名字, 金钱, 队伍, 角色数值和物品。"
         "\r每次运行第一次写入之前, 都会在存档旁的 backup 文件夹里留一份备份;"
         " 右键点击标题或存档列表, 可以恢复备份, 或与另一个存档比较。";
}

}  // namespace osv::text
