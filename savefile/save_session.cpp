#include "savefile/save_session.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string_view>
#include <utility>

#include "savefile/conversions.h"
#include "savefile/guarded_save.h"
#include "savefile/planned_writes.h"
#include "savefile/recovery.h"
#include "savefile/save_fields.h"
#include "savefile/save_journal.h"
#include "savefile/sheet_fields.h"

namespace osv {
namespace {

std::vector<std::uint8_t> PartyBytes(const std::vector<int>& members) {
  if (members.size() > static_cast<std::size_t>(layout::kPartySize)) {
    throw Failure(Failure::kOverflow, "队伍最多" + NumberToText(layout::kPartySize) + "人");
  }
  std::vector<std::uint8_t> bytes;
  for (const int member : members) bytes.push_back(NarrowToByte(std::int32_t{member}));
  return bytes;
}

Failure AsFailure(const std::exception& failure) {
  if (const auto* known = dynamic_cast<const Failure*>(&failure)) return *known;
  return Failure(Failure::kFileError, failure.what());
}

}  // namespace

SaveSession::SaveSession(SaveRun& run, std::filesystem::path path, std::string shownAs)
    : run_(run), file_(run.openSave) {
  file_.Name(std::move(path), std::move(shownAs));
  file_.Track(&seen_);
}

void SaveSession::OpenFile(SaveFile::Access access) {
  file_.Open(JournalWaits(file_.path()) ? SaveFile::Access::ReadWrite : access);
  try {
    if (const auto recovery = RecoverInterruptedSave(file_)) {
      recoveryNotice_ += messages::RecoveryNotice(file_.DisplayName(), *recovery);
    }
  } catch (...) {
    file_.Close();
    throw;
  }
}

void SaveSession::Open(SaveFile::Access access) {
  if (file_.IsOpen()) return;
  OpenFile(access);
  heldFor_ = access;
}

void SaveSession::Close() { file_.Close(); }

std::string SaveSession::TakeRecoveryNotice() {
  std::string notice = std::exchange(recoveryNotice_, {});
  if (notice.empty() || notice == told_) return {};
  told_ = notice;
  return notice;
}

void SaveSession::HoldForWriting(SaveFile::Access access) {
  Open(access);
  // A file that cannot be written is read without waiting for writers, unless only reading was
  // asked for: then the lock keeps what is read whole until Save.
  const bool waits = file_.writable() || access == SaveFile::Access::ReadOnly;
  if (waits && !file_.Lock(SaveFile::kWriterWait)) {
    file_.Fail("写入", FileFault::kAnotherWriter);
  }
}

template <typename Use>
auto SaveSession::WithFile(Use&& use) {
  if (file_.IsOpen()) return use();
  OpenFile(SaveFile::Access::ReadWrite);
  struct Closer {
    SaveFile& file;
    ~Closer() { file.Close(); }
  } closer{file_};
  return use();
}

SaveFields SaveSession::ReadFields() {
  fields_ = WithFile([this] {
    // The order of the layout's access table: name, money, party.
    SaveFields fields;
    fields.heroName = ReadHeroName(file_);
    fields.money = ReadMoney(file_);
    fields.party = ReadParty(file_);
    return fields;
  });
  return *fields_;
}

CharacterRecord SaveSession::ReadCharacter(int rosterIndex) {
  if (rosterIndex < 0 || rosterIndex >= layout::kRosterSize) throw Failure::Overflow();
  const CharacterRecord record =
      WithFile([&] { return ReadRecord(file_, layout::RecordOffset(rosterIndex)); });
  records_.insert_or_assign(rosterIndex, record);
  return record;
}

Inventory SaveSession::ReadInventory() {
  inventory_ = WithFile([this] { return GetItemData(file_); });
  return *inventory_;
}

SavePlan SaveSession::WithoutUnchanged(const SavePlan& plan) const {
  const auto unpadded = [](std::string_view name) {
    return name.substr(0, name.find_last_not_of(' ') + 1);
  };
  const auto converts = [](const auto& convert) {
    try {
      convert();
      return true;
    } catch (const Failure&) {
      return false;
    }
  };
  SavePlan changes;
  if (plan.heroName && !(fields_ && unpadded(*plan.heroName) == unpadded(fields_->heroName))) {
    changes.heroName = plan.heroName;
  }
  if (plan.money) {
    std::int32_t money = 0;
    if (!fields_ || !converts([&] { money = NarrowToInt32(ParseNumber(*plan.money)); }) ||
        money != fields_->money) {
      changes.money = plan.money;
    }
  }
  if (plan.party && !(fields_ && std::equal(plan.party->begin(), plan.party->end(),
                                            fields_->party.begin(), fields_->party.end()))) {
    changes.party = plan.party;
  }
  for (const RecordEdit& edit : plan.records) {
    const auto read = records_.find(edit.rosterIndex);
    CharacterRecord composed;
    if (read == records_.end() ||
        !converts([&] { composed = ComposeRecord(edit.sheet, read->second); }) ||
        composed.bytes() != read->second.bytes()) {
      changes.records.push_back(edit);
    }
  }
  if (plan.inventory && plan.inventory != inventory_) changes.inventory = plan.inventory;
  return changes;
}

SaveResult SaveSession::Save(const SavePlan& plan, const Overwrite& overwrite) {
  // Every value converts before the file is touched, so that a bad one writes nothing.
  PlannedWrites writes;
  std::vector<std::pair<int, CharacterRecord>> composed;
  try {
    for (const RecordEdit& edit : plan.records) {
      const auto read = records_.find(edit.rosterIndex);
      if (read == records_.end()) {
        throw Failure(Failure::kFileError,
                      "角色 " + NumberToText(edit.rosterIndex) + " 的记录没有读取过, 无法保存");
      }
      composed.emplace_back(edit.rosterIndex, ComposeRecord(edit.sheet, read->second));
    }
    for (const auto& [index, record] : composed) {
      WriteRecord(writes, layout::RecordOffset(index), record);
    }
    if (plan.heroName) WriteHeroName(writes, EncodeHeroName(*plan.heroName));
    if (plan.money) WriteMoney(writes, NarrowToInt32(ParseNumber(*plan.money)));
    if (plan.party) WriteParty(writes, PartyBytes(*plan.party));
    if (plan.inventory) PutItemData(writes, *plan.inventory);
  } catch (const Failure& failure) {
    return {SaveResult::Outcome::Refused, failure, std::nullopt};
  }

  const SaveResult result =
      WriteGuarded(writes, JournalledStep::kSave, overwrite, GuardedSave::Backup::FirstWriteOfRun);
  if (!result.saved()) return result;
  for (auto& [index, record] : composed) records_.insert_or_assign(index, std::move(record));
  // What the file now holds is no longer the value read.
  if (plan.heroName || plan.money || plan.party) fields_.reset();
  if (plan.inventory) inventory_.reset();
  return result;
}

SaveResult SaveSession::WriteGuarded(const PlannedWrites& writes, JournalledStep step,
                                     const Overwrite& overwrite, GuardedSave::Backup backup) {
  const std::vector<layout::Region> regions = writes.Regions();
  const bool held = file_.IsOpen();
  try {
    std::optional<OverwriteToken> asks = WithFile([&]() -> std::optional<OverwriteToken> {
      // A file held for reading only is made writable here; the comparison below catches a
      // writer that came between in the moment its lock changed hands. (Where that fails, the
      // guard refuses the read-only file.)
      if (held && heldFor_ == SaveFile::Access::ReadOnly) file_.ReopenForWriting();
      // From here to the last write no other writer of ours can come between.
      GuardedSave guard(file_, writes, step);
      // Only bytes that were read can be compared; writing any other would overwrite blindly.
      if (!seen_.Covers(regions)) {
        throw Failure(Failure::kFileError,
                      "存档文件\"" + DisplayName() + "\"中要写入的部分没有读取过, 没有写入");
      }
      // A change that the last look before the first write finds is compared and asked about
      // as well.
      for (;;) {
        const bool changed = guard.ChangedSince(seen_);
        if (changed && !overwrite.always_) {
          OverwriteToken found;
          for (const layout::Region& region : regions) {
            found.regions_.insert(found.regions_.end(), {region.offset, region.length});
            const auto now =
                ReadUntracked(file_, region.offset, static_cast<std::size_t>(region.length));
            found.bytes_.insert(found.bytes_.end(), now.begin(), now.end());
          }
          if (found != overwrite.token_) return found;
        }
        if (guard.Write(run_.backups, backup)) return std::nullopt;
      }
    });
    if (asks) return {SaveResult::Outcome::Asks, std::nullopt, std::move(asks)};
  } catch (const std::exception& failure) {
    return {SaveResult::Outcome::Failed, AsFailure(failure), std::nullopt};
  }
  return {SaveResult::Outcome::Saved, std::nullopt, std::nullopt};
}

std::vector<std::uint8_t> SaveSession::ReadWhole() {
  return WithFile([this] {
    return file_.ReadAt(0, static_cast<std::size_t>(file_.CurrentSize()));
  });
}

SaveResult SaveSession::Restore(std::span<const std::uint8_t> backup, const Overwrite& overwrite) {
  const auto size = static_cast<std::int64_t>(backup.size());
  std::int64_t current = 0;
  try {
    current = WithFile([this] { return file_.CurrentSize(); });
  } catch (const std::exception& failure) {
    return {SaveResult::Outcome::Failed, AsFailure(failure), std::nullopt};
  }
  // A restore only ever writes in place: a file of another length would need cutting or
  // extending, which no save does.
  if (size != current) {
    return {SaveResult::Outcome::Refused,
            Failure(Failure::kFileError, "备份有 " + std::to_string(size) + " 字节, 存档\"" +
                                             DisplayName() + "\"有 " + std::to_string(current) +
                                             " 字节, 长度不同, 不能恢复。存档没有被修改。"),
            std::nullopt};
  }
  PlannedWrites whole;
  whole.WriteAt(0, backup);
  const SaveResult result =
      WriteGuarded(whole, JournalledStep::kWholeFile, overwrite, GuardedSave::Backup::Always);
  if (result.saved()) {
    // Every part read before now holds the backup's bytes.
    records_.clear();
    fields_.reset();
    inventory_.reset();
  }
  return result;
}

}  // namespace osv
