// The one way every frontend saves: a plan converted whole before the file is touched, the
// outside-change comparison over every byte about to be written, then the backup, then the
// writes. Offsets are written out here as literals, not taken from the layout under test.
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;

constexpr std::size_t kFileSize = 6678 + 40;  // the layout's minimum and a tail behind it

// A save whose party and item lists are short, so that the last bytes of those regions lie
// behind the ends of the lists.
Bytes OriginalSave(std::uint32_t seed) {
  Bytes save = test::SyntheticSave(kFileSize, seed);
  test::Put(save, 5687, Bytes{3, 7, 0});                             // party: two members
  test::Put(save, 5760, Bytes{0x01, 0x09, 0x02, 0x10, 0x05, 0x00});  // normal: two items
  test::Put(save, 5820, Bytes{0x24, 0x00});                          // special: one item
  return save;
}

class SaveSessionTest : public test::TempDirTest {
 protected:
  std::filesystem::path Write(const Bytes& save) { return WriteSave(save); }
  bool HasBackup() const { return std::filesystem::exists(dir() / "backup"); }
  Bytes BackupBytes(const std::filesystem::path& save) const {
    return test::ReadFileBytes(run.backups.BackupOf(save));
  }

  SaveRun run;
};

// Stands for another program that saves between the reading and the writing: changes byte
// `offset` of the file and gives the file as it then is.
Bytes ChangeMeanwhile(const std::filesystem::path& path, Bytes save, std::int64_t offset) {
  save[static_cast<std::size_t>(offset)] ^= 0x5A;
  test::WriteFileBytes(path, save);
  return save;
}

// Reads what a plan part replaces and gives the plan for it.
using Prepare = std::function<SavePlan(SaveSession&)>;

SavePlan RecordPlan(SaveSession& session, int roster, const char* level) {
  SheetValues sheet = FillSheet(session.ReadCharacter(roster));
  if (level != nullptr) sheet.level = level;
  SavePlan plan;
  plan.records.push_back({roster, sheet});
  return plan;
}

// A plan for one of the save-wide fields, which are read together.
template <typename Value>
Prepare FieldPlan(std::optional<Value> SavePlan::*field, Value value) {
  return [field, value](SaveSession& s) {
    s.ReadFields();
    SavePlan plan;
    plan.*field = value;
    return plan;
  };
}

const Prepare kRecord = [](SaveSession& s) { return RecordPlan(s, 0, nullptr); };
const Prepare kName = FieldPlan<std::string>(&SavePlan::heroName, "AB");
const Prepare kMoney = FieldPlan<std::string>(&SavePlan::money, "5");
const Prepare kParty = FieldPlan(&SavePlan::party, std::vector<int>{1});
const Prepare kItems = [](SaveSession& s) {
  SavePlan plan;
  plan.inventory = s.ReadInventory();
  return plan;
};

// The first and the last byte of every region a save writes, and the bytes around each.
TEST_F(SaveSessionTest, AsksBeforeOverwritingAnyByteThatChangedAndOnlyThen) {
  const struct {
    const char* what;
    const Prepare& prepare;
    std::vector<std::int64_t> inside;
    std::vector<std::int64_t> outside;
    // clang-format off
  } cases[] = {
      {"record 0", kRecord, {2660, 2692}, {2659, 2693}},
      {"hero name", kName, {6674, 6677}, {6673, 6678}},
      {"money", kMoney, {5834, 5837}, {5833, 5838}},
      {"party", kParty, {5687, 5692}, {5686, 5693}},
      {"items", kItems, {5760, 5819, 5820, 5829}, {5759, 5830}},
  };
  // clang-format on
  const Bytes original = OriginalSave(1);
  for (const auto& c : cases) {
    for (const std::int64_t offset : c.inside) {
      SCOPED_TRACE(testing::Message() << c.what << ", byte " << offset << " changed meanwhile");
      std::filesystem::remove_all(dir() / "backup");
      run.backups = BackupKeeper();
      const auto path = Write(original);
      SaveSession session(run, path);
      const SavePlan plan = c.prepare(session);
      const Bytes meanwhile = ChangeMeanwhile(path, original, offset);
      const SaveResult asks = session.Save(plan);
      EXPECT_EQ(asks.outcome, SaveResult::Outcome::Asks);
      ASSERT_TRUE(asks.token.has_value());
      EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), meanwhile));
      EXPECT_FALSE(HasBackup()) << "a save that asks made a backup";

      const SaveResult forced = session.Save(plan, Overwrite::IfStill(*asks.token));
      EXPECT_EQ(forced.outcome, SaveResult::Outcome::Saved);
      EXPECT_TRUE(test::SameBytes(BackupBytes(path), meanwhile));
    }
    for (const std::int64_t offset : c.outside) {
      SCOPED_TRACE(testing::Message() << c.what << ", byte " << offset << " changed meanwhile");
      const auto path = Write(original);
      SaveSession session(run, path);
      const SavePlan plan = c.prepare(session);
      const Bytes meanwhile = ChangeMeanwhile(path, original, offset);
      EXPECT_EQ(session.Save(plan).outcome, SaveResult::Outcome::Saved);
      EXPECT_EQ(test::ReadFileBytes(path)[static_cast<std::size_t>(offset)],
                meanwhile[static_cast<std::size_t>(offset)]);
    }
  }
}

// The answer to a question overwrites only the file it was asked about: one that another program
// changed again meanwhile asks again, and no lock is held while the question waits.
TEST_F(SaveSessionTest, AnAnswerOverwritesOnlyWhatItsQuestionSaw) {
  const Bytes original = OriginalSave(3);
  const auto path = Write(original);
  SaveSession session(run, path);
  session.Open();  // held open, as the item editor holds its save
  const SavePlan plan = kMoney(session);
  ChangeMeanwhile(path, original, 5834);
  const SaveResult first = session.Save(plan);
  ASSERT_EQ(first.outcome, SaveResult::Outcome::Asks);

  SaveRun otherRun;
  SaveSession other(otherRun, path);
  EXPECT_EQ(test::FailureNumber([&] { other.HoldForWriting(); }), 0)
      << "a lock outlived the question";
  other.Close();

  const Bytes again = ChangeMeanwhile(path, ChangeMeanwhile(path, original, 5834), 5835);
  const SaveResult second = session.Save(plan, Overwrite::IfStill(*first.token));
  EXPECT_EQ(second.outcome, SaveResult::Outcome::Asks);
  ASSERT_TRUE(second.token.has_value());
  EXPECT_NE(*second.token, *first.token);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), again));
  EXPECT_FALSE(HasBackup());

  const SaveResult third = session.Save(plan, Overwrite::IfStill(*second.token));
  EXPECT_EQ(third.outcome, SaveResult::Outcome::Saved);
  EXPECT_EQ(test::ReadFileBytes(path)[5834], 5);
  EXPECT_TRUE(test::SameBytes(BackupBytes(path), again));
}

TEST_F(SaveSessionTest, OverwritingAlwaysWritesOverAnyOutsideChange) {
  const Bytes original = OriginalSave(4);
  const auto path = Write(original);
  SaveSession session(run, path);
  const SavePlan plan = kName(session);
  ChangeMeanwhile(path, original, 6674);
  EXPECT_EQ(session.Save(plan, Overwrite::Always()).outcome, SaveResult::Outcome::Saved);
  EXPECT_EQ(test::ReadFileBytes(path)[6674], 'A');
}

// Each plan part writes its bytes at the offsets the game uses, and nothing else changes.
TEST_F(SaveSessionTest, WritesEachPartAtItsOffsetAndNothingElse) {
  const struct {
    const char* what;
    Prepare prepare;
    std::size_t at;
    Bytes bytes;
    // clang-format off
  } cases[] = {
      {"money 0x01020304", FieldPlan<std::string>(&SavePlan::money, "16909060"), 5834,
       {0x04, 0x03, 0x02, 0x01}},
      {"money -2", FieldPlan<std::string>(&SavePlan::money, "-2"), 5834,
       {0xFE, 0xFF, 0xFF, 0xFF}},
      {"hero name AB", kName, 6674, {0x41, 0x42, 0x20, 0x20}},
      {"party 1, 81", FieldPlan(&SavePlan::party, std::vector<int>{1, 81}), 5687,
       {0x01, 0x51, 0, 0, 0, 0}},
      {"level of roster 1", [](SaveSession& s) { return RecordPlan(s, 1, "258"); }, 2696,
       {0x02, 0x01}},
      {"level of roster 80", [](SaveSession& s) { return RecordPlan(s, 80, "-2"); }, 5540,
       {0xFE, 0xFF}},
      {"items", [](SaveSession& s) {
         s.ReadInventory();
         SavePlan plan;
         plan.inventory = Inventory{{ItemKey{0x09, 0x02}}, {ItemKey{0x09, 0x24}}};
         return plan;
       }, 5760, [] {
         Bytes slots(70, 0);
         slots[0] = 0x02;
         slots[1] = 0x09;
         slots[60] = 0x24;
         return slots;
       }()},
  };
  // clang-format on
  const Bytes original = OriginalSave(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = Write(original);
    SaveSession session(run, path);
    const SaveResult result = session.Save(c.prepare(session));
    ASSERT_EQ(result.outcome, SaveResult::Outcome::Saved);
    Bytes expected = original;
    test::Put(expected, static_cast<std::int64_t>(c.at), c.bytes);
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), expected));
  }
}

// A part whose value is the one read is left out of a plan, whatever bytes lie around it in the
// file; a part that differs, that cannot be compared or whose value does not convert stays.
TEST_F(SaveSessionTest, LeavesOutOfAPlanThePartsThatWouldChangeNothing) {
  Bytes save = OriginalSave(4);
  test::Put(save, 6674, Bytes{0x41, 0x00, 0x42, 0x00});  // "A", with a byte behind its end
  test::Put(save, 5834, Bytes{0x10, 0x27, 0x00, 0x00});  // 10000
  const auto path = Write(save);
  SaveSession session(run, path);
  const SaveFields fields = session.ReadFields();
  const SheetValues sheet = FillSheet(session.ReadCharacter(5));
  const Inventory items = session.ReadInventory();
  ASSERT_EQ(fields.party, (std::vector<std::uint8_t>{3, 7}));

  const auto with = [](auto change) {
    SavePlan plan;
    change(plan);
    return plan;
  };
  const auto level = [&](const char* text) {
    SheetValues changed = sheet;
    changed.level = text;
    return changed;
  };
  const struct {
    const char* what;
    SavePlan plan;
    bool stays;
    // clang-format off
  } cases[] = {
      {"the name as read", with([](SavePlan& p) { p.heroName = "A"; }), false},
      {"the name with its filling blanks", with([](SavePlan& p) { p.heroName = "A   "; }), false},
      {"another name", with([](SavePlan& p) { p.heroName = "B"; }), true},
      {"a leading blank", with([](SavePlan& p) { p.heroName = " A"; }), true},
      {"the money as read", with([](SavePlan& p) { p.money = "10000"; }), false},
      {"the money in hexadecimal", with([](SavePlan& p) { p.money = "&H2710"; }), false},
      {"other money", with([](SavePlan& p) { p.money = "10001"; }), true},
      {"money that does not convert", with([](SavePlan& p) { p.money = "1e400"; }), true},
      {"the party as read", with([](SavePlan& p) { p.party = std::vector<int>{3, 7}; }), false},
      {"the party reordered", with([](SavePlan& p) { p.party = std::vector<int>{7, 3}; }), true},
      {"a shorter party", with([](SavePlan& p) { p.party = std::vector<int>{3}; }), true},
      {"the record as read", with([&](SavePlan& p) { p.records.push_back({5, sheet}); }), false},
      {"another level", with([&](SavePlan& p) { p.records.push_back({5, level("-7")}); }), true},
      {"a level that does not convert",
       with([&](SavePlan& p) { p.records.push_back({5, level("99999")}); }), true},
      {"a record never read", with([&](SavePlan& p) { p.records.push_back({6, sheet}); }), true},
      {"the items as read", with([&](SavePlan& p) { p.inventory = items; }), false},
      {"one item fewer", with([&](SavePlan& p) {
         p.inventory = items;
         p.inventory->normal.pop_back();
       }), true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!session.WithoutUnchanged(c.plan).empty(), c.stays);
  }
  // Together they are no change either; one change among them is all that stays.
  const SavePlan unchanged = with([&](SavePlan& p) {
    p.heroName = "A";
    p.money = "10000";
    p.party = std::vector<int>{3, 7};
    p.records.push_back({5, sheet});
    p.inventory = items;
  });
  EXPECT_TRUE(session.WithoutUnchanged(unchanged).empty());
  SavePlan oneChange = unchanged;
  oneChange.records.push_back({0, FillSheet(session.ReadCharacter(0))});
  oneChange.records.back().sheet.luck = oneChange.records.back().sheet.luck == "1" ? "2" : "1";
  const SavePlan left = session.WithoutUnchanged(oneChange);
  EXPECT_FALSE(left.heroName || left.money || left.party || left.inventory);
  ASSERT_EQ(left.records.size(), 1u);
  EXPECT_EQ(left.records[0].rosterIndex, 0);

  // What a save wrote is no longer the value read: nothing is left out until it is read again.
  ASSERT_TRUE(session.Save(with([](SavePlan& p) { p.heroName = "B"; })).saved());
  EXPECT_TRUE(session.WithoutUnchanged(with([](SavePlan& p) { p.heroName = "B"; })).heroName);
  session.ReadFields();
  EXPECT_FALSE(session.WithoutUnchanged(with([](SavePlan& p) { p.heroName = "B"; })).heroName);
}

// A value that does not convert stops the save before the file is opened: a missing file
// gives the refusal, not a file error, and no backup is made.
TEST_F(SaveSessionTest, RefusesABadValueBeforeTouchingTheFile) {
  const auto path = Write(OriginalSave(3));
  SaveSession reader(run, path);
  const CharacterRecord record = reader.ReadCharacter(4);
  const Inventory inventory = reader.ReadInventory();

  const struct {
    const char* what;
    std::function<void(SavePlan&)> spoil;
    int failure;
    // clang-format off
  } cases[] = {
      {"money beyond 32 bits", [](SavePlan& p) { p.money = "1e10"; }, Failure::kOverflow},
      {"level beyond 16 bits", [](SavePlan& p) { p.records.front().sheet.level = "40000"; },
       Failure::kOverflow},
      {"an empty rune number",
       [](SavePlan& p) { p.records.front().sheet.runes[0].storedNumber = ""; },
       Failure::kNotANumber},
      {"seven party members", [](SavePlan& p) { p.party = std::vector<int>(7, 1); },
       Failure::kOverflow},
      {"a party number above a byte", [](SavePlan& p) { p.party = std::vector<int>{256}; },
       Failure::kOverflow},
      {"31 normal items",
       [&](SavePlan& p) { p.inventory->normal.assign(31, ItemKey{0x09, 0x01}); },
       Failure::kOverflow},
      {"11 special items",
       [&](SavePlan& p) { p.inventory->special.assign(11, ItemKey{0x09, 0x24}); },
       Failure::kOverflow},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavePlan plan;
    plan.heroName = "AB";
    plan.money = "5";
    plan.party = std::vector<int>{1};
    plan.records.push_back({4, FillSheet(record)});
    plan.inventory = inventory;
    c.spoil(plan);
    const Bytes before = test::ReadFileBytes(path);
    const SaveResult result = reader.Save(plan);
    EXPECT_EQ(result.outcome, SaveResult::Outcome::Refused);
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.failure->number(), c.failure);
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), before));
    EXPECT_FALSE(HasBackup());
  }
  // Refused before any access: a file that has gone meanwhile is never reached.
  std::filesystem::remove(path);
  SavePlan plan;
  plan.money = "1e10";
  EXPECT_EQ(reader.Save(plan).outcome, SaveResult::Outcome::Refused);
}

// Only bytes that were read can be compared, so a save never writes a region it did not read.
TEST_F(SaveSessionTest, RefusesToWriteARegionItNeverRead) {
  const Bytes original = OriginalSave(4);
  const auto path = Write(original);
  const struct {
    const char* what;
    std::function<void(SaveSession&, SavePlan&)> make;
    // clang-format off
  } cases[] = {
      {"money without the fields", [](SaveSession&, SavePlan& p) { p.money = "5"; }},
      {"items without the inventory",
       [](SaveSession& s, SavePlan& p) {
         s.ReadFields();
         p.inventory = Inventory{};
       }},
      {"a record not read", [](SaveSession& s, SavePlan& p) {
         p.records.push_back({9, FillSheet(s.ReadCharacter(8))});
       }},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSession session(run, path);
    SavePlan plan;
    c.make(session, plan);
    const SaveResult result = session.Save(plan);
    EXPECT_NE(result.outcome, SaveResult::Outcome::Saved);
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), original));
    EXPECT_FALSE(HasBackup());
  }
}

TEST_F(SaveSessionTest, OwnWritesAreNotTakenForAnOutsideChangeAndBackUpOnceARun) {
  const Bytes original = OriginalSave(5);
  const auto path = Write(original);
  SaveSession session(run, path);
  SavePlan plan = RecordPlan(session, 2, "12");
  session.ReadFields();
  session.ReadInventory();
  plan.heroName = "CD";
  plan.money = "77";
  plan.party = std::vector<int>{4, 5, 6, 7, 8, 9};
  plan.inventory = Inventory{};
  ASSERT_EQ(session.Save(plan).outcome, SaveResult::Outcome::Saved);
  const Bytes first = test::ReadFileBytes(path);
  // The second save composes over the record as written, not as first read.
  plan.records.front().sheet.exp = "3";
  ASSERT_EQ(session.Save(plan).outcome, SaveResult::Outcome::Saved);
  EXPECT_EQ(test::ReadFileBytes(path)[2734], 3);
  EXPECT_NE(test::ReadFileBytes(path), first);
  EXPECT_TRUE(test::SameBytes(BackupBytes(path), original));

  // A new run backs up again, the file as it then is.
  SaveRun later;
  SaveSession again(later, path);
  SavePlan money;
  again.ReadFields();
  money.money = "1";
  const Bytes beforeLater = test::ReadFileBytes(path);
  ASSERT_EQ(again.Save(money).outcome, SaveResult::Outcome::Saved);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(later.backups.BackupOf(path)), beforeLater));
}

TEST_F(SaveSessionTest, FailsWithTheBackupsWordsAndWritesNothingWhenNoBackupCanBeMade) {
  const Bytes original = OriginalSave(6);
  const auto path = Write(original);
  test::WriteFileBytes(dir() / "backup", Bytes{1});  // a file where the folder should be
  SaveSession session(run, path);
  SavePlan plan = kMoney(session);
  const SaveResult result = session.Save(plan);
  EXPECT_EQ(result.outcome, SaveResult::Outcome::Failed);
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_NE(result.failure->description().find("存档没有被修改"), std::string::npos);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), original));
}

// Each call opens and closes the file unless the caller holds it; one run holds one save at a
// time, and "close all" ends whichever it is.
TEST_F(SaveSessionTest, HoldsTheFileOnlyWhenAskedAndOneSaveARunAtATime) {
  const auto first = Write(OriginalSave(7));
  const auto second = WriteSave(OriginalSave(8), "second.osv");
  SaveSession a(run, first);
  SaveSession b(run, second);
  a.ReadFields();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(run.openSave.taken());

  a.Open();
  a.ReadInventory();
  EXPECT_TRUE(a.IsOpen());
  EXPECT_NE(test::FailureNumber([&] { b.ReadFields(); }), 0);
  SavePlan plan = kMoney(a);
  EXPECT_EQ(a.Save(plan).outcome, SaveResult::Outcome::Saved);
  EXPECT_TRUE(a.IsOpen());

  run.openSave.CloseAll();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(test::FailureNumber([&] { b.ReadFields(); }), 0);

  // Another run has a slot of its own.
  a.Open();
  SaveRun other;
  SaveSession c(other, second);
  EXPECT_EQ(test::FailureNumber([&] { c.ReadFields(); }), 0);
}

// A backup written over the save whole, behind the same guards as a save, after a backup of
// the save as it is then; restoring that backup undoes the restore.
TEST_F(SaveSessionTest, RestoresABackupAndCanUndoThat) {
  const Bytes original = OriginalSave(21);
  const Bytes wanted = OriginalSave(22);
  const auto path = Write(original);
  SaveSession session(run, path);
  session.ReadWhole();
  ASSERT_TRUE(session.Restore(wanted).saved());
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), wanted));
  const auto madeBefore = run.backups.BackupOf(path);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(madeBefore), original));
  // Reads after the restore see its bytes.
  EXPECT_EQ(session.ReadWhole(), wanted);

  ASSERT_TRUE(session.Restore(test::ReadFileBytes(madeBefore)).saved());
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), original));
  // The undoing made a backup of its own: the restored state is not lost either.
  EXPECT_NE(run.backups.BackupOf(path), madeBefore);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(run.backups.BackupOf(path)), wanted));
}

// A save earlier in the run made the run's backup; a restore still keeps what that save wrote.
TEST_F(SaveSessionTest, ARestoreAfterASaveBacksUpTheSavedState) {
  const Bytes original = OriginalSave(23);
  const auto path = Write(original);
  SaveSession session(run, path);
  SavePlan plan = kMoney(session);
  ASSERT_TRUE(session.Save(plan).saved());
  const Bytes saved = test::ReadFileBytes(path);
  session.ReadWhole();
  ASSERT_TRUE(session.Restore(original).saved());
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(run.backups.BackupOf(path)), saved));
}

TEST_F(SaveSessionTest, ARestoreOverAnOutsideChangeAsksAndWritesOnlyWhenAnswered) {
  const Bytes original = OriginalSave(24);
  const Bytes wanted = OriginalSave(25);
  const auto path = Write(original);
  SaveSession session(run, path);
  session.ReadWhole();
  // Another program saves a byte that no field covers.
  const Bytes changed = ChangeMeanwhile(path, original, 12);
  const SaveResult asks = session.Restore(wanted);
  ASSERT_EQ(asks.outcome, SaveResult::Outcome::Asks);
  ASSERT_TRUE(asks.token.has_value());
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), changed));
  EXPECT_FALSE(HasBackup());

  ASSERT_TRUE(session.Restore(wanted, Overwrite::IfStill(*asks.token)).saved());
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), wanted));
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(run.backups.BackupOf(path)), changed));
}

// Only a backup of the save's own length can be written in place; a file not read whole cannot be
// compared first. Either way nothing is written and no backup made.
TEST_F(SaveSessionTest, RefusesABackupOfAnotherLengthOrAFileNotReadWhole) {
  const Bytes original = OriginalSave(26);
  const auto path = Write(original);
  Bytes longer = OriginalSave(27);
  longer.push_back(0);
  const Bytes shorter(longer.begin(), longer.end() - 2);
  for (const Bytes& backup : {longer, shorter}) {
    SaveSession session(run, path);
    session.ReadWhole();
    const SaveResult result = session.Restore(backup);
    EXPECT_EQ(result.outcome, SaveResult::Outcome::Refused);
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_NE(result.failure->description().find("长度不同"), std::string::npos);
  }
  SaveSession unread(run, path);
  unread.ReadFields();
  EXPECT_EQ(unread.Restore(OriginalSave(27)).outcome, SaveResult::Outcome::Failed);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), original));
  EXPECT_FALSE(HasBackup());
}

}  // namespace
}  // namespace osv
