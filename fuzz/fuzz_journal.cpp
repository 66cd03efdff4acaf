// The journal reader and the recovery decision. The input plans a save over a synthetic save
// file (its writes, where it was cut short, a later write of another program), then damages the
// journal that the save would have left; or, with the raw flag, is the journal itself. Whatever
// the journal says, the decision never writes outside the file or, for a save's journal, outside
// the layout's writable bytes; an undamaged journal puts the file back exactly; and a file put
// back is one that the same journal leaves alone.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "savefile/layout.h"
#include "savefile/planned_writes.h"
#include "savefile/save_journal.h"

namespace {

using osv::JournalledStep;
using osv::JournalVerdict;

constexpr std::size_t kFileSize = 7000;
constexpr std::uint64_t kFileNumber = 42;

class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  std::uint32_t Word() { return Byte() | std::uint32_t{Byte()} << 8; }
  bool empty() const { return at_ >= bytes_.size(); }
  std::span<const std::uint8_t> Rest() const {
    return bytes_.subspan(std::min(at_, bytes_.size()));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::vector<std::uint8_t> SyntheticSave() {
  std::vector<std::uint8_t> save(kFileSize);
  for (std::size_t i = 0; i < save.size(); ++i) save[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return save;
}

const std::vector<std::int64_t>& WritableBytes() {
  static const std::vector<std::int64_t> bytes = [] {
    std::vector<std::int64_t> all;
    for (std::int64_t at = 0; at < osv::layout::kMinimumFileSize; ++at) {
      if (osv::layout::IsWritable(at)) all.push_back(at);
    }
    return all;
  }();
  return bytes;
}

// The journal's own trailing checksum, so that damage inside it reaches the decoder's later
// checks instead of stopping at the first.
void Reseal(std::vector<std::uint8_t>& journal) {
  if (journal.size() < 8) return;
  std::uint64_t hash = 14695981039346656037u;
  for (std::size_t i = 0; i < journal.size() - 8; ++i) {
    hash = (hash ^ journal[i]) * 1099511628211u;
  }
  const std::size_t at = journal.size() - 8;
  for (std::size_t i = 0; i < 8; ++i) journal[at + i] = static_cast<std::uint8_t>(hash >> (8 * i));
}

void Apply(std::vector<std::uint8_t>& file, const JournalVerdict& verdict) {
  for (const JournalVerdict::Write& write : verdict.putBack) {
    std::copy(write.bytes.begin(), write.bytes.end(), file.begin() + write.offset);
  }
}

void CheckReach(const JournalVerdict& verdict, std::span<const std::uint8_t> journal) {
  // The step is the byte behind the eight of the magic.
  const bool save =
      journal.size() > 8 && journal[8] == static_cast<std::uint8_t>(JournalledStep::kSave);
  for (const JournalVerdict::Write& write : verdict.putBack) {
    const auto end = write.offset + static_cast<std::int64_t>(write.bytes.size());
    OSV_REQUIRE(write.offset >= 0 && end <= static_cast<std::int64_t>(kFileSize),
                "a put-back lies inside the file", std::to_string(write.offset));
    for (std::int64_t at = write.offset; save && at < end; ++at) {
      OSV_REQUIRE(osv::layout::IsWritable(at), "a save's put-back lies inside its regions",
                  std::to_string(at));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in({data, size});
  const std::uint8_t flags = in.Byte();
  const bool wholeFile = flags & 1;
  const bool raw = flags & 2;
  const bool reseal = flags & 4;
  const std::vector<std::uint8_t> original = SyntheticSave();
  std::vector<std::uint8_t> file = original;

  std::vector<std::uint8_t> journal;
  bool damaged = false;
  bool gameWrote = false;
  if (raw) {
    const auto rest = in.Rest();
    journal.assign(rest.begin(), rest.end());
    if (reseal) Reseal(journal);
    damaged = true;
  } else {
    osv::PlannedWrites writes;
    const int count = in.Byte() % 8;
    for (int i = 0; i < count; ++i) {
      const std::uint32_t where = in.Word();
      const std::int64_t offset =
          wholeFile ? where % kFileSize : WritableBytes()[where % WritableBytes().size()];
      std::vector<std::uint8_t> bytes(1 + in.Byte() % 16);
      for (std::uint8_t& byte : bytes) byte = in.Byte();
      const auto room = kFileSize - static_cast<std::size_t>(offset);
      bytes.resize(std::min(bytes.size(), room));
      writes.WriteAt(offset, bytes);
    }
    const auto encoded =
        osv::EncodeJournal(wholeFile ? JournalledStep::kWholeFile : JournalledStep::kSave,
                           kFileNumber, file, writes);
    if (!encoded) {
      // Refused only where a write reaches beyond a save's regions.
      OSV_REQUIRE(!wholeFile, "a whole-file step journals any write inside the file", "");
      return 0;
    }
    journal = *encoded;
    // Cut short: some of the writes made, the last of them perhaps only in part.
    const auto& steps = writes.steps();
    const std::size_t made = steps.empty() ? 0 : in.Byte() % (steps.size() + 1);
    for (std::size_t i = 0; i < made; ++i) {
      const std::size_t length = steps[i].bytes.size();
      const std::size_t part = i + 1 == made ? 1 + in.Byte() % length : length;
      std::copy_n(steps[i].bytes.begin(), part, file.begin() + steps[i].offset);
    }
    if (in.Byte() & 1) {
      file[in.Word() % kFileSize] ^= static_cast<std::uint8_t>(1 + in.Byte() % 255);
      gameWrote = true;
    }
    while (!in.empty()) {
      const std::uint32_t at = in.Word();
      journal[at % journal.size()] = in.Byte();
      damaged = true;
    }
    if (reseal && damaged) Reseal(journal);
  }

  const JournalVerdict verdict = osv::JudgeJournal(journal, file, kFileNumber);
  CheckReach(verdict, journal);
  if (!damaged && !gameWrote) {
    OSV_REQUIRE(verdict.kind == JournalVerdict::Kind::kRollBack && verdict.left.empty(),
                "our own journal over our own cut-short save is rolled back whole", "");
  }
  std::vector<std::uint8_t> back = file;
  Apply(back, verdict);
  if (!damaged && !gameWrote) {
    OSV_REQUIRE(back == original, "a roll-back restores every byte", "");
  }
  if (verdict.kind == JournalVerdict::Kind::kRollBack) {
    const JournalVerdict again = osv::JudgeJournal(journal, back, kFileNumber);
    OSV_REQUIRE(again.putBack.empty(), "a file put back is left alone by the same journal", "");
  }
  return 0;
}
