/*
 * Runs one osvtool command line. RunOsvtool hands the words to Dispatch, which answers help and
 * version requests itself or calls the command's function with the words behind its name. The
 * editing commands set, items and apply first gather all their changes in one EditRequest and only
 * then pass it to ApplyEdits, so a mistake found while parsing throws before that call;
 * ReportWritten prints what it returned. Errors travel as exceptions up to RunOsvtool, which turns
 * them into a message and an exit status, except that Show handles a FileError for each save
 * itself.
 */
#include "cli/commands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/fields.h"
#include "cli/json_edits.h"
#include "cli/report.h"
#include "cli/safety_commands.h"
#include "savefile/layout.h"
#include "savefile/paths.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"

#ifndef OSVTOOL_VERSION
#error "OSVTOOL_VERSION must name the project version"
#endif

namespace osv::cli {
namespace {

constexpr std::string_view kUsage = R"(用法: osvtool <命令> 存档 [选项...]

命令:
  show 存档|文件夹... [--character 角色] [--json]
                                            显示主角名, 金钱, 队伍和物品, 或一个角色
  set 存档 选项...                          修改主角名, 金钱, 队伍和角色的数值
  items 存档 --add 物品... --remove 编号...  增删物品
  apply 存档 修改.json                      按 JSON 文档修改 (格式同 show --json)
  diff 存档A 存档B [--json]                 按字段比较两个存档 (退出状态同 cmp)
  backups 存档 [--full] [--json]            列出存档的备份和恢复它们会改动什么
  restore 存档 备份 [--force]               用备份覆盖存档 (先备份现在的内容)

  osvtool <命令> --help    命令的说明
  osvtool --version        版本

角色编号: 1..81 (1 为主角), 即存档里队伍所存的编号; show, set, apply 和 JSON 都用它。
数值须为整数: 十进制 (可带 + 或 -) 或 &H 开头的十六进制。同一个选项不能给两次。
写入之前先确认读取之后存档没有被其他程序改动, 再在存档旁的 backup 文件夹里留一份备份。
退出状态: 0 完成; 1 输入有误或拒绝写入; 2 文件无法打开, 读写失败或不是存档。
)";

constexpr std::string_view kShowHelp =
    R"(用法: osvtool show 存档|文件夹... [--character 角色] [--json]

不带 --character: 主角名, 金钱, 队伍 (角色编号和名字) 和两个物品栏。
--character 角色   一个角色的数值: 角色为编号 1..81 (1 为主角) 或名字 (同名时取第一个)
--json             输出 JSON (格式见 cli/README.md): 不带 --character 时包括全部 81 个角色,
                   带 --character 时 "characters" 里只有这一个角色; apply 可以直接读取。
名单里没有的编号 (队伍, 纹章, 防具) 只显示编号, JSON 里名字为 null。
多个存档依次显示; 文件夹代表其中的 .osv 存档, 顺序与窗口的存档列表相同。这时每个存档
的文字以 "存档: 路径" 一行开头, JSON 每个存档一个文档, 带 "path" 键, 一个接一个输出。
无法读取的存档在标准错误上说明, 其余的照样显示, 退出状态取最严重的一个。
)";

constexpr std::string_view kSetHelp = R"(用法: osvtool set 存档 选项...

  --name 文本            主角名: 存为 4 个字节的代码页 936 (GBK) 文字, 即两个汉字或四个字母,
                         不足补空格; 截掉的字符或存成 "?" 的字符在标准错误上说明
  --money 数值           金钱 (-2147483648..2147483647)
  --party N,N,...        队伍: 最多6个角色编号 1..81, 逗号隔开; 空文本清空队伍
  --character 角色       开始修改一个角色: 编号 1..81 (1 为主角) 或名字 (同名时取第一个);
                         可以给多个, 各改各的, 同一个角色只能出现一次
以下选项修改写在它前面最近的 --character 所指的角色, 每个角色每项只能给一次:
  --level, --exp, --life-left, --life-right                     -32768..32767
  --power, --magic-power, --defence, --magic-defence,
  --skill, --speed, --luck                                      0..255
  --magic 行=左/右       魔法 行 1..4; 左×16+右 须在 0..255
  --rune 槽=编号         纹章: 槽 weapon|head|right|left 或 0..3, 编号 0..106
  --armour 槽=编号       防具: 槽 helmet|body|shield 或 0..2, 编号 0..87
  --force                读取之后存档被其他程序改动过也照样写入

数值须为整数: 十进制 (可带 + 或 -) 或 &H 开头的十六进制 (如 &HFF), 再检查范围。
--name, --money, --party 和 --force 只能给一次。武器等级只能查看。
所有数值都检查通过才写入, 只写给出的字段。
)";

constexpr std::string_view kItemsHelp =
    R"(用法: osvtool items 存档 [--add 物品...] [--remove 编号...] [--force]

  --add 物品...      加入物品: 物品编号如 [0901] (不分大小写) 或物品目录里的完整名字
                     (同名时取第一个); 名字带 "特殊" 的进特殊物品栏 (最多10个),
                     其余进普通物品栏 (最多30个)
  --remove 编号...   去掉第一个带这个编号的物品 (先找普通物品栏, 再找特殊物品栏)
  --force            读取之后存档被其他程序改动过也照样写入
--add 和 --remove 可以给多次, 按给出的顺序执行; 全部可行才写入。
)";

constexpr std::string_view kApplyHelp = R"(用法: osvtool apply 存档 修改.json [--force]

修改.json 的格式同 show --json 的输出, 只改文档里出现的键 (详见 cli/README.md):
  {"name": "阿明", "money": 5000, "party": [1, 5, {"number": 12}],
   "characters": [{"number": 6, "level": 40, "magic": [{"left": 3, "right": 10}],
                   "runes": {"weapon": {"index": 3}}, "armour": {"helmet": 1}}],
   "items": {"normal": ["[0901]", {"key": "[1001]"}], "special": []}}
数值须为整数 (JSON 整数, 或文本如 "&H10"), 和 set 一样检查范围; "items" 里的列表整个替换物品栏。
角色按 "number" (角色编号 1..81) 找, 没有 number 时才按名字; 队伍, 角色, 纹章, 防具和物品里的
"name" 只供查看。"weapon_level" 只能查看, 须与存档相同。未知的键和重复的键会被拒绝。
修改.json 为 - 时读标准输入, 如: osvtool show 存档 --json | osvtool apply 存档 -
  --force    读取之后存档被其他程序改动过也照样写入
)";

// The edits document's name for standard input.
constexpr std::string_view kStandardInput = "-";

// What one run of osvtool works with: its three streams, the saves it opens and the test hooks.
struct Run {
  // The members are references, so whatever the caller of RunOsvtool passes in must outlive the
  // run.
  TextInput& in;
  TextOutput& out;
  TextOutput& err;
  SaveRun& saves;
  const Hooks& hooks;
};

bool WantsHelp(std::span<const std::string> words) {
  // Looks at every word, even one standing where an option's value belongs: "set a.osv --name -h"
  // prints the help and changes nothing.
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& w) { return w == "--help" || w == "-h"; });
}

// The command's file words (the save, and for apply the edits document), exactly `count`.
const std::vector<std::string>& FileWords(const ParsedArgs& args, std::string_view command,
                                          std::size_t count = 1) {
  const std::string seeHelp = " (见 osvtool " + std::string(command) + " --help)";
  // positional[count] is the first surplus word: with a count of 1 and the words "a b", the
  // message names "b".
  if (args.positional.size() > count) {
    throw InputError(std::string(command) + ": 多余的参数 \"" + args.positional[count] + "\"" +
                     seeHelp);
  }
  if (args.positional.size() < count) {
    throw InputError(std::string(command) + ": 需要" +
                     (count == 1 ? "一个存档" : "一个存档和一个 JSON 文件") + seeHelp);
  }
  // The reference points into `args`, so the callers keep their ParsedArgs in a local variable for
  // as long as they use the file words.
  return args.positional;
}

void ReportWritten(TextOutput& out, const std::string& shownPath,
                   const std::vector<std::string>& written) {
  if (written.empty()) {
    out << shownPath << ": 给出的数值与存档相同, 没有写入\n";
    return;
  }
  out << "已写入 " << shownPath << ":";
  for (std::size_t i = 0; i < written.size(); ++i) out << (i == 0 ? " " : ", ") << written[i];
  out << "\n";
}

// A name that the four stored bytes cannot hold whole is written as far as it fits; say so.
void ReportStoredName(TextOutput& err, const EditRequest& request) {
  if (!request.name) return;
  const std::string& given = request.name->text;
  const std::string stored = StoredHeroName(given);
  // The given name is compared without its trailing blanks, so padding alone brings no message.
  // For a text of blanks only, find_last_not_of returns npos and npos + 1 wraps to 0, which
  // compares an empty text.
  if (stored == given.substr(0, given.find_last_not_of(' ') + 1)) return;
  err << "osvtool: " << request.name->Shown() << ": 存为 \"" << stored
      << "\" (主角名只有 4 个字节: 两个汉字或四个字母, 代码页 936 没有的字符存为 \"?\")\n";
}

// The saves that `show` reads, as their paths are shown: each word a save, or a folder standing
// for the saves it lists in the order the windows list them. A folder that cannot be read is
// reported at once; `status` takes the worst exit status.
std::vector<std::string> ShownSaves(const std::vector<std::string>& words, TextOutput& err,
                                    int& status) {
  std::vector<std::string> saves;
  for (const std::string& word : words) {
    const auto path = PathFromUtf8(word);
    // With an error code, is_directory does not throw but answers false for a path that is missing
    // or cannot be examined. Such a word stays in the list as a save, and the failure is reported
    // when ShowOne reads it.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      saves.push_back(word);
      continue;
    }
    const SaveLocation folder = LocateSaves(path);
    if (!folder.problem.empty()) {
      err << "osvtool: " << folder.problem << "\n";
      status = std::max(status, kExitFileError);
      continue;
    }
    const std::vector<std::filesystem::path> names = ListSaveFiles(folder.folder);
    // A folder without saves is mentioned on the error stream but leaves the exit status as it is.
    if (names.empty()) err << "osvtool: 文件夹\"" << word << "\"里没有存档\n";
    for (const std::filesystem::path& name : names) saves.push_back(PathText(path / name));
  }
  return saves;
}

// One save as `show` prints it, under its path when `named`.
void ShowOne(const Run& run, const std::string& file, const std::optional<int>& character,
             bool json, bool named) {
  const std::string* path = named ? &file : nullptr;
  if (character) {
    // Only this character is asked for, so its sheet is the view's element 0 below, whatever its
    // roster index.
    const SaveView view = ReadView(run.saves, file, {*character}, run.err);
    if (json) {
      PrintCharacterJson(run.out, view.characters[0], path);
    } else {
      PrintCharacter(run.out, view.characters[0], path);
    }
    return;
  }
  std::vector<int> all;
  // Only the JSON form of a whole save includes the character sheets; for the text form the list
  // stays empty.
  if (json) {
    for (int i = 0; i < layout::kRosterSize; ++i) all.push_back(i);
  }
  const SaveView view = ReadView(run.saves, file, all, run.err);
  if (json) {
    PrintSaveJson(run.out, view, path);
  } else {
    PrintSave(run.out, view, path);
  }
}

int Show(std::span<const std::string> words, const Run& run) {
  static constexpr std::array<OptionRule, 2> kSpecs{
      {{"character", Arity::One}, {"json", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  if (args.positional.empty())
    throw InputError("show: 需要存档或存档文件夹 (见 osvtool show --help)");
  const bool json = args.Has("json");
  const auto option = std::find_if(args.options.begin(), args.options.end(),
                                   [](const Option& o) { return o.name == "character"; });
  std::optional<int> character;
  // Resolved before a save is opened, so a wrong character is refused once for the whole command
  // and not once for each save.
  if (option != args.options.end()) character = ResolveCharacter({"--character", option->value});
  int status = kExitOk;
  // The result equals the words only if they were all taken over as saves. A single folder that
  // holds one save therefore still differs from the words, which makes `named` true below and
  // prints the path.
  const std::vector<std::string> saves = ShownSaves(args.positional, run.err, status);
  // One save named alone prints as it always has; several, or a folder's, each name their path.
  const bool named = args.positional.size() > 1 || saves != args.positional;
  // A save that cannot be read is reported for itself, and the others are still shown.
  for (const std::string& file : saves) {
    // Only FileError is held back here. Any other exception ends the command, leaves out the
    // remaining saves and is reported by RunOsvtool.
    try {
      ShowOne(run, file, character, json, named);
    } catch (const FileError& failure) {
      run.err << "osvtool: " << failure.what() << "\n";
      // max keeps the worst status met so far, so a later save that reads well does not hide an
      // earlier failure.
      status = std::max(status, kExitFileError);
    }
  }
  return status;
}

std::vector<OptionRule> SetRules() {
  // A name added to this list also needs a branch in SetRequest, which passes over an option it
  // has no branch for without a message.
  std::vector<OptionRule> rules{{"name", Arity::One},
                                {"money", Arity::One},
                                {"party", Arity::One},
                                {"force", Arity::Flag},
                                // A character and its fields may come again; SetRequest decides.
                                {"character", Arity::One, Repeat::Any},
                                {"magic", Arity::One, Repeat::Any},
                                {"rune", Arity::One, Repeat::Any},
                                {"armour", Arity::One, Repeat::Any}};
  // SetRequest looks its field options up in this same table, so a numeric field added there is
  // accepted and stored without a change to either function.
  for (const SheetNumberField& field : kSheetNumberFields) {
    rules.push_back({field.option, Arity::One, Repeat::Any});
  }
  return rules;
}

// Puts `value` as the one change of `key`; a second change of the same key is refused.
template <typename Key, typename Value>
void PutOnce(std::map<Key, Value>& target, Key key, Value value) {
  // try_emplace leaves an entry that is already there untouched, so the message can show both the
  // new change and the one that came first.
  const auto [at, added] = target.try_emplace(key, value);
  if (!added) throw InputError(value.Shown() + ": 与前面的 " + at->second.Shown() + " 重复");
}

// "SLOT=VALUE" split at its first "=".
std::pair<std::string, std::string> SplitAssignment(const Option& option, std::string_view form) {
  // Only the first "=" splits: "weapon=3=4" gives "weapon" and "3=4". Either part may come back
  // empty, which the callers have to judge.
  const std::size_t equals = option.value.find('=');
  if (equals == std::string::npos) throw InputError(option.Shown() + ": 应为 " + std::string(form));
  return {option.value.substr(0, equals), option.value.substr(equals + 1)};
}

// Takes "2=3/10" apart into row "2", left "3" and right "10", and stores the pair under key 1, as
// the map counts rows from 0.
void MagicOption(const Option& option, CharacterEdit& character) {
  const auto [rowText, pair] = SplitAssignment(option, "行=左/右");
  const std::size_t slash = pair.find('/');
  if (slash == std::string::npos) throw InputError(option.Shown() + ": 应为 行=左/右");
  // The size test comes first because it guards rowText[0] against an empty row. It also refuses
  // "01", and it limits this check to row counts of one digit.
  if (rowText.size() != 1 || rowText[0] < '1' || rowText[0] > '0' + CharacterRecord::kMagicRows) {
    throw InputError(option.Shown() + ": 行超出范围 (1..4)");
  }
  const MagicEdit edit{"--magic", option.value, pair.substr(0, slash), pair.substr(slash + 1)};
  // Both halves are checked before PutOnce, so a malformed number is reported ahead of a repeated
  // row.
  RequireWholeNumber(*edit.left, edit.Shown());
  RequireWholeNumber(*edit.right, edit.Shown());
  // The difference of two chars is an int, and PutOnce needs exactly the map's key type to deduce
  // Key.
  PutOnce(character.magic, rowText[0] - '1', edit);
}

// Shared by --rune and --armour, which differ only in their slot names and in the map they fill.
void SlotOption(const Option& option, std::span<const std::string_view> keys,
                std::map<int, Given>& target) {
  const auto [slotText, value] = SplitAssignment(option, "槽=编号");
  const int slot = SlotIndex(slotText, keys);
  if (slot < 0) {
    // The message is built from the keys themselves: three of them are joined by "|" and followed
    // by the range 0..2.
    std::string names;
    for (const std::string_view key : keys) {
      if (!names.empty()) names += '|';
      names += key;
    }
    throw InputError(option.Shown() + ": 未知的槽 (" + names + " 或 0.." +
                     std::to_string(keys.size() - 1) + ")");
  }
  const Given given{"--" + option.name, value, option.Shown()};
  RequireWholeNumber(given.text, given.Shown());
  // The map is keyed by the slot's index, so a slot given once by name and once by number is still
  // caught as a repeat.
  PutOnce(target, slot, given);
}

// "--party 1,5,12": every entry a roster number; an empty value clears the party.
void PartyOption(const Option& option, EditRequest& request) {
  // Set before the empty value returns: the label is what tells "clear the party" from "no --party
  // given", as the member list is empty in both cases.
  request.partyLabel = "--party";
  if (option.value.empty()) return;
  std::size_t start = 0;
  for (std::size_t position = 1;; ++position) {
    // Without a further comma, find returns npos and min turns it into the text's size, so the
    // last entry takes the same path and then ends the loop.
    const std::size_t comma = std::min(option.value.find(',', start), option.value.size());
    const Given member{"--party", option.value.substr(start, comma - start)};
    // A trailing comma is refused too: in "1,5," the third round starts at 4, the text's size,
    // where substr gives an empty entry, reported as item 3.
    if (member.text.empty()) {
      throw InputError(option.Shown() + ": 第 " + std::to_string(position) + " 项为空");
    }
    RequireWholeNumber(member.text, member.Shown());
    request.party.push_back(member);
    if (comma == option.value.size()) break;
    start = comma + 1;
  }
}

// Field options change the character of the nearest --character before them, each field once
// per character; each character has one --character.
EditRequest SetRequest(const ParsedArgs& args) {
  EditRequest request;
  for (const Option& option : args.options) {
    const std::string label = "--" + option.name;
    const auto field =
        std::find_if(kSheetNumberFields.begin(), kSheetNumberFields.end(),
                     [&](const SheetNumberField& f) { return f.option == option.name; });
    const bool isField = field != kSheetNumberFields.end() || option.name == "magic" ||
                         option.name == "rune" || option.name == "armour";
    // Keeps the rule that a field follows its character, and also guards the calls of
    // characters.back() below, which would be undefined on an empty list.
    if (isField && request.characters.empty()) {
      throw InputError(label + ": 须写在指定角色的 --character 之后");
    }
    if (option.name == "name") {
      request.name = Given{label, option.value};
    } else if (option.name == "money") {
      request.money = Given{label, option.value};
      RequireWholeNumber(option.value, option.Shown());
    } else if (option.name == "party") {
      PartyOption(option, request);
    } else if (option.name == "force") {
      request.force = true;
    } else if (option.name == "character") {
      // Indexes are compared, not texts, so one character given first by number and then by name
      // is recognised as the same.
      const int index = ResolveCharacter({label, option.value});
      for (const CharacterEdit& earlier : request.characters) {
        if (earlier.index == index) {
          throw InputError(option.Shown() + ": 与前面的 " + earlier.label + " 是同一个角色");
        }
      }
      request.characters.push_back({});
      request.characters.back().index = index;
      // The label holds the whole option, such as "--character 6", so that later messages can
      // point to the right one of several.
      request.characters.back().label = option.Shown();
    } else if (field != kSheetNumberFields.end()) {
      RequireWholeNumber(option.value, option.Shown());
      // The key is the address of the table's entry, which is the same each time the option is
      // looked up, so a second use for this character meets the first one in PutOnce.
      PutOnce(request.characters.back().numbers, &*field, Given{label, option.value});
    } else if (option.name == "magic") {
      MagicOption(option, request.characters.back());
    } else if (option.name == "rune") {
      SlotOption(option, kRuneSlotKeys, request.characters.back().runes);
    } else if (option.name == "armour") {
      SlotOption(option, kArmourSlotKeys, request.characters.back().armour);
    }
  }
  // Looks for a --character that no field option followed. It can run only after the loop, since a
  // character's fields come behind it.
  const auto idle = std::find_if(request.characters.begin(), request.characters.end(),
                                 [](const CharacterEdit& c) { return !c.HasChanges(); });
  if (idle != request.characters.end()) {
    const bool changesSomething =
        request.name || request.money || request.partyLabel ||
        std::any_of(request.characters.begin(), request.characters.end(),
                    [](const CharacterEdit& c) { return c.HasChanges(); });
    // "--character 5 --level 3 --character 6" is refused and names 6. "--character 5" alone
    // changes nothing at all, so the list is cleared instead and Set can say that there is nothing
    // to change.
    if (changesSomething) throw InputError(idle->label + ": 后面没有要修改的字段");
    request.characters.clear();
  }
  return request;
}

int Set(std::span<const std::string> words, const Run& run) {
  const auto rules = SetRules();
  const ParsedArgs args = ParseArgs(words, rules);
  const std::string& file = FileWords(args, "set")[0];
  const EditRequest request = SetRequest(args);
  if (request.empty()) throw InputError("set: 没有要修改的内容 (见 osvtool set --help)");
  ReportWritten(run.out, file, ApplyEdits(run.saves, file, request, run.err, run.hooks));
  // Comes after ApplyEdits, so an edit that throws does not also claim that a shortened name was
  // stored.
  ReportStoredName(run.err, request);
  return kExitOk;
}

int Items(std::span<const std::string> words, const Run& run) {
  static constexpr std::array<OptionRule, 3> kSpecs{{{"add", Arity::Many, Repeat::Any},
                                                     {"remove", Arity::Many, Repeat::Any},
                                                     {"force", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const std::string& file = FileWords(args, "items")[0];
  EditRequest request;
  for (const Option& option : args.options) {
    if (option.name == "force") {
      request.force = true;
      continue;
    }
    // Each value is an option of its own, in command-line order: "--add A B --remove C" becomes
    // add A, add B, remove C. With "force" handled above, the rules leave only "add" and "remove"
    // here.
    const auto kind = option.name == "add" ? ItemOperation::Kind::Add : ItemOperation::Kind::Remove;
    request.itemOperations.push_back({kind, {"--" + option.name, option.value}});
  }
  if (request.empty()) throw InputError("items: 没有要修改的内容 (见 osvtool items --help)");
  ReportWritten(run.out, file, ApplyEdits(run.saves, file, request, run.err, run.hooks));
  return kExitOk;
}

// The edits document: the file named `shownPath`, which may also be a pipe such as /dev/stdin,
// or with "-" standard input.
std::string ReadDocument(const std::string& shownPath, TextInput& in) {
  if (shownPath == kStandardInput) {
    std::optional<std::string> text = in.ReadAll();
    if (!text) throw FileError("无法读取标准输入");
    // Moved out because returning *text would copy the document: it is a part of the local
    // optional, not a local variable itself.
    return std::move(*text);
  }
  const auto path = PathFromUtf8(shownPath);
  std::error_code error;
  // With an error code, a missing file gives a "not found" status instead of an exception, so the
  // user gets the message below. Only folders are turned away by type, not everything but regular
  // files, which lets a pipe through.
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
    throw FileError("无法打开修改文件\"" + shownPath + "\": 不存在或不是文件");
  }
  // Binary mode hands over the document's bytes unchanged; text mode on Windows would convert line
  // ends and stop at a 0x1A byte.
  const OwnedFile file = OpenFile(path, "rb");
  if (!file) throw FileError("无法打开修改文件\"" + shownPath + "\"");
  std::optional<std::string> text = ReadAll(file.get());
  if (!text) throw FileError("无法读取修改文件\"" + shownPath + "\"");
  return std::move(*text);
}

int Apply(std::span<const std::string> words, const Run& run) {
  static constexpr std::array<OptionRule, 1> kSpecs{{{"force", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const auto& files = FileWords(args, "apply", 2);
  // The document's name for messages only; ReadDocument gets the word as it was typed, since it
  // looks for "-" itself.
  const std::string document = files[1] == kStandardInput ? "标准输入" : files[1];
  EditRequest request = EditsFromJson(document, ReadDocument(files[1], run.in));
  // Set after the document is read, because EditsFromJson returns a complete new request that
  // would overwrite it.
  request.force = args.Has("force");
  // Unlike set and items, which refuse an empty request, apply takes a document without changes as
  // success and does not call ApplyEdits.
  if (request.empty()) {
    run.out << "没有要修改的内容\n";
    return kExitOk;
  }
  ReportWritten(run.out, files[0], ApplyEdits(run.saves, files[0], request, run.err, run.hooks));
  ReportStoredName(run.err, request);
  return kExitOk;
}

struct Command {
  std::string_view name;
  std::string_view help;
};

// A name added here also needs its own line at the end of Dispatch; without one, the command would
// run Apply.
const std::array<Command, 7> kCommands{{{"show", kShowHelp},
                                        {"set", kSetHelp},
                                        {"items", kItemsHelp},
                                        {"apply", kApplyHelp},
                                        {"diff", kDiffHelp},
                                        {"backups", kBackupsHelp},
                                        {"restore", kRestoreHelp}}};

int Dispatch(std::span<const std::string> args, const Run& run) {
  if (args.empty()) throw InputError("缺少命令 (见 osvtool --help)");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    run.out << kUsage;
    return kExitOk;
  }
  if (first == "--version") {
    run.out << "osvtool " << OSVTOOL_VERSION << "\n";
    return kExitOk;
  }
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& c) { return c.name == first; });
  if (command == kCommands.end()) throw InputError("未知命令 " + first + " (见 osvtool --help)");
  const auto words = args.subspan(1);
  // Answered before the command parses its words, so "osvtool set --help" works without a save and
  // even beside options that would be refused.
  if (WantsHelp(words)) {
    run.out << command->help;
    return kExitOk;
  }
  if (first == "show") return Show(words, run);
  if (first == "set") return Set(words, run);
  if (first == "items") return Items(words, run);
  if (first == "diff") return Diff(words, run.out, run.err);
  if (first == "backups") return Backups(words, run.saves, run.out, run.err);
  if (first == "restore") return Restore(words, run.saves, run.out, run.err, run.hooks);
  // Only "apply" is left at this point, as a name outside kCommands was refused above.
  return Apply(words, run);
}

}  // namespace

int RunOsvtool(std::span<const std::string> args, TextInput& in, TextOutput& out, TextOutput& err,
               SaveRun& run, const Hooks& hooks) {
  try {
    // The Run made here holds references to this function's own parameters and lasts until
    // Dispatch returns.
    const int status = Dispatch(args, {in, out, err, run, hooks});
    // A report that never arrived (a full disk behind a redirection) is no success.
    if (!out.Flush()) throw FileError("无法写入标准输出");
    return status;
  } catch (const InputError& failure) {
    // Handlers are tried in order, so the general one for std::exception has to stay last or it
    // could take over the cases that need their own status. It gives other failures, such as
    // std::bad_alloc, the file error status.
    err << "osvtool: " << failure.what() << "\n";
    return kExitBadInput;
  } catch (const FileError& failure) {
    err << "osvtool: " << failure.what() << "\n";
    return kExitFileError;
  } catch (const std::exception& failure) {
    err << "osvtool: " << failure.what() << "\n";
    return kExitFileError;
  }
}

}  // namespace osv::cli
