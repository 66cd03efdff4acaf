#include "cli/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/fields.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"

namespace osv::cli {
namespace {

// Indented JSON written out as it goes, so that no document is built in memory first; the text
// passes through a small buffer, handed on whenever it fills and by Finish. A container opened
// Inline stands on one line; a Lines container puts each member on a line of its own.
class JsonWriter {
 public:
  enum class Layout { Lines, Inline };

  explicit JsonWriter(TextOutput& out) : out_(out) {}

  // `key` is one of the document's own names, short and in need of no escapes.
  JsonWriter& Key(std::string_view key) {
    Separate();
    char* at = Room(key.size() + 4);
    *at++ = '"';
    at = std::copy(key.begin(), key.end(), at);
    *at++ = '"';
    *at++ = ':';
    *at++ = ' ';
    used_ = static_cast<std::size_t>(at - buffer_.data());
    afterKey_ = true;
    return *this;
  }
  void Open(char bracket, Layout layout) {
    Separate();
    Put(bracket);
    open_.push_back({layout, true});
  }
  void Close(char bracket) {
    const Level level = open_.back();
    open_.pop_back();
    if (level.layout == Layout::Lines && !level.empty) NewLine();
    Put(bracket);
  }
  void Number(int value) {
    Separate();
    constexpr std::size_t kDigits = 12;  // "-2147483648"
    char* at = Room(kDigits);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + kDigits, value).ptr - buffer_.data());
  }
  void Text(std::string_view text) {
    Separate();
    String(text);
  }
  void TextOrNull(std::optional<std::string_view> text) {
    if (text) {
      Text(*text);
    } else {
      Separate();
      Put("null");
    }
  }
  // Ends the document with a line end and hands on what the buffer holds.
  void Finish() {
    Put('\n');
    Flush();
  }

 private:
  static constexpr std::size_t kBufferSize = 16 * 1024;
  static constexpr std::size_t kShortText = 256;

  struct Level {
    Layout layout;
    bool empty;
  };

  void Put(std::string_view text) {
    if (text.size() > buffer_.size() - used_) Flush();
    if (text.size() > buffer_.size()) {
      out_.Write(text);
      return;
    }
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    if (used_ == buffer_.size()) Flush();
    buffer_[used_++] = c;
  }
  // Where `count` bytes (far fewer than the buffer holds) may be written now.
  char* Room(std::size_t count) {
    if (count > buffer_.size() - used_) Flush();
    return buffer_.data() + used_;
  }
  void Flush() {
    out_.Write({buffer_.data(), used_});
    used_ = 0;
  }

  // What stands between the previous member and the next one: in a Lines container a comma
  // (none before the first member) and a new line.
  void Separate() {
    if (afterKey_ || open_.empty()) {
      afterKey_ = false;
      return;
    }
    Level& level = open_.back();
    if (level.layout == Layout::Lines) {
      Put(LineStart(!level.empty));
    } else if (!level.empty) {
      Put(", ");
    }
    level.empty = false;
  }

  void NewLine() { Put(LineStart(false)); }

  // A line end and the indentation of the depth (the document nests five deep), after a comma
  // when `comma`: one piece to copy.
  std::string_view LineStart(bool comma) const {
    static constexpr std::string_view kCommaAndIndent = ",\n                ";
    const std::string_view piece = kCommaAndIndent.substr(comma ? 0 : 1);
    return piece.substr(0, std::min(piece.size(), (comma ? 2 : 1) + 2 * open_.size()));
  }

  void String(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto plainByte = [](char c) {
      return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    };
    // Names mostly need no escape: one copy between the quotes.
    if (text.size() < kShortText && std::all_of(text.begin(), text.end(), plainByte)) {
      char* at = Room(text.size() + 2);
      *at++ = '"';
      at = std::copy(text.begin(), text.end(), at);
      *at++ = '"';
      used_ = static_cast<std::size_t>(at - buffer_.data());
      return;
    }
    Put('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (plainByte(text[i])) continue;
      const auto c = static_cast<unsigned char>(text[i]);
      Put(text.substr(plain, i - plain));
      plain = i + 1;
      switch (c) {
        case '"': Put("\\\""); break;
        case '\\': Put("\\\\"); break;
        case '\n': Put("\\n"); break;
        case '\r': Put("\\r"); break;
        case '\t': Put("\\t"); break;
        default: {
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
          Put(std::string_view(escape, sizeof escape));
          break;
        }
      }
    }
    Put(text.substr(plain));
    Put('"');
  }

  TextOutput& out_;
  std::array<char, kBufferSize> buffer_;
  std::size_t used_ = 0;
  std::vector<Level> open_;
  bool afterKey_ = false;
};

using Layout = JsonWriter::Layout;

// The sheet's texts are NumberToText output, so they always read back whole.
int SheetNumber(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// An entry's name; none when the list has no such entry.
using Name = std::optional<std::string_view>;

Name ListName(const std::vector<std::string>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
  return list[static_cast<std::size_t>(index)];
}

Name RosterEntryName(int index) {
  if (index < 0 || index >= layout::kRosterSize) return std::nullopt;
  return RosterName(static_cast<std::size_t>(index));
}

int RuneIndex(const SheetValues& sheet, int slot) {
  return SheetNumber(sheet.runes[static_cast<std::size_t>(slot)].storedNumber);
}

int ArmourIndex(const SheetValues& sheet, int slot) {
  const ArmourSlotValue& value = sheet.armour[static_cast<std::size_t>(slot)];
  return value.selected >= 0 ? value.selected : value.unlistedByte;
}

// "12 名字", or the number alone when the list has no such entry.
std::string NumberAndName(int number, Name name) {
  std::string text = NumberToText(number);
  if (name) text.append(" ").append(*name);
  return text;
}

// The party stores roster numbers, roster index + 1.
Name PartyMemberName(int number) { return RosterEntryName(number - 1); }

// {"key": number, "name": name or null} on one line.
void NumberedName(JsonWriter& json, std::string_view key, int number, Name name) {
  json.Open('{', Layout::Inline);
  json.Key(key).Number(number);
  json.Key("name").TextOrNull(name);
  json.Close('}');
}

void ItemsJson(JsonWriter& json, const std::vector<ItemKey>& keys) {
  json.Open('[', Layout::Lines);
  for (const ItemKey key : keys) {
    const int index = FindItem(key);
    json.Open('{', Layout::Inline);
    json.Key("key").Text(key.Text());
    json.Key("name").TextOrNull(index < 0 ? Name{}
                                          : ItemCatalogueName(static_cast<std::size_t>(index)));
    json.Close('}');
  }
  json.Close(']');
}

// {"slot": {"index": N, "name": ...}, ...} under `key`, each index named by `list` where it can be.
template <typename IndexOf>
void SlotsJson(JsonWriter& json, std::string_view key, std::span<const std::string_view> slots,
               const std::vector<std::string>& list, IndexOf indexOf) {
  json.Key(key).Open('{', Layout::Lines);
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    const int index = indexOf(static_cast<int>(slot));
    json.Key(slots[slot]);
    NumberedName(json, "index", index, ListName(list, index));
  }
  json.Close('}');
}

// The numbers come straight from the record, as the sheet shows them: 81 characters need no
// sheet of texts each.
void CharacterJson(JsonWriter& json, const CharacterView& character) {
  const CharacterRecord& record = character.record;
  json.Open('{', Layout::Lines);
  json.Key("number").Number(character.index + 1);
  json.Key("name").TextOrNull(RosterEntryName(character.index));
  for (std::size_t box = 0; box < kSheetNumberFields.size(); ++box) {
    json.Key(kSheetNumberFields[box].key).Number(SheetBoxNumber(record, box));
  }
  json.Key("magic").Open('[', Layout::Inline);
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    json.Open('{', Layout::Inline);
    json.Key("left").Number(MagicLeft(record.magicPair(row)));
    json.Key("right").Number(MagicRight(record.magicPair(row)));
    json.Close('}');
  }
  json.Close(']');
  json.Key("weapon_level").Number(record.weaponLevel());
  SlotsJson(json, "runes", kRuneSlotKeys, RuneList(), [&](int slot) { return record.rune(slot); });
  SlotsJson(json, "armour", kArmourSlotKeys, GearList(),
            [&](int slot) { return record.armour(slot); });
  json.Close('}');
}

// Control characters as \xHH: a name read from a save must not move the cursor, change colours
// or ring the bell of the terminal that shows it.
std::string ShownOnTerminal(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

void PrintHeading(TextOutput& out, const std::string* path) {
  if (path) out << "存档: " << ShownOnTerminal(*path) << "\n";
}

void PrintItems(TextOutput& out, std::string_view caption, const std::vector<ItemKey>& keys,
                std::size_t limit) {
  out << caption << " (" << keys.size() << "/" << limit << "):\n";
  for (const ItemKey key : keys) out << "  " << ItemEntryText(key) << "\n";
}

}  // namespace

void PrintRecoveryNotice(TextOutput& err, SaveSession& session) {
  const std::string notice = session.TakeRecoveryNotice();
  if (!notice.empty()) err << "osvtool: " << notice << "\n";
}

SaveView ReadView(SaveRun& run, const std::string& given, const std::vector<int>& characters,
                  TextOutput& err) {
  try {
    SaveSession session(run, PathFromUtf8(given), given);
    session.Open(SaveFile::Access::ReadOnly);
    PrintRecoveryNotice(err, session);
    SaveView view;
    view.characters.reserve(characters.size());
    SaveFields fields = session.ReadFields();
    view.name = std::move(fields.heroName);
    view.money = fields.money;
    view.party = std::move(fields.party);
    view.inventory = session.ReadInventory();
    for (const int index : characters) {
      view.characters.push_back({index, session.ReadCharacter(index)});
    }
    return view;
  } catch (const Failure& failure) {
    throw FileError(failure.description());
  }
}

void PrintSave(TextOutput& out, const SaveView& view, const std::string* path) {
  PrintHeading(out, path);
  out << "主角名: " << ShownOnTerminal(view.name) << "\n";
  out << kMoneyCaption << ": " << NumberToText(view.money) << "\n";
  out << kPartyCaption << " (" << view.party.size() << "/" << layout::kPartySize << "):\n";
  for (const std::uint8_t number : view.party) {
    out << "  " << NumberAndName(number, PartyMemberName(number)) << "\n";
  }
  PrintItems(out, kNormalItemsCaption, view.inventory.normal, Inventory::kMaxNormal);
  PrintItems(out, kSpecialItemsCaption, view.inventory.special, Inventory::kMaxSpecial);
}

void PrintCharacter(TextOutput& out, const CharacterView& character, const std::string* path) {
  PrintHeading(out, path);
  const SheetValues sheet = FillSheet(character.record);
  out << "角色 " << NumberAndName(character.index + 1, RosterEntryName(character.index)) << "\n";
  out << "等级: " << sheet.level << "\n";
  out << "EXP: " << sheet.exp << "\n";
  out << "生命: " << sheet.lifeLeft << "/" << sheet.lifeRight << "\n";
  for (std::size_t i = kSheetWordCount; i < kSheetNumberFields.size(); ++i) {
    out << kSheetNumberFields[i].caption << ": " << sheet.*kSheetNumberFields[i].value << "\n";
  }
  for (std::size_t row = 0; row < sheet.magic.size(); ++row) {
    out << kMagicCaption << row + 1 << ": " << sheet.magic[row].left << "/"
        << sheet.magic[row].right << "\n";
  }
  out << kWeaponLevelCaption << ": " << sheet.weaponLevel << "\n";
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    const int rune = RuneIndex(sheet, slot);
    out << kRuneSlotCaptions[static_cast<std::size_t>(slot)] << ": "
        << NumberAndName(rune, ListName(RuneList(), rune)) << "\n";
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const int gear = ArmourIndex(sheet, slot);
    out << kArmourSlotCaptions[static_cast<std::size_t>(slot)] << ": "
        << NumberAndName(gear, ListName(GearList(), gear)) << "\n";
  }
}

void PrintSaveJson(TextOutput& out, const SaveView& view, const std::string* path) {
  JsonWriter json(out);
  json.Open('{', Layout::Lines);
  if (path) json.Key("path").Text(*path);
  json.Key("name").Text(view.name);
  json.Key("money").Number(view.money);
  json.Key("party").Open('[', Layout::Lines);
  for (const std::uint8_t number : view.party)
    NumberedName(json, "number", number, PartyMemberName(number));
  json.Close(']');
  json.Key("characters").Open('[', Layout::Lines);
  for (const CharacterView& character : view.characters) CharacterJson(json, character);
  json.Close(']');
  json.Key("items").Open('{', Layout::Lines);
  json.Key("normal");
  ItemsJson(json, view.inventory.normal);
  json.Key("special");
  ItemsJson(json, view.inventory.special);
  json.Close('}');
  json.Close('}');
  json.Finish();
}

void PrintCharacterJson(TextOutput& out, const CharacterView& character, const std::string* path) {
  JsonWriter json(out);
  json.Open('{', Layout::Lines);
  if (path) json.Key("path").Text(*path);
  json.Key("characters").Open('[', Layout::Lines);
  CharacterJson(json, character);
  json.Close(']');
  json.Close('}');
  json.Finish();
}

}  // namespace osv::cli
