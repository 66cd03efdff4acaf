#include "editor/main_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "savefile/layout.h"
#include "savefile/sheet_fields.h"
#include "testsupport/save_bytes.h"

namespace osv::editor {
namespace {

using test::Bytes;
using test::SaveBytes;
namespace fs = std::filesystem;

std::string Roster(int index) { return osv::Roster()[static_cast<std::size_t>(index)]; }

// One player's session with the main window: a folder of saves, the editor, and every notice
// its commands gave, in order.
class Session {
 public:
  Session() {
    fs::create_directory(saves());
    fs::create_directory(other());
  }
  fs::path saves() const { return folder_.path() / "save"; }
  fs::path other() const { return folder_.path() / "other"; }
  void Write(const fs::path& path, const SaveBytes& save) const {
    test::WriteFileBytes(path, save.bytes);
  }
  Bytes Read(const std::string& name) const { return test::ReadFileBytes(saves() / name); }

  MainEditor& editor() {
    if (!editor_) editor_.emplace(run_, saves());
    return *editor_;
  }
  const MainState& state() { return editor().state(); }

  // Runs a command and keeps what it told and asked.
  void Do(Outcome outcome) {
    for (Notice& notice : outcome.notices) told.push_back(std::move(notice));
    asked = std::move(outcome.question);
  }
  void Choose(const std::string& name) {
    const auto& saves = state().saves;
    const auto listed = std::find(saves.begin(), saves.end(), name);
    ASSERT_NE(listed, saves.end()) << name << " is not listed";
    Do(editor().ChooseSave(static_cast<int>(listed - saves.begin())));
  }

  std::vector<Notice> told;
  std::optional<Question> asked;

 private:
  test::TempFolder folder_;
  SaveRun run_;
  std::optional<MainEditor> editor_;
};

const Notice kSavedNotice{std::string(text::kSaved), Icon::Information};
const Notice kOpenASaveNotice{std::string(text::kOpenASave), Icon::Information};

// Each case: the saves on disk, the player's commands, then what the screen and the file show.
struct Sequence {
  const char* what;
  std::function<void(Session&)> run;
  std::vector<Notice> told;
  std::function<void(Session&)> check;
};

const Sequence kSequences[] = {
    {"choosing the shown save again reads it again and drops the edits",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(1).name("Ann\0").money(10).party({1, 2, 0, 0, 0, 0}));
       s.Choose("a.osv");
       s.editor().EditHeroName("Zed");
       s.Do(s.editor().ChooseCharacter(5));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Add));
       s.Choose("a.osv");
     },
     {},
     [](Session& s) {
       EXPECT_EQ(s.state().heroName, "Ann");
       EXPECT_EQ(s.state().party.size(), 2u);
       EXPECT_EQ(s.state().roster, 5);
     }},
    {"choosing the shown character again reads its record again and drops the sheet's edits",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(15).record(2, test::SampleRecord(2)));
       s.Choose("a.osv");
       s.Do(s.editor().ChooseCharacter(2));
       s.editor().EditBox(0, "77");
       s.editor().ClickRuneSlot(0);
       s.editor().ChooseRune(9);
       s.Do(s.editor().ChooseCharacter(2));
       s.Do(s.editor().Save());
     },
     {kSavedNotice},
     [](Session& s) {
       const SheetValues read = FillSheet(test::SampleRecord(2));
       EXPECT_EQ(s.state().sheet.level, read.level);
       EXPECT_EQ(s.state().sheet.runes[0].caption, read.runes[0].caption);
       const Bytes saved = s.Read("a.osv");
       const auto at = saved.begin() + layout::RecordOffset(2);
       const CharacterRecord record = test::SampleRecord(2);
       EXPECT_EQ(Bytes(at, at + layout::kRecordSize),
                 Bytes(record.bytes().begin(), record.bytes().end()));
     }},
    {"listing the shown save's folder again keeps it chosen, and saving still writes it",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(2).money(10));
       s.Write(s.saves() / "b.osv", SaveBytes(3));
       s.Choose("b.osv");
       s.Do(s.editor().ListSaves(s.saves()));
       s.editor().EditMoney("99");
       s.Do(s.editor().Save());
     },
     {kSavedNotice},
     [](Session& s) {
       EXPECT_EQ(s.state().chosenSave, 1);
       EXPECT_EQ(s.editor().shownSave(), s.saves() / "b.osv");
       EXPECT_EQ(s.Read("b.osv")[layout::kMoneyField.offset], 99);
     }},
    {"a folder without the shown save clears the screen: nothing acts on the old file",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(4).name("Ann\0").party({1, 0, 0, 0, 0, 0}));
       s.Write(s.other() / "x.osv", SaveBytes(5));
       s.Choose("a.osv");
       s.Do(s.editor().ChooseCharacter(3));
       s.Do(s.editor().ChoosePartyLine(0));
       s.Do(s.editor().ListSaves(s.other()));
       s.editor().EditMoney("5");
       s.Do(s.editor().Save());
     },
     {kOpenASaveNotice},
     [](Session& s) {
       EXPECT_EQ(s.state().saves, std::vector<std::string>{"x.osv"});
       EXPECT_EQ(s.state().chosenSave, -1);
       EXPECT_TRUE(s.editor().shownSave().empty());
       EXPECT_EQ(s.state().heroName, "");
       EXPECT_TRUE(s.state().party.empty());
       EXPECT_EQ(s.state().partyLine, -1);
       EXPECT_EQ(s.state().sheet.level, "");
       EXPECT_EQ(s.Read("a.osv"), SaveBytes(4).name("Ann\0").party({1, 0, 0, 0, 0, 0}).bytes);
     }},
    {"a dropped save of another folder is listed with its folder and chosen",
     [](Session& s) {
       s.Write(s.other() / "x.osv", SaveBytes(6).name("Xia\0"));
       s.Write(s.other() / "y.osv", SaveBytes(7).name("Yan\0"));
       s.Do(s.editor().ListSaves(s.other() / "y.osv"));
     },
     {},
     [](Session& s) {
       EXPECT_EQ(s.state().folder, s.other());
       EXPECT_EQ(s.state().chosenSave, 1);
       EXPECT_EQ(s.state().heroName, "Yan");
     }},
    {"a folder lists only its visible saves, in the system's order; a dropped non-save is refused",
     [](Session& s) {
       for (const char* name :
            {"alpha.osv", "notes.txt", ".hidden.osv", "gamma.osv.bak", "beta.osv"}) {
         s.Write(s.other() / name, SaveBytes(16));
       }
       fs::create_directory(s.other() / "folder.osv");
       s.Do(s.editor().ListSaves(s.other()));
       for (const char* name : {"notes.txt", ".hidden.osv"}) {
         EXPECT_TRUE(s.editor().ListSaves(s.other() / name).refused) << name;
       }
     },
     {},
     [](Session& s) {
       std::vector<std::string> expected;
       for (const auto& entry : fs::directory_iterator(s.other())) {
         const std::string name = entry.path().filename().string();
         if (name == "alpha.osv" || name == "beta.osv") expected.push_back(name);
       }
       EXPECT_EQ(s.state().saves, expected);
       EXPECT_EQ(s.state().chosenSave, -1);
     }},
    {"a path that cannot be listed is told and changes nothing",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(8).name("Ann\0"));
       s.Choose("a.osv");
       const Outcome outcome = s.editor().ListSaves(s.saves() / "missing.osv");
       EXPECT_TRUE(outcome.refused);
       ASSERT_EQ(outcome.notices.size(), 1u);
       EXPECT_EQ(outcome.notices[0].icon, Icon::Critical);
     },
     {},
     [](Session& s) {
       EXPECT_EQ(s.state().chosenSave, 0);
       EXPECT_EQ(s.state().heroName, "Ann");
     }},
    {"the seventh member is refused with the party limit's message",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(9).party({1, 2, 3, 4, 5, 0}));
       s.Choose("a.osv");
       s.Do(s.editor().ChooseCharacter(10));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Add));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Add));
     },
     {{std::string(text::kPartyFull), Icon::Information}},
     [](Session& s) {
       ASSERT_EQ(s.state().party.size(), 6u);
       EXPECT_EQ(s.state().party[5], (PartyLine{Roster(10), 11}));
     }},
    {"a party line chooses by its own number and stays highlighted for - and #",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(10).party({1, 2, 3, 0, 0, 0}));
       s.Choose("a.osv");
       s.Do(s.editor().ChoosePartyLine(1));
       EXPECT_EQ(s.state().roster, 1);
       EXPECT_EQ(s.state().partyLine, 1);
       s.Do(s.editor().ChooseCharacter(20));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Replace));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Remove));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Remove));  // no line chosen after a removal
       s.Do(s.editor().Save());
     },
     {kSavedNotice},
     [](Session& s) {
       EXPECT_EQ(s.state().party, (std::vector<PartyLine>{{Roster(0), 1}, {Roster(2), 3}}));
       EXPECT_EQ(s.state().partyLine, -1);
       const Bytes saved = s.Read("a.osv");
       EXPECT_EQ(Bytes(saved.begin() + layout::kPartyBytes.offset,
                       saved.begin() + layout::kPartyBytes.end()),
                 (Bytes{1, 3, 0, 0, 0, 0}));
     }},
    {"a line whose number names no roster entry chooses no one; # then does nothing",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(11).party({200, 1, 0, 0, 0, 0}));
       s.Choose("a.osv");
       s.Do(s.editor().ChoosePartyLine(0));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Replace));
     },
     {},
     [](Session& s) {
       EXPECT_EQ(s.state().roster, -1);
       EXPECT_EQ(s.state().partyLine, 0);
       EXPECT_EQ(s.state().party[0], (PartyLine{"200", 200}));
     }},
    {"the last member cannot be removed",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(12).party({4, 0, 0, 0, 0, 0}));
       s.Choose("a.osv");
       s.Do(s.editor().ChoosePartyLine(0));
       s.Do(s.editor().RunPartyCommand(PartyCommand::Remove));
     },
     {},
     [](Session& s) { EXPECT_EQ(s.state().party.size(), 1u); }},
    {"a rune slot before any record opens no picker; after one the picker edits that slot",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(13).record(2, test::SampleRecord(2)));
       s.Choose("a.osv");
       s.editor().ClickRuneSlot(1);
       EXPECT_FALSE(s.state().pickerShown);
       s.Do(s.editor().ChooseCharacter(2));
       s.editor().ClickRuneSlot(3);
       EXPECT_TRUE(s.state().pickerShown);
       EXPECT_EQ(s.state().pickerSlot, 3);
       EXPECT_EQ(s.state().pickerChoice, test::SampleRecord(2).rune(3));
       s.editor().ChooseRune(7);
       s.editor().EditBox(kWeaponLevelBox, "99");  // shown only
       s.Do(s.editor().Save());
     },
     {kSavedNotice},
     [](Session& s) {
       EXPECT_EQ(s.state().sheet.runes[3].caption, RuneCaption(7));
       const Bytes saved = s.Read("a.osv");
       const auto at = static_cast<std::size_t>(layout::RecordOffset(2));
       EXPECT_EQ(saved[at + CharacterRecord::kRuneOffset + 3], 7);
       EXPECT_EQ(saved[at + CharacterRecord::kWeaponLevelOffset],
                 test::SampleRecord(2).weaponLevel());
     }},
    {"a value out of range writes nothing and says so",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(14));
       s.Choose("a.osv");
       s.Do(s.editor().ChooseCharacter(0));
       s.editor().EditBox(4, "256");
       s.Do(s.editor().Save());
     },
     {{std::string(text::kValueTooLarge), Icon::Information}},
     [](Session& s) { EXPECT_EQ(s.Read("a.osv"), SaveBytes(14).bytes); }},
    {"a save that failed leaves the session straight: the next one asks nothing and writes",
     [](Session& s) {
       s.Write(s.saves() / "a.osv", SaveBytes(17).money(1));
       s.Choose("a.osv");
       s.editor().EditMoney("2");
       // A file where the backup folder belongs: the save fails before its first write.
       s.Write(s.saves() / "backup", SaveBytes(18));
       s.Do(s.editor().Save());
       ASSERT_EQ(s.told.size(), 1u);
       EXPECT_EQ(s.told[0].icon, Icon::Critical);
       EXPECT_NE(s.told[0].text.find("backup"), std::string::npos) << s.told[0].text;
       EXPECT_EQ(s.Read("a.osv"), SaveBytes(17).money(1).bytes);
       s.told.clear();
       fs::remove(s.saves() / "backup");
       s.Do(s.editor().Save());
       EXPECT_FALSE(s.asked);
     },
     {kSavedNotice},
     [](Session& s) { EXPECT_EQ(s.Read("a.osv")[layout::kMoneyField.offset], 2); }},
    {"saving with no save shown asks for one",
     [](Session& s) { s.Do(s.editor().Save()); },
     {kOpenASaveNotice},
     [](Session& s) { EXPECT_FALSE(s.asked); }},
};

TEST(MainEditor, CommandSequencesGiveTheirStateNoticesAndBytes) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.what);
    Session session;
    sequence.run(session);
    EXPECT_EQ(session.told, sequence.told);
    sequence.check(session);
  }
}

// Another program writes the money between the reading and the answer, twice: each answer
// overwrites only what its question saw.
TEST(MainEditor, AnOutsideChangeIsAWarningAndAnAnswerAfterAnotherChangeAsksAgain) {
  Session s;
  const fs::path save = s.saves() / "a.osv";
  s.Write(save, SaveBytes(20).money(1));
  s.Choose("a.osv");
  s.editor().EditMoney("500");

  s.Write(save, SaveBytes(20).money(2));
  s.Do(s.editor().Save());
  ASSERT_TRUE(s.asked);
  EXPECT_EQ(*s.asked, OverwriteQuestion("a.osv"));
  EXPECT_EQ(s.asked->icon, Icon::Warning);
  EXPECT_TRUE(s.asked->cancelIsDefault);

  s.Write(save, SaveBytes(20).money(3));
  s.Do(s.editor().Answer(true));
  ASSERT_TRUE(s.asked) << "a change after the question was overwritten without a question";
  EXPECT_EQ(s.Read("a.osv"), SaveBytes(20).money(3).bytes);

  s.Do(s.editor().Answer(false));
  EXPECT_FALSE(s.asked);
  EXPECT_EQ(s.Read("a.osv"), SaveBytes(20).money(3).bytes);
  EXPECT_TRUE(s.told.empty());

  s.Do(s.editor().Save());
  ASSERT_TRUE(s.asked);
  s.Do(s.editor().Answer(true));
  EXPECT_FALSE(s.asked);
  EXPECT_EQ(s.told, std::vector<Notice>{kSavedNotice});
  const Bytes saved = s.Read("a.osv");
  EXPECT_EQ(Bytes(saved.begin() + layout::kMoneyField.offset,
                  saved.begin() + layout::kMoneyField.end()),
            (Bytes{0xF4, 0x01, 0, 0}));
}

// As on every opening of a save, in every frontend over the editor: what a save cut short left is
// put back before anything is shown, and the player is told.
TEST(MainEditor, ChoosingASaveThatWasCutShortPutsItBackAndTellsSo) {
  Session s;
  const SaveBytes before = SaveBytes(22).money(77).name("Ann\0");
  s.Write(s.saves() / "a.osv", before);
  test::InterruptSave(s.saves() / "a.osv");
  ASSERT_NE(s.Read("a.osv"), before.bytes);
  s.Choose("a.osv");
  ASSERT_EQ(s.told.size(), 1u);
  EXPECT_EQ(s.told[0].icon, Icon::Information);
  EXPECT_NE(s.told[0].text.find("a.osv"), std::string::npos) << s.told[0].text;
  EXPECT_EQ(s.Read("a.osv"), before.bytes);
  EXPECT_EQ(s.state().money, "77");
  EXPECT_EQ(s.state().heroName, "Ann");
}

// A frontend that saves into a copy and then fails to carry the copy to the player's file puts the
// old bytes back into the copy. Read again, they are the session's own record, not another
// program's change, and the edits still on screen are saved without a question.
TEST(MainEditor, ReadingTheFileAgainAfterAWriteThatDidNotLandKeepsTheEditsAndAsksNothing) {
  Session s;
  const fs::path save = s.saves() / "a.osv";
  const SaveBytes before = SaveBytes(23).money(1).name("Ann\0");
  s.Write(save, before);
  s.Do(s.editor().ChooseCharacter(4));
  s.Choose("a.osv");
  s.editor().EditMoney("500");
  s.editor().EditHeroName("Bob");
  s.Do(s.editor().Save());
  ASSERT_EQ(s.told, std::vector<Notice>{kSavedNotice});
  s.told.clear();

  s.Write(save, before);
  s.Do(s.editor().ReadFileAgainKeepingEdits());
  EXPECT_TRUE(s.told.empty());
  EXPECT_EQ(s.state().money, "500");
  EXPECT_EQ(s.state().heroName, "Bob ");
  s.Do(s.editor().Save());
  EXPECT_FALSE(s.asked) << "the put-back bytes were taken for another program's change";
  EXPECT_EQ(s.told, std::vector<Notice>{kSavedNotice});
  const Bytes saved = s.Read("a.osv");
  EXPECT_EQ(saved[layout::kMoneyField.offset], 0xF4);

  // A change that is really another program's is still asked about.
  s.Write(save, before);
  s.Do(s.editor().ReadFileAgainKeepingEdits());
  s.Write(save, SaveBytes(23).money(9));
  s.Do(s.editor().Save());
  EXPECT_TRUE(s.asked);
}

TEST(MainEditor, ReadingAGoneFileAgainIsToldAndKeepsTheScreen) {
  Session s;
  s.Write(s.saves() / "a.osv", SaveBytes(24).money(3));
  s.Choose("a.osv");
  s.editor().EditMoney("8");
  fs::remove(s.saves() / "a.osv");
  s.Do(s.editor().ReadFileAgainKeepingEdits());
  ASSERT_EQ(s.told.size(), 1u);
  EXPECT_EQ(s.told[0].icon, Icon::Critical);
  EXPECT_EQ(s.state().money, "8");
  EXPECT_EQ(s.state().chosenSave, 0);
}

TEST(MainEditor, AnAnswerWithoutAQuestionDoesNothing) {
  Session s;
  s.Write(s.saves() / "a.osv", SaveBytes(21));
  s.Choose("a.osv");
  s.editor().EditMoney("7");
  s.Do(s.editor().Answer(true));
  EXPECT_TRUE(s.told.empty());
  EXPECT_EQ(s.Read("a.osv"), SaveBytes(21).bytes);
}

}  // namespace
}  // namespace osv::editor
