/*
 * Runs the diff, backups and restore commands: each parses its words, loads the bytes, has
 * CompareSaves describe the differences and prints them as lines or, for diff and backups, as
 * JSON. In Backups and Restore the save's present content is the before side and the backup the
 * after side, so a printed change reads as what restoring does. Diff turns its exceptions into an
 * exit status itself, while the other two let theirs reach the caller.
 */
#include "cli/safety_commands.h"

#include <array>
#include <nlohmann/json.hpp>

#include "catalogue/catalogue.h"
#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/report.h"
#include "savefile/save_backups.h"
#include "savefile/save_comparison.h"

namespace osv::cli {

const std::string_view kDiffHelp = R"(用法: osvtool diff 存档A 存档B [--json]

按字段比较两个存档: 主角名字, 金钱, 队伍, 每个角色的数值, 纹章和防具, 两个物品栏 (增加, 移除,
移动), 其余不同的字节按位置列出。每处不同一行, 如 "艾琳娜 等级 11 → 99"; 相同时不输出。
--json    输出 JSON (格式见 cli/README.md)
退出状态 (同 cmp): 0 相同; 1 不同; 2 文件无法读取或不是存档。
)";

const std::string_view kBackupsHelp = R"(用法: osvtool backups 存档 [--full] [--json]

列出存档旁 backup 文件夹里这个存档的备份, 最新的在前: 备份时间, 文件, 以及恢复它会改动什么
(与存档现在的内容比较, 一行摘要)。
--full    每个备份列出全部不同之处
--json    输出 JSON (格式见 cli/README.md)
)";

const std::string_view kRestoreHelp = R"(用法: osvtool restore 存档 备份 [--force]

用备份的内容覆盖存档, 与保存一样先确认: 没有别的程序正在写入, 存档还是读取的那个文件, 读取之后
没有被其他程序改动; 写入之前先把存档现在的内容备份一份 (恢复之后还可以用它撤销恢复)。
长度与存档不同的备份不能恢复。成功时输出 "已恢复" 和改动的内容。
--force    读取之后存档被其他程序改动过也照样恢复
)";

namespace {

nlohmann::ordered_json ChangeJson(const FieldChange& change) {
  // Indexed by the enumerator's numeric value, so the names have to stand in the order of
  // FieldChange::Kind, and a new kind needs a name here.
  static constexpr std::array<const char*, 4> kKinds{"changed", "added", "removed", "moved"};
  nlohmann::ordered_json json;
  json["kind"] = kKinds[static_cast<std::size_t>(change.kind)];
  // A negative index marks a change that belongs to no character and gives null; otherwise index 0
  // is written as number 1.
  if (change.rosterIndex >= 0) {
    json["character"] = {{"number", change.rosterIndex + 1},
                         {"name", Roster()[static_cast<std::size_t>(change.rosterIndex)]}};
  } else {
    json["character"] = nullptr;
  }
  json["field"] = change.field;
  if (change.kind == FieldChange::Kind::Moved) json["item"] = change.item;
  // An added thing has no before and a removed one no after; changed and moved entries carry both.
  if (change.kind != FieldChange::Kind::Added) json["before"] = change.before;
  if (change.kind != FieldChange::Kind::Removed) json["after"] = change.after;
  json["text"] = change.Text();
  return json;
}

nlohmann::ordered_json ComparisonJson(const SaveComparison& comparison) {
  nlohmann::ordered_json json;
  json["same"] = comparison.same();
  json["size"] = {{"before", comparison.sizeBefore}, {"after", comparison.sizeAfter}};
  json["changes"] = nlohmann::ordered_json::array();
  for (const FieldChange& change : comparison.fields) json["changes"].push_back(ChangeJson(change));
  nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
  for (const layout::Region& range : comparison.otherBytes) {
    // end() lies one past the range, while last is inclusive: offset 16 with end 20 gives first 16
    // and last 19.
    ranges.push_back({{"first", range.offset}, {"last", range.end() - 1}});
  }
  json["other_bytes"] = {{"count", comparison.OtherByteCount()}, {"ranges", ranges}};
  return json;
}

void PrintJson(TextOutput& out, const nlohmann::ordered_json& json) {
  // Non-ASCII text stays as UTF-8, and bytes that are not valid UTF-8 become the replacement
  // character; with the default handler dump would throw on them.
  out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

void PrintLines(TextOutput& out, const SaveComparison& comparison, std::string_view indent) {
  for (const std::string& line : comparison.Lines()) out << indent << line << "\n";
}

std::vector<std::uint8_t> ReadSaveBytes(const std::string& given, const std::string& what) {
  try {
    return ReadWholeFile(PathFromUtf8(given), what);
  } catch (const Failure& failure) {
    throw FileError(failure.description());
  }
}

SaveComparison Compared(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                        const std::string& which) {
  try {
    return CompareSaves(before, after);
  } catch (const Failure& failure) {
    throw FileError(which + ": " + failure.description());
  }
}

// Requires exactly `count` positional words, which also makes the caller's own args.positional[1]
// valid after a call with count 2. The result refers into `args`, so `args` has to outlive it.
const std::string& OneFile(const ParsedArgs& args, std::string_view command, std::size_t count,
                           std::string_view needs, std::size_t index = 0) {
  if (args.positional.size() != count) {
    throw InputError(std::string(command) + ": 需要" + std::string(needs) + " (见 osvtool " +
                     std::string(command) + " --help)");
  }
  return args.positional[index];
}

}  // namespace

int Diff(std::span<const std::string> words, TextOutput& out, TextOutput& err) {
  static constexpr std::array<OptionRule, 1> kSpecs{{{"json", Arity::Flag}}};
  try {
    // Parsed inside the try, so unusable words also end in the catch below and its status.
    const ParsedArgs args = ParseArgs(words, kSpecs);
    const std::string& first = OneFile(args, "diff", 2, "两个存档", 0);
    const std::string& second = args.positional[1];
    const auto before = ReadSaveBytes(first, "存档");
    const auto after = ReadSaveBytes(second, "存档");
    // The name for a failed comparison is chosen by length: a first save shorter than the minimum
    // is named, otherwise the second.
    const SaveComparison comparison =
        Compared(before, after,
                 before.size() < static_cast<std::size_t>(layout::kMinimumFileSize) ? first
                                                                                    : second);
    if (args.Has("json")) {
      PrintJson(out, ComparisonJson(comparison));
    } else {
      PrintLines(out, comparison, "");
    }
    return comparison.same() ? kExitOk : 1;
  } catch (const std::exception& failure) {
    // Trouble is 2 here, as for cmp: 1 means that the saves differ.
    err << "osvtool: " << failure.what() << "\n";
    return kExitFileError;
  }
}

int Backups(std::span<const std::string> words, SaveRun& run, TextOutput& out, TextOutput& err) {
  static constexpr std::array<OptionRule, 2> kSpecs{{{"json", Arity::Flag}, {"full", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const std::string& file = OneFile(args, "backups", 1, "一个存档");
  const bool json = args.Has("json");
  SaveSession session(run, PathFromUtf8(file), file);
  std::vector<std::uint8_t> current;
  std::vector<BackupEntry> backups;
  try {
    session.Open(SaveFile::Access::ReadOnly);
    PrintRecoveryNotice(err, session);
    current = session.ReadWhole();
    session.Close();
    backups = ListBackups(PathFromUtf8(file));
  } catch (const Failure& failure) {
    throw FileError(failure.description());
  }
  nlohmann::ordered_json document = nlohmann::ordered_json::array();
  // With --json an empty list is printed as [] at the end, so this notice is left to the text
  // form.
  if (backups.empty() && !json) out << file << ": 没有备份\n";
  for (const BackupEntry& backup : backups) {
    const std::string shown = PathText(backup.path);
    std::optional<SaveComparison> comparison;
    std::string trouble;
    // A backup that cannot be read or compared leaves `comparison` empty and its reason in
    // `trouble`; the loop goes on, so one bad file does not hide the others.
    try {
      comparison = CompareSaves(current, ReadWholeFile(backup.path, "备份"));
    } catch (const Failure& failure) {
      trouble = failure.description();
    }
    if (json) {
      nlohmann::ordered_json entry{{"time", backup.time}, {"file", shown}};
      if (comparison) {
        entry["summary"] = comparison->Summary();
        entry["comparison"] = ComparisonJson(*comparison);
      } else {
        entry["summary"] = nullptr;
        entry["error"] = trouble;
      }
      document.push_back(entry);
      continue;
    }
    out << backup.time << "  " << shown << "  "
        << (comparison ? comparison->Summary() : "无法比较: " + trouble) << "\n";
    if (comparison && args.Has("full") && comparison->Lines().size() > 1) {
      PrintLines(out, *comparison, "    ");
    }
  }
  if (json) PrintJson(out, document);
  return kExitOk;
}

int Restore(std::span<const std::string> words, SaveRun& run, TextOutput& out, TextOutput& err,
            const Hooks& hooks) {
  static constexpr std::array<OptionRule, 1> kSpecs{{{"force", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const std::string& file = OneFile(args, "restore", 2, "一个存档和一个备份", 0);
  const std::string& backupName = args.positional[1];
  SaveSession session(run, PathFromUtf8(file), file);
  std::vector<std::uint8_t> current;
  // Read before the lock is taken, so an unreadable backup ends the command without holding the
  // save for writing.
  const std::vector<std::uint8_t> backup = ReadSaveBytes(backupName, "备份");
  try {
    // Read under the writers' lock, as a save is, so that what is compared stays until written.
    session.HoldForWriting(SaveFile::Access::ReadOnly);
    PrintRecoveryNotice(err, session);
    current = session.ReadWhole();
  } catch (const Failure& failure) {
    throw FileError(failure.description());
  }
  std::optional<SaveComparison> comparison;
  // `comparison` is set only for equal lengths. A backup of another length has to be refused by
  // session.Restore and thrown by ThrowUnlessSaved, because the printing below dereferences
  // `comparison`.
  if (backup.size() == current.size()) {
    comparison = Compared(current, backup, backupName);
    if (comparison->same()) {
      out << file << ": 备份与存档相同, 没有写入\n";
      return kExitOk;
    }
  }
  // Runs, when set, between reading and writing, the span in which another program's change
  // matters to the write below.
  if (hooks.afterCompose) hooks.afterCompose();
  // Ask has a change made since ReadWhole reported in the result, while --force passes Always.
  // ThrowUnlessSaved then throws for a result that is no save, so the lines after it run only on
  // success.
  const SaveResult result =
      session.Restore(backup, args.Has("force") ? Overwrite::Always() : Overwrite::Ask());
  ThrowUnlessSaved(result, session.DisplayName(),
                   ": 读取之后存档已被其他程序修改, 没有恢复 (要覆盖这些修改请加 --force)");
  out << "已恢复 " << file << " (" << backupName << ")\n";
  PrintLines(out, *comparison, "  ");
  out << "恢复之前的存档备份为 " << PathText(run.backups.BackupOf(PathFromUtf8(file))) << "\n";
  return kExitOk;
}

}  // namespace osv::cli
