#include "savefile/save_journal.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "savefile/backup_folder.h"
#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/planned_writes.h"
#include "savefile/save_file.h"
#include "savefile/save_messages.h"
#include "savefile/seen_bytes.h"

namespace osv {
namespace {

// The journal's bytes: magic, step, file number, size, digest of every byte outside the pieces,
// piece count, the pieces, and a checksum of all that; numbers little-endian. A piece is its
// offset, length and old bytes, then the writes that make its new bytes, in their order (count,
// then offset, length and bytes of each): a save cut short leaves each byte at its old value or
// at one of those writes'. The file number only words the message when the rest differs.
constexpr std::string_view kMagic = "OSVJRNL2";
constexpr std::size_t kHeader = kMagic.size() + 1 + 8 + 8 + 8 + 4;
constexpr std::size_t kPieceHeader = 8 + 4;
constexpr std::size_t kChecksum = 8;

std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes,
                    std::uint64_t hash = 14695981039346656037u) {
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211u;
  return hash;
}

class Writer {
 public:
  void Bytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  void Number(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> Finish() {
    Number(Fnv1a(out_), 8);
    return std::move(out_);
  }

 private:
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Has(std::size_t count) const { return bytes_.size() - at_ >= count; }
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    const auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  std::uint64_t Number(int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
      value |= std::uint64_t{bytes_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
    at_ += static_cast<std::size_t>(width);
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

struct JournalPiece {
  std::int64_t offset = 0;
  std::vector<std::uint8_t> before;
  std::vector<PlannedWrites::Step> writes;  // each inside the piece
  layout::Region region() const { return {offset, static_cast<std::int64_t>(before.size())}; }
};

struct Contents {
  JournalledStep step = JournalledStep::kSave;
  std::uint64_t fileNumber = 0;
  std::int64_t size = 0;
  std::uint64_t restDigest = 0;
  std::vector<JournalPiece> pieces;
};

// Whether `piece` lies inside what `step` may write in a file of `size` bytes; written so that
// no sum can overflow, whatever a journal says.
bool WithinReach(JournalledStep step, const layout::Region& piece, std::int64_t size) {
  if (piece.offset < 0 || piece.length <= 0 || piece.offset > size ||
      piece.length > size - piece.offset) {
    return false;
  }
  if (step == JournalledStep::kWholeFile) return true;
  for (std::int64_t at = piece.offset; at < piece.end(); ++at) {
    if (!layout::IsWritable(at)) return false;
  }
  return true;
}

// A digest of every byte of the file outside the pieces: another program's save meanwhile (the
// game's, say) changes it, and then the old bytes must not go back.
std::uint64_t RestDigest(std::span<const std::uint8_t> file, std::span<const JournalPiece> pieces) {
  std::vector<std::uint8_t> rest(file.begin(), file.end());
  for (const JournalPiece& piece : pieces) {
    std::fill_n(rest.begin() + static_cast<std::ptrdiff_t>(piece.offset), piece.before.size(),
                std::uint8_t{0});
  }
  return Fnv1a(rest);
}

std::vector<std::uint8_t> Encode(const Contents& contents) {
  Writer out;
  out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(kMagic.data()), kMagic.size()));
  out.Number(static_cast<std::uint8_t>(contents.step), 1);
  out.Number(contents.fileNumber, 8);
  out.Number(static_cast<std::uint64_t>(contents.size), 8);
  out.Number(contents.restDigest, 8);
  out.Number(contents.pieces.size(), 4);
  for (const JournalPiece& piece : contents.pieces) {
    out.Number(static_cast<std::uint64_t>(piece.offset), 8);
    out.Number(piece.before.size(), 4);
    out.Bytes(piece.before);
    out.Number(piece.writes.size(), 4);
    for (const PlannedWrites::Step& write : piece.writes) {
      out.Number(static_cast<std::uint64_t>(write.offset), 8);
      out.Number(write.bytes.size(), 4);
      out.Bytes(write.bytes);
    }
  }
  return out.Finish();
}

std::optional<Contents> Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeader + kChecksum) return {};
  const auto body = bytes.first(bytes.size() - kChecksum);
  if (Reader(bytes.last(kChecksum)).Number(8) != Fnv1a(body)) return {};
  Reader in(body);
  const auto magic = in.Bytes(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return {};
  Contents contents;
  const auto step = in.Number(1);
  if (step != 1 && step != 2) return {};
  contents.step = static_cast<JournalledStep>(step);
  contents.fileNumber = in.Number(8);
  const std::uint64_t size = in.Number(8);
  if (size > std::uint64_t{INT64_MAX}) return {};
  contents.size = static_cast<std::int64_t>(size);
  contents.restDigest = in.Number(8);
  const std::uint64_t count = in.Number(4);
  std::int64_t end = 0;  // of the piece before: pieces come in file order and never overlap
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!in.Has(kPieceHeader)) return {};
    const auto offset = static_cast<std::int64_t>(in.Number(8));
    const auto length = static_cast<std::size_t>(in.Number(4));  // four bytes: fits every size_t
    if (!in.Has(length)) return {};
    const layout::Region region{offset, static_cast<std::int64_t>(length)};
    if (!WithinReach(contents.step, region, contents.size) || offset < end) return {};
    end = region.end();
    const auto before = in.Bytes(length);
    JournalPiece piece{offset, {before.begin(), before.end()}, {}};
    if (!in.Has(4)) return {};
    const std::uint64_t writes = in.Number(4);
    for (std::uint64_t j = 0; j < writes; ++j) {
      if (!in.Has(kPieceHeader)) return {};
      const auto at = static_cast<std::int64_t>(in.Number(8));
      const auto writtenLength = static_cast<std::size_t>(in.Number(4));
      if (!in.Has(writtenLength) || at < offset || at > region.end() ||
          static_cast<std::int64_t>(writtenLength) > region.end() - at) {
        return {};
      }
      const auto written = in.Bytes(writtenLength);
      piece.writes.push_back({at, {written.begin(), written.end()}});
    }
    contents.pieces.push_back(std::move(piece));
  }
  if (in.Has(1)) return {};
  return contents;
}

}  // namespace

std::filesystem::path SaveJournal::PathFor(const std::filesystem::path& save) {
  return BesideInBackup(save, ".journal");
}

std::optional<std::vector<std::uint8_t>> EncodeJournal(JournalledStep step,
                                                       std::uint64_t fileNumber,
                                                       std::span<const std::uint8_t> file,
                                                       const PlannedWrites& writes) {
  Contents contents;
  contents.step = step;
  contents.fileNumber = fileNumber;
  contents.size = static_cast<std::int64_t>(file.size());
  for (const layout::Region& region : writes.Regions()) {
    if (!WithinReach(step, region, contents.size)) return {};
    JournalPiece piece{
        region.offset, {file.begin() + region.offset, file.begin() + region.end()}, {}};
    for (const PlannedWrites::Step& write : writes.steps()) {
      if (!write.bytes.empty() && write.offset >= region.offset && write.offset < region.end()) {
        piece.writes.push_back(write);
      }
    }
    contents.pieces.push_back(std::move(piece));
  }
  contents.restDigest = RestDigest(file, contents.pieces);
  return Encode(contents);
}

SaveJournal::SaveJournal(SaveFile& file, const PlannedWrites& writes, JournalledStep step)
    : path_(PathFor(file.path())) {
  const std::vector<std::uint8_t> whole =
      ReadUntracked(file, 0, static_cast<std::size_t>(file.CurrentSize()));
  // The recovery would refuse a journal beyond the step's reach as damaged; a save must never
  // need one.
  const auto journal = EncodeJournal(step, file.Identity().file, whole, writes);
  if (!journal) file.Fail("写入", FileFault::kOutsideFile);
  // Whatever stands under the journal's name is left as it is: an odd file, or a journal that
  // its opening could not put back (which a new one must not replace).
  const Entry entry = EntryAt(path_);
  std::string cause =
      entry == Entry::kMissing ? MakeBackupFolder(file.path()) : messages::JournalPlaceTaken(entry);
  if (cause.empty()) {
    const int error = WriteDurably(BesideInBackup(file.path(), ".journal.part"), path_, *journal);
    if (error != 0) cause = DescribeSystemError(error);
  }
  if (!cause.empty()) {
    throw Failure(Failure::kFileError, messages::JournalFailed(path_, cause));
  }
  for (const layout::Region& region : writes.Regions()) {
    pieces_.push_back({region.offset,
                       {whole.begin() + static_cast<std::ptrdiff_t>(region.offset),
                        whole.begin() + static_cast<std::ptrdiff_t>(region.end())}});
  }
}

void SaveJournal::PutBack(SaveFile& file) const {
  for (const Piece& piece : pieces_) file.WriteAt(piece.offset, piece.bytes);
  file.Flush();
}

int SaveJournal::Remove() const { return RemoveDurably(path_); }

bool JournalWaits(const std::filesystem::path& save) {
  return EntryAt(SaveJournal::PathFor(save)) == Entry::kPlainFile;
}

JournalVerdict JudgeJournal(std::span<const std::uint8_t> journal,
                            std::span<const std::uint8_t> file, std::uint64_t fileNumber) {
  JournalVerdict verdict;
  const std::optional<Contents> contents = Decode(journal);
  if (!contents) return verdict;
  if (contents->size != static_cast<std::int64_t>(file.size()) ||
      contents->restDigest != RestDigest(file, contents->pieces)) {
    verdict.kind = contents->fileNumber == fileNumber ? JournalVerdict::Kind::kChanged
                                                      : JournalVerdict::Kind::kForeign;
    return verdict;
  }
  verdict.kind = JournalVerdict::Kind::kRollBack;
  for (const JournalPiece& piece : contents->pieces) {
    const auto now = file.subspan(static_cast<std::size_t>(piece.offset), piece.before.size());
    // Every byte at its old value or at one of the writes': our save, perhaps cut inside the
    // piece. Anything else is a later write of another program.
    std::vector<bool> explained(now.size());
    for (std::size_t i = 0; i < now.size(); ++i) explained[i] = now[i] == piece.before[i];
    for (const PlannedWrites::Step& write : piece.writes) {
      const auto first = static_cast<std::size_t>(write.offset - piece.offset);
      for (std::size_t i = 0; i < write.bytes.size(); ++i) {
        if (now[first + i] == write.bytes[i]) explained[first + i] = true;
      }
    }
    const bool ours = std::all_of(explained.begin(), explained.end(), [](bool b) { return b; });
    if (!ours) {
      verdict.left.push_back(piece.region());
    } else if (std::equal(now.begin(), now.end(), piece.before.begin())) {
      verdict.intact.push_back(piece.region());
    } else {
      verdict.putBack.push_back({piece.offset, piece.before});
    }
  }
  return verdict;
}

}  // namespace osv
