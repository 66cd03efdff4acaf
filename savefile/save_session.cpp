#include "savefile/save_session.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string_view>
#include <utility>

#include "savefile/conversions.h"
#include "savefile/guarded_save.h"
#include "savefile/save_fields.h"

namespace osv {
namespace {

// The writes a save plans, in their order, kept until every value has converted.
class PlannedWrites : public ByteWriter {
 public:
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    steps_.push_back({offset, {bytes.begin(), bytes.end()}});
  }

  // Every byte the writes touch, as disjoint regions in file order.
  std::vector<layout::Region> Regions() const {
    std::vector<layout::Region> touched;
    for (const Step& step : steps_) {
      touched.push_back({step.offset, static_cast<std::int64_t>(step.bytes.size())});
    }
    std::sort(touched.begin(), touched.end(),
              [](const layout::Region& a, const layout::Region& b) { return a.offset < b.offset; });
    std::vector<layout::Region> merged;
    for (const layout::Region& region : touched) {
      if (!merged.empty() && region.offset <= merged.back().end()) {
        merged.back().length = std::max(merged.back().end(), region.end()) - merged.back().offset;
      } else {
        merged.push_back(region);
      }
    }
    return merged;
  }

  void PerformOn(ByteWriter& file) const {
    for (const Step& step : steps_) file.WriteAt(step.offset, step.bytes);
  }

 private:
  struct Step {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Step> steps_;
};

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
    : run_(run), path_(std::move(path)), shownAs_(std::move(shownAs)), file_(run.openSave) {
  file_.Track(&seen_);
}

void SaveSession::Open(SaveFile::Access access) {
  if (file_.IsOpen()) return;
  file_.Open(path_, shownAs_, access);
  heldFor_ = access;
}

void SaveSession::Close() { file_.Close(); }

void SaveSession::HoldForWriting(SaveFile::Access access) {
  Open(access);
  // A file that cannot be written is read without waiting for writers, unless only reading was
  // asked for: then the lock keeps what is read whole until Save.
  const bool waits = file_.writable() || access == SaveFile::Access::ReadOnly;
  if (waits && !file_.Lock(GuardedSave::kWriterWait)) {
    file_.Fail("写入", own_error::kAnotherWriter);
  }
}

template <typename Use>
auto SaveSession::WithFile(Use&& use) {
  if (file_.IsOpen()) return use();
  file_.Open(path_, shownAs_);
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
  if (plan.party &&
      !(fields_ && std::equal(plan.party->begin(), plan.party->end(), fields_->party.begin(),
                              fields_->party.end()))) {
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
        throw Failure(Failure::kFileError, "角色 " + NumberToText(edit.rosterIndex) +
                                               " 的记录没有读取过, 无法保存");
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

  const std::vector<layout::Region> regions = writes.Regions();
  const bool held = file_.IsOpen();
  try {
    std::optional<OverwriteToken> asks = WithFile([&]() -> std::optional<OverwriteToken> {
      // A file held for reading only is made writable here; the comparison below catches a
      // writer that came between in the moment its lock changed hands. (Where that fails, the
      // guard refuses the read-only file.)
      if (held && heldFor_ == SaveFile::Access::ReadOnly) file_.ReopenForWriting();
      // From here to the last write no other writer of ours can come between.
      GuardedSave guard(file_, regions);
      // Only bytes that were read can be compared; writing any other would overwrite blindly.
      if (!seen_.Covers(regions)) {
        throw Failure(Failure::kFileError,
                      "存档文件\"" + DisplayName() + "\"中要写入的部分没有读取过, 没有写入");
      }
      if (!overwrite.always_ && seen_.ChangedWithin(file_, regions)) {
        OverwriteToken found;
        for (const layout::Region& region : regions) {
          found.regions_.insert(found.regions_.end(), {region.offset, region.length});
          const auto now =
              ReadUntracked(file_, region.offset, static_cast<std::size_t>(region.length));
          found.bytes_.insert(found.bytes_.end(), now.begin(), now.end());
        }
        if (found != overwrite.token_) return found;
      }
      guard.Write(run_.backups, [&] { writes.PerformOn(file_); });
      return std::nullopt;
    });
    if (asks) return {SaveResult::Outcome::Asks, std::nullopt, std::move(asks)};
  } catch (const std::exception& failure) {
    return {SaveResult::Outcome::Failed, AsFailure(failure), std::nullopt};
  }
  for (auto& [index, record] : composed) records_.insert_or_assign(index, std::move(record));
  // What the file now holds is no longer the value read.
  if (plan.heroName || plan.money || plan.party) fields_.reset();
  if (plan.inventory) inventory_.reset();
  return {SaveResult::Outcome::Saved, std::nullopt, std::nullopt};
}

}  // namespace osv
