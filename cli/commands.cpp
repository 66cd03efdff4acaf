#include "cli/commands.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/fields.h"
#include "cli/json_edits.h"
#include "cli/report.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"

#ifndef OSVTOOL_VERSION
#error "OSVTOOL_VERSION must name the project version"
#endif

namespace osv::cli {
namespace {

constexpr std::string_view kUsage = R"(用法: osvtool <命令> 存档 [选项...]

命令:
  show 存档 [--character 角色] [--json]    显示主角名, 金钱, 队伍和物品, 或一个角色
  set 存档 选项...                          修改主角名, 金钱, 队伍和一个角色的数值
  items 存档 --add 物品... --remove 编号...  增删物品
  apply 存档 修改.json                      按 JSON 文档修改 (格式同 show --json)

  osvtool <命令> --help    命令的说明
  osvtool --version        版本

写入之前先确认读取之后存档没有被其他程序改动, 再在存档旁的 backup 文件夹里留一份备份。
退出状态: 0 完成; 1 输入有误或拒绝写入; 2 文件无法打开, 读写失败或不是存档。
)";

constexpr std::string_view kShowHelp = R"(用法: osvtool show 存档 [--character 角色] [--json]

不带 --character: 主角名, 金钱, 队伍 (角色编号 1..81 和名字) 和两个物品栏。
--character 角色   一个角色的数值: 角色为编号 0..80 或名字 (同名时取第一个)
--json             输出 JSON (格式见 cli/README.md): 不带 --character 时包括全部 81 个角色,
                   带 --character 时 "characters" 里只有这一个角色; apply 可以直接读取。
名单里没有的编号 (队伍, 纹章, 防具) 只显示编号, JSON 里名字为 null。
)";

constexpr std::string_view kSetHelp = R"(用法: osvtool set 存档 选项...

  --name 文本            主角名: 取前4个字符, 不足4字节补空格
  --money 数值           金钱 (-2147483648..2147483647)
  --party N,N,...        队伍: 最多6个角色编号 1..81; 空文本清空队伍
  --character 角色       要修改的角色: 编号 0..80 或名字 (同名时取第一个)
以下修改 --character 指定的角色:
  --level, --exp, --life-left, --life-right                     -32768..32767
  --power, --magic-power, --defence, --magic-defence,
  --skill, --speed, --luck                                      0..255
  --magic 行=左/右       魔法 行 1..4; 左×16+右 须在 0..255
  --rune 槽=编号         纹章: 槽 weapon|head|right|left 或 0..3, 编号 0..106
  --armour 槽=编号       防具: 槽 helmet|body|shield 或 0..2, 编号 0..87
  --force                读取之后存档被其他程序改动过也照样写入

数值和窗口里的输入框一样读取: 取开头能读成数字的部分 (没有数字为 0, 也可写 &H 十六进制),
四舍五入到整数 (恰好一半时取偶数), 再检查范围。武器等级只能查看。
所有数值都检查通过才写入, 只写给出的字段。
)";

constexpr std::string_view kItemsHelp = R"(用法: osvtool items 存档 [--add 物品...] [--remove 编号...] [--force]

  --add 物品...      加入物品: 物品编号如 [0901] (不分大小写) 或物品目录里的完整名字
                     (同名时取第一个); 名字带 "特殊" 的进特殊物品栏 (最多10个),
                     其余进普通物品栏 (最多30个)
  --remove 编号...   去掉第一个带这个编号的物品 (先找普通物品栏, 再找特殊物品栏)
  --force            读取之后存档被其他程序改动过也照样写入
按给出的顺序执行; 全部可行才写入。
)";

constexpr std::string_view kApplyHelp = R"(用法: osvtool apply 存档 修改.json [--force]

修改.json 的格式同 show --json 的输出, 只改文档里出现的键 (详见 cli/README.md):
  {"name": "阿明", "money": 5000, "party": [1, 5, {"number": 12}],
   "characters": [{"index": 5, "level": 40, "magic": [{"left": 3, "right": 10}],
                   "runes": {"weapon": {"index": 3}}, "armour": {"helmet": 1}}],
   "items": {"normal": ["[0901]", {"key": "[1001]"}], "special": []}}
数值可以是数字或文本, 和 set 一样转换并检查范围; "items" 里的列表整个替换物品栏。
队伍, 角色, 纹章, 防具和物品里的 "name" 只供查看: 角色按 "index" 找 (没有 index 时才按
名字); "weapon_level" 只能查看, 须与存档相同。未知的键会被拒绝。
  --force    读取之后存档被其他程序改动过也照样写入
)";

bool WantsHelp(std::span<const std::string> words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& w) { return w == "--help" || w == "-h"; });
}

std::filesystem::path OnlyFile(const ParsedArgs& args, std::string_view command,
                               std::size_t count = 1) {
  if (args.positional.size() != count) {
    throw InputError(std::string(command) + ": 需要" +
                     (count == 1 ? "一个存档" : "一个存档和一个 JSON 文件") + " (见 osvtool " +
                     std::string(command) + " --help)");
  }
  return PathFromUtf8(args.positional[0]);
}

void ReportWritten(std::ostream& out, const std::filesystem::path& path,
                   const std::vector<std::string>& written) {
  out << "已写入 " << FileDisplayName(path) << ":";
  for (std::size_t i = 0; i < written.size(); ++i) out << (i == 0 ? " " : ", ") << written[i];
  out << "\n";
}

int Show(std::span<const std::string> words, std::ostream& out, std::ostream& err,
         SaveRun& run) {
  static constexpr std::array<OptionRule, 2> kSpecs{{{"character", Arity::One},
                                                     {"json", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const auto path = OnlyFile(args, "show");
  const bool json = args.Has("json");
  const auto character = std::find_if(args.options.rbegin(), args.options.rend(),
                                      [](const Option& o) { return o.name == "character"; });
  if (character != args.options.rend()) {
    const int index = ResolveCharacter({"--character", character->value});
    const SaveView view = ReadView(run, path, {index}, err);
    if (json) {
      nlohmann::ordered_json document;
      document["characters"] = nlohmann::ordered_json::array({CharacterJson(view.characters[0])});
      PrintJson(out, document);
    } else {
      PrintCharacter(out, view.characters[0]);
    }
    return kExitOk;
  }
  std::vector<int> all;
  if (json) {
    for (int i = 0; i < layout::kRosterSize; ++i) all.push_back(i);
  }
  const SaveView view = ReadView(run, path, all, err);
  if (json) {
    PrintJson(out, SaveJson(view));
  } else {
    PrintSave(out, view);
  }
  return kExitOk;
}

std::vector<OptionRule> SetRules() {
  std::vector<OptionRule> rules{{"name", Arity::One},      {"money", Arity::One},
                                {"party", Arity::One},     {"character", Arity::One},
                                {"magic", Arity::One},     {"rune", Arity::One},
                                {"armour", Arity::One},    {"force", Arity::Flag}};
  for (const SheetNumberField& field : kNumberFields) rules.push_back({field.option, Arity::One});
  return rules;
}

// "SLOT=VALUE" split at its first "=".
std::pair<std::string, std::string> SplitAssignment(const Option& option, std::string_view form) {
  const std::size_t equals = option.value.find('=');
  if (equals == std::string::npos) {
    throw InputError("--" + option.name + " " + option.value + ": 应为 " + std::string(form));
  }
  return {option.value.substr(0, equals), option.value.substr(equals + 1)};
}

MagicEdit MagicOption(const Option& option, int& row) {
  const std::string shown = "--magic " + option.value;
  const auto [rowText, pair] = SplitAssignment(option, "行=左/右");
  const std::size_t slash = pair.find('/');
  if (slash == std::string::npos) throw InputError(shown + ": 应为 行=左/右");
  if (rowText.size() != 1 || rowText[0] < '1' || rowText[0] > '0' + CharacterRecord::kMagicRows) {
    throw InputError(shown + ": 行超出范围 (1..4)");
  }
  row = rowText[0] - '1';
  return {"--magic", option.value, pair.substr(0, slash), pair.substr(slash + 1)};
}

int SlotOption(const Option& option, std::span<const std::string_view> keys,
               std::map<int, Given>& target) {
  const auto [slotText, value] = SplitAssignment(option, "槽=编号");
  const int slot = SlotIndex(slotText, keys);
  if (slot < 0) {
    std::string names;
    for (const std::string_view key : keys) {
      if (!names.empty()) names += '|';
      names += key;
    }
    throw InputError("--" + option.name + " " + option.value + ": 未知的槽 (" + names + " 或 0.." +
                     std::to_string(keys.size() - 1) + ")");
  }
  target[slot] = {"--" + option.name, value, "--" + option.name + " " + option.value};
  return slot;
}

EditRequest SetRequest(const ParsedArgs& args) {
  EditRequest request;
  std::optional<CharacterEdit> character;
  std::string firstFieldOption;
  for (const Option& option : args.options) {
    const std::string label = "--" + option.name;
    const auto field = std::find_if(kNumberFields.begin(), kNumberFields.end(),
                                    [&](const SheetNumberField& f) { return f.option == option.name; });
    const bool isField = field != kNumberFields.end() || option.name == "magic" ||
                         option.name == "rune" || option.name == "armour";
    if (isField && firstFieldOption.empty()) firstFieldOption = label;
    if (isField && !character) character.emplace();
    if (option.name == "name") {
      request.name = Given{label, option.value};
    } else if (option.name == "money") {
      request.money = Given{label, option.value};
    } else if (option.name == "party") {
      request.partyLabel = label;
      request.party.clear();
      if (!option.value.empty()) {
        std::stringstream members(option.value);
        for (std::string member; std::getline(members, member, ',');) {
          request.party.push_back({label, member});
        }
        if (option.value.back() == ',') request.party.push_back({label, ""});
      }
    } else if (option.name == "force") {
      request.force = true;
    } else if (option.name == "character") {
      if (!character) character.emplace();
      character->index = ResolveCharacter({label, option.value});
    } else if (field != kNumberFields.end()) {
      character->numbers[&*field] = {label, option.value};
    } else if (option.name == "magic") {
      int row = 0;
      MagicEdit edit = MagicOption(option, row);
      character->magic[row] = std::move(edit);
    } else if (option.name == "rune") {
      SlotOption(option, kRuneSlotKeys, character->runes);
    } else if (option.name == "armour") {
      SlotOption(option, kArmourSlotKeys, character->armour);
    }
  }
  if (character) {
    if (character->index < 0) throw InputError(firstFieldOption + ": 需要 --character 指定角色");
    character->label = "--character";
    const bool changes = !character->numbers.empty() || !character->magic.empty() ||
                         !character->runes.empty() || !character->armour.empty();
    if (changes) request.characters.push_back(std::move(*character));
  }
  return request;
}

int Set(std::span<const std::string> words, std::ostream& out, std::ostream& err, SaveRun& run,
        const Hooks& hooks) {
  const auto rules = SetRules();
  const ParsedArgs args = ParseArgs(words, rules);
  const auto path = OnlyFile(args, "set");
  const EditRequest request = SetRequest(args);
  if (request.empty()) throw InputError("set: 没有要修改的内容 (见 osvtool set --help)");
  ReportWritten(out, path, ApplyEdits(run, path, request, err, hooks));
  return kExitOk;
}

int Items(std::span<const std::string> words, std::ostream& out, std::ostream& err,
          SaveRun& run, const Hooks& hooks) {
  static constexpr std::array<OptionRule, 3> kSpecs{
      {{"add", Arity::Many}, {"remove", Arity::Many}, {"force", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const auto path = OnlyFile(args, "items");
  EditRequest request;
  for (const Option& option : args.options) {
    if (option.name == "force") {
      request.force = true;
      continue;
    }
    const auto kind = option.name == "add" ? ItemOperation::Kind::Add : ItemOperation::Kind::Remove;
    request.itemOperations.push_back({kind, {"--" + option.name, option.value}});
  }
  if (request.empty()) throw InputError("items: 没有要修改的内容 (见 osvtool items --help)");
  ReportWritten(out, path, ApplyEdits(run, path, request, err, hooks));
  return kExitOk;
}

nlohmann::json ReadDocument(const std::filesystem::path& path) {
  const std::string name = FileDisplayName(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw FileError("无法打开修改文件\"" + name + "\": 不存在或不是文件");
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw FileError("无法读取修改文件\"" + name + "\"");
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& failure) {
    throw InputError(name + ": 不是有效的 JSON (第 " + std::to_string(failure.byte) + " 字节)");
  } catch (const nlohmann::json::out_of_range&) {
    // The parser's only range failure: a number beyond the double range, such as 1e400.
    throw InputError(name + ": 有超出范围的数字 (超过 ±1.8e308), 不是有效的修改文件");
  }
}

int Apply(std::span<const std::string> words, std::ostream& out, std::ostream& err,
          SaveRun& run, const Hooks& hooks) {
  static constexpr std::array<OptionRule, 1> kSpecs{{{"force", Arity::Flag}}};
  const ParsedArgs args = ParseArgs(words, kSpecs);
  const auto path = OnlyFile(args, "apply", 2);
  EditRequest request = EditsFromJson(ReadDocument(PathFromUtf8(args.positional[1])));
  request.force = args.Has("force");
  if (request.empty()) {
    out << "没有要修改的内容\n";
    return kExitOk;
  }
  ReportWritten(out, path, ApplyEdits(run, path, request, err, hooks));
  return kExitOk;
}

struct Command {
  std::string_view name;
  std::string_view help;
};

constexpr std::array<Command, 4> kCommands{{{"show", kShowHelp},
                                            {"set", kSetHelp},
                                            {"items", kItemsHelp},
                                            {"apply", kApplyHelp}}};

int Dispatch(std::span<const std::string> args, std::ostream& out, std::ostream& err,
             SaveRun& run, const Hooks& hooks) {
  if (args.empty()) throw InputError("缺少命令 (见 osvtool --help)");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    out << kUsage;
    return kExitOk;
  }
  if (first == "--version") {
    out << "osvtool " << OSVTOOL_VERSION << "\n";
    return kExitOk;
  }
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& c) { return c.name == first; });
  if (command == kCommands.end()) throw InputError("未知命令 " + first + " (见 osvtool --help)");
  const auto words = args.subspan(1);
  if (WantsHelp(words)) {
    out << command->help;
    return kExitOk;
  }
  if (first == "show") return Show(words, out, err, run);
  if (first == "set") return Set(words, out, err, run, hooks);
  if (first == "items") return Items(words, out, err, run, hooks);
  return Apply(words, out, err, run, hooks);
}

}  // namespace

int RunOsvtool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               SaveRun& run, const Hooks& hooks) {
  try {
    const int status = Dispatch(args, out, err, run, hooks);
    // A report that never arrived (a full disk behind a redirection) is no success.
    if (!out.flush()) throw FileError("无法写入标准输出");
    return status;
  } catch (const InputError& failure) {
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
