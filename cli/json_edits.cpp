/*
 * Parses an edit document and turns it into an EditRequest, in two passes: ParseDocument settles
 * syntax and repeated keys, then EditsFromJson walks the finished tree section by section. The
 * helpers take a JSON value together with its pointer, which Child lengthens on the way down, so
 * that Refuse can name the exact place. Values travel on as text paired with that pointer;
 * characters alone are resolved to an index here, because repeats are found by index. The first
 * misfit throws, so a caller gets a whole request or none.
 */
#include "cli/json_edits.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/errors.h"
#include "cli/fields.h"
#include "savefile/conversions.h"

namespace osv::cli {
namespace {

using Json = nlohmann::json;

// The root is the empty pointer, so Child("", "money") gives "/money".
std::string Child(const std::string& pointer, std::string_view key) {
  return pointer + "/" + std::string(key);
}

// Indices count from 0: the third entry of the characters is "/characters/2", whatever its roster
// number.
std::string Child(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

// Being noreturn, it lets callers use an iterator right after the check that refuses end().
[[noreturn]] void Refuse(const std::string& pointer, const std::string& why) {
  throw InputError((pointer.empty() ? std::string("/") : pointer) + ": " + why);
}

// Must come before find and items(): on an empty array both simply yield nothing, and the document
// would pass as one without changes.
const Json& RequireObject(const Json& json, const std::string& pointer) {
  if (!json.is_object()) Refuse(pointer, "应为对象");
  return json;
}

// Null has size() 0, so without this check it would read as an empty list.
const Json& RequireArray(const Json& json, const std::string& pointer) {
  if (!json.is_array()) Refuse(pointer, "应为数组");
  return json;
}

// Keys other than these are refused, so that a misspelt key cannot pass as "no change".
void RequireKnownKeys(const Json& object, const std::string& pointer,
                      std::initializer_list<std::string_view> known) {
  // The library keeps keys sorted, so with several unknown keys the first in that order is named,
  // not the first in the text.
  for (const auto& item : object.items()) {
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      Refuse(Child(pointer, item.key()), "未知的键");
    }
  }
}

// A JSON integer keeps its text, a string is taken as typed (e.g. "&HFF"); either must be a
// whole number, then goes through the windows' conversions.
Given ValueText(const Json& json, const std::string& pointer) {
  // Null, true and false are refused too: leaving a value unchanged takes leaving out its key.
  if (!json.is_string() && !json.is_number()) Refuse(pointer, "应为数字或文本");
  Given given{pointer, json.is_string() ? json.get<std::string>() : json.dump()};
  // Only JSON integers skip the check. 1.0 is tested as the text "1.0", and so is an integer too
  // large for 64 bits, which the parser keeps as floating point.
  if (!json.is_number_integer()) RequireWholeNumber(given.text, given.Shown());
  return given;
}

// No number is turned into text here: a "name" of 12 is refused, "12" is accepted.
Given StringText(const Json& json, const std::string& pointer) {
  if (!json.is_string()) Refuse(pointer, "应为文本");
  return {pointer, json.get<std::string>()};
}

// An entry that is a bare value or an object carrying it under `key` beside informative keys.
Given ValueOrMember(const Json& json, const std::string& pointer, std::string_view key,
                    std::initializer_list<std::string_view> known) {
  // 5 and {"index": 5, "name": null} give the same text "5"; the second form's pointer ends in
  // "/index".
  if (!json.is_object()) return ValueText(json, pointer);
  RequireKnownKeys(json, pointer, known);
  const auto found = json.find(key);
  if (found == json.end()) Refuse(Child(pointer, key), "缺少");
  return ValueText(*found, Child(pointer, key));
}

CharacterEdit CharacterFromJson(const Json& json, const std::string& pointer) {
  RequireObject(json, pointer);
  // Built at run time because the number keys come from the sheet table: a field added there is
  // both accepted here and read by the loop below.
  std::vector<std::string_view> known{"number", "name", "magic", "weapon_level", "runes", "armour"};
  for (const SheetNumberField& field : kSheetNumberFields) known.push_back(field.key);
  for (const auto& item : json.items()) {
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      Refuse(Child(pointer, item.key()), "未知的键");
    }
  }

  CharacterEdit edit;
  edit.label = pointer;
  // The number names the character; the name, being informative in `show` output, is used only
  // where no number is given.
  if (const auto number = json.find("number"); number != json.end()) {
    // A "name" standing beside the number is not looked at, not even for its type.
    edit.index = ResolveCharacter(ValueText(*number, Child(pointer, "number")));
  } else if (const auto name = json.find("name"); name != json.end()) {
    edit.index = ResolveCharacter(StringText(*name, Child(pointer, "name")));
  } else {
    Refuse(Child(pointer, "number"), "缺少");
  }
  for (const SheetNumberField& field : kSheetNumberFields) {
    if (const auto value = json.find(field.key); value != json.end()) {
      // The map key is the address of the table entry, so the loop has to bind `field` by
      // reference; a copy's address would dangle.
      edit.numbers[&field] = ValueText(*value, Child(pointer, field.key));
    }
  }
  if (const auto magic = json.find("magic"); magic != json.end()) {
    const std::string rows = Child(pointer, "magic");
    RequireArray(*magic, rows);
    // Fewer rows are fine and leave the later ones alone. The message spells out the 4, so it has
    // to change along with kMagicRows.
    if (magic->size() > CharacterRecord::kMagicRows) Refuse(rows, "最多4行");
    for (std::size_t row = 0; row < magic->size(); ++row) {
      const Json& pair = (*magic)[row];
      const std::string at = Child(rows, row);
      // Null holds a row's place: [null, {"left": 5}] edits row index 1 only.
      if (pair.is_null()) continue;
      RequireObject(pair, at);
      RequireKnownKeys(pair, at, {"left", "right"});
      MagicEdit rowEdit{at, {}, {}, {}};
      // Looked up with contains first, since operator[] on a const object requires the key to
      // exist.
      if (pair.contains("left")) rowEdit.left = ValueText(pair["left"], Child(at, "left")).text;
      if (pair.contains("right")) rowEdit.right = ValueText(pair["right"], Child(at, "right")).text;
      // With only a left value of 5 this reads "5/-".
      rowEdit.shown = rowEdit.left.value_or("-") + "/" + rowEdit.right.value_or("-");
      edit.magic[static_cast<int>(row)] = rowEdit;
    }
  }
  if (const auto level = json.find("weapon_level"); level != json.end()) {
    edit.weaponLevel = ValueText(*level, Child(pointer, "weapon_level"));
  }
  const auto slots = [&](std::string_view key, std::span<const std::string_view> slotKeys,
                         std::map<int, Given>& target) {
    const auto found = json.find(key);
    if (found == json.end()) return;
    const std::string at = Child(pointer, key);
    RequireObject(*found, at);
    for (const auto& item : found->items()) {
      const int slot = SlotIndex(item.key(), slotKeys);
      // The sign is tested first, as -1 cast to size_t would index far outside the span. Demanding
      // the exact key also keeps two spellings from landing on one slot, where the later would
      // overwrite the earlier.
      if (slot < 0 || item.key() != slotKeys[static_cast<std::size_t>(slot)]) {
        Refuse(Child(at, item.key()), "未知的键");
      }
      target[slot] = ValueOrMember(item.value(), Child(at, item.key()), "index", {"index", "name"});
    }
  };
  slots("runes", kRuneSlotKeys, edit.runes);
  slots("armour", kArmourSlotKeys, edit.armour);
  return edit;
}

// Entries keep their order and repeats are not checked here. An empty array gives a list without
// entries, which differs from a missing key, where no list is assigned at all.
ItemList ItemsFromJson(const Json& json, const std::string& pointer) {
  RequireArray(json, pointer);
  ItemList list{pointer, {}};
  for (std::size_t i = 0; i < json.size(); ++i) {
    const std::string at = Child(pointer, i);
    if (!json[i].is_object()) {
      list.entries.push_back(StringText(json[i], at));
      continue;
    }
    // The name is allowed but never read, so the null that `show` prints for an unlisted item
    // comes back without complaint.
    RequireKnownKeys(json[i], at, {"key", "name"});
    const auto key = json[i].find("key");
    if (key == json[i].end()) Refuse(Child(at, "key"), "缺少");
    list.entries.push_back(StringText(*key, Child(at, "key")));
  }
  return list;
}

// The document in `text`. A key that stands twice in one object is refused: the library would
// keep the last of its values without a word.
Json ParseDocument(const std::string& name, const std::string& text) {
  // One container still open at the parser's position; the stack of them spells the current
  // pointer.
  struct Level {
    bool object;
    std::set<std::string> keys;
    std::string key;        // the current key of an object
    std::size_t index = 0;  // the current element of an array
  };
  std::vector<Level> levels;
  // With "characters" open, its second element open and "magic" as the current key, the result is
  // "/characters/1/magic".
  const auto pointer = [&] {
    std::string at;
    for (const Level& level : levels) {
      at += "/" + (level.object ? level.key : std::to_string(level.index));
    }
    return at;
  };
  // Moves an enclosing array on to its next element; inside an object the next key event does that
  // job.
  const auto valueDone = [&] {
    if (!levels.empty() && !levels.back().object) ++levels.back().index;
  };
  const Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        levels.push_back({event == Json::parse_event_t::object_start, {}, {}});
        break;
      case Json::parse_event_t::key:
        levels.back().key = parsed.get<std::string>();
        // The key is stored before the insert so that the pointer in the refusal ends with it.
        // Keys are compared after unescaping, and each object has its own set, so the same key in
        // two characters is no clash.
        if (!levels.back().keys.insert(levels.back().key).second) Refuse(pointer(), "重复的键");
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // Popped first, so that the index advanced is the parent's, not that of the container just
        // closed.
        levels.pop_back();
        valueDone();
        break;
      case Json::parse_event_t::value: valueDone(); break;
    }
    // True keeps the value; false would drop it from the tree.
    return true;
  };
  try {
    // The InputError for a repeated key passes both handlers untouched, as they catch only the
    // library's own exceptions.
    return Json::parse(text, track);
  } catch (const Json::parse_error& failure) {
    throw InputError(name + ": 不是有效的 JSON (第 " + std::to_string(failure.byte) + " 字节)");
  } catch (const Json::out_of_range&) {
    // The parser's only range failure: a number beyond the double range, such as 1e400.
    throw InputError(name + ": 有超出范围的数字 (超过 ±1.8e308), 不是有效的修改文件");
  }
}

}  // namespace

EditRequest EditsFromJson(const std::string& documentName, const std::string& text) {
  const Json document = ParseDocument(documentName, text);
  RequireObject(document, "");
  // "path" is accepted because `show` can print it, but nothing here reads it: the document does
  // not choose the save.
  RequireKnownKeys(document, "", {"path", "name", "money", "party", "characters", "items"});
  EditRequest request;
  if (const auto name = document.find("name"); name != document.end()) {
    request.name = StringText(*name, "/name");
  }
  if (const auto money = document.find("money"); money != document.end()) {
    request.money = ValueText(*money, "/money");
  }
  if (const auto party = document.find("party"); party != document.end()) {
    RequireArray(*party, "/party");
    // Set ahead of the loop, so that an empty array still leaves a trace of the key.
    request.partyLabel = "/party";
    for (std::size_t i = 0; i < party->size(); ++i) {
      request.party.push_back(ValueOrMember((*party)[i], Child("/party", i), "number",
                                            {"number", "name"}));
    }
  }
  if (const auto characters = document.find("characters"); characters != document.end()) {
    RequireArray(*characters, "/characters");
    std::set<int> seen;
    for (std::size_t i = 0; i < characters->size(); ++i) {
      CharacterEdit edit = CharacterFromJson((*characters)[i], Child("/characters", i));
      // Compared by resolved index, which also catches one character given once by number and once
      // by name. The message adds 1 to turn the index into the roster number.
      if (!seen.insert(edit.index).second) {
        Refuse(Child("/characters", i), "角色 " + NumberToText(edit.index + 1) + " 重复出现");
      }
      request.characters.push_back(std::move(edit));
    }
  }
  if (const auto items = document.find("items"); items != document.end()) {
    RequireObject(*items, "/items");
    // Either list may stand alone; the one left out is not assigned.
    RequireKnownKeys(*items, "/items", {"normal", "special"});
    if (const auto normal = items->find("normal"); normal != items->end()) {
      request.normalItems = ItemsFromJson(*normal, "/items/normal");
    }
    if (const auto special = items->find("special"); special != items->end()) {
      request.specialItems = ItemsFromJson(*special, "/items/special");
    }
  }
  return request;
}

}  // namespace osv::cli
