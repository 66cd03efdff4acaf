/*
 * Joins fixed Chinese wording with the paths, sizes and causes handed in, and keeps nothing
 * between calls. Some functions return a bare cause without a closing stop, meant to go inside
 * another message; others take a finished failure text, add the stop and say what state the save
 * is in. Such a sentence asserts what happened to the file, so the caller must pick the one that
 * fits how far the write had come. RecoveryNotice picks its text by outcome, using the local
 * helpers to name pieces and odd entries.
 */
#include "savefile/save_messages.h"

#include "savefile/conversions.h"
#include "savefile/paths.h"
#include "savefile/save_fields.h"

namespace osv::messages {
namespace {

// Built by appending: prepending one character to a temporary makes GCC 12 warn falsely.
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "\"";
  quoted += PathText(path);
  quoted += '"';
  return quoted;
}

// What stands under a journal's name where it is no plain file.
std::string OddEntry(Entry entry) {
  switch (entry) {
    case Entry::kLink: return "一个符号链接";
    case Entry::kPlainFolder: return "一个文件夹";
    // Also catches a plain file, which this wording would misdescribe, so callers deal with that
    // case first.
    default: return "一个特殊文件 (管道或设备)";
  }
}

// A piece by what it holds, for the player.
std::string PieceName(const layout::Region& piece) {
  // A piece must lie wholly within a region to take its name; one that straddles a border falls
  // through to the byte range at the end.
  const auto inside = [&](const layout::Region& region) {
    return piece.offset >= region.offset && piece.end() <= region.end();
  };
  if (inside(layout::kHeroNameField)) return std::string(kHeroNameCaption);
  if (inside(layout::kMoneyField)) return std::string(kMoneyCaption);
  if (inside(layout::kPartyBytes)) return std::string(kPartyCaption);
  // One span from the start of the normal slots to the end of the special ones, so a piece that
  // reaches into both lists still gets a name.
  if (inside({layout::kNormalItemSlots.offset,
              layout::kSpecialItemSlots.end() - layout::kNormalItemSlots.offset})) {
    return "物品";
  }
  if (inside(layout::kCharacterTable)) {
    // Division drops the offset within the record: a piece starting 5 bytes into the third record
    // gives index 2 and is shown as 3.
    const auto index = (piece.offset - layout::kCharacterTable.offset) / layout::kRecordStride;
    return "角色 " + NumberToText(static_cast<std::int32_t>(index) + 1) + " 的记录";
  }
  // end() is one past the piece, so offset 10 with length 4 reads as 10 to 13.
  return "第 " + std::to_string(piece.offset) + " 至 " + std::to_string(piece.end() - 1) + " 字节";
}

std::string Names(std::span<const layout::Region> pieces) {
  std::string names;
  for (const layout::Region& piece : pieces) {
    const std::string name = PieceName(piece);
    // Several pieces can share a name, which is listed once, where it first appears. The text
    // after the number keeps this substring search exact: the name for character 1 is not found
    // inside the one for character 11.
    if (names.find(name) != std::string::npos) continue;
    if (!names.empty()) names += "、";
    names += name;
  }
  return names;
}

}  // namespace

std::string FileFailed(const std::string& action, const std::string& save,
                       const std::string& cause) {
  return action + "存档文件\"" + save + "\"失败: " + cause;
}

std::string TooShort(const std::string& save, std::int64_t size) {
  return "存档文件\"" + save + "\"只有 " + std::to_string(size) + " 字节, 不足 " +
         std::to_string(layout::kMinimumFileSize) + " 字节, 不是有效的存档";
}

std::string LinkRefused(const std::string& save, const std::filesystem::path& target) {
  return FileFailed("写入", save,
                    "它是指向" + Quoted(target) +
                        "的符号链接, 存档不会经由链接写入; 要修改, 请直接打开它指向的文件");
}

std::string NotAPlainFolder(const std::filesystem::path& folder, Entry entry) {
  std::string cause = Quoted(folder) + "不是文件夹 (而是";
  // Expects an entry that is not a plain folder; whatever is no link is called a file or device.
  cause += entry == Entry::kLink ? "一个符号链接" : "一个文件或设备";
  cause += "), 备份和保存日志只写在普通的文件夹里";
  return cause;
}

std::string BackupFailed(const std::filesystem::path& backup, const std::string& cause) {
  return "无法创建备份" + Quoted(backup) + ", 存档没有被修改: " + cause;
}

std::string JournalFailed(const std::filesystem::path& journal, const std::string& cause) {
  return "无法写入保存日志" + Quoted(journal) + ", 存档没有被修改: " + cause;
}

std::string JournalPlaceTaken(Entry entry) {
  if (entry == Entry::kPlainFile) {
    return "那里已有一个文件 (没有恢复的保存日志, 或者别的文件), 它保持原样";
  }
  return "那里已有" + OddEntry(entry) + ", 它保持原样";
}

std::string Untouched(const std::string& failure) { return failure + "。存档没有被修改。"; }

std::string PutBack(const std::string& failure) {
  return failure + "。已恢复写入之前的内容, 存档没有被修改。";
}

std::string PartlyWritten(const std::string& failure, const std::string& putBackFailure,
                          const std::filesystem::path& backup,
                          const std::filesystem::path& journal) {
  return failure + "。存档可能只写入了一部分, 恢复原来的内容也失败了 (" + putBackFailure +
         ")。备份在" + Quoted(backup) + ", 保存日志在" + Quoted(journal) +
         ", 下次打开这个存档时会用日志恢复。";
}

std::string JournalNotRemoved(const std::string& save, const std::filesystem::path& journal,
                              const std::string& cause) {
  // The new bytes are in place, but a journal left behind makes the next opening roll them back,
  // hence the request to delete it.
  return "存档\"" + save + "\"已写入, 但无法删除保存日志" + Quoted(journal) + ": " + cause +
         "。请删除这个日志, 否则下次打开存档时会恢复为保存之前的内容。";
}

std::string RecoveryNotice(const std::string& save, const Recovery& recovery) {
  using Outcome = Recovery::Outcome;
  const std::string cut = "存档\"" + save + "\"上次的保存没有完成 (程序被中断或断电)";
  const std::string kept =
      "; 日志保留在" + Quoted(recovery.journal) + ", 备份在" + Quoted(recovery.backups);
  // Shared ending for outcomes that restore nothing; an empty `aside` means the journal could not
  // be moved and is still in its old place.
  const auto setAside = [&](const std::string& why) {
    const std::string where = recovery.aside.empty() ? "日志保留在" + Quoted(recovery.journal)
                                                     : "日志已移到" + Quoted(recovery.aside);
    return cut + ", " + why + ", 没有恢复; " + where + "。需要时请用" + Quoted(recovery.backups) +
           "里的备份。";
  };
  switch (recovery.outcome) {
    case Outcome::kRolledBack: return cut + "。已把它恢复为那次保存之前的内容。";
    case Outcome::kPartly:
      return cut + "。" +
             (recovery.restored.empty()
                  ? std::string()
                  : "已把" + Names(recovery.restored) + "恢复为那次保存之前的内容; ") +
             Names(recovery.left) +
             "在那之后被其他程序 (例如游戏) 改写过, 保持现在的内容, 没有恢复。";
    case Outcome::kDamaged: return setAside("但它的日志已损坏");
    case Outcome::kChanged: return setAside("而文件在那之后被其他程序修改过");
    case Outcome::kForeign:
      return setAside("但这个日志不是为现在的这个文件写的 (文件被替换过, 或日志是从别处复制来的)");
    case Outcome::kOddEntry:
      // Does not start with `cut`: what stands here was never read, so nothing shows that a save
      // was interrupted. A size above 0 selects the too-large wording, otherwise the entry's kind
      // is named.
      return "存档\"" + save + "\"的保存日志" + Quoted(recovery.journal) + "是" +
             (recovery.size > 0 ? "一个过大的文件 (" + std::to_string(recovery.size) + " 字节)"
                                : OddEntry(recovery.entry)) +
             ", 不是保存日志; 它没有被读取, 保持原样。移走它之前, 这个存档无法保存。";
    case Outcome::kUnreadable:
      return cut + ", 但无法读取它的日志" + Quoted(recovery.journal) + ": " + recovery.cause +
             "。日志保持原样。";
    case Outcome::kReadOnly: return cut + ", 但文件是只读的, 无法恢复" + kept + "。";
    case Outcome::kPutBackFailed: return cut + ", 恢复失败: " + recovery.cause + kept + "。";
  }
  // Reached only by a value outside the enumerators; the session treats an empty notice as nothing
  // to tell.
  return {};
}

}  // namespace osv::messages
