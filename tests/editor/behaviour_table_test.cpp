// Runs the behaviour table (behaviour_cases.txt, whose head describes its lines) against the
// two editors on real files: each case in a fresh folder, with a fresh run. The page's module
// tests run the same table against the same editors in WebAssembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "behaviour_cases.h"
#include "catalogue/catalogue.h"
#include "editor/item_editor.h"
#include "editor/main_editor.h"
#include "editor/window_layout.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "savefile/sheet_fields.h"
#include "testsupport/save_bytes.h"

namespace osv::editor {
namespace {

using test::Bytes;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// A word of the table as text: \xHH, \0, \s and \\ are the bytes they stand for.
std::string Unescape(const std::string& word) {
  // ReadTable splits a line at white space before it calls this, so a space inside a word has to
  // be written \s.
  std::string text;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '\\' || i + 1 == word.size()) {
      text += word[i];
    } else if (word[++i] == 'x') {
      // Here i is on the x. For \x41 the digits are at i + 1 and i + 2; adding 2 and the loop's
      // own step lands behind them.
      text += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += word[i] == '0' ? '\0' : word[i] == 's' ? ' ' : word[i];
    }
  }
  return text;
}

struct Step {
  int line;
  Words words;
};

struct Case {
  std::string what;
  std::vector<Step> steps;
};

struct Table {
  std::map<std::string, Bytes> records;
  std::vector<Case> cases;
};

Bytes HexBytes(const Words& words, std::size_t from) {
  Bytes bytes;
  for (std::size_t i = from; i < words.size(); ++i) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(words[i], nullptr, 16)));
  }
  return bytes;
}

Table ReadTable() {
  Table table;
  int line = 0;
  for (const std::string_view text : data::kBehaviourCaseLines) {
    // Counted before blank lines and # lines are skipped, so that a step's number is its line in
    // the table.
    ++line;
    if (text.empty() || text.starts_with('#')) continue;
    std::istringstream in{std::string(text)};
    Words words;
    for (std::string word; in >> word;) words.push_back(Unescape(word));
    if (words.empty()) continue;
    // A case's title is taken from the raw line, so its spaces survive and its escapes are not
    // resolved. The first word must begin the line for the cut to fit, and min keeps substr from
    // throwing when nothing follows that word.
    const std::string rest = std::string(text.substr(std::min(text.size(), words[0].size() + 1)));
    if (words[0] == "record") {
      table.records[words[1]] = HexBytes(words, 2);
    } else if (words[0] == "case") {
      table.cases.push_back({rest, {}});
    } else {
      // A line that is neither a record nor a case belongs to the latest case, so the table must
      // open a case before its first step.
      table.cases.back().steps.push_back({line, std::move(words)});
    }
  }
  return table;
}

// The windows' fixed messages by the names the layouts give them, as the page takes them.
std::map<std::string, std::string> Messages() {
  const std::string json = WindowLayoutJson();
  // The 12 is the length of "messages":{ with its quotes, which leaves `at` on the opening quote
  // of the first name.
  std::size_t at = json.find("\"messages\":{") + 12;
  // A JSON string as the layouts write it: \" and \\ escaped, control characters as \u00HH.
  const auto quoted = [&] {
    // Starts with `at` on the opening quote and leaves it just behind the closing one, which the
    // loop over the names relies on.
    std::string text;
    for (++at; json[at] != '"'; ++at) {
      if (json[at] != '\\') {
        text += json[at];
      } else if (json[++at] == 'u') {
        text += static_cast<char>(std::stoi(json.substr(at + 3, 2), nullptr, 16));
        at += 4;
      } else {
        text += json[at];
      }
    }
    ++at;
    return text;
  };
  std::map<std::string, std::string> messages;
  while (json[at] == '"' || json[at] == ',') {
    if (json[at] == ',') ++at;
    std::string name = quoted();
    ++at;  // ':'
    messages[name] = quoted();
  }
  return messages;
}

// The table writes a key without brackets, 0924 for [0924]. A word that is no key makes value()
// throw, which the test reports with the step's line.
ItemKey Key(const std::string& word) { return ParseItemKey("[" + word + "]").value(); }

int Number(const std::string& word) { return std::stoi(word); }

Icon IconNamed(const std::string& name) {
  if (name == "warning") return Icon::Warning;
  if (name == "critical") return Icon::Critical;
  EXPECT_EQ(name, "information");
  return Icon::Information;
}

// Where `at` (a field such as "money" or "record2+19", or an offset) is in a save.
std::size_t Offset(const std::string& at) {
  // "record2+19" splits into the field record2 and 19 more bytes, giving RecordOffset(2) + 19.
  // Without a plus the whole word is the field, and a word of digits is itself the offset.
  const std::size_t plus = at.find('+');
  const std::string field = at.substr(0, plus);
  const int more = plus == std::string::npos ? 0 : Number(at.substr(plus + 1));
  std::int64_t start = 0;
  if (std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    start = Number(field);
  } else if (field.starts_with("record")) {
    start = layout::RecordOffset(Number(field.substr(6)));
  } else if (field == "party") {
    start = layout::kPartyBytes.offset;
  } else if (field == "normal") {
    start = layout::kNormalItemSlots.offset;
  } else if (field == "special") {
    start = layout::kSpecialItemSlots.offset;
  } else if (field == "money") {
    start = layout::kMoneyField.offset;
  } else if (field == "name") {
    start = layout::kHeroNameField.offset;
  } else {
    ADD_FAILURE() << "no field " << field;
  }
  return static_cast<std::size_t>(start + more);
}

// One case's world: its folder, the run, the two editors, and what the last commands told and
// asked that no expectation has taken yet.
class CaseRun {
 public:
  // Both arguments are kept as references, so they must outlive the run; the test builds them once
  // for all cases.
  CaseRun(const Table& table, const std::map<std::string, std::string>& messages)
      : table_(table), messages_(messages) {
    fs::create_directory(root() / "save");
    fs::create_directory(root() / "other");
  }

  // An expectation looks at what the last editor command left. A file step leaves told_ and asked_
  // alone, so it may stand between a command and its expectations. An editor command first fails
  // whatever is still waiting, so notices and questions have to be expected before the next
  // command.
  void Step(const Words& w) {
    if (w[0] == "expect") return Expect(Words(w.begin() + 1, w.end()));
    if (Files(w)) return;
    NothingLeftUnexpected();
    last_ = w[0] == "items" ? ItemCommand(w) : MainCommand(w);
    for (Notice& notice : last_.notices) told_.push_back(std::move(notice));
    asked_ = last_.question;
  }

  // Whatever was told or asked and not expected is a failure.
  void NothingLeftUnexpected() {
    for (const Notice& notice : told_) ADD_FAILURE() << "told, not expected: " << notice.text;
    if (asked_) ADD_FAILURE() << "asked, not expected: " << asked_->text;
    // Emptied after reporting, since this runs again before the next command and at the end of the
    // case.
    told_.clear();
    asked_.reset();
  }

 private:
  const fs::path& root() const { return folder_.path(); }

  // The editor is made on first use, not in the constructor, so a case's leading write steps have
  // filled the folder by the time the editor is given it.
  MainEditor& main() {
    if (!main_) main_.emplace(run_, root() / "save");
    return *main_;
  }

  // written_ remembers the latest bytes the table itself put at a path. "putBack" restores them
  // and "unchanged" compares with them, so what an editor writes must not pass through here.
  void Put(const std::string& path, const Bytes& bytes) {
    test::WriteFileBytes(root() / path, bytes);
    written_[path] = bytes;
  }

  // Reads a write step: w[1] is the path, w[3] the seed, and from w[4] an optional size and then
  // the fields, which are laid over the seeded bytes in the order given. at() throws when a line
  // breaks off in the middle of a field.
  Bytes Fixture(const Words& w) const {
    std::size_t i = 4;
    std::size_t size = 8192;  // unless sized, as the table's head says
    if (i + 1 < w.size() && w[i] == "size") {
      size = static_cast<std::size_t>(Number(w[i + 1]));
      i += 2;
    }
    test::SaveBytes save(static_cast<std::uint32_t>(Number(w.at(3))), size);
    bool listsEmptied = false;
    while (i < w.size()) {
      const std::string& field = w.at(i++);
      if (field == "name") {
        save.name(w.at(i++));
      } else if (field == "money") {
        save.money(Number(w.at(i++)));
      } else if (field == "party") {
        std::array<std::uint8_t, layout::kPartySize> members{};
        for (auto& member : members) member = static_cast<std::uint8_t>(Number(w.at(i++)));
        save.party(members);
      } else if (field == "record") {
        const int index = Number(w.at(i++));
        CharacterRecord::Bytes bytes;
        const Bytes& named = table_.records.at(w.at(i++));
        // The record array has a fixed size and the copy below does not check it, so a wrong
        // length has to stop here.
        if (named.size() != bytes.size())
          throw std::length_error("a record is " + std::to_string(bytes.size()) + " bytes");
        std::copy(named.begin(), named.end(), bytes.begin());
        save.record(index, CharacterRecord(bytes));
      } else if (field == "normal" || field == "special") {
        // The special slots are reached by adding the normal list's length, which relies on the
        // two lists lying next to each other in the save.
        const auto lists = save.bytes.begin() + layout::kNormalItemSlots.offset;
        // Both lists start empty, whichever is given first.
        if (!listsEmptied) {
          std::fill_n(lists, layout::kNormalItemSlots.length + layout::kSpecialItemSlots.length, 0);
        }
        listsEmptied = true;
        auto slot = field == "normal" ? lists : lists + layout::kNormalItemSlots.length;
        // Keys are taken up to the next list word or the end of the line, so other fields have to
        // come before the lists. The key 0924 becomes 24 09 in the normal list and 24 alone in the
        // special one.
        for (; i < w.size() && w[i] != "normal" && w[i] != "special"; ++i) {
          const ItemKey key = Key(w[i]);
          *slot++ = key.number;
          if (field == "normal") *slot++ = key.category;
        }
      } else {
        ADD_FAILURE() << "no field " << field;
      }
    }
    return save.bytes;
  }

  bool Files(const Words& w) {
    if (w[0] == "write") {
      Put(w[1], Fixture(w));
    } else if (w[0] == "poke") {
      Bytes bytes = test::ReadFileBytes(root() / w[1]);
      const Bytes poked = HexBytes(w, 3);
      std::copy(poked.begin(), poked.end(), bytes.begin() + static_cast<long>(Offset(w[2])));
      // Going through Put makes the poked bytes the ones that a later "unchanged" or "putBack"
      // refers to.
      Put(w[1], bytes);
    } else if (w[0] == "putBack") {
      Put(w[1], written_.at(w[1]));
    } else if (w[0] == "remove") {
      fs::remove(root() / w[1]);
    } else if (w[0] == "folder") {
      fs::create_directory(root() / w[1]);
    } else {
      return false;
    }
    return true;
  }

  static int Box(const std::string& word) {
    return word == "weaponLevel" ? kWeaponLevelBox : Number(word);
  }
  // White space separates the table's words, so an empty text cannot be written as one. Leaving
  // out the last word means empty.
  static std::string Text(const Words& w, std::size_t i) { return i < w.size() ? w[i] : ""; }

  // Commands that yield an Outcome return it at once. The others only change the editor's state
  // and end in an empty Outcome, so "refused" or "written" after them does not see an earlier
  // command's result.
  Outcome MainCommand(const Words& w) {
    MainEditor& editor = main();
    const std::string& command = w[0];
    if (command == "list") return editor.ListSaves(root() / w[1]);
    if (command == "choose") {
      const auto& saves = editor.state().saves;
      // The table names the save instead of its row, because the row depends on the order in which
      // the folder lists its files.
      const auto listed = std::find(saves.begin(), saves.end(), w[1]);
      if (listed == saves.end()) {
        ADD_FAILURE() << w[1] << " is not listed";
        return {};
      }
      return editor.ChooseSave(static_cast<int>(listed - saves.begin()));
    }
    if (command == "character") return editor.ChooseCharacter(Number(w[1]));
    if (command == "partyLine") return editor.ChoosePartyLine(Number(w[1]));
    if (command == "party") {
      return editor.RunPartyCommand(w[1] == "add"      ? PartyCommand::Add
                                    : w[1] == "remove" ? PartyCommand::Remove
                                                       : PartyCommand::Replace);
    }
    if (command == "save") return editor.Save();
    if (command == "answer") return editor.Answer(w[1] == "ok");
    if (command == "readAgain") return editor.ReadFileAgainKeepingEdits();
    if (command == "runeSlot") {
      editor.ClickRuneSlot(Number(w[1]));
    } else if (command == "rune") {
      editor.ChooseRune(Number(w[1]));
    } else if (command == "armour") {
      editor.ChooseArmour(Number(w[1]), Number(w[2]));
    } else if (command == "box") {
      editor.EditBox(Box(w[1]), Text(w, 2));
    } else if (command == "heroName") {
      editor.EditHeroName(Text(w, 1));
    } else if (command == "money") {
      editor.EditMoney(Text(w, 1));
    } else {
      ADD_FAILURE() << "no command " << command;
    }
    return {};
  }

  Outcome ItemCommand(const Words& w) {
    const std::string& command = w[1];
    Outcome outcome;
    if (command == "open") {
      // Open may give no editor, in which case items_ is null and `outcome` carries what there is
      // to tell. An earlier editor lives until the assignment, so it still exists while the new
      // one opens.
      items_ = ItemEditor::Open(run_, main().shownSave(), outcome);
      return outcome;
    }
    if (!items_) {
      ADD_FAILURE() << "no item editor is open";
      return outcome;
    }
    if (command == "add") return items_->AddItem(FindItem(Key(w[2])));
    if (command == "save") return items_->Save();
    if (command == "answer") return items_->Answer(w[2] == "ok");
    if (command == "readAgain") return items_->ReadFileAgainKeepingEdits();
    if (command == "jump") {
      items_->JumpToCategory(Number(w[2]));
    } else if (command == "remove") {
      items_->RemoveItem(w[2] == "special" ? ItemList::Special : ItemList::Normal, Number(w[3]));
    } else if (command == "close") {
      items_->Close();
    } else {
      ADD_FAILURE() << "no item editor command " << command;
    }
    return outcome;
  }

  // Whether `shown` is the text that `word`, a TEXT word of the table, names.
  ::testing::AssertionResult Says(const std::string& shown, const std::string& word) const {
    // A TEXT word has three forms: ~ and a part that the message must contain, overwrite: and the
    // argument for OverwriteQuestion, or the name of a fixed message. The 10 below is the length
    // of "overwrite:".
    std::string expected;
    if (word.starts_with('~')) {
      if (shown.find(word.substr(1)) != std::string::npos) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << '"' << shown << "\" does not name " << word.substr(1);
    }
    if (word.starts_with("overwrite:")) {
      expected = OverwriteQuestion(word.substr(10)).text;
    } else if (const auto named = messages_.find(word); named != messages_.end()) {
      expected = named->second;
    } else {
      return ::testing::AssertionFailure() << "no message named " << word;
    }
    if (shown == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << shown << "\", expected \"" << expected << '"';
  }

  // Whether the run has a save open: only one is at a time, so another opens only when none is.
  bool SaveOpen() {
    // The probe shares run_.openSave with the editors, so opening it fails while one of them holds
    // a save. It lies beside the "save" folder, not in it, to stay out of the editor's list, and
    // `file` goes out of scope on return, so asking does not leave the probe open.
    const fs::path probe = root() / "probe.osv";
    test::WriteFileBytes(probe, test::SyntheticSave(99));
    SaveFile file(run_.openSave);
    try {
      file.Open(probe);
      return false;
    } catch (const Failure&) {
      return true;
    }
  }

  static std::vector<std::string> EntryTexts(const Words& keys) {
    std::vector<std::string> texts;
    for (const std::string& key : keys) texts.push_back(ItemEntryText(Key(key)));
    return texts;
  }

  void Expect(const Words& w) {
    const std::string& what = w[0];
    const Words rest(w.begin() + 1, w.end());
    // A function rather than a reference, because main() creates the editor when first called and
    // some expectations, such as "bytes", do not need it.
    const auto state = [this]() -> const MainState& { return main().state(); };
    if (what == "told") {
      // Notices are taken from the front, one for each "told" line, so the table must list them in
      // the order they were told.
      ASSERT_FALSE(told_.empty()) << "nothing (more) was told";
      EXPECT_EQ(told_.front().icon, IconNamed(w[1]));
      EXPECT_TRUE(Says(told_.front().text, w[2]));
      told_.pop_front();
    } else if (what == "asked") {
      ASSERT_TRUE(asked_) << "nothing was asked";
      EXPECT_EQ(asked_->icon, IconNamed(w[1]));
      EXPECT_TRUE(Says(asked_->text, w[2]));
      // Checked both ways: without the word cancelDefault, cancel must not be the default.
      EXPECT_EQ(asked_->cancelIsDefault, w.size() > 3 && w[3] == "cancelDefault");
      asked_.reset();
    } else if (what == "refused") {
      EXPECT_TRUE(last_.refused);
    } else if (what == "written") {
      EXPECT_TRUE(last_.saved);
    } else if (what == "saves") {
      EXPECT_EQ(state().saves, rest);
    } else if (what == "savesInFolderOrder") {
      // The table gives the names in no particular order, as a directory's order is unspecified;
      // the expected order is read from the folder itself. The size check below catches a name
      // that the folder lacks.
      const std::set<std::string> names(rest.begin() + 1, rest.end());
      Words expected;
      for (const auto& entry : fs::directory_iterator(root() / rest[0])) {
        const std::string name = entry.path().filename().string();
        if (names.contains(name)) expected.push_back(name);
      }
      EXPECT_EQ(expected.size(), names.size());
      EXPECT_EQ(state().saves, expected);
    } else if (what == "chosen") {
      ASSERT_GE(state().chosenSave, 0);
      ASSERT_LT(static_cast<std::size_t>(state().chosenSave), state().saves.size());
      EXPECT_EQ(state().saves[static_cast<std::size_t>(state().chosenSave)], w[1]);
    } else if (what == "chosenSave") {
      EXPECT_EQ(state().chosenSave, Number(w[1]));
    } else if (what == "shown") {
      EXPECT_EQ(main().shownSave(), w[1] == "none" ? fs::path() : root() / w[1]);
    } else if (what == "folder") {
      EXPECT_EQ(state().folder, root() / w[1]);
    } else if (what == "heroName") {
      EXPECT_EQ(state().heroName, Text(w, 1));
    } else if (what == "money") {
      EXPECT_EQ(state().money, Text(w, 1));
    } else if (what == "roster") {
      EXPECT_EQ(state().roster, Number(w[1]));
    } else if (what == "partyLine") {
      EXPECT_EQ(state().partyLine, Number(w[1]));
    } else if (what == "party") {
      // Each line as "text (number)", so that a failure reads.
      const auto shown = [](const std::string& text, int number) {
        return text + " (" + std::to_string(number) + ")";
      };
      // A plain word such as 1 expects the roster's name, Roster()[0], followed by " (1)". With a
      // # the line shows the number's own text instead of a name, so #82 expects NumberToText(82)
      // and " (82)".
      Words lines;
      for (const PartyLine& line : state().party)
        lines.push_back(shown(line.text, line.rosterNumber));
      Words expected;
      for (const std::string& line : rest) {
        const bool asNumber = line.starts_with('#');
        const int number = Number(line.substr(asNumber ? 1 : 0));
        expected.push_back(shown(asNumber ? NumberToText(number)
                                          : Roster()[static_cast<std::size_t>(number - 1)],
                                 number));
      }
      EXPECT_EQ(lines, expected);
    } else if (what == "box") {
      EXPECT_EQ(SheetBoxValue(state().sheet, Box(w[1])), Text(w, 2));
    } else if (what == "rune") {
      EXPECT_EQ(state().sheet.runes[static_cast<std::size_t>(Number(w[1]))].caption,
                RuneCaption(Number(w[2])));
    } else if (what == "picker") {
      EXPECT_EQ(state().pickerShown, w[1] == "shown");
      if (w[1] == "shown") {
        EXPECT_EQ(state().pickerSlot, Number(w[2]));
        EXPECT_EQ(state().pickerChoice, Number(w[3]));
      }
    } else if (what == "itemsOpen") {
      EXPECT_EQ(items_ != nullptr, w[1] == "yes");
    } else if (what == "saveOpen") {
      EXPECT_EQ(SaveOpen(), w[1] == "yes");
    } else if (what == "normal" || what == "special" || what == "catalogueAt" || what == "closed") {
      ASSERT_TRUE(items_) << "no item editor is open";
      const ItemState& items = items_->state();
      if (what == "closed") {
        EXPECT_EQ(items.closed, w[1] == "yes");
      } else if (what == "catalogueAt") {
        EXPECT_EQ(items.catalogueRow, FindItem(Key(w[1])));
      } else {
        EXPECT_EQ(what == "normal" ? items.normal : items.special, EntryTexts(rest));
      }
    } else if (what == "bytes") {
      const Bytes file = test::ReadFileBytes(root() / w[1]);
      // The fourth word may name a record of the table. Records are looked up first, so one whose
      // name looks like a hex byte would hide that byte.
      const auto named = table_.records.find(w[3]);
      const Bytes expected = named != table_.records.end() ? named->second : HexBytes(w, 3);
      const std::size_t at = Offset(w[2]);
      ASSERT_LE(at + expected.size(), file.size());
      EXPECT_EQ(test::Hex(std::span(file).subspan(at, expected.size())), test::Hex(expected));
    } else if (what == "unchanged") {
      EXPECT_TRUE(test::ReadFileBytes(root() / w[1]) == written_.at(w[1]))
          << test::ByteDifferences(test::ReadFileBytes(root() / w[1]), written_.at(w[1]));
    } else {
      ADD_FAILURE() << "no expectation " << what;
    }
  }

  const Table& table_;
  const std::map<std::string, std::string>& messages_;
  // The order of these members matters. They are destroyed from last to first, so the editors go
  // before the run_ they were given, and folder_ goes after both.
  test::TempFolder folder_;
  SaveRun run_;
  std::optional<MainEditor> main_;
  std::unique_ptr<ItemEditor> items_;
  std::map<std::string, Bytes> written_;
  Outcome last_;
  std::deque<Notice> told_;
  std::optional<Question> asked_;
};

TEST(BehaviourTable, EveryCaseGivesItsStateNoticesQuestionsAndBytes) {
  const Table table = ReadTable();
  const auto messages = Messages();
  // With no cases the loop below would pass without testing anything.
  ASSERT_FALSE(table.cases.empty());
  for (const Case& each : table.cases) {
    SCOPED_TRACE(each.what);
    CaseRun run(table, messages);
    for (const Step& step : each.steps) {
      SCOPED_TRACE("behaviour_cases.txt:" + std::to_string(step.line));
      // A bad word in the table surfaces as an exception, from stoi, at() or value(). Caught here,
      // it is reported with its line and ends this case alone.
      try {
        run.Step(step.words);
      } catch (const std::exception& failure) {
        ADD_FAILURE() << "threw " << failure.what();
        break;
      }
      // An ASSERT in Expect returns from Expect only, so the fatal failure has to be asked for
      // here to stop the case's remaining steps.
      if (::testing::Test::HasFatalFailure()) break;
    }
    // Also reached after a break. It reports what the last command told or asked when no later
    // command is there to do so.
    run.NothingLeftUnexpected();
  }
}

}  // namespace
}  // namespace osv::editor
